// Page Setup: how the dialog opens, and its row.
#include <array>

#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Opens the margins form with the current sheet's six print margins, or the normal margins when
// there is no sheet, and passes the values on as the fields of pageLayout.margins.
OpenedDialog page_setup(DialogOpening& o) {
  const model::Margins margins = o.sheet ? o.sheet->print.margins : model::kNormalMargins;
  // This order must match the order of model::Margins, because the loop pairs the two by index:
  // margins[2] becomes "top". Swapping two names here would silently swap two margins, while the
  // order of the rows below affects only the display.
  constexpr std::array<const char*, 6> kFields = {"left",   "right",  "top",
                                                  "bottom", "header", "footer"};
  JsonValue fields = JsonValue::object();
  for (std::size_t i = 0; i < kFields.size(); ++i) fields[kFields[i]] = margin_inches(margins[i]);
  return DialogState::with_command(o.id, "Page Setup", "pageLayout.margins",
                                   {number_row("left", "Left margin (in):"),
                                    number_row("right", "Right margin (in):"),
                                    number_row("top", "Top margin (in):"),
                                    number_row("bottom", "Bottom margin (in):"),
                                    number_row("header", "Header (in):"),
                                    number_row("footer", "Footer (in):")},
                                   std::move(fields));
}

}  // namespace

extern const DialogRow kPageSetupDialog = {.id = "pageSetup", .open = page_setup};

}  // namespace tabulon::ui
