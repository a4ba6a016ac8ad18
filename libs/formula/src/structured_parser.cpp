// Structured-reference bodies: "Col", "#Totals", "@Col", "@[My Col]", "[#Headers],[A]:[B]".
// Inside a column name an apostrophe makes the next character literal.
#include "structured_parser.hpp"

#include <array>
#include <optional>
#include <vector>

#include "char_class.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::formula {
namespace {

// Reads the text between a table reference's outer brackets into a StructuredRef with its
// specifiers and up to two columns. parse_structured picks the reading by the first character of
// the trimmed body: `@`, a list of bracketed items, or else a bare specifier or column name.
// split_items leaves escapes in place, so specifier names are matched against raw text, and
// unescape_column runs afterwards on what is not a specifier. Failures travel back as message text
// in the std::expected.
std::string unexpected_text(std::string_view text) {
  return "unexpected `" + std::string(text) + "` in structured reference";
}

// The index in kNames is cast straight to TableSpecifier, so the two orders must agree. Escapes
// are still in the text at this point: `'#All` matches no name here and ends up as a column called
// `#All`.
std::optional<TableSpecifier> read_specifier(std::string_view text) {
  static constexpr std::array<std::string_view, 5> kNames = {"#all", "#data", "#headers", "#totals", "#this row"};
  const auto trimmed = core::trim_white_space(text);
  for (std::size_t k = 0; k < kNames.size(); ++k) {
    if (eq_ignore_ascii_case(trimmed, kNames[k])) return static_cast<TableSpecifier>(k);
  }
  return std::nullopt;
}

bool is_plain_trailing_column(std::string_view text) {
  return !text.empty() && text.find_first_of("#',.:[]") == std::string_view::npos;
}

struct Items {
  std::vector<std::string> items;
  std::string trailing;  // text after the last item
};

// Splits "[a],[b]:[c]" into its bracketed items, nested brackets and escapes kept.
std::expected<Items, std::string> split_items(std::string_view t) {
  Items out;
  std::string between;
  std::string item;
  int level = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (level == 0) {
      if (c == '[') {
        // Before an item there may be blanks and at most one comma or colon: `[a] , [b]` passes,
        // `[a];[b]` fails and the message quotes `;`.
        const auto gap = core::trim_white_space(between);
        if (!gap.empty() && gap != "," && gap != ":") return std::unexpected(unexpected_text(gap));
        between.clear();
        level = 1;
      } else if (c == ']') {
        return std::unexpected(unexpected_text("]"));
      } else {
        between += c;
      }
      continue;
    }
    // The escaped character is copied along with its apostrophe and never reaches the bracket
    // tests, so `[a']b]` is the single item `a']b`.
    if (c == '\'') {
      item += c;
      if (i + 1 < t.size()) item += t[++i];
    } else if (c == '[') {
      ++level;
      item += c;
    } else if (c == ']' && --level == 0) {
      out.items.push_back(std::move(item));
      // A moved-from string has unspecified content, so it is emptied before the next item is
      // gathered.
      item.clear();
    } else {
      // A `]` that closes an inner pair also lands here, its level already lowered by the test
      // above.
      item += c;
    }
  }
  if (level > 0) return std::unexpected(std::string("unclosed `[` in structured reference"));
  out.trailing = std::move(between);
  return out;
}

}  // namespace

// `It''s` becomes `It's`. An apostrophe at the very end has nothing to escape and is dropped.
std::expected<std::string, std::string> unescape_column(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      if (i + 1 < text.size()) out += text[++i];
    } else if (c == '[' || c == ']') {
      return std::unexpected(unexpected_text(text));
    } else {
      out += c;
    }
  }
  return out;
}

std::expected<StructuredRef, std::string> parse_structured(std::string_view table, std::string_view body) {
  StructuredRef result;
  result.table = std::string(table);
  std::vector<std::string> columns;
  const std::string_view t = core::trim_white_space(body);

  if (t.empty() || (t.front() != '@' && t.front() != '[')) {
    if (auto spec = read_specifier(t)) {
      result.specifiers.push_back(*spec);
    } else if (!t.empty()) {
      // Takes the untrimmed body, so blanks around a bare column name stay part of it, although a
      // specifier is matched without them.
      auto column = unescape_column(body);
      if (!column) return std::unexpected(std::move(column).error());
      columns.push_back(std::move(*column));
    }
  } else if (t.front() == '@') {
    result.specifiers.push_back(TableSpecifier::ThisRow);
    std::string_view rest = core::trim_white_space(t.substr(1));
    if (!rest.empty()) {
      if (rest.front() == '[' && rest.size() > 1 && rest.back() == ']') rest = rest.substr(1, rest.size() - 2);
      // `@` and `@[]` both end with ThisRow and no column.
      if (!rest.empty()) {
        auto column = unescape_column(rest);
        if (!column) return std::unexpected(std::move(column).error());
        columns.push_back(std::move(*column));
      }
    }
  } else {
    auto split = split_items(t);
    if (!split) return std::unexpected(std::move(split).error());
    for (const auto& item : split->items) {
      if (auto spec = read_specifier(item)) {
        result.specifiers.push_back(*spec);
        continue;
      }
      auto column = unescape_column(item);
      if (!column) return std::unexpected(std::move(column).error());
      columns.push_back(std::move(*column));
    }
    const std::string_view trailing = core::trim_white_space(split->trailing);
    if (!trailing.empty()) {
      // `[#This Row],Col` is the one form that may have text after its last item. `[#All],Col` and
      // `[#This Row],` are both rejected.
      const bool this_row_only =
          result.specifiers.size() == 1 && result.specifiers[0] == TableSpecifier::ThisRow && columns.empty();
      const std::string_view after_comma = trailing.substr(1);
      if (trailing.front() == ',' && this_row_only && is_plain_trailing_column(core::trim_white_space(after_comma))) {
        columns.emplace_back(after_comma);
      } else {
        return std::unexpected(unexpected_text(trailing));
      }
    }
  }
  if (columns.size() > 2) return std::unexpected(std::string("a structured reference names at most two columns"));
  if (!columns.empty()) result.first_column = std::move(columns[0]);
  if (columns.size() == 2) result.last_column = std::move(columns[1]);
  return result;
}

}  // namespace tabulon::formula
