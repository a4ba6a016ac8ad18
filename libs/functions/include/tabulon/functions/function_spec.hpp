// One worksheet function: its registry row (name, parameter kinds, texts, argument counts,
// implementation, category) and the one calling convention every implementation goes through.
//
//   const FunctionSpec* abs = FunctionSpec::lookup("_xlfn.abs");   // null when unknown
//   FunctionArg args[] = {{Value::number(-2), false}};
//   Value result = abs->call(args, ctx);                           // count check + lifting
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "tabulon/core/value.hpp"
#include "tabulon/functions/function_context.hpp"

namespace tabulon::functions {

using core::CellError;
using core::Value;

/// How a parameter receives an array argument.
enum class ParamKind : std::uint8_t {
  Array = 0,   // as evaluated, arrays included
  Scalar = 1,  // lifted: the implementation is called once per element of an array argument
};

/// The catalogue category of a function; the values are fixed.
enum class FunctionCategory : std::uint8_t {
  Financial = 0,
  Logical = 1,
  Text = 2,
  DateTime = 3,
  Lookup = 4,
  MathTrig = 5,
  Statistical = 6,
  Engineering = 7,
  Information = 8,
  Database = 9,
  Compatibility = 10,
  Web = 11,
  Cube = 12,
  AddIn = 13,
};
inline constexpr int kCategoryCount = 14;

/// The catalogue name of a category ("MathTrig", "DateTime", ...).
[[nodiscard]] std::string_view category_name(FunctionCategory category) noexcept;

/// One argument slot of a call.
struct FunctionArg {
  /// The evaluated argument: a one-cell reference as that cell's value, a larger range as an
  /// Array row by row, a union of ranges as one row of all their cells, an argument left out
  /// between two commas as the empty value.
  Value value;
  /// True when the value was read through a cell or range reference. Numeric collectors skip
  /// texts and logicals from cells; an empty value from a cell counts as a supplied argument.
  bool from_ref = false;
};
/// The same slot under its shorter name.
using FnArg = FunctionArg;

/// An implementation: takes exactly the call's slots (args.size() is the argument count)
/// and the caller's context, gives one Value. Every failure is an error value.
using FunctionImpl = Value (*)(std::span<const FunctionArg> args, FunctionContext& ctx);

/// Declares an implementation with the FunctionImpl signature: `TB_FUNCTION_IMPL(fn_abs);`.
#define TB_FUNCTION_IMPL(name)                                                  \
  ::tabulon::core::Value name(std::span<const ::tabulon::functions::FunctionArg> args, \
                              ::tabulon::functions::FunctionContext& ctx)

/// max_args for a function without an upper bound (a call never takes more than 255).
inline constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();
/// The most arguments any call accepts.
inline constexpr std::size_t kMaxCallArgs = 255;
/// The most cells a lifted call or an array result may have.
inline constexpr std::uint64_t kMaxResultCells = 10'000'000;

/// Ready-made param_kinds for the common shapes.
inline constexpr ParamKind kScalarKinds[] = {ParamKind::Scalar};  // every argument lifted
inline constexpr ParamKind kArrayKinds[] = {ParamKind::Array};    // every argument whole
inline constexpr ParamKind kArrayThenScalarKinds[] = {ParamKind::Array, ParamKind::Scalar};

/// An argument position a row names; kNoArg for none.
inline constexpr std::int8_t kNoArg = -1;

/// The sorted search an approximate lookup runs over its argument 1, which formula
/// evaluation may run over a large range without reading every cell of it.
enum class SortedSearch : std::uint8_t {
  None = 0,
  Down = 1,    // VLOOKUP: the range's first column; the value from column argument 2
  Across = 2,  // HLOOKUP: the range's first row; the value from row argument 2
  Match = 3,   // MATCH: the position in a row or column; match type argument 2
  Lookup = 4,  // LOOKUP of two arguments: the longer side searched, the far edge read
  XMatch = 5,  // XMATCH with search mode (argument 3) 2 or -2; match mode argument 2
};

/// What formula evaluation needs to know of a function beyond its calling convention. Every
/// layer that treats a function specially reads it here (the evaluator, the dependency scan,
/// typed input), so a row written without it is an ordinary function. Rows set only what
/// applies: `{.by_form = true}`.
struct EvalTraits {
  /// The evaluator evaluates the call itself (lazy arguments, references, lambdas); formulas
  /// run that form even where `func` also implements the function.
  bool by_form = false;
  /// The number format a typed formula that starts with this call gets; empty for none.
  std::string_view implied_format = {};
  /// With exactly three arguments, this one is a reference resized to the first one's shape
  /// before the call, the block the function really reads (SUMIF's sum range).
  std::int8_t widened_arg = kNoArg;
  /// The argument holding a criteria range whose computed criteria are evaluated per record.
  std::int8_t criteria_arg = kNoArg;
  /// Empty cells of an array result stay empty instead of showing as 0 (GROUPBY).
  bool keeps_empty = false;
  /// References are streamed cell by cell instead of read as arrays (SUM, COUNT, AVERAGE,
  /// MIN, MAX, SUMPRODUCT).
  bool streams = false;
  /// The binary search of an approximate lookup, which may probe a range in place.
  SortedSearch sorted_search = SortedSearch::None;
  /// The result follows the workbook's sheet list (positions, count, names), which no cell
  /// holds: the dependency scan treats the formula as volatile (SHEET, SHEETS).
  bool reads_sheet_list = false;
  /// A logical argument, typed or read from a cell, is #VALUE! before the function runs, as
  /// the analysis functions (engineering, the extra financial and math ones) have it; arrays
  /// taken whole are the function's own to read.
  bool refuses_logicals = false;
  /// With refuses_logicals, the one argument that is itself a logical (ACCRINT's calc_method).
  std::int8_t logical_arg = kNoArg;
};

/// The prefix a workbook file writes before a function's name: newer functions carry
/// "_xlfn." so that older readers see an unknown function, two of them "_xlfn._xlws.".
enum class FilePrefix : std::uint8_t {
  None = 0,
  Xlfn = 1,      // "_xlfn.XLOOKUP"
  XlfnXlws = 2,  // "_xlfn._xlws.SORT"
};

/// The argument positions at which a function takes an array whole, as a workbook file
/// judges whether a formula spills; at any other position an array is lifted (one result
/// per element).
enum class ArrayArgs : std::uint8_t {
  None = 0,
  All,
  First,
  Second,
  FirstTwo,
  SecondThird,
  AllButFirst,
  AllButSecond,
  ThirdOn,
  Even,         // 0, 2, 4, ...
  FirstAndOdd,  // 0, 1, 3, 5, ...
};

/// Whether position i (from 0) is one of the positions.
[[nodiscard]] constexpr bool takes_array_at(ArrayArgs args, std::size_t i) noexcept {
  switch (args) {
    case ArrayArgs::None: return false;
    case ArrayArgs::All: return true;
    case ArrayArgs::First: return i == 0;
    case ArrayArgs::Second: return i == 1;
    case ArrayArgs::FirstTwo: return i <= 1;
    case ArrayArgs::SecondThird: return i == 1 || i == 2;
    case ArrayArgs::AllButFirst: return i != 0;
    case ArrayArgs::AllButSecond: return i != 1;
    case ArrayArgs::ThirdOn: return i >= 2;
    case ArrayArgs::Even: return i % 2 == 0;
    case ArrayArgs::FirstAndOdd: return i == 0 || i % 2 == 1;
  }
  return false;
}

/// What workbook files need to know of a function: how its name is written and how a file
/// judges the array shape of a call (the dynamic-array mark of a formula). Rows set only what
/// applies: `{.prefix = FilePrefix::Xlfn, .array_args = ArrayArgs::First}`.
struct FileTraits {
  FilePrefix prefix = FilePrefix::None;
  /// Where an array argument is taken whole rather than lifted.
  ArrayArgs array_args = ArrayArgs::None;
  /// The result is an array whatever the arguments (SORT, SEQUENCE, TRANSPOSE).
  bool array_result = false;
  /// Every argument is read where an array is expected (MMULT, SUMPRODUCT), so an array
  /// operation inside one does not spill.
  bool array_operands = false;
};

/// One registry row. All texts are static. Rows are constexpr tables in the family files.
struct FunctionSpec {
  /// Registered name: upper case, with dots where the name has them ("FORECAST.ETS").
  std::string_view name;
  /// Kind of argument i: the kind at i, or the last kind past the end; empty: nothing lifted.
  std::span<const ParamKind> param_kinds;
  /// Shown to users: "SUM(number1, [number2], ...)".
  std::string_view signature;
  /// One sentence shown to users.
  std::string_view description;
  std::uint64_t min_args = 0;
  /// kUnbounded means no limit beyond kMaxCallArgs.
  std::uint64_t max_args = 0;
  FunctionImpl func = nullptr;
  FunctionCategory category = FunctionCategory::MathTrig;
  /// Volatile: a formula calling it is recalculated on every run whatever its inputs do
  /// (RAND, NOW, OFFSET, INDIRECT, CELL, ...).
  bool is_volatile = false;
  /// How formulas evaluate it.
  EvalTraits eval = {};
  /// How workbook files write it and judge its array shape.
  FileTraits file = {};

  /// The registered entry for a name, ignoring surrounding white space, ASCII letter case
  /// and leading "_xlfn." / "_xlws." prefixes; null when no function has the name.
  [[nodiscard]] static const FunctionSpec* lookup(std::string_view name);

  /// Whether a call with `nargs` arguments is allowed (at most 255, within min..max).
  [[nodiscard]] bool accepts_arg_count(std::size_t nargs) const noexcept;

  /// Calls the implementation: #VALUE! for a refused argument count (nothing is looked at),
  /// #NAME? for a row that only a form of the evaluator implements,
  /// otherwise once, or once per element when a Scalar-kind argument holds an Array (the
  /// result is then an Array of the broadcast shape, #NUM! above 10,000,000 cells).
  [[nodiscard]] Value call(std::span<const FunctionArg> args, FunctionContext& ctx) const;

  /// The kind of argument i.
  [[nodiscard]] ParamKind kind_of(std::size_t i) const noexcept {
    if (param_kinds.empty()) return ParamKind::Array;
    return i < param_kinds.size() ? param_kinds[i] : param_kinds.back();
  }
};

}  // namespace tabulon::functions
