// The dialogs that draw their own contents. A new one is a row here and a body in its own
// file beside this one (declared in dialog_bodies.hpp); until then a dialog is drawn by the
// generic form from the rows its open function gave it.
#include "dialogs/dialog_table.hpp"

#include <array>

#include "dialogs/dialog_bodies.hpp"

namespace tabulon::ui {
namespace {

constexpr std::array<DialogBodyRow, 4> kBodies = {{
    {"saveChanges", save_changes_body},
    {"dataValidation", data_validation_body},
    {"nameManager", close_row_body},
    {"solver", solve_row_body},
}};

struct WidthRow {
  std::string_view id;
  float width;
};

constexpr std::array<WidthRow, 12> kWidths = {{
    {"about", 660.0f},
    {"recommendedCharts", 600.0f},
    {"formatCells", 560.0f},
    {"agents", 520.0f},
    {"macros", 520.0f},
    {"journal", 520.0f},
    {"nameManager", 520.0f},
    {"manageRules", 520.0f},
    {"commandSearch", 520.0f},
    {"insertFunction", 520.0f},
    {"solver", 460.0f},
    {"analysisToolPak", 420.0f},
}};

}  // namespace

DialogBody find_dialog_body(std::string_view id) noexcept {
  for (const DialogBodyRow& row : kBodies)
    if (row.id == id) return row.body;
  return nullptr;
}

std::span<const DialogBodyRow> dialog_body_rows() noexcept { return kBodies; }

float dialog_width(std::string_view id) noexcept {
  for (const WidthRow& row : kWidths)
    if (row.id == id) return row.width;
  return 380.0f;
}

}  // namespace tabulon::ui
