// INDEX, ROWS, COLUMNS, TRANSPOSE and ADDRESS on values: a range arrives as the array of
// its cells, so INDEX gives values (the calculation engine keeps the reference forms).
#include <unicode/uchar.h>

#include <cmath>
#include <string>
#include <vector>

#include "lookup_functions.hpp"
#include "lookup_search.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::functions::lookup {
namespace {

// An optional position argument: its number when supplied, else 0.
ArgResult<double> optional_number(std::span<const FunctionArg> args, std::size_t i) {
  // For index_of an omitted position and an explicit 0 mean the same: no single row or column is
  // chosen.
  if (!arg_supplied(args, i)) return 0.0;
  return arg_number(args, i);
}

FnResult cells_of(const ValueVector& cells, bool as_row) {
  std::vector<Value> out;
  out.reserve(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) out.push_back(cells[i]);
  // Read before the vector is moved, since both would otherwise be arguments of one call with no
  // fixed order.
  const std::size_t count = out.size();
  return as_row ? array_result(1, count, std::move(out)) : array_result(count, 1, std::move(out));
}

// Positions count from 1 and 0 selects a whole row or column, so the result is one cell, a row, a
// column or the entire source, depending on which of the two are nonzero.
FnResult index_of(std::span<const FunctionArg> args) {
  const Value& source = args[0].value;
  if (source.is_error()) return std::unexpected(source.as_error());
  const ArrayView view(source);
  TB_TRY(const double row_num, optional_number(args, 1));
  TB_TRY(const double col_num, args.size() > 2 ? optional_number(args, 2) : ArgResult<double>(0.0));
  // A value is treated as a single area, so 1.9 passes as 1 and 2 gives #REF!.
  if (arg_supplied(args, 3)) {
    TB_TRY(const double area, arg_number(args, 3));
    if (std::trunc(area) != 1.0) return std::unexpected(CellError::Ref);
  }
  // Tested before truncation: -0.5 is refused here, although it would truncate to 0 and select
  // everything.
  if (row_num < 0 || col_num < 0) return std::unexpected(CellError::Value);
  double r = std::trunc(row_num);
  double c = std::trunc(col_num);
  // INDEX(row_vector, n) counts along the row. Over a range of several rows and columns it has
  // no column to read; over such an array of values it reads row n.
  if (args.size() == 2 && args[0].from_ref && view.rows() > 1 && view.cols() > 1) {
    return std::unexpected(CellError::Ref);
  }
  // For {10,20,30} and n = 2 this turns row 2, column 0 into row 1, column 2, giving 20. The
  // argument count decides, so a third argument, even a 0, keeps n as a row number.
  if (args.size() == 2 && view.rows() == 1 && view.cols() >= 2) {
    c = r;
    r = 1;
  }
  // Compared as doubles because converting one too large for size_t is undefined; the casts below
  // rely on this and on the sign test above.
  if (r > static_cast<double>(view.rows()) || c > static_cast<double>(view.cols())) {
    return std::unexpected(CellError::Ref);
  }
  const auto row = static_cast<std::size_t>(r);
  const auto col = static_cast<std::size_t>(c);
  if (row >= 1 && col >= 1) return view.at(row - 1, col - 1);
  if (row >= 1) {
    // A row of one cell is returned as the bare value, not as an array.
    if (view.cols() == 1) return view.at(row - 1, 0);
    return cells_of(view_row(view, row - 1), true);
  }
  if (col >= 1) {
    if (view.rows() == 1) return view.at(0, col - 1);
    return cells_of(view_column(view, col - 1), false);
  }
  if (source.is_array()) return source;  // shared, never changed once built
  return array_result(1, 1, {source});
}

// Only a value that is itself an error is passed on; an array that contains errors is still
// counted. Everything else that is not an array, a blank included, counts as 1.
Value count_of(const Value& v, bool rows) {
  if (v.is_error()) return v;
  if (!v.is_array()) return Value::number(1);
  return Value::number(static_cast<double>(rows ? v.as_array().rows() : v.as_array().cols()));
}

bool is_name_char(char32_t cp) noexcept { return u_isalnum(static_cast<UChar32>(cp)) || cp == U'.' || cp == U'_'; }

bool all_name_chars(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // decode_utf8 moves pos past the character it reads, which is what ends the loop. An empty
    // text passes, so callers test for that themselves.
    if (!is_name_char(core::decode_utf8(text, pos))) return false;
  }
  return true;
}

}  // namespace

bool sheet_name_is_plain(std::string_view text) {
  return !text.empty() && !(text[0] >= '0' && text[0] <= '9') && all_name_chars(text);
}

std::string quote_sheet_text(std::string_view text) {
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']', 1);
    if (close != std::string_view::npos) {
      // The book part may start with a digit, unlike the sheet part: "[2024]Data" stays as it is.
      // "[My Book]Data" falls through, and since "[" is no name character the whole text is
      // quoted.
      const std::string_view book = text.substr(1, close - 1);
      if (!book.empty() && all_name_chars(book) && sheet_name_is_plain(text.substr(close + 1))) {
        return std::string(text);
      }
    }
  }
  if (sheet_name_is_plain(text)) return std::string(text);
  std::string quoted = "'";
  // Going byte by byte is enough, as no multi-byte UTF-8 character contains the apostrophe's byte.
  // "It's" becomes 'It''s'.
  for (const char c : text) {
    quoted.push_back(c);
    if (c == '\'') quoted.push_back('\'');
  }
  quoted.push_back('\'');
  return quoted;
}

namespace {

FnResult address_of(std::span<const FunctionArg> args) {
  TB_TRY(const double row_num, arg_number(args, 0));
  TB_TRY(const double col_num, arg_number(args, 1));
  const double row = std::trunc(row_num);
  const double col = std::trunc(col_num);
  std::int64_t abs_num = 1;
  if (arg_supplied(args, 2)) {
    TB_TRY(abs_num, arg_int(args, 2));
  }
  bool a1 = true;
  if (arg_supplied(args, 3)) {
    TB_TRY(a1, arg_bool_or(args, 3, true));
  }
  // Both positions are already truncated, so 0.5 counts as 0 and is refused. The range test must
  // come before the casts to 32 bits below.
  if (row < 1 || row > core::kMaxRows || col < 1 || col > core::kMaxCols || abs_num < 1 || abs_num > 4) {
    return std::unexpected(CellError::Value);
  }
  // For row 5, column 3 the numbers 1 to 4 give $C$5, C$5, $C5 and C5. In the other style, 2 gives
  // R5C[3], with brackets around the relative part.
  const bool row_abs = abs_num <= 2;
  const bool col_abs = abs_num == 1 || abs_num == 3;
  const auto row_text = std::to_string(static_cast<std::uint32_t>(row));
  const auto col_index = static_cast<std::uint32_t>(col);
  std::string ref;
  if (a1) {
    if (col_abs) ref += '$';
    // column_letters counts from 0, so column 3 is passed as 2 to get "C".
    ref += core::column_letters(col_index - 1);
    if (row_abs) ref += '$';
    ref += row_text;
  } else {
    ref += row_abs ? "R" + row_text : "R[" + row_text + "]";
    const auto col_text = std::to_string(col_index);
    ref += col_abs ? "C" + col_text : "C[" + col_text + "]";
  }
  if (!arg_supplied(args, 4)) return Value::text_from_string(std::move(ref));
  TB_TRY(const std::string sheet, arg_text(args, 4));
  // A sheet argument that is supplied but empty still leaves the "!"; quote_sheet_text would turn
  // the empty text into a pair of quotes.
  if (sheet.empty()) return Value::text_from_string("!" + ref);
  return Value::text_from_string(quote_sheet_text(sheet) + "!" + ref);
}

}  // namespace

Value fn_index(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(index_of(args));
}

Value fn_rows(std::span<const FunctionArg> args, FunctionContext&) { return count_of(args[0].value, true); }

Value fn_columns(std::span<const FunctionArg> args, FunctionContext&) {
  return count_of(args[0].value, false);
}

Value fn_transpose(std::span<const FunctionArg> args, FunctionContext&) {
  const Value& v = args[0].value;
  if (!v.is_array()) return v;
  return Value::from_array(v.as_array().transpose());
}

Value fn_address(std::span<const FunctionArg> args, FunctionContext&) {
  return finish_number(address_of(args));
}

}  // namespace tabulon::functions::lookup
