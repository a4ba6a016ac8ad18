// Advanced Filter: the list (the selection, as it opens), the criteria range the command needs,
// where to copy the rows found (left blank: the list is filtered in place) and whether repeated
// rows are left out.
#include "dialogs/dialog_rows.hpp"

#include <string>

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog advanced_filter(DialogOpening& o) {
  return DialogState::with_command(o.id, "Advanced Filter", "data.advancedFilter",
                                   {text_row("range", "List range:"),
                                    text_row("criteria", "Criteria range:"),
                                    text_row("copyTo", "Copy to:"),
                                    checkbox_row("unique", "Unique records only")},
                                   {{"range", o.selection}, {"unique", false}});
}

// A field left blank is not sent: the command then takes the list's current region, or filters
// in place, or names the criteria it misses.
void advanced_filter_ok(JsonValue& params) {
  for (const char* field : {"range", "criteria", "copyTo"}) {
    const auto found = params.find(field);
    if (found != params.end() && found->is_string() && trimmed_text(found->get<std::string>()).empty())
      params.erase(field);
  }
}

}  // namespace

extern const DialogRow kAdvancedFilterDialog = {
    .id = "advancedFilter", .open = advanced_filter, .ok_params = advanced_filter_ok};

}  // namespace tabulon::ui
