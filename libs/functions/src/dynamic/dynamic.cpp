// The dynamic-array family: functions whose results are whole arrays, spilled by the
// calculation engine. Every parameter takes arrays whole; nothing is lifted.
#include "dynamic_common.hpp"

namespace tabulon::functions {
namespace {

using namespace dynamic;

constexpr FunctionCategory kLookup = FunctionCategory::Lookup;
constexpr FunctionCategory kMath = FunctionCategory::MathTrig;

// name, param_kinds, signature, description, min_args, max_args, func, category, is_volatile
constexpr FunctionSpec kDynamicFunctions[] = {
    {"FILTER", kArrayKinds, "FILTER(array, include, [if_empty])",
     "Keeps the rows or columns of an array whose include flag is TRUE.", 2, 3, fn_filter, kLookup,
     false, {},
     {.prefix = FilePrefix::XlfnXlws, .array_args = ArrayArgs::FirstTwo, .array_result = true}},
    {"SORT", kArrayKinds, "SORT(array, [sort_index], [sort_order], [by_col])",
     "Sorts the rows (or columns) of an array by one or more of its columns.", 1, 4, fn_sort, kLookup, false, {}, {.prefix = FilePrefix::XlfnXlws, .array_args = ArrayArgs::First, .array_result = true}},
    {"SORTBY", kArrayKinds, "SORTBY(array, by_array1, [sort_order1], ...)",
     "Sorts an array by the values of other arrays of matching size.", 2, kUnbounded, fn_sortby,
     kLookup, false, {},
     {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::FirstTwo, .array_result = true}},
    {"UNIQUE", kArrayKinds, "UNIQUE(array, [by_col], [exactly_once])",
     "Returns the distinct rows or columns of an array.", 1, 3, fn_unique, kLookup,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::First, .array_result = true}},
    {"SEQUENCE", kArrayKinds, "SEQUENCE(rows, [columns], [start], [step])",
     "Builds an array of evenly stepped numbers.", 1, 4, fn_sequence, kMath,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_result = true}},
    {"RANDARRAY", kArrayKinds, "RANDARRAY([rows], [columns], [min], [max], [whole_number])",
     "Builds an array of random numbers in a range.", 0, 5, fn_randarray, kMath, true,
     {}, {.prefix = FilePrefix::Xlfn, .array_result = true}},
    {"VSTACK", kArrayKinds, "VSTACK(array1, [array2], ...)", "Stacks arrays on top of each other.",
     1, kUnbounded, fn_vstack, kLookup,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::All, .array_result = true}},
    {"HSTACK", kArrayKinds, "HSTACK(array1, [array2], ...)", "Places arrays side by side.", 1,
     kUnbounded, fn_hstack, kLookup,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::All, .array_result = true}},
    {"TOROW", kArrayKinds, "TOROW(array, [ignore], [scan_by_column])",
     "Flattens an array into a single row, optionally skipping blanks or errors.", 1, 3, fn_torow,
     kLookup,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::First, .array_result = true}},
    {"TOCOL", kArrayKinds, "TOCOL(array, [ignore], [scan_by_column])",
     "Flattens an array into a single column, optionally skipping blanks or errors.", 1, 3,
     fn_tocol, kLookup,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::First, .array_result = true}},
    {"WRAPROWS", kArrayKinds, "WRAPROWS(vector, wrap_count, [pad_with])",
     "Breaks a row or column into rows of the given length.", 2, 3, fn_wraprows, kLookup,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::First, .array_result = true}},
    {"WRAPCOLS", kArrayKinds, "WRAPCOLS(vector, wrap_count, [pad_with])",
     "Breaks a row or column into columns of the given length.", 2, 3, fn_wrapcols, kLookup,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::First, .array_result = true}},
    {"TAKE", kArrayKinds, "TAKE(array, rows, [columns])",
     "Keeps rows or columns from the start (or end) of an array.", 2, 3, fn_take, kLookup,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::First, .array_result = true}},
    {"DROP", kArrayKinds, "DROP(array, rows, [columns])",
     "Removes rows or columns from the start (or end) of an array.", 2, 3, fn_drop, kLookup,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::First, .array_result = true}},
    {"CHOOSEROWS", kArrayKinds, "CHOOSEROWS(array, row_num1, [row_num2], ...)",
     "Picks rows of an array by position (negative counts from the end).", 2, kUnbounded,
     fn_chooserows, kLookup,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::First, .array_result = true}},
    {"CHOOSECOLS", kArrayKinds, "CHOOSECOLS(array, col_num1, [col_num2], ...)",
     "Picks columns of an array by position (negative counts from the end).", 2, kUnbounded,
     fn_choosecols, kLookup,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::First, .array_result = true}},
    {"EXPAND", kArrayKinds, "EXPAND(array, rows, [columns], [pad_with])",
     "Grows an array to the given size, filling new cells with a pad value.", 2, 4, fn_expand,
     kLookup,
     false, {}, {.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::First, .array_result = true}},
    {"GROUPBY", kArrayKinds,
     "GROUPBY(row_fields, values, function, [field_headers], [total_depth], [sort_order], "
     "[filter_array], [field_relationship])",
     "Groups rows by key fields and aggregates the values of each group.", 3, 8, fn_groupby,
     kLookup, false, {.by_form = true, .keeps_empty = true},
     {.prefix = FilePrefix::Xlfn, .array_result = true}},
    {"PIVOTBY", kArrayKinds,
     "PIVOTBY(row_fields, col_fields, values, function, [field_headers], [row_total_depth], "
     "[row_sort_order], [col_total_depth], [col_sort_order], [filter_array], [relative_to])",
     "Builds a summary table grouping values by row and column fields.", 4, 11, fn_pivotby,
     kLookup, false, {.by_form = true, .keeps_empty = true},
     {.prefix = FilePrefix::Xlfn, .array_result = true}},
};

}  // namespace

std::span<const FunctionSpec> dynamic_functions() { return kDynamicFunctions; }

}  // namespace tabulon::functions
