// pivot.calculatedField: named formulas over the source fields, evaluated on each report
// cell's sums, that stand in Values like a source field. Added, changed or deleted on a copy
// of the record in the pivot edit frame; a formula that fails its check or reaches itself
// changes nothing.
#include <string>

#include "cmd/pivot/calc_fields.hpp"
#include "cmd/pivot/pivot_commands.hpp"
#include "cmd/pivot/pivot_fields.hpp"
#include "cmd/pivot/pivot_rows.hpp"
#include "cmd/pivot/pivot_target.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine::pivot {
namespace {

constexpr std::string_view kCalculated = "pivot.calculatedField";
// Compared with `utf8_length`, so the limit is on characters and not on bytes.
constexpr std::size_t kMaxCalcNameChars = 255;

struct CalculatedFieldParams {
  // Optional because a call without a name opens the dialog instead of editing.
  std::optional<std::string> name;
  std::optional<bool> remove;
  std::optional<std::string> formula;
  std::optional<bool> values;
  AnyParam pivot;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = CalculatedFieldParams;
    return describe_params<P>("CalculatedFieldParams",
                              std::array{param<&P::name>("name"), param<&P::remove>("delete"),
                                         param<&P::formula>("formula"), param<&P::values>("values"),
                                         param<&P::pivot>("pivot"), param<&P::replace>("replace")});
  }
};

bool same(std::string_view a, std::string_view b) { return core::eq_ignore_ascii_case(a, b); }

// "Field{n}" with the smallest n no calculated field of the PivotTable is named.
std::string default_calc_field_name(const model::PivotTable& pivot) {
  // One more try than the field limit: 256 fields can block at most 256 names, so one of the 257
  // is free. The fallback below is reached only if a PivotTable holds more fields than the limit.
  for (std::size_t n = 1; n <= kMaxCalcFields + 1; ++n) {
    std::string name = fill_message("Field{}", {std::to_string(n)});
    if (std::ranges::none_of(pivot.calculated_fields, [&](const model::PivotCalcField& f) { return same(f.name, name); })) {
      return name;
    }
  }
  return "Field1";
}

// Applies the change to the PivotTable of the edit first and checks it afterwards, because the
// compile and cycle checks need the list of fields as it will be. An error return follows changes
// already made to `edit.pivot`.
EngineResult<JsonValue> calculated_field_body(PivotEdit& edit, const std::string& name, bool remove,
                                              const std::string& formula, bool values) {
  model::PivotTable& pivot = edit.pivot;
  auto& fields = pivot.calculated_fields;
  const auto existing = std::ranges::find_if(fields, [&](const model::PivotCalcField& f) { return same(f.name, name); });
  if (remove) {
    if (existing == fields.end()) {
      return std::unexpected(EngineError::invalid_params_msg(kCalculated, fill_message("no calculated field `{}`", {name})));
    }
    // Copied before the erase, which destroys the element; the name is still needed to drop the
    // field from Values and for the reply.
    const std::string stored = existing->name;
    fields.erase(existing);
    std::erase_if(pivot.values, [&](const model::PivotValue& v) { return same(v.source_col, stored); });
    return JsonValue{{"name", stored}, {"deleted", true}};
  }
  // Applies to changes as well as additions. Formulas resolve source names first, so a calculated
  // field with a source field's name could not be reached from them.
  if (header_position(edit.fields.names, name)) return std::unexpected(failed_error_from_str(kNameTaken));
  const bool is_new = existing == fields.end();
  std::string stored = name;
  if (!is_new) {
    existing->formula = formula;
    // A change keeps the stored spelling: asking for `profit` when `Profit` exists replaces the
    // formula of `Profit` and reports that name.
    stored = existing->name;
  } else if (fields.size() >= kMaxCalcFields) {
    return std::unexpected(failed_error_from_str(
        fill_message("A PivotTable can have at most {} calculated fields.", {std::to_string(kMaxCalcFields)})));
  } else {
    // May reallocate the list, so `existing` must not be used from here on.
    fields.push_back({name, formula});
  }
  // Compiles the whole list and not just this formula, since a cycle can run through other fields.
  const CalcFieldContext context = build_calc_field_context(pivot, edit.fields.names);
  const std::optional<std::size_t> at = position_field_name_ignore_case(context.names, stored);
  // The context covers only the first 256 fields, so a field stored beyond them is not found.
  if (!at) return std::unexpected(failed_error_from_str("There's no such calculated field."));
  // Only this field's error stops the edit; other fields that do not compile are let be.
  if (const auto* error = std::get_if<std::string>(&context.compiled[*at])) {
    return std::unexpected(EngineError::invalid_params_msg(kCalculated, *error));
  }
  if (calc_field_has_cycle(context, *at)) {
    return std::unexpected(
        EngineError::invalid_params_msg(kCalculated, fill_message("`{}` refers to itself through its formula", {stored})));
  }
  // Changing a formula leaves Values as it is; only a new field is placed there, and only if
  // `values` asks for it and no entry uses its name yet.
  if (is_new && values &&
      std::ranges::none_of(pivot.values, [&](const model::PivotValue& v) { return same(v.source_col, stored); })) {
    TB_TRY_STATUS(place_field(kCalculated, pivot, edit.fields.names, edit.numeric, stored, "values", {}, {}, {}));
  }
  JsonValue list = JsonValue::array();
  for (const model::PivotCalcField& field : pivot.calculated_fields) list.push_back(calc_field_row(field));
  return JsonValue{{"name", stored}, {"formula", formula}, {"calculatedFields", std::move(list)}};
}

EngineResult<JsonValue> run_calculated_field(Engine& engine, const JsonValue& params) {
  TB_TRY(const CalculatedFieldParams p, read_params<CalculatedFieldParams>(params));
  if (!p.name) {
    // The target is resolved before the dialog is requested, so a call with no usable PivotTable
    // fails instead of opening it.
    TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
    TB_TRY(const Document* doc, engine.active_document());
    const model::PivotTable& pivot = doc->workbook->sheets[at.sheet]->pivots[at.index];
    engine.ui_requests.emplace_back(DialogRequest{
        "pivotCalculatedField",
        JsonValue{{"pivot", pivot.name}, {"name", default_calc_field_name(pivot)}, {"formula", "= 0"}},
        "`name`"});
    return JsonValue();
  }
  // Trimmed before the length check, so a name of white space alone counts as 0 characters and is
  // refused.
  const std::string name(core::trim_white_space(*p.name));
  const std::size_t chars = core::utf8_length(name);
  if (chars < 1 || chars > kMaxCalcNameChars) {
    return std::unexpected(EngineError::invalid_params_here("`name` must be 1 to 255 characters"));
  }
  const bool remove = p.remove.value_or(false);
  std::string formula;
  if (p.formula) {
    formula = std::string(core::trim_white_space(*p.formula));
    // Stored with a leading "=", so `Sales*0.1` becomes `=Sales*0.1`. An empty text becomes a lone
    // "=", which the formula check refuses as empty.
    if (!formula.starts_with('=')) formula = "=" + formula;
  } else if (!remove) {
    // A deletion needs no formula; an addition or a change does.
    return std::unexpected(EngineError::invalid_params_here("missing `formula`"));
  }
  const bool values = p.values.value_or(true);
  TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
  // Parameter errors have been returned by now, so the edit starts only with a trimmed name and,
  // unless deleting, a formula.
  return run_pivot_edit(engine, at, p.replace.value_or(false), [&](PivotEdit& edit) {
    return calculated_field_body(edit, name, remove, formula, values);
  });
}

}  // namespace


// `params_spec` points at the same record that `read_params` fills, so a new parameter goes into
// that struct and into the `params` text here.
std::vector<CommandSpec> calculated_field_rows() {
  return {
      {.id = "pivot.calculatedField",
       .label = "Calculated Field",
       .menu = {"PivotTable Analyze", "Calculations"},
       .params = R"({pivot?, name, formula?: "=Sales*0.1" (fields bare or 'quoted'; evaluated on each cell's sums), delete?: bool, values?: bool (add a new field to Values, default true)} adds, changes or deletes a calculated field; without `name` opens the dialog → {name, formula, calculatedFields})",
       .enabled = enabled_when_workbook_open,
       .run = run_calculated_field,
       .params_spec = &CalculatedFieldParams::record_spec},
  };
}

}  // namespace tabulon::engine::pivot
