// The ids the router names, with what it does around each besides running it.
//
//   if (is_routed(id, Routing::StoreScrollFirst)) store_scroll_positions();
#pragma once

#include <cstdint>
#include <string_view>

namespace tabulon::ui {

/// What the router does around an engine command besides running it.
enum class Routing : std::uint8_t {
  StoreScrollFirst,    ///< the sheets' scroll positions go into the workbook before a save
  CommitTextBoxFirst,  ///< an open text-box edit is stored first (so is it before every "file." id)
  RememberCopy,        ///< the clipboard's text is remembered after a copy
  RememberCut,         ///< ... and after a cut, as the text a paste moves
  SelectNewChart,      ///< the chart the command made is selected
  PdfToHost,           ///< a path is asked for first, or the bytes go to the host
  PrintView,           ///< with a print service the File view's Print page opens instead
};

struct RoutedId {
  std::string_view id;
  Routing routing;
};

/// Every id the router names, with what it does around it.
inline constexpr RoutedId kRoutedIds[] = {
    {"file.save", Routing::StoreScrollFirst},
    {"file.saveAs", Routing::StoreScrollFirst},
    {"file.saveBytes", Routing::StoreScrollFirst},
    {"edit.undo", Routing::CommitTextBoxFirst},
    {"edit.redo", Routing::CommitTextBoxFirst},
    {"sheet.next", Routing::CommitTextBoxFirst},
    {"sheet.previous", Routing::CommitTextBoxFirst},
    {"sheet.move", Routing::CommitTextBoxFirst},
    {"sheet.hide", Routing::CommitTextBoxFirst},
    {"sheet.unhide", Routing::CommitTextBoxFirst},
    {"sheet.activate", Routing::CommitTextBoxFirst},
    {"object.move", Routing::CommitTextBoxFirst},
    {"object.delete", Routing::CommitTextBoxFirst},
    {"home.insertSheet", Routing::CommitTextBoxFirst},
    {"home.deleteSheet", Routing::CommitTextBoxFirst},
    {"view.newWindow", Routing::CommitTextBoxFirst},
    {"window.activate", Routing::CommitTextBoxFirst},
    {"view.hideWindow", Routing::CommitTextBoxFirst},
    {"view.unhideWindow", Routing::CommitTextBoxFirst},
    {"edit.copy", Routing::RememberCopy},
    {"edit.cut", Routing::RememberCut},
    {"insert.chart", Routing::SelectNewChart},
    {"file.exportPdf", Routing::PdfToHost},
    {"file.print", Routing::PrintView},
};

/// Whether the router does `routing` around `id`.
[[nodiscard]] constexpr bool is_routed(std::string_view id, Routing routing) {
  for (const RoutedId& row : kRoutedIds)
    if (row.id == id && row.routing == routing) return true;
  return false;
}

}  // namespace tabulon::ui
