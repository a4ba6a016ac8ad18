// Fixed tables the workbook readers and writers share: built-in number formats, paper
// sizes and legacy error bytes.
//
//   builtin_num_fmt(14);                        // "m/d/yyyy"
//   paper_size_code(" a4 ");                    // 9
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/core/cell_error.hpp"

namespace tabulon::xlsx {

/// The code of a built-in number format (ids 0-22 and 37-49), or nothing.
[[nodiscard]] std::optional<std::string_view> builtin_num_fmt(std::uint32_t id) noexcept;
/// Whether the code equals, byte for byte, a built-in code other than the currency ids 5-8.
[[nodiscard]] bool is_builtin_num_fmt_code(std::string_view code) noexcept;

/// The model's paper name for a `paperSize` code, or nothing.
[[nodiscard]] std::optional<std::string_view> paper_size_name(std::uint32_t code) noexcept;
/// The `paperSize` code of a paper name (trimmed, ASCII case ignored), or nothing.
[[nodiscard]] std::optional<std::uint32_t> paper_size_code(std::string_view name) noexcept;

/// The error a legacy binary error byte stands for (#N/A for unknown bytes).
[[nodiscard]] core::CellError legacy_error(std::uint8_t byte) noexcept;

}  // namespace tabulon::xlsx
