// The tab table. A tab's controls are its own table beside it: a new control is one row.
#include "ribbon/ribbon_tabs.hpp"

#include <array>

#include "tabulon/engine/json.hpp"

namespace tabulon::ui {
namespace {

constexpr std::array<RibbonTab, 8> kTabs = {{
    {"ribbon.tab|Home", {}},
    {"ribbon.tab|Insert", {}},
    {"ribbon.tab|Page Layout", {}},
    {"ribbon.tab|Formulas", {}},
    {"ribbon.tab|Data", {}},
    {"ribbon.tab|Review", {}},
    {"ribbon.tab|View", {}},
    {"ribbon.tab|Help", {}},
}};

}  // namespace

std::span<const RibbonTab> ribbon_tabs() noexcept { return kTabs; }

engine::JsonValue ribbon_control_params(const RibbonControl& control) {
  if (control.params.empty()) return engine::JsonValue::object();
  auto parsed = engine::parse_json_bounded(control.params, 8);
  return parsed && parsed->is_object() ? *std::move(parsed) : engine::JsonValue::object();
}

}  // namespace tabulon::ui
