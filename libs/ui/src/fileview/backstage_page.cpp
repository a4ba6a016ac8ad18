/*
 * Turns File view pages into text names and back through one table indexed by the page's value, so
 * the table's order must match BackstagePage.
 */
#include "tabulon/ui/backstage_page.hpp"

#include <array>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::ui {
namespace {

constexpr std::array<std::string_view, 9> kPageNames = {
    "home", "new", "open", "info", "saveAs", "print", "export", "options", "close"};

}  // namespace

Backstage Backstage::create(BackstagePage page) {
  Backstage state;
  state.page = page;
  return state;
}

std::string_view backstage_page_name(BackstagePage page) noexcept {
  return kPageNames[static_cast<std::size_t>(page)];
}

std::optional<BackstagePage> parse_backstage_page(std::string_view text) noexcept {
  const std::string_view name = core::trim_white_space(text);
  // Stops before Close, so "close" parses to nothing although backstage_page_name can return it; "
  // SAVEAS " gives SaveAs.
  for (std::size_t i = 0; i < static_cast<std::size_t>(BackstagePage::Close); ++i)
    if (core::eq_ignore_ascii_case(name, kPageNames[i])) return static_cast<BackstagePage>(i);
  return std::nullopt;
}

}  // namespace tabulon::ui
