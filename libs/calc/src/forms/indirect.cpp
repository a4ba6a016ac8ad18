// INDIRECT and R1C1 reference text: text becomes a reference by parsing it as a formula
// that must be nothing but a reference, a name or a table reference.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "forms_internal.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/formula/parser.hpp"

namespace tabulon::calc::detail {

using core::CellError;
using core::Value;
using formula::Expr;

namespace {

// Digits beyond this many cannot name a line of a sheet; the value only has to stay
// out of range, so longer runs saturate here.
constexpr std::int64_t kDigitCap = 1'000'000'000'000LL;

std::optional<std::int64_t> parse_digits(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::int64_t n = 0;
  for (const char ch : s) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = std::min(n * 10 + (ch - '0'), kDigitCap);
  }
  return n;
}

struct LinePart {
  std::int64_t position;  // 1-based
  bool absolute;
};

// One row or column part: empty (the current line), "[n]" with a sign (relative) or
// digits with an optional "+" (absolute).
std::optional<LinePart> parse_part(std::string_view part, std::uint32_t current) {
  const std::int64_t here = std::int64_t{current} + 1;
  if (part.empty()) return LinePart{here, false};
  if (part.front() == '[') {
    if (part.size() < 3 || part.back() != ']') return std::nullopt;
    std::string_view inner = part.substr(1, part.size() - 2);
    bool negative = false;
    if (inner.front() == '+' || inner.front() == '-') {
      negative = inner.front() == '-';
      inner.remove_prefix(1);
    }
    const auto n = parse_digits(inner);
    if (!n) return std::nullopt;
    return LinePart{negative ? here - *n : here + *n, false};
  }
  if (part.front() == '+') part.remove_prefix(1);
  const auto n = parse_digits(part);
  if (!n) return std::nullopt;
  return LinePart{*n, true};
}

std::optional<core::CellResult<std::string>> cell_to_a1(std::string_view text, std::uint32_t row,
                                                        std::uint32_t col) {
  const std::string upper = core::ascii_upper(text);
  if (upper.empty() || upper.front() != 'R') return std::nullopt;
  const auto c = upper.find('C', 1);
  if (c == std::string::npos) return std::nullopt;
  const auto row_part = parse_part(std::string_view(upper).substr(1, c - 1), row);
  const auto col_part = parse_part(std::string_view(upper).substr(c + 1), col);
  if (!row_part || !col_part) return std::nullopt;
  if (row_part->position < 1 || row_part->position > core::kMaxRows || col_part->position < 1 ||
      col_part->position > core::kMaxCols) {
    return core::CellResult<std::string>(std::unexpected(CellError::Ref));
  }
  std::string out;
  if (col_part->absolute) out += '$';
  out += core::column_letters(static_cast<std::uint32_t>(col_part->position - 1));
  if (row_part->absolute) out += '$';
  out += std::to_string(row_part->position);
  return core::CellResult<std::string>(std::move(out));
}

}  // namespace

std::optional<core::CellResult<std::string>> r1c1_to_a1(std::string_view text, std::uint32_t row,
                                                        std::uint32_t col) {
  std::string out;
  if (const auto bang = text.rfind('!'); bang != std::string_view::npos) {
    out = text.substr(0, bang + 1);
    text.remove_prefix(bang + 1);
  }
  const auto colon = text.find(':');
  const auto first = cell_to_a1(text.substr(0, colon), row, col);
  if (!first) return std::nullopt;
  if (colon == std::string_view::npos) {
    if (!*first) return first;
    return core::CellResult<std::string>(out + **first);
  }
  const auto second = cell_to_a1(text.substr(colon + 1), row, col);
  if (!second) return std::nullopt;
  if (!*first) return first;
  if (!*second) return second;
  return core::CellResult<std::string>(out + **first + ":" + **second);
}

EvalResult form_indirect(Evaluator& ev, const Expr::Call& call) {
  const Args args = call.args;
  if (args.empty() || args.size() > 2) return EvalResult::error(CellError::Value);
  const Value source = first_element(eval_value(ev, args[0]));
  if (source.is_error()) return source;
  auto text = source.to_text();
  if (!text) return EvalResult::error(text.error());

  bool a1 = true;
  if (!is_absent(args, 1)) {
    const auto style = first_element(eval_value(ev, args[1])).to_bool();
    a1 = !style || *style;
  }
  // R1C1 text that does not convert may still be a name or a table reference.
  bool names_only = false;
  if (!a1) {
    auto converted = r1c1_to_a1(*text, ev.row, ev.col);
    if (!converted) {
      names_only = true;
    } else if (!*converted) {
      return EvalResult::error(converted->error());
    } else {
      text = std::move(*converted);
    }
  }

  const auto tree = formula::formula_parse(*text, formula::ParseOptions::English);
  if (!tree) return EvalResult::error(CellError::Ref);
  const bool accepted = (tree->is<formula::Reference>() && !names_only) || tree->is<Expr::Name>() ||
                        tree->is<formula::StructuredRef>();
  if (!accepted) return EvalResult::error(CellError::Ref);
  RefOffsetScope own_tree(ev, 0, 0);
  EvalResult result = eval_guarded(ev, *tree);
  if (!result.is_refs()) return EvalResult::error(CellError::Ref);
  return result;
}

}  // namespace tabulon::calc::detail
