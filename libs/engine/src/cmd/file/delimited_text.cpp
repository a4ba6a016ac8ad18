#include <charconv>
#include <cmath>

#include "cmd/file/file_format.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/appearance.hpp"

namespace tabulon::engine {
namespace {

std::string too_large(std::string first, std::uint64_t limit) {
  return "the CSV would be " + first + ", over the limit of " + std::to_string(limit / 1'048'576) +
         " MiB; export a smaller range";
}

}  // namespace

xlsx::XlsxResult<std::string> write_delimited_text(const model::Sheet& sheet, std::uint8_t delimiter,
                                                   std::uint64_t limit, const model::Workbook& workbook) {
  const auto used = sheet.used_range();
  if (!used) return std::string();
  std::string delim;
  if (delimiter == 0) delim = ",";
  else if (delimiter < 0x80) delim = std::string(1, static_cast<char>(delimiter));
  else {
    delim.push_back(static_cast<char>(0xC0 | (delimiter >> 6)));
    delim.push_back(static_cast<char>(0x80 | (delimiter & 0x3F)));
  }
  const std::uint64_t rows = used->end.row - used->start.row + 1ULL;
  const std::uint64_t cols = used->end.col - used->start.col + 1ULL;
  const std::uint64_t estimate = rows * ((cols - 1) * delim.size() + 2);
  if (estimate > limit) {
    return std::unexpected(xlsx::XlsxError::too_large(too_large(
        "at least " + std::to_string(estimate / 1'048'576) + " MiB (" + std::to_string(rows) + " rows by " +
            std::to_string(cols) + " columns)",
        limit)));
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(estimate, 64ULL << 20)));
  std::string field;
  // Wide enough for the whole decimal text of any finite double (the smallest takes 327).
  char number[400];
  for (std::uint32_t row = used->start.row; row <= used->end.row; ++row) {
    for (std::uint32_t col = used->start.col; col <= used->end.col; ++col) {
      if (col != used->start.col) out += delim;
      const core::Value value = sheet.value_at(row, col);
      if (value.is_empty()) continue;
      const model::Style& style = display::cell_style(workbook, sheet, row, col);
      if (value.is_number() && std::isfinite(value.as_number()) && core::eq_ignore_ascii_case(style.number_format(), "general")) {
        const auto done = std::to_chars(number, number + sizeof number, value.as_number(), std::chars_format::fixed);
        if (done.ec == std::errc{}) out.append(number, done.ptr);
        continue;
      }
      field = display::cell_text(workbook, sheet, row, col);
      const bool quote = field.find(delim) != std::string::npos ||
                         field.find_first_of("\"\r\n") != std::string::npos;
      if (!quote) {
        out += field;
        continue;
      }
      out.push_back('"');
      for (const char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
      }
      out.push_back('"');
    }
    out += "\r\n";
    if (out.size() > limit) {
      return std::unexpected(xlsx::XlsxError::too_large(too_large(
          "more than " + std::to_string(limit / 1'048'576) + " MiB (stopped at row " + std::to_string(row + 1) + ")",
          limit)));
    }
  }
  return out;
}

EngineResult<std::string> sheet_delimited_text(const model::Workbook& workbook, const model::Sheet& sheet,
                                               std::uint8_t delimiter) {
  auto text = write_delimited_text(sheet, delimiter, kDelimitedTextLimit, workbook);
  if (!text) return std::unexpected(failed_error_from_str(text.error().display()));
  return std::move(*text);
}

}  // namespace tabulon::engine
