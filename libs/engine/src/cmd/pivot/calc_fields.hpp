// Calculated fields: formulas over a PivotTable's field names, compiled into a tree whose
// k-th field is the name "__pcf{k}", and evaluated per report cell from the values the
// caller gives for those fields (the sums of the source fields over the cell's records).
//
//   auto compiled = check_calculated_field_formula("=Sales*0.1", resolver);   // refs {"Sales"}
//   CalcFieldContext context = build_calc_field_context(pivot, source_names);
//   Value v = eval_calc_field(context, workbook, 0, [&](std::string_view field) { return sum_of(field); });
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tabulon/core/result.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/model/pivot.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::pivot {

/// Calculated fields a PivotTable's computation and commands take into account.
inline constexpr std::size_t kMaxCalcFields = 256;
/// Longest calculated-field formula, in bytes after the "=".
inline constexpr std::size_t kMaxCalcFormulaBytes = 8192;
/// Calculated fields below the evaluated one that a chain may reach.
inline constexpr int kMaxCalcDepth = 64;

/// A compiled formula: the fields it names in order of first mention (as stored), and its
/// tree with the k-th of them standing as the name "__pcf{k}".
struct CompiledCalcField {
  std::vector<std::string> refs;
  formula::Expr expr;
};

/// Maps a field name as written to the field's stored name, or nothing.
using FieldResolver = std::function<std::optional<std::string>(std::string_view)>;

/// Compiles a formula against the fields the resolver knows; the error's message is the
/// text shown to the user.
[[nodiscard]] core::Result<CompiledCalcField> check_calculated_field_formula(std::string_view formula,
                                                                             const FieldResolver& resolve);

/// The literal a field value becomes inside the formula: empty 0, an array its first element.
[[nodiscard]] formula::Expr value_to_literal(const core::Value& value);

/// Evaluates a compiled formula with one value per ref (missing ones count 0) at the first
/// sheet's A1; the result is a scalar, never empty.
[[nodiscard]] core::Value evaluate_calculated_field(const model::Workbook& workbook, const CompiledCalcField& field,
                                                    std::span<const core::Value> values);

/// The calculated fields of one PivotTable compiled against a list of source field names.
struct CalcFieldContext {
  std::vector<std::string> names;  ///< the first 256 calculated fields' names, as stored
  /// The source field names compiled against: a ref equal to one of them is that source
  /// field, even where a calculated field has the same name.
  std::vector<std::string> source_names;
  std::vector<std::variant<CompiledCalcField, std::string>> compiled;  ///< formula or error text
};

/// The stored name a calculated-field formula means by `name`: trimmed and compared, ignoring
/// ASCII case, with the trimmed source names first and then the calculated fields' names.
[[nodiscard]] std::optional<std::string> lookup_calc_field_name(std::span<const std::string> source_names,
                                                                std::span<const std::string> calc_names,
                                                                std::string_view name);

[[nodiscard]] CalcFieldContext build_calc_field_context(const model::PivotTable& pivot,
                                                        std::span<const std::string> source_names);

/// Position of the first entry equal to the trimmed name, ignoring ASCII case.
[[nodiscard]] std::optional<std::size_t> position_field_name_ignore_case(std::span<const std::string> names,
                                                                         std::string_view name);

/// Whether the calculated field at `position` reaches itself through the fields it names.
[[nodiscard]] bool calc_field_has_cycle(const CalcFieldContext& context, std::size_t position);

/// The source fields the calculated field needs, directly or through others, each once.
[[nodiscard]] std::vector<std::string> calc_field_source_fields(const CalcFieldContext& context,
                                                                std::size_t position);

/// Gives the value of a source field for the report cell being computed.
using FieldValueProvider = std::function<core::Value(std::string_view)>;

/// The calculated field's value for one cell: #REF! for a cycle or a chain past 64 levels,
/// #NAME? for a formula that does not compile, else the formula's result.
[[nodiscard]] core::Value eval_calc_field(const CalcFieldContext& context, const model::Workbook& workbook,
                                          std::size_t position, const FieldValueProvider& provider);

}  // namespace tabulon::engine::pivot
