// The optional-argument readers and the preparation shared by GROUPBY and PIVOTBY.
//
//   field_headers   the data has a header row   a header row is shown
//   0               no                          no
//   1               yes                         no
//   2               no                          yes (Field 1 ..., Value 1 ...)
//   3               yes                         yes
//   omitted         3 when the values' first row is all text and the second is not, else 0
#include <cmath>
#include <string>

#include "groupby_core.hpp"

namespace tabulon::functions::grouping {
namespace {

bool all_text(std::span<const Value> row) {
  for (const Value& cell : row) {
    if (!cell.is_text()) return false;
  }
  return true;
}

std::int64_t detected_mode(const Block& values) {
  if (values.rows() < 2) return 0;
  return all_text(values.row(0)) && !all_text(values.row(1)) ? 3 : 0;
}

Value numbered(std::string_view word, std::size_t n) {
  return Value::text_from_string(std::string(word) + std::to_string(n));
}

// The rows that take part: the candidates the filter keeps. Filter cell k decides about
// row k, so with a header row cell 0 goes unread; rows past the filter are left out.
ArgResult<std::vector<std::size_t>> included_rows(std::size_t first, std::size_t rows,
                                                  const Block* filter) {
  std::vector<std::size_t> out;
  out.reserve(rows - first);
  for (std::size_t row = first; row < rows; ++row) {
    if (filter == nullptr) {
      out.push_back(row);
      continue;
    }
    if (row >= filter->size()) break;
    TB_TRY(const bool keep, filter->cells()[row].to_bool());
    if (keep) out.push_back(row);
  }
  return out;
}

}  // namespace

ArgResult<std::optional<std::int64_t>> arg_int_opt(std::span<const FunctionArg> args,
                                                   std::size_t i) {
  if (!arg_supplied(args, i)) return std::nullopt;
  TB_TRY(const double x, dynamic::arg_whole(args, i));
  return static_cast<std::int64_t>(x);
}

ArgResult<std::optional<Block>> arg_array_opt(std::span<const FunctionArg> args, std::size_t i) {
  if (!arg_supplied(args, i)) return std::nullopt;
  if (args[i].value.is_error()) return std::unexpected(args[i].value.as_error());
  return std::optional<Block>(std::in_place, args[i].value);
}

ArgResult<GroupingInput> prepare_grouping(std::span<const Block* const> keys, const Block& values,
                                          std::optional<std::int64_t> field_headers,
                                          const Block* filter) {
  for (const Block* key : keys) {
    if (key->rows() != values.rows()) return std::unexpected(CellError::Value);
  }
  const std::int64_t mode = field_headers ? *field_headers : detected_mode(values);
  if (mode < 0 || mode > 3) return std::unexpected(CellError::Value);
  const bool has_header_row = mode == 1 || mode == 3;

  GroupingInput input;
  input.show_headers = mode >= 2;
  std::size_t field = 1;
  for (const Block* key : keys) {
    for (std::size_t col = 0; col < key->cols(); ++col, ++field) {
      input.key_headers.push_back(has_header_row ? key->at(0, col) : numbered("Field ", field));
    }
  }
  for (std::size_t col = 0; col < values.cols(); ++col) {
    input.value_headers.push_back(has_header_row ? values.at(0, col) : numbered("Value ", col + 1));
  }
  TB_TRY(input.rows, included_rows(has_header_row ? 1 : 0, values.rows(), filter));
  return input;
}

}  // namespace tabulon::functions::grouping
