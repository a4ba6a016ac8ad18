// Opening a dialog: the state every open function reads, the row builders, and the helpers
// several dialogs share.
#include "dialogs/dialog_open.hpp"

#include <array>
#include <cmath>

#include "tabulon/formula/printer.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {

using engine::JsonValue;

JsonValue DialogOpening::param(std::string_view name) const {
  if (!params.is_object()) return JsonValue();
  const auto found = params.find(std::string(name));
  return found != params.end() ? *found : JsonValue();
}

std::optional<std::string> DialogOpening::param_text(std::string_view name) const {
  if (!params.is_object()) return std::nullopt;
  const auto found = params.find(std::string(name));
  if (found == params.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<bool> DialogOpening::param_bool(std::string_view name) const {
  if (!params.is_object()) return std::nullopt;
  const auto found = params.find(std::string(name));
  if (found == params.end() || !found->is_boolean()) return std::nullopt;
  return found->get<bool>();
}

std::expected<JsonValue, std::string> DialogOpening::run(std::string_view command) const {
  return app.engine.run(command, JsonValue::object());
}

FormRow text_row(std::string field, std::string label) {
  return FormRow{FormRowKind::Text, std::move(field), std::move(label), {}};
}
FormRow password_row(std::string field, std::string label) {
  return FormRow{FormRowKind::Password, std::move(field), std::move(label), {}};
}
FormRow number_row(std::string field, std::string label) {
  return FormRow{FormRowKind::Number, std::move(field), std::move(label), {}};
}
FormRow checkbox_row(std::string field, std::string label) {
  return FormRow{FormRowKind::Checkbox, std::move(field), std::move(label), {}};
}
FormRow note_row(std::string text) { return FormRow{FormRowKind::Note, {}, std::move(text), {}}; }
FormRow choice_row(std::string field, std::string label,
                   std::initializer_list<std::pair<const char*, const char*>> options) {
  FormRow row{FormRowKind::Choice, std::move(field), std::move(label), {}};
  for (const auto& [value, caption] : options) row.options.emplace_back(value, caption);
  return row;
}

OpenFn find_open_fn(std::string_view id) noexcept {
  for (const auto group : {cell_dialog_openers(), data_dialog_openers(), sheet_dialog_openers()})
    for (const OpenRow& row : group)
      if (row.id == id) return row.open;
  return nullptr;
}

std::optional<DialogState> DialogState::open(App& app, std::string id, JsonValue params) {
  const OpenFn open_fn = find_open_fn(id);
  if (!open_fn) return std::nullopt;
  DialogOpening opening{app, std::move(id), params};
  if (auto doc = app.engine.active_document()) {
    const engine::Document& document = **doc;
    opening.document = &document;
    const model::Workbook& book = *document.workbook;
    if (book.active_sheet < book.sheets.size()) opening.sheet = book.sheets[book.active_sheet].get();
    const engine::Selection& selection = document.selection;
    opening.selection = selection.ranges.empty() ? core::RangeRef::single(selection.active).to_a1()
                                                 : selection.ranges.back().to_a1();
    opening.active_cell = selection.active.to_a1();
  }
  return open_fn(opening);
}

double column_width_chars(double pixels) noexcept {
  if (pixels <= 12.0) return std::round(pixels / 12.0 * 100.0) / 100.0;
  return std::trunc((pixels - 5.0) / 7.0 * 100.0 + 0.5) / 100.0;
}

double margin_inches(float stored) noexcept {
  return std::round(static_cast<double>(stored) * 10000.0) / 10000.0;
}

std::string formula_ref_text(std::string_view ref) { return ref.empty() ? std::string() : "=" + std::string(ref); }

std::optional<std::string> selection_refers_to(const DialogOpening& opening) {
  if (!opening.sheet || !opening.document) return std::nullopt;
  const engine::Selection& selection = opening.document->selection;
  const core::RangeRef range =
      selection.ranges.empty() ? core::RangeRef::single(selection.active) : selection.ranges.back();
  const auto absolute = [](core::CellRef cell) {
    return "$" + core::column_letters(cell.col) + "$" + std::to_string(cell.row + 1);
  };
  std::string text = "=" + formula::quote_sheet_name(opening.sheet->name) + "!" + absolute(range.start);
  if (range.start != range.end) text += ":" + absolute(range.end);
  return text;
}

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 13> kAnalysisTools = {{
    {"anovaSingle", "Anova: Single Factor"},
    {"correlation", "Correlation"},
    {"covariance", "Covariance"},
    {"descriptive", "Descriptive Statistics"},
    {"exponentialSmoothing", "Exponential Smoothing"},
    {"fTest", "F-Test Two-Sample for Variances"},
    {"histogram", "Histogram"},
    {"movingAverage", "Moving Average"},
    {"rankPercentile", "Rank and Percentile"},
    {"regression", "Regression"},
    {"tTestPaired", "t-Test: Paired Two Sample for Means"},
    {"tTestEqual", "t-Test: Two-Sample Assuming Equal Variances"},
    {"tTestUnequal", "t-Test: Two-Sample Assuming Unequal Variances"},
}};

}  // namespace

bool is_analysis_tool(std::string_view tool) noexcept {
  for (const auto& [id, name] : kAnalysisTools)
    if (id == tool) return true;
  return false;
}

JsonValue analysis_tool_fields(const std::string& selection, const std::string& tool) {
  const bool regression = tool == "regression";
  return JsonValue{
      {"tool", tool},
      {"range", selection},
      {"inputY", regression ? selection : std::string()},
      {"inputX", ""},
      {"range1", selection},
      {"range2", ""},
      {"bins", ""},
      {"groupedBy", "columns"},
      {"labels", false},
      {"summary", true},
      {"confidence", regression ? "95" : ""},
      {"kthLargest", ""},
      {"kthSmallest", ""},
      {"interval", "3"},
      {"damping", "0.3"},
      {"alpha", "0.05"},
      {"hypothesizedDifference", "0"},
      {"outputTo", "newSheet"},
      {"output", ""},
      {"newSheet", ""},
  };
}

}  // namespace tabulon::ui
