// data.validation sets or clears rules (a new rule first takes its cells out of every older
// one, so rules never overlap), data.validate judges an input for a cell, and
// data.circleInvalid lists the cells whose contents their rule would reject.
#include <array>
#include <charconv>
#include <utility>

#include "core/recalc_bridge.hpp"
#include "cmd/data/data_commands.hpp"
#include "helpers/validation_edits.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/validation_check.hpp"

namespace tabulon::engine {
namespace {

using model::ValidationKind;
using model::ValidationOp;

// Cells visited per rule range by Circle Invalid Data.
constexpr std::uint64_t kMaxCircleCells = 100'000;

struct ValidationParams {
  std::optional<std::string> range;
  std::optional<SheetParam> sheet;
  bool clear = false;
  std::optional<std::string> type;
  std::optional<std::string> op;
  std::optional<std::string> formula1;
  std::optional<std::string> formula2;
  bool ignore_blank = true;
  bool dropdown = true;
  std::string input_title;
  std::string input_message;
  std::optional<std::string> error_style;
  std::string error_title;
  std::string error_message;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ValidationParams;
    static const jsonbook::RecordTable table(
        "ValidationParams",
        {param<&P::range>("range"), param<&P::sheet>("sheet"), param<&P::clear>("clear"), param<&P::type>("type"),
         param<&P::op>("operator"), param<&P::formula1>("formula1"), param<&P::formula2>("formula2"),
         param<&P::ignore_blank>("ignoreBlank"), param<&P::dropdown>("dropdown"),
         param<&P::input_title>("inputTitle"), param<&P::input_message>("inputMessage"),
         param<&P::error_style>("errorStyle"), param<&P::error_title>("errorTitle"),
         param<&P::error_message>("errorMessage")});
    return table.spec();
  }
};

struct ValidateParams {
  AnyParam cell;
  std::optional<std::string> input;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ValidateParams;
    static const jsonbook::RecordTable table("ValidateParams", {param<&P::cell>("cell"), param<&P::input>("input")});
    return table.spec();
  }
};

// The value named by `text` in a table of words; `otherwise` for a word it does not hold.
template <class Enum, std::size_t N>
Enum from_word(const std::pair<std::string_view, Enum> (&words)[N], std::string_view text, Enum otherwise) {
  for (const auto& [word, value] : words) {
    if (word == text) return value;
  }
  return otherwise;
}

ValidationKind kind_from_text(std::string_view text) {
  static constexpr std::pair<std::string_view, ValidationKind> kKinds[] = {
      {"whole", ValidationKind::Whole}, {"decimal", ValidationKind::Decimal},       {"list", ValidationKind::List},
      {"date", ValidationKind::Date},   {"time", ValidationKind::Time},             {"custom", ValidationKind::Custom},
      {"textLength", ValidationKind::TextLength}};
  return from_word(kKinds, text, ValidationKind::Any);
}

ValidationOp op_from_text(std::string_view text) {
  static constexpr std::pair<std::string_view, ValidationOp> kOps[] = {
      {"notBetween", ValidationOp::NotBetween},         {"equal", ValidationOp::Equal},
      {"notEqual", ValidationOp::NotEqual},             {"greater", ValidationOp::Greater},
      {"greaterThan", ValidationOp::Greater},           {"less", ValidationOp::Less},
      {"lessThan", ValidationOp::Less},                 {"greaterOrEqual", ValidationOp::GreaterOrEqual},
      {"greaterThanOrEqual", ValidationOp::GreaterOrEqual}, {"lessOrEqual", ValidationOp::LessOrEqual},
      {"lessThanOrEqual", ValidationOp::LessOrEqual}};
  return from_word(kOps, text, ValidationOp::Between);
}

std::string without_equals(std::string_view text) {
  while (text.starts_with('=')) text.remove_prefix(1);
  return std::string(text);
}

// A rule formula as stored. A date or time rule's bound typed as a date or time ("12:00") is
// stored as its serial number, so that a saved file holds a formula; a plain number stays as
// written.
std::string rule_formula(std::string_view text, ValidationKind kind, bool uses_1904) {
  if (kind == ValidationKind::Date || kind == ValidationKind::Time) {
    const std::optional<double> serial = typed_date_time_bound(text, uses_1904);
    if (serial && !core::parse_decimal_literal(core::trim_white_space(text))) {
      std::array<char, 32> digits{};
      const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), *serial);
      return std::string(digits.data(), written.ptr);
    }
  }
  return without_equals(text);
}

std::string_view style_name(model::ErrorStyle style) {
  switch (style) {
    case model::ErrorStyle::Warning: return "Warning";
    case model::ErrorStyle::Information: return "Information";
    default: return "Stop";
  }
}

}  // namespace

namespace data {

namespace {

EngineResult<JsonValue> validation(Engine& engine, const JsonValue& params) {
  TB_TRY(const ValidationParams p, read_params<ValidationParams>(params));
  TB_TRY(const std::vector<core::RangeRef> ranges, resolve_ranges(engine, p.range));
  TB_TRY(const std::size_t sheet_index, resolve_sheet(engine, p.sheet, p.range));
  if (p.clear) {
    return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
      if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
      validations_remove_ranges(model::sheet_make_mut(txn.workbook.sheets[sheet_index]).validations, ranges);
      return JsonValue();
    });
  }
  if (!p.type) {
    engine.ui_requests.emplace_back(DialogRequest{"dataValidation", JsonValue::object(), "`type`"});
    return JsonValue();
  }
  TB_TRY(const Document* doc, engine.active_document());
  const bool uses_1904 = core::uses_1904(doc->workbook->date_system);
  model::Validation rule;
  rule.ranges = ranges;
  rule.kind = kind_from_text(*p.type);
  rule.op = op_from_text(p.op.value_or(""));
  rule.f1 = rule_formula(p.formula1.value_or(""), rule.kind, uses_1904);
  if (p.formula2) rule.f2 = rule_formula(*p.formula2, rule.kind, uses_1904);
  rule.allow_blank = p.ignore_blank;
  rule.in_cell_dropdown = p.dropdown;
  rule.input_title = p.input_title;
  rule.input_message = p.input_message;
  rule.error_title = p.error_title;
  rule.error_message = p.error_message;
  rule.error_style = p.error_style == "warning"       ? model::ErrorStyle::Warning
                     : p.error_style == "information" ? model::ErrorStyle::Information
                                                      : model::ErrorStyle::Stop;
  rule.show_input = true;
  rule.show_error = true;
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    std::vector<model::Validation>& rules = model::sheet_make_mut(txn.workbook.sheets[sheet_index]).validations;
    validations_remove_ranges(rules, rule.ranges);
    rules.push_back(rule);
    return JsonValue();
  });
}

EngineResult<JsonValue> validate(Engine& engine, const JsonValue& params) {
  TB_TRY(const ValidateParams p, read_params<ValidateParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet = doc->workbook->active_sheet;
  TB_TRY(const core::CellRef cell, resolve_cell_or_active(engine, p.cell, sheet));
  const std::optional<ValidationFailure> failure = validation_check_value(
      *doc->workbook, sheet, cell.row, cell.col, p.input.value_or(""), doc->calc ? &doc->calc->graph : nullptr);
  if (!failure) return JsonValue{{"ok", true}};
  return JsonValue{{"message", failure->message},
                   {"ok", false},
                   {"style", style_name(failure->rule.error_style)},
                   {"title", failure->rule.error_title}};
}

EngineResult<JsonValue> circle_invalid(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const std::size_t sheet_index = workbook.active_sheet;
  const model::Sheet& sheet = *workbook.sheets[sheet_index];
  const calc::CalcGraph* graph = doc->calc ? &doc->calc->graph : nullptr;
  JsonValue invalid = JsonValue::array();
  const std::optional<core::RangeRef> used = sheet.used_range();
  for (const model::Validation& rule : sheet.validations) {
    for (const core::RangeRef& range : rule.ranges) {
      if (!used) break;
      const std::optional<core::RangeRef> area = core::RangeRef::intersect(range.normalized(), *used);
      if (!area) continue;
      std::uint64_t visited = 0;
      for (std::uint64_t row = area->start.row; row <= area->end.row && visited < kMaxCircleCells; ++row) {
        for (std::uint64_t col = area->start.col; col <= area->end.col && visited < kMaxCircleCells; ++col) {
          ++visited;
          const auto r = static_cast<std::uint32_t>(row);
          const auto c = static_cast<std::uint32_t>(col);
          if (sheet.cell_pictures.contains({r, c})) continue;
          const std::optional<core::Value> value = sheet.cells.content_at(r, c);
          if (!value) continue;
          // A formula cell is judged by the value it shows, not by its formula text.
          const std::optional<model::Cell> stored = sheet.cell(r, c);
          const std::string text = stored->formula ? value->to_display_text() : stored->edit_text();
          if (text.empty()) continue;
          if (validation_check_value(workbook, sheet_index, r, c, text, graph)) {
            invalid.push_back(core::CellRef{r, c}.to_a1());
          }
        }
      }
    }
  }
  return JsonValue{{"invalid", std::move(invalid)}};
}

}  // namespace

std::vector<CommandSpec> validation_rows() {
  return {
      {.id = "data.validation", .label = "Data Validation…", .menu = {"Data", "Data Tools"},
       .params = "{range?, type: any|whole|decimal|list|date|time|textLength|custom, operator?: "
                 "between|notBetween|equal|notEqual|greater|less|greaterOrEqual|lessOrEqual, formula1, formula2?, "
                 "ignoreBlank?, dropdown?, inputTitle?, inputMessage?, errorStyle?: stop|warning|information, "
                 "errorTitle?, errorMessage?, clear?: bool}",
       .enabled = enabled_when_workbook_open, .run = validation, .params_spec = &ValidationParams::record_spec},
      {.id = "data.validate", .label = "Check Value Against Validation", .params = "{cell?, input} → {ok, message?}",
       .enabled = enabled_when_workbook_open, .run = validate, .record = false, .undoable = false,
       .params_spec = &ValidateParams::record_spec},
      {.id = "data.circleInvalid", .label = "Circle Invalid Data", .menu = {"Data", "Data Tools", "Data Validation"},
       .params = "{} → invalid cells", .enabled = enabled_when_workbook_open, .run = circle_invalid,
       .undoable = false, .params_spec = &NoParams::record_spec},
  };
}

}  // namespace data
}  // namespace tabulon::engine
