// statistics: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

Opened statistics(DialogOpening& o) {
  return with_payload(o, "Workbook Statistics", "review.workbookStatistics");
}

}  // namespace

extern const DialogRow kStatisticsDialog = {.id = "statistics", .open = statistics};

}  // namespace tabulon::ui
