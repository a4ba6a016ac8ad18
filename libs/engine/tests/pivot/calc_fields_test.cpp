// Calculated-field formulas: compiling against field names, the context of one PivotTable,
// the cycle test, the source fields a field needs and evaluation per cell.
#include <gtest/gtest.h>

#include "cmd/pivot/calc_fields.hpp"
#include "tabulon/core/ascii.hpp"

namespace tabulon::engine::pivot {
namespace {

using core::Value;

// Matches without regard to ASCII case and answers with the listed spelling, the first match
// winning. That is why `=sales*2+SALES` yields the single ref `Sales`. The list is moved into the
// returned function, which therefore stays valid after this call ends.
FieldResolver resolver_of(std::vector<std::string> fields) {
  return [fields = std::move(fields)](std::string_view name) -> std::optional<std::string> {
    for (const std::string& field : fields) {
      if (core::eq_ignore_ascii_case(field, name)) return field;
    }
    return std::nullopt;
  };
}

constexpr std::string_view kCells = "A calculated field can't refer to cells or tables; use field names.";

TEST(CalcFields, Compiling) {
  struct Case {
    std::string formula;
    std::vector<std::string> fields;
    std::string outcome;  // the printed tree, or the error text
    // Distinct field names in order of first use; the number in `__pcf0`, `__pcf1` is the position
    // in this list.
    std::vector<std::string> refs;
  };
  // 6 bytes of `Amount`, 8,184 spaces and 2 bytes of `+1`. This is the longest text accepted after
  // the `=`, which is not counted itself: one more digit makes the formula too long, while a
  // trailing space does not.
  const std::string padded = "Amount" + std::string(8184, ' ') + "+1";  // 8,192 bytes
  // A name shaped like a cell is a field if the resolver knows it, so `A1` compiles or fails
  // depending on the field list. Refs are numbered by use and not by list order: `'Unit
  // Price'*Units` gives `Unit Price` number 0 though it is listed second. Numbers are printed
  // anew, 1.5e3 as 1500.
  const Case kCases[] = {
      {"=A1*2", {"Sales"}, std::string(kCells), {}},
      {"=A1*2", {"A1"}, "__pcf0*2", {"A1"}},
      {"=Sales+Cost", {"Sales"}, "There's no field named 'Cost'.", {}},
      {"='Cost'", {"Sales"}, "There's no field named 'Cost'.", {}},
      {"=SUM(Sales, 1)", {"Sales"}, "SUM(__pcf0,1)", {"Sales"}},
      {"=sales*2+SALES", {"Sales"}, "__pcf0*2+__pcf0", {"Sales"}},
      {"='Unit Price'*Units+1.5e3", {"Units", "Unit Price"}, "__pcf0*__pcf1+1500", {"Unit Price", "Units"}},
      {"=IF(Qty>0,\"a\"\"b\",FALSE)", {"Qty"}, "IF(__pcf0>0,\"a\"\"b\",FALSE)", {"Qty"}},
      {"=Data[Sales]", {"Sales"}, std::string(kCells), {}},
      {"=Foo*2", {"Sales"}, "There's no field named 'Foo'.", {}},
      {"=", {"Sales"}, "The formula is empty.", {}},
      {"  =  ", {"Sales"}, "The formula is empty.", {}},
      {"=\"abc", {"Sales"}, "The formula has an unterminated text value.", {}},
      {"='Sal", {"Sales"}, "The formula has an unterminated field name.", {}},
      {"=Sales+", {"Sales"}, "The formula contains an error.", {}},
      {"=" + padded, {"Amount"}, "__pcf0+1", {"Amount"}},
      {"=" + padded + " ", {"Amount"}, "__pcf0+1", {"Amount"}},  // trimmed first
      {"=" + padded + "1", {"Amount"}, "The formula is too long.", {}},
  };
  for (const Case& c : kCases) {
    // Cut to 40 characters because some formulas here are over 8,000 bytes long.
    SCOPED_TRACE(c.formula.substr(0, 40));
    auto compiled = check_calculated_field_formula(c.formula, resolver_of(c.fields));
    if (!compiled) {
      // Errors and printed trees share the outcome column, so a formula that compiles when it
      // should fail, or the reverse, still ends in a mismatch.
      EXPECT_EQ(compiled.error().message, c.outcome);
      continue;
    }
    EXPECT_EQ(compiled->expr.to_text(), c.outcome);
    EXPECT_EQ(compiled->refs, c.refs);
  }
}

TEST(CalcFields, EvaluatingAPreparedFormula) {
  const model::Workbook book;
  // The resolver knows just `F`, so a formula has at most one ref and the first of the values
  // belongs to it.
  auto value_of = [&](std::string_view formula, std::vector<Value> values) {
    auto compiled = check_calculated_field_formula(formula, resolver_of({"F"}));
    // An ASSERT macro returns without a value and would not compile in a lambda that returns one,
    // so the failure is recorded here and an empty Value handed back.
    EXPECT_TRUE(compiled) << formula;
    return compiled ? evaluate_calculated_field(book, *compiled, values) : Value();
  };
  EXPECT_EQ(value_of("=1+2", {}), Value::number(3));
  EXPECT_EQ(value_of("=F*2", {Value::number(21)}), Value::number(42));
  EXPECT_EQ(value_of("=F*2", {}), Value::number(0));  // a missing value counts 0
  EXPECT_EQ(value_of("=F+1", {Value()}), Value::number(1));
  EXPECT_EQ(value_of("=F&\"x\"", {Value::text_from_str("a")}), Value::text_from_str("ax"));
  // The product is the array 5, 10, 15; a cell holds one value, so the first element is the
  // result.
  EXPECT_EQ(value_of("=SEQUENCE(3)*F", {Value::number(5)}), Value::number(5));
  EXPECT_EQ(value_of("=1/F", {Value::number(0)}), Value::error(core::CellError::Div0));
  EXPECT_EQ(value_of("=F+1", {Value::error(core::CellError::NA)}), Value::error(core::CellError::NA));
  // An array turned into a literal is likewise cut down to its first element, here 4 of {4, 5}.
  EXPECT_EQ(value_to_literal(Value::from_array(core::Array::row_from_vec({Value::number(4), Value::number(5)})))
                .to_text(),
            "4");
}

model::PivotTable pivot_with(std::vector<model::PivotCalcField> fields) {
  model::PivotTable pivot;
  pivot.calculated_fields = std::move(fields);
  return pivot;
}

TEST(CalcFields, ContextCyclesAndSourceFields) {
  // The trailing space in `Cost ` is deliberate input: formulas and lookups find the field without
  // it, but the results must carry the source's own spelling.
  const std::vector<std::string> source = {"Sales", "Cost ", "Qty"};
  // The positions matter, since the checks below address fields by index: 0 and 1 form a sound
  // chain, 2 and 3 refer to each other, and 4 names no field.
  const model::PivotTable pivot = pivot_with({{"Margin", "=Sales-cost"},
                                              {"Twice", "=Margin*2+Qty"},
                                              {"Ping", "=Pong+1"},
                                              {"Pong", "=Ping+1"},
                                              {"Broken", "=Nothing"}});
  const CalcFieldContext context = build_calc_field_context(pivot, source);
  // There is an entry for every calculated field, holding either the compiled formula or its error
  // text. One broken formula thus neither fails the build nor shifts the indexes of the others.
  ASSERT_EQ(context.compiled.size(), 5u);
  EXPECT_EQ(std::get<CompiledCalcField>(context.compiled[0]).refs, (std::vector<std::string>{"Sales", "Cost "}));
  EXPECT_EQ(std::get<std::string>(context.compiled[4]), "There's no field named 'Nothing'.");

  EXPECT_FALSE(calc_field_has_cycle(context, 1));
  EXPECT_TRUE(calc_field_has_cycle(context, 2));
  EXPECT_TRUE(calc_field_has_cycle(context, 3));
  // A formula that did not compile has no refs to follow, so it is not a cycle.
  EXPECT_FALSE(calc_field_has_cycle(context, 4));
  // `Twice` names Margin before Qty, but its own source field Qty comes ahead of Sales and `Cost
  // `, which it reaches through Margin.
  EXPECT_EQ(calc_field_source_fields(context, 1), (std::vector<std::string>{"Qty", "Sales", "Cost "}));
  EXPECT_EQ(position_field_name_ignore_case(context.names, "  twice "), std::optional<std::size_t>(1));
  // Names are trimmed on both sides; a source field wins over a calculated one of its name.
  const std::vector<std::string> calc_names = {"qty", "Margin"};
  EXPECT_EQ(lookup_calc_field_name(source, calc_names, " cost"), std::optional<std::string>("Cost "));
  EXPECT_EQ(lookup_calc_field_name(source, calc_names, "QTY"), std::optional<std::string>("Qty"));
  EXPECT_EQ(lookup_calc_field_name(source, calc_names, "margin"), std::optional<std::string>("Margin"));
  EXPECT_EQ(lookup_calc_field_name(source, calc_names, "Profit"), std::nullopt);

  const model::Workbook book;
  // Compares names exactly, so it also checks which spelling it is asked for. A trimmed `Cost`
  // would fall through to 1 and make the result below 19 instead of 13.
  const FieldValueProvider sums = [](std::string_view field) {
    if (field == "Sales") return Value::number(10);
    if (field == "Cost ") return Value::number(4);
    return Value::number(1);
  };
  // Margin is 10 - 4 = 6, so Twice is 6 * 2 + 1 = 13.
  EXPECT_EQ(eval_calc_field(context, book, 1, sums), Value::number(13));
  // A cycle ends in Ref and a formula that did not compile in Name; index 9, past the five fields,
  // gives Ref as well.
  EXPECT_EQ(eval_calc_field(context, book, 2, sums), Value::error(core::CellError::Ref));
  EXPECT_EQ(eval_calc_field(context, book, 4, sums), Value::error(core::CellError::Name));
  EXPECT_EQ(eval_calc_field(context, book, 9, sums), Value::error(core::CellError::Ref));
}

TEST(CalcFields, ARefSpelledAsASourceFieldIsThatField) {
  // "Qty" compiles to the source field Qty, so evaluating the calculated field of that name
  // reads the source's sum instead of meeting itself.
  const std::vector<std::string> source = {"Qty"};
  const CalcFieldContext context = build_calc_field_context(pivot_with({{"qty", "=Qty*2"}}), source);
  EXPECT_FALSE(calc_field_has_cycle(context, 0));
  EXPECT_EQ(calc_field_source_fields(context, 0), (std::vector<std::string>{"Qty"}));
  const model::Workbook book;
  // The provider's 4 doubled is 8; had the field met itself, the answer would be Ref, as for Ping
  // above.
  EXPECT_EQ(eval_calc_field(context, book, 0, [](std::string_view) { return Value::number(4); }), Value::number(8));
}

TEST(CalcFields, ChainsDeeperThan64Fail) {
  // F0 = F1 + 1, ..., the last = Sales: a chain of n fields.
  auto chain_value = [](std::size_t n) {
    std::vector<model::PivotCalcField> fields;
    for (std::size_t i = 0; i < n; ++i) {
      // The `x` at the end keeps the names from having the shape of a cell reference such as F1.
      // The last field refers to Sales, which ends the chain.
      const std::string next = i + 1 < n ? "F" + std::to_string(i + 1) + "x" : std::string("Sales");
      fields.push_back({"F" + std::to_string(i) + "x", "=" + next + "+1"});
    }
    const std::vector<std::string> source = {"Sales"};
    const CalcFieldContext context = build_calc_field_context(pivot_with(std::move(fields)), source);
    const model::Workbook book;
    // With Sales at 0 and each field adding 1, the value equals the number of fields evaluated.
    return eval_calc_field(context, book, 0, [](std::string_view) { return Value::number(0); });
  };
  // The starting field may have 64 more below it, so 65 fields still evaluate. The 66th is one
  // step too deep and gives the same Ref as a cycle, though there is none here.
  EXPECT_EQ(chain_value(65), Value::number(65));
  EXPECT_EQ(chain_value(66), Value::error(core::CellError::Ref));
}

}  // namespace
}  // namespace tabulon::engine::pivot
