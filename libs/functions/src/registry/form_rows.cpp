// Rows for the functions only the evaluator implements: they evaluate their own arguments
// (LET, LAMBDA and the functions that call lambdas), work on references (OFFSET, ROW, CELL)
// or need the workbook (SUBTOTAL, TEXT in the workbook's date system). They have no library
// implementation; the rows give them their catalogue texts, categories and argument counts.
#include <span>

#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions {
namespace {

using C = FunctionCategory;
constexpr EvalTraits kForm = {.by_form = true};
constexpr EvalTraits kSheetListForm = {.by_form = true, .reads_sheet_list = true};

// The forms' parameters that take one value (a legacy formula intersects a range given there);
// no form is lifted through these kinds, the calculator runs each itself. TEXT has none: the
// legacy reading cannot yet tell the array context of SUMPRODUCT, where it is often given a
// range to read whole.
constexpr ParamKind kReferenceThenValues[] = {ParamKind::Array, ParamKind::Scalar, ParamKind::Scalar,
                                              ParamKind::Scalar, ParamKind::Scalar};
constexpr ParamKind kValues[] = {ParamKind::Scalar};
constexpr ParamKind kValueThenReferences[] = {ParamKind::Scalar, ParamKind::Array};
constexpr ParamKind kTwoValuesThenReferences[] = {ParamKind::Scalar, ParamKind::Scalar, ParamKind::Array};

// name, param_kinds, signature, description, min_args, max_args, func, category, is_volatile,
// eval
constexpr FunctionSpec kFormFunctions[] = {
    {"LET", {}, "LET(name1, value1, ..., calculation)", "Names intermediate results.", 3, kUnbounded, nullptr, C::Logical, false, kForm, {.prefix = FilePrefix::Xlfn}},
    {"LAMBDA", {}, "LAMBDA([parameter1, ...], calculation)", "Creates a reusable custom function.", 1, kUnbounded, nullptr, C::Logical, false, kForm, {.prefix = FilePrefix::Xlfn}},
    {"ISOMITTED", {}, "ISOMITTED([argument])", "TRUE when a LAMBDA argument was left out.", 0, 1, nullptr, C::Information, false, kForm, {.prefix = FilePrefix::Xlfn}},
    {"MAP", {}, "MAP(array1, ..., lambda)", "Applies a LAMBDA to each value.", 2, kUnbounded, nullptr, C::Logical, false, kForm, {.prefix = FilePrefix::Xlfn, .array_result = true}},
    {"REDUCE", {}, "REDUCE(initial_value, array, lambda)", "Accumulates an array into one value.", 3, 3, nullptr, C::Logical, false, kForm, {.prefix = FilePrefix::Xlfn}},
    {"SCAN", {}, "SCAN(initial_value, array, lambda)", "Running accumulation of an array.", 3, 3, nullptr, C::Logical, false, kForm, {.prefix = FilePrefix::Xlfn, .array_result = true}},
    {"MAKEARRAY", {}, "MAKEARRAY(rows, cols, lambda)", "Builds an array from a LAMBDA.", 3, 3, nullptr, C::Logical, false, kForm, {.prefix = FilePrefix::Xlfn, .array_result = true}},
    {"BYROW", {}, "BYROW(array, lambda)", "Applies a LAMBDA to each row.", 2, 2, nullptr, C::Logical, false, kForm, {.prefix = FilePrefix::Xlfn, .array_result = true}},
    {"BYCOL", {}, "BYCOL(array, lambda)", "Applies a LAMBDA to each column.", 2, 2, nullptr, C::Logical, false, kForm, {.prefix = FilePrefix::Xlfn, .array_result = true}},
    {"ROW", {}, "ROW([reference])", "Row number of a reference.", 0, 1, nullptr, C::Lookup, false, kForm, {.array_args = ArrayArgs::All}},
    {"COLUMN", {}, "COLUMN([reference])", "Column number of a reference.", 0, 1, nullptr, C::Lookup, false, kForm, {.array_args = ArrayArgs::All}},
    {"OFFSET", kReferenceThenValues, "OFFSET(reference, rows, cols, [height], [width])", "A reference shifted from a starting point.", 3, 5, nullptr, C::Lookup, true, kForm, {.array_args = ArrayArgs::First}},
    {"INDIRECT", kValues, "INDIRECT(ref_text, [a1])", "The reference named by a text string.", 1, 2, nullptr, C::Lookup, true, kForm},
    {"AREAS", {}, "AREAS(reference)", "Number of areas in a reference.", 1, 1, nullptr, C::Lookup, false, kForm, {.array_args = ArrayArgs::All}},
    {"TRIMRANGE", {}, "TRIMRANGE(range, [trim_rows], [trim_cols])", "A range or array without its blank outer rows and columns.", 1, 3, nullptr, C::Lookup, false, kForm, {.prefix = FilePrefix::Xlfn}},
    {"FORMULATEXT", {}, "FORMULATEXT([reference])", "The formula of a cell as text.", 0, 1, nullptr, C::Lookup, false, kForm, {.prefix = FilePrefix::Xlfn}},
    {"ISFORMULA", {}, "ISFORMULA([reference])", "TRUE when the cell has a formula.", 0, 1, nullptr, C::Information, false, kForm, {.prefix = FilePrefix::Xlfn}},
    {"ISREF", {}, "ISREF([value])", "TRUE for references.", 0, 1, nullptr, C::Information, false, kForm, {.array_args = ArrayArgs::All}},
    {"SHEET", {}, "SHEET([value])", "Sheet number.", 0, 1, nullptr, C::Information, false, kSheetListForm,
     {.prefix = FilePrefix::Xlfn}},
    {"SHEETS", {}, "SHEETS([reference])", "Number of sheets.", 0, 1, nullptr, C::Information, false, kSheetListForm, {.prefix = FilePrefix::Xlfn}},
    {"CELL", kValueThenReferences, "CELL(info_type, [reference])", "Information about a cell.", 1, 2, nullptr, C::Information, true, kForm},
    {"SUBTOTAL", kValueThenReferences, "SUBTOTAL(function_num, ref1, ...)", "A subtotal that can skip hidden rows.", 2, kUnbounded, nullptr, C::MathTrig, false, kForm, {.array_args = ArrayArgs::AllButFirst}},
    {"AGGREGATE", kTwoValuesThenReferences, "AGGREGATE(function_num, options, ref1, ...)", "An aggregate that can skip hidden rows and errors.", 3, kUnbounded, nullptr, C::MathTrig, false, kForm, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::ThirdOn}},
    {"TEXT", {}, "TEXT(value, format_text)", "Formats a number as text.", 2, 2, nullptr, C::Text, false, kForm},
};

}  // namespace

std::span<const FunctionSpec> form_functions() { return kFormFunctions; }

}  // namespace tabulon::functions
