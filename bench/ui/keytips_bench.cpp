// A key-tip frame's cost, headless: the lookups for every Home control and tab after "H", the
// shortcut pass over a frame's keys, and the Home tab drawn with its badges.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ribbon/keytip_badges.hpp"
#include "ribbon/keytip_pass.hpp"
#include "widgets/keytip_table.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

// Every badge the Home tab and the tab strip ask for once letters are typed.
std::size_t home_badges(std::string_view typed) {
  std::size_t shown = 0;
  for (const RibbonControl& control : home_controls()) {
    const std::string target =
        control.opens_dialog ? "dialog:" + std::string(control.command.id) : std::string(control.command.id);
    shown += keytip_remaining_keys(typed, target).has_value();
  }
  for (const ControlKeyTips& row : home_control_keytips()) {
    shown += row.lookup == ControlKeyTips::Lookup::EachOf ? keytip_badges(typed, row.targets).size()
                                                          : keytip_lookup(typed, row.targets).has_value();
  }
  for (const RibbonTab& tab : ribbon_tabs()) shown += keytip_of_tab(tr(Language::English, tab.label)).has_value();
  return shown;
}

void BM_KeyTips_HomeLookups(benchmark::State& state) {
  if (home_badges("H") < 40) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(home_badges("H"));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(home_controls().size()));
}
BENCHMARK(BM_KeyTips_HomeLookups)->Unit(benchmark::kMicrosecond);

// Alt, "H", "A", "L": eight key events and their texts through the pass.
void BM_KeyTips_PassOverASequence(benchmark::State& state) {
  const auto key = [](Key k, bool down) { return KeyEvent{k, 0, down, {}, false, k}; };
  for (auto _ : state) {
    KeyTips tips;
    std::vector<RawEvent> events{key(Key::LeftAlt, true), key(Key::LeftAlt, false)};
    for (Key k : {Key::H, Key::A, Key::L}) {
      events.emplace_back(key(k, true));
      events.emplace_back(TextEvent{"x"});
      events.emplace_back(key(k, false));
    }
    const std::vector<KeyTipAction> actions = collect_shortcut_actions(tips, events, true, false);
    if (actions.size() != 2 || !events.empty()) std::abort();
    benchmark::DoNotOptimize(actions.data());
  }
}
BENCHMARK(BM_KeyTips_PassOverASequence)->Unit(benchmark::kMicrosecond);

struct KeyTipWindow {
  KeyTipWindow() : app(engine_of_one_book(), HostCallbacks{}) {
    platform.run_frame(app);
    platform.run_frame(app);
    if (!app.drew_last_frame()) std::abort();
  }
  static engine::Engine engine_of_one_book() {
    engine::Engine engine;
    engine.new_workbook();
    return engine;
  }
  HeadlessPlatform platform;
  App app;
};

// The ribbon drawn with "H" typed: the Home tab with a badge on every control; the same frame
// without key tips is BM_Ribbon_HomeTab.
void BM_KeyTips_HomeTabWithBadges(benchmark::State& state) {
  KeyTipWindow w;
  w.app.ui.ribbon_tab = "Home";
  w.app.keytips.typed = "H";
  for (auto _ : state) {
    ImGui::NewFrame();
    ribbon_panel(w.app);
    ImGui::Render();
  }
  if (ImGui::GetForegroundDrawList()->VtxBuffer.empty()) std::abort();
}
BENCHMARK(BM_KeyTips_HomeTabWithBadges)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::ui
