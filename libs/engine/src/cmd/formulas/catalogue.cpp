// The function catalogue, its listing command and Insert Function.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "cmd/formulas/formulas_commands.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/function_catalog.hpp"
#include "tabulon/functions/registry.hpp"

namespace tabulon::engine {

namespace {

// Builds one sorted list of worksheet functions from two sources, the function registry and a
// fixed table of those the evaluator runs itself, and serves it to callers and to a listing
// command. The list is built afresh on each call, then narrowed by category and search text, and
// the listing moves the surviving strings into JSON. Inserting a function is separate: it does not
// consult the list, but queues a request for the user interface, either to start typing a formula
// or to open a dialog. Neither command edits the workbook here.
struct EvaluatorRow {
  std::string_view name;
  std::string_view category;
  std::string_view signature;
  std::string_view description;
};

// Functions the evaluator runs itself (they need references, laziness or LAMBDA values);
// listed so the catalogue holds them even where the registry has no row of the same name.
constexpr EvaluatorRow kEvaluatorRows[] = {
    {"IF", "Logical", "IF(logical_test, [value_if_true], [value_if_false])",
     "Returns one value if a condition is true and another if it's false."},
    {"IFS", "Logical", "IFS(test1, value1, ...)", "Returns the value of the first true condition."},
    {"IFERROR", "Logical", "IFERROR(value, value_if_error)", "Returns a fallback when a value is an error."},
    {"IFNA", "Logical", "IFNA(value, value_if_na)", "Returns a fallback when a value is #N/A."},
    {"CHOOSE", "Lookup", "CHOOSE(index_num, value1, [value2], ...)", "Picks a value from a list by position."},
    {"SWITCH", "Logical", "SWITCH(expression, value1, result1, ..., [default])",
     "Matches a value against a list of cases."},
    {"ROW", "Lookup", "ROW([reference])", "Row number of a reference."},
    {"COLUMN", "Lookup", "COLUMN([reference])", "Column number of a reference."},
    {"ROWS", "Lookup", "ROWS(array)", "Number of rows in a reference or array."},
    {"COLUMNS", "Lookup", "COLUMNS(array)", "Number of columns in a reference or array."},
    {"OFFSET", "Lookup", "OFFSET(reference, rows, cols, [height], [width])", "A reference shifted from a starting point."},
    {"INDIRECT", "Lookup", "INDIRECT(ref_text, [a1])", "The reference named by a text string."},
    {"INDEX", "Lookup", "INDEX(array, row_num, [column_num], [area_num])", "The value or reference at a position."},
    {"SUBTOTAL", "MathTrig", "SUBTOTAL(function_num, ref1, ...)", "A subtotal that can skip hidden rows."},
    {"AGGREGATE", "MathTrig", "AGGREGATE(function_num, options, ref1, ...)",
     "An aggregate that can skip hidden rows and errors."},
    {"TEXT", "Text", "TEXT(value, format_text)", "Formats a number as text."},
    {"LET", "Logical", "LET(name1, value1, ..., calculation)", "Names intermediate results."},
    {"LAMBDA", "Logical", "LAMBDA([parameter1, ...], calculation)", "Creates a reusable custom function."},
    {"MAP", "Logical", "MAP(array1, ..., lambda)", "Applies a LAMBDA to each value."},
    {"REDUCE", "Logical", "REDUCE(initial_value, array, lambda)", "Accumulates an array into one value."},
    {"SCAN", "Logical", "SCAN(initial_value, array, lambda)", "Running accumulation of an array."},
    {"BYROW", "Logical", "BYROW(array, lambda)", "Applies a LAMBDA to each row."},
    {"BYCOL", "Logical", "BYCOL(array, lambda)", "Applies a LAMBDA to each column."},
    {"MAKEARRAY", "Logical", "MAKEARRAY(rows, cols, lambda)", "Builds an array from a LAMBDA."},
    {"CELL", "Information", "CELL(info_type, [reference])", "Information about a cell."},
    {"ISREF", "Information", "ISREF(value)", "TRUE for references."},
    {"ISFORMULA", "Information", "ISFORMULA(reference)", "TRUE when the cell has a formula."},
    {"FORMULATEXT", "Lookup", "FORMULATEXT(reference)", "The formula of a cell as text."},
    {"SHEET", "Information", "SHEET([value])", "Sheet number."},
    {"SHEETS", "Information", "SHEETS([reference])", "Number of sheets."},
    {"AREAS", "Lookup", "AREAS(reference)", "Number of areas in a reference."},
    {"TRIMRANGE", "Lookup", "TRIMRANGE(range, [trim_rows], [trim_cols])",
     "A range or array without its blank outer rows and columns."},
    {"ISOMITTED", "Information", "ISOMITTED(argument)", "TRUE when a LAMBDA argument was left out."},
};

// Whether `text` holds `needle` (already lower case), ASCII case-insensitively; no copies,
// since the listing runs on every keystroke of a search box.
bool contains_lowered(std::string_view text, std::string_view needle) {
  // Only the text is lowered, so a needle with a capital in it cannot match: "sum" is found in
  // "SUMIF", "Sum" is not. The search returns an empty range both for a miss and for an empty
  // needle, which is why the return line tests the needle separately and counts an empty one as
  // found.
  const auto found = std::ranges::search(text, needle, [](char a, char b) { return core::ascii_lower(a) == b; });
  return needle.empty() || !found.empty();
}

// Both filters are optional and combine: a row must pass each one that is given.
struct FunctionsParams {
  std::optional<std::string> category;
  std::optional<std::string> search;
  static const jsonbook::RecordSpec& record_spec() {
    using P = FunctionsParams;
    // Static because the function hands out a reference to the table's spec, which has to outlive
    // the call; it is built once, on first use.
    static const jsonbook::RecordTable table("FunctionsParams",
                                             {param<&P::category>("category"), param<&P::search>("search")});
    return table.spec();
  }
};

// An absent name is a valid request, not an error: it asks for the dialog.
struct InsertFunctionParams {
  std::optional<std::string> name;
  static const jsonbook::RecordSpec& record_spec() {
    using P = InsertFunctionParams;
    static const jsonbook::RecordTable table("InsertFunctionParams", {param<&P::name>("name")});
    return table.spec();
  }
};

}  // namespace

// The registry's rows go in first and win over the evaluator's, so a function known to both is
// listed once, with the registry's category and texts.
std::vector<CatalogRow> function_catalog() {
  const std::span<const functions::FunctionSpec> registered = functions::all();
  std::vector<CatalogRow> rows;
  // An upper bound, since evaluator rows that the registry already covers are skipped.
  rows.reserve(registered.size() + std::size(kEvaluatorRows));
  for (const functions::FunctionSpec& spec : registered) {
    rows.push_back({std::string(spec.name), std::string(functions::category_name(spec.category)),
                    std::string(spec.signature), std::string(spec.description)});
  }
  for (const EvaluatorRow& row : kEvaluatorRows) {
    // Without this test, a name held by both sources would appear twice in the listing.
    if (functions::functions_registry().find(row.name) != nullptr) continue;
    rows.push_back({std::string(row.name), std::string(row.category), std::string(row.signature),
                    std::string(row.description)});
  }
  // Names are compared byte by byte, and rows of equal name keep the order in which they were
  // added. Sorting comes last because the evaluator's rows were appended after the registry's.
  std::ranges::stable_sort(rows, {}, &CatalogRow::name);
  return rows;
}

// Takes the rows by value, so a caller can hand over a fresh catalogue and get the same storage
// back, thinned out and still in order. The category must match as a whole, ignoring ASCII case:
// "lookup" selects "Lookup", "look" does not.
std::vector<CatalogRow> filter_function_catalog(std::vector<CatalogRow> rows,
                                                const std::optional<std::string>& category,
                                                const std::optional<std::string>& search) {
  // Lowered once here, as contains_lowered requires, rather than for every row.
  const std::optional<std::string> needle = search ? std::optional(core::ascii_lower(*search)) : std::nullopt;
  std::erase_if(rows, [&](const CatalogRow& row) {
    if (category && !core::eq_ignore_ascii_case(row.category, *category)) return true;
    // A row survives if either its name or its description holds the text; the signature is not
    // searched. With "lambda", the evaluator's MAP row stays because its description mentions
    // LAMBDA, while its REDUCE row goes, having the word only in its signature. An empty search
    // text keeps every row that passed the category.
    return needle && !contains_lowered(row.name, *needle) && !contains_lowered(row.description, *needle);
  });
  return rows;
}

namespace formulas {
namespace {

// Needs no document, so its command can be enabled with no workbook open.
EngineResult<JsonValue> list_functions(Engine&, const JsonValue& params) {
  TB_TRY(const FunctionsParams p, read_params<FunctionsParams>(params));
  // Starts as an array so that a search with no hits answers [] and not null.
  JsonValue out = JsonValue::array();
  // The filtered vector is a temporary that lives until the loop ends and is used nowhere else, so
  // its strings can be moved out of the rows.
  for (CatalogRow& row : filter_function_catalog(function_catalog(), p.category, p.search)) {
    out.push_back({{"name", std::move(row.name)},
                   {"category", std::move(row.category)},
                   {"signature", std::move(row.signature)},
                   {"description", std::move(row.description)}});
  }
  return out;
}

// The outcome is a queued request and a null reply; "vlookup" queues an edit beginning with
// "=VLOOKUP(", left open for the arguments.
EngineResult<JsonValue> insert_function(Engine& engine, const JsonValue& params) {
  TB_TRY(const InsertFunctionParams p, read_params<InsertFunctionParams>(params));
  if (p.name) {
    // The name is not looked up: a function the catalogue lacks may still be typed.
    engine.ui_requests.emplace_back(BeginEditRequest{"=" + core::ascii_upper(*p.name) + "("});
  } else {
    engine.ui_requests.emplace_back(DialogRequest{"insertFunction", JsonValue::object(), "`name`"});
  }
  return JsonValue();
}

}  // namespace

// The listing is kept out of both recording and undo, since it only reads. Insert Function leaves
// those two fields at their defaults.
std::vector<CommandSpec> catalogue_rows() {
  return {
      {.id = "formulas.insertFunction", .label = "Insert Function…",
       .menu = {"Formulas", "Function Library"},
       .params = "{name?: \"VLOOKUP\"} (UI opens the dialog; with a name, starts the formula in the active cell)",
       .enabled = enabled_when_workbook_open, .run = insert_function,
       .params_spec = &InsertFunctionParams::record_spec},
      {.id = "formulas.functions", .label = "List Functions",
       .params = "{category?, search?} → [{name, category, signature, description}]", .enabled = always_enabled,
       .run = list_functions, .record = false, .undoable = false, .params_spec = &FunctionsParams::record_spec},
  };
}

}  // namespace formulas

}  // namespace tabulon::engine
