// Insert Chart: how the dialog opens, and its row.
#include "dialogs/dialog_rows.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

OpenedDialog recommended_charts(DialogOpening& o) {
  auto recommended = o.run("insert.chartRecommendations");
  if (!recommended) return refuse(o, "Insert Chart", error_detail(recommended.error()));
  DialogState d = DialogState::make(o.id, "Insert Chart", JsonValue::object());
  d.payload = std::move(*recommended);
  d.tab = o.param_text("tab") == "All Charts" ? "All Charts" : "Recommended Charts";
  // The first choice of the list on that tab.
  if (d.tab == "All Charts") {
    d.fields["type"] = "column";
    d.fields["subtype"] = "";
  } else if (d.payload->is_array() && !d.payload->empty()) {
    const JsonValue& first = d.payload->front();
    const auto text = [&](const char* name) {
      const auto found = first.is_object() ? first.find(name) : first.end();
      return first.is_object() && found != first.end() && found->is_string()
                 ? found->get<std::string>()
                 : std::string();
    };
    d.fields["type"] = text("type");
    d.fields["subtype"] = text("subtype");
  }
  return d;
}

}  // namespace

extern const DialogRow kRecommendedChartsDialog = {
    .id = "recommendedCharts",
    .open = recommended_charts,
    .width = 600.0f,
};

}  // namespace tabulon::ui
