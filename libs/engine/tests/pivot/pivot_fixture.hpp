// Small model workbooks for the pivot tests: rows of cells written from the top-left corner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::pivot::testing {

/// One cell as a test writes it: a number, a text, or nullptr for nothing.
struct In {
  core::Value value;
  In(double x) : value(core::Value::number(x)) {}  // NOLINT: implicit, so rows read as data
  In(int x) : value(core::Value::number(x)) {}     // NOLINT
  In(const char* text) : value(core::Value::text_from_str(text)) {}  // NOLINT
  In(std::nullptr_t) {}                                              // NOLINT
  In(core::Value v) : value(std::move(v)) {}                         // NOLINT
};
using Rows = std::vector<std::vector<In>>;

inline void put_rows(model::Sheet& sheet, const Rows& rows, std::uint32_t top = 0, std::uint32_t left = 0) {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (!rows[r][c].value.is_empty()) {
        sheet.put_value(top + static_cast<std::uint32_t>(r), left + static_cast<std::uint32_t>(c), rows[r][c].value);
      }
    }
  }
}

/// A workbook whose only sheet, `name`, holds the rows from A1.
inline model::Workbook book_of(const Rows& rows, std::string name = "Data") {
  model::Workbook book;
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  sheet.name = std::move(name);
  put_rows(sheet, rows);
  return book;
}

/// Gives column `col` from row `first_row` down the number format `code`.
inline void format_column(model::Workbook& book, std::uint32_t col, std::uint32_t first_row, std::uint32_t last_row,
                          std::string_view code) {
  model::Style style;
  style.num_fmt = model::make_format_code(code);
  const std::uint32_t index = book.styles.intern(style);
  model::Sheet& sheet = model::sheet_make_mut(book.sheets[0]);
  for (std::uint32_t row = first_row; row <= last_row; ++row) sheet.set_style_at(row, col, index);
}

}  // namespace tabulon::engine::pivot::testing
