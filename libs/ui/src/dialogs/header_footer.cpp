// Header & Footer: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {
namespace {

// Each row's field name has its starting value under the same name. The header starts empty; by
// the codes in the header's label, the footer's "&CPage &P of &N" is centred and reads "Page 2 of
// 5" on the second of five pages.
OpenedDialog header_footer(DialogOpening& o) {
  return DialogState::with_command(o.id, "Header & Footer", "pageLayout.headerFooter",
                                   {text_row("header",
                                             "Header (&L left, &C center, &R right; "
                                             "&P page, &N pages, &D date, &A sheet):"),
                                    text_row("footer", "Footer:")},
                                   {{"header", ""}, {"footer", "&CPage &P of &N"}});
}

}  // namespace

extern const DialogRow kHeaderFooterDialog = {.id = "headerFooter", .open = header_footer};

}  // namespace tabulon::ui
