// Workbook Statistics: how the dialog opens, and its row.
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::ui {
namespace {

OpenedDialog statistics(DialogOpening& o) {
  return with_payload(o, "Workbook Statistics", "review.workbookStatistics");
}

}  // namespace

extern const DialogRow kStatisticsDialog = {.id = "statistics", .open = statistics, .body = payload_body};

}  // namespace tabulon::ui
