// The File view's pages, the names commands give them, and its state while it is shown.
//
//   BackstagePage::parse(" PRINT ");        // BackstagePage::Print
//   backstage_page_name(BackstagePage::SaveAs);   // "saveAs"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon::ui {

/// The File view's pages, numbered as the interface counts them. `Close` has no page of its
/// own and is never parsed: commands close the File view by name before parsing.
enum class BackstagePage : std::uint8_t {
  Home,
  New,
  Open,
  Info,
  SaveAs,
  Print,
  Export,
  Options,
  Close
};

/// The File view's state: its page and the save type of its Save As page.
struct Backstage {
  BackstagePage page = BackstagePage::Home;
  std::string save_type = "xlsx";
};

/// "home", "new", "open", "info", "saveAs", "print", "export", "options", "close".
[[nodiscard]] std::string_view backstage_page_name(BackstagePage page) noexcept;

/// The page a text names: Unicode white space trimmed at both ends, ASCII case ignored; the
/// whole text must be one of the first eight names.
[[nodiscard]] std::optional<BackstagePage> parse_backstage_page(std::string_view text) noexcept;

}  // namespace tabulon::ui
