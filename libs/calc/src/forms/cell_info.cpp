// CELL: facts about one cell that its value does not carry (position, format, width,
// protection), besides its contents.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "forms_internal.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/cell_ref.hpp"

namespace tabulon::calc::detail {

using core::CellError;
using core::Value;
using formula::Expr;

namespace {

struct Target {
  std::size_t sheet;
  std::uint32_t row;
  std::uint32_t col;
};

// The number of "0" directly after the first "." of a format code.
std::size_t decimals_of(std::string_view code) {
  const auto dot = code.find('.');
  if (dot == std::string_view::npos) return 0;
  std::size_t n = 0;
  for (std::size_t i = dot + 1; i < code.size() && code[i] == '0'; ++i) ++n;
  return n;
}

// A column width in pixels as a count of characters of the default font.
Value width_in_characters(double pixels) {
  const double chars = pixels <= 12.0 ? std::round(pixels / 12.0 * 100.0) / 100.0
                                      : std::trunc((pixels - 5.0) / 7.0 * 100.0 + 0.5) / 100.0;
  if (!std::isfinite(chars)) return Value::error(CellError::Num);
  return Value::number(chars);
}

Value cell_fact(Evaluator& ev, std::string_view info, const Target& at) {
  const model::Workbook& workbook = ev.context.workbook();
  const model::Sheet* sheet = workbook.sheet(at.sheet);
  const auto style = [&]() -> const model::Style& {
    return workbook.styles.get(sheet->style_index_at(at.row, at.col));
  };
  if (info == "address") return Value::text_from_string("$" + core::column_letters(at.col) + "$" + std::to_string(at.row + 1));
  if (info == "col") return Value::number(double(at.col) + 1);
  if (info == "row") return Value::number(double(at.row) + 1);
  if (info == "color" || info == "parentheses") return Value::number(0.0);
  if (info == "filename" || info == "prefix") return Value::text_from_str("");
  if (info == "contents") return ev.context.cell_value(at.sheet, at.row, at.col);
  if (info == "type") {
    const Value v = ev.context.cell_value(at.sheet, at.row, at.col);
    return Value::text_from_str(v.is_empty() ? "b" : v.is_text() ? "l" : "v");
  }
  if (info == "format") {
    if (sheet == nullptr) return Value::text_from_string(cell_format_code(""));
    return Value::text_from_string(cell_format_code(style().number_format()));
  }
  if (info == "protect") {
    return Value::number(sheet != nullptr && style().protection.locked ? 1.0 : 0.0);
  }
  if (info == "sheetname") return Value::text_from_str(sheet != nullptr ? std::string_view(sheet->name) : "");
  if (info == "width") {
    if (sheet == nullptr) return Value::number(8.43);
    return width_in_characters(sheet->col_width(at.col));
  }
  return Value::error(CellError::Value);
}

}  // namespace

std::string cell_format_code(std::string_view code) {
  const std::string lower = core::ascii_lower(code);
  const auto has = [&lower](char ch) { return lower.find(ch) != std::string::npos; };
  const std::string d = std::to_string(decimals_of(lower));
  if (lower == "general") return "G";
  if (has('%')) return "P" + d;
  if (has('e') && has('0')) return "S" + d;
  if (has('$')) return "C" + d;
  if (has('y') || has('d')) return "D1";
  if (has('h')) return "D9";
  if (has(',')) return "," + d;
  return "F" + d;
}

EvalResult form_cell(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.empty()) return EvalResult::error(CellError::Value);
  const Value kind = first_element(eval_value(ev, args[0]));
  if (kind.is_error()) return kind;
  const auto text = kind.to_text();
  if (!text) return EvalResult::error(text.error());

  Target at{ev.sheet, ev.row, ev.col};
  if (args.size() > 1) {
    const EvalResult target = eval_guarded(ev, args[1]);
    if (!target.is_refs()) return EvalResult::error(CellError::Value);
    if (target.as_refs().empty()) return EvalResult::error(CellError::Ref);
    const Area& a = target.as_refs().front();
    at = {a.sheet, a.start_row, a.start_col};
  }
  return cell_fact(ev, core::ascii_lower(*text), at);
}

}  // namespace tabulon::calc::detail
