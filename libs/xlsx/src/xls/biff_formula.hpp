// Decoding the parsed formulas of legacy workbooks (reverse-Polish tokens) into formula trees:
// a stack machine over the tokens, never recursive, bounded in length, stack and depth.
//
//   auto tree = decode_biff8_formula(tokens, extra, row, col, XlsFormulaKind::Cell, globals);
//   if (!tree) warn(tree.error());          // a fixed reason text
//   else text = tree->to_text();
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>

#include "tabulon/formula/expr.hpp"
#include "xls/xls_globals.hpp"

namespace tabulon::xlsx {

/// What a formula is read for: a cell's own (or an array) formula, a shared formula applied to
/// one of its cells, or a defined name.
enum class XlsFormulaKind : std::uint8_t { Cell, Shared, DefinedName };

/// A built-in function of the binary format.
struct BiffFunction {
  std::uint16_t number = 0;
  std::string_view name;
  std::int8_t fixed_args = -1;  ///< -1: the count is stored with each call
};
[[nodiscard]] const BiffFunction* biff8_function_entry(std::uint16_t number) noexcept;
[[nodiscard]] std::span<const BiffFunction> biff8_functions() noexcept;

inline constexpr std::size_t kMaxBiffFormulaBytes = 16'384;
inline constexpr std::size_t kMaxBiffStack = 16'384;
inline constexpr std::uint32_t kMaxBiffDepth = 256;
inline constexpr std::uint64_t kMaxBiffArrayElements = 65'536;

/// A decoded tree, and whether it reads the same for every cell once moved like a shared
/// formula group (all its relative parts are offsets from the cell).
struct BiffDecoded {
  formula::Expr tree;
  bool moves_with_cell = true;
};

/// The tree of a formula, or the reason it cannot be taken over (a fixed text).
[[nodiscard]] std::expected<BiffDecoded, std::string_view> decode_biff8_formula_ex(
    std::string_view tokens, std::string_view extra, std::uint32_t row, std::uint32_t col, XlsFormulaKind kind,
    const XlsGlobals& globals);
[[nodiscard]] std::expected<formula::Expr, std::string_view> decode_biff8_formula(
    std::string_view tokens, std::string_view extra, std::uint32_t row, std::uint32_t col, XlsFormulaKind kind,
    const XlsGlobals& globals);

/// The error of a binary error code, or nothing for a code outside the table.
[[nodiscard]] std::optional<core::CellError> biff_error_code(std::uint8_t code) noexcept;

/// A name the newer functions travel under in the binary format ("_xlfn.IFERROR"): the
/// function's own name, or empty when the text is not such a name.
[[nodiscard]] std::string_view xlfn_function_name(std::string_view name) noexcept;

}  // namespace tabulon::xlsx
