// Opening a dialog: the state every open function reads, the row builders, and the helpers
// several dialogs share.
#include "tabulon/ui/tr.hpp"
#include "dialogs/dialog_open.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "dialogs/dialog_rows.hpp"
#include "tabulon/formula/printer.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {

using engine::JsonValue;

// Gives JSON null both for a missing parameter and for one that is itself null; callers cannot
// tell the two apart.
JsonValue DialogOpening::param(std::string_view name) const {
  if (!params.is_object()) return JsonValue();
  const auto found = params.find(std::string(name));
  return found != params.end() ? *found : JsonValue();
}

// No conversion is made: a parameter holding the number 5 gives nothing, not "5".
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
FormRow note_row(std::string key, std::string detail) {
  return FormRow{FormRowKind::Note, {}, std::move(key), {}, std::move(detail)};
}
FormRow choice_row(std::string field, std::string label,
                   std::initializer_list<std::pair<const char*, const char*>> options) {
  FormRow row{FormRowKind::Choice, std::move(field), std::move(label), {}};
  for (const auto& [value, caption] : options) row.options.emplace_back(value, caption);
  return row;
}

// Returning no dialog is what stops the opening; the translated message box is shown in its place.
OpenedDialog refuse(DialogOpening& opening, std::string title, std::string text) {
  opening.app.widgets.message_box = MessageBox{std::string(tr(title)), std::string(tr(text))};
  return std::nullopt;
}

// A failed command does not stop the dialog from opening; its payload is then simply not filled
// from a result.
DialogState with_payload(DialogOpening& opening, const char* title, std::string_view command) {
  DialogState d = DialogState::make(opening.id, title, JsonValue::object());
  if (auto result = opening.run(command)) d.payload = std::move(*result);
  return d;
}

// The whole text must be a number: "1e3" gives 1000, while "", " 5", "+5" and "5%" give nothing,
// so callers trim first if they want blanks allowed. A number too large for a double, such as
// "1e999", also gives nothing, but the words "inf" and "nan" do parse and come back as JSON null.
std::optional<JsonValue> decimal_number(const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return std::isfinite(value) ? JsonValue(value) : JsonValue();
}

// Blanks inside the text are kept. Once a first character is found a last one exists too, so only
// the first search needs the npos check.
std::string trimmed_text(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\f\v");
  return std::string(text.substr(first, last - first + 1));
}

// Only a boolean true counts; a missing field, the text "true" or the number 1 reads as false.
bool is_true_field(const JsonValue& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

// The fallback covers a missing field and one of another type, but not an empty text, which is
// returned as it is.
std::string text_field_or(const JsonValue& object, const char* name, const char* fallback) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string(fallback);
}

// Turns the typed list into the array "columns" and removes "columnsText" in every case: " a, c"
// becomes ["A", "C"]. Empty pieces are kept, so "b,,d" gives ["B", "", "D"] and "a," ends with an
// empty text.
void columns_from_text(JsonValue& params) {
  const auto found = params.find("columnsText");
  if (found == params.end()) return;
  // The text is copied out before the erase, which invalidates the iterator.
  const std::string text = found->is_string() ? trimmed_text(found->get<std::string>()) : std::string();
  params.erase(found);
  // With nothing typed, "columns" is not written at all, rather than sent as an empty array.
  if (text.empty()) return;
  JsonValue columns = JsonValue::array();
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    std::string piece =
        trimmed_text(std::string_view(text).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    // Only ASCII letters are raised, whatever the locale; other bytes pass through unchanged.
    for (char& c : piece)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    columns.push_back(std::move(piece));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  params["columns"] = std::move(columns);
}

// Of several selected ranges the last one is used, as in selection_refers_to; with none, the
// active cell stands in as a range of one cell.
std::string selection_text(const engine::Document& document) {
  const engine::Selection& selection = document.selection;
  return selection.ranges.empty() ? core::RangeRef::single(selection.active).to_a1() : selection.ranges.back().to_a1();
}

// Gives no dialog for an unknown id, or when the row's open function refuses. Without an active
// document the opening still goes ahead, but its document, sheet, selection and active cell are
// not set, so an open function that needs them must check.
std::optional<DialogState> DialogState::open(App& app, std::string id, JsonValue params) {
  const DialogRow* row = find_dialog_row(id);
  if (!row) return std::nullopt;
  DialogOpening opening{app, std::move(id), params};
  if (auto doc = app.engine.active_document()) {
    const engine::Document& document = **doc;
    opening.document = &document;
    const model::Workbook& book = *document.workbook;
    // An active index past the last sheet leaves the sheet unset instead of reading outside the
    // list.
    if (book.active_sheet < book.sheets.size()) opening.sheet = book.sheets[book.active_sheet].get();
    opening.selection = selection_text(document);
    opening.active_cell = document.selection.active.to_a1();
  }
  return row->open(opening);
}

// Two formulas that meet at 12 pixels, where both give 1. Up to there the width is a share of 12,
// so 6 pixels give 0.5; above it, 5 pixels are taken off and each character counts 7, so 64 pixels
// give 59 / 7, rounded to 8.43.
double column_width_chars(double pixels) noexcept {
  if (pixels <= 12.0) return std::round(pixels / 12.0 * 100.0) / 100.0;
  return std::trunc((pixels - 5.0) / 7.0 * 100.0 + 0.5) / 100.0;
}

// Widening a float exposes its binary error: a stored 0.7 becomes about 0.69999999. Rounding to
// four decimals brings back 0.7 for display.
double margin_inches(float stored) noexcept {
  return std::round(static_cast<double>(stored) * 10000.0) / 10000.0;
}

// An empty reference stays empty, so a blank field does not show a lone "=".
std::string formula_ref_text(std::string_view ref) { return ref.empty() ? std::string() : "=" + std::string(ref); }

// Builds an absolute formula from the selection, such as =Sheet1!$A$1:$B$3, with the sheet name
// passed through the formula printer's quoting. Rows count from 0 in the model, hence the 1 added.
// A single cell is written without the colon part, and without a sheet or document there is no
// text.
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

// The ids are matched exactly, letter case included, and analysis_tools hands out the entries in
// this order. The array size is fixed at 13, so a new tool needs that number raised too.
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

// The span views the constant array, so it stays valid for the whole run and callers need no copy.
std::span<const std::pair<std::string_view, std::string_view>> analysis_tools() noexcept { return kAnalysisTools; }

// Fills the fields of all tools at once, whichever tool is asked for, and does not check the id.
// Only "regression" differs: its selection also goes into "inputY" and its confidence starts at
// 95. Numeric settings are stored as text, such as "0.05" for alpha, so a reader has to parse
// them.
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
