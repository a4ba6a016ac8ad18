// A1 text of references, sheet-name quoting and structured references.
#include <charconv>
#include <string>

#include "char_class.hpp"
#include "overloaded.hpp"
#include "reference_parser.hpp"
#include "reference_text.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/formula/printer.hpp"
#include "tabulon/formula/reference.hpp"
#include "tabulon/formula/structured_ref.hpp"

namespace tabulon::formula {
namespace {

// Takes a zero-based row. The sum is made in 64 bits so that the largest 32-bit row does not wrap
// to 0; its ten digits fit the buffer.
void append_row_number(std::string& out, std::uint32_t row) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, std::uint64_t{row} + 1).ptr;
  out.append(digits, end);
}

// The letters of core::column_letters, without a string of their own.
void append_column_letters(std::string& out, std::uint32_t column) {
  char reversed[8];
  int count = 0;
  // Letters have no zero digit, hence the decrement before each division. Column 27 starts with n
  // = 28: 27 % 26 gives "B", n becomes 1, then 0 gives "A", and reversing yields "AB". A 32-bit
  // column needs at most seven letters.
  for (std::uint64_t n = std::uint64_t{column} + 1; n > 0; n /= 26) {
    --n;
    reversed[count++] = static_cast<char>('A' + n % 26);
  }
  while (count > 0) out += reversed[--count];
}

void write_corner(std::string& out, const RefCorner& c, std::vector<RowMark>* marks) {
  if (c.col_abs) out += '$';
  append_column_letters(out, c.col);
  if (c.row_abs) {
    out += '$';
  } else if (marks != nullptr) {
    // The mark holds the offset in out where the row's digits will start, so it must be taken
    // after the column letters and before the number. The offset counts text that was in out
    // before this call. Absolute rows get no mark.
    marks->push_back({out.size(), c.row});
  }
  append_row_number(out, c.row);
}

void write_line_row(std::string& out, std::uint32_t row, bool absolute, std::vector<RowMark>* marks) {
  if (absolute) {
    out += '$';
  } else if (marks != nullptr) {
    marks->push_back({out.size(), row});
  }
  append_row_number(out, row);
}

// Gives the same text as quote_sheet_name, but appends straight to out without a temporary string.
void append_quoted_sheet(std::string& out, std::string_view name) {
  if (!sheet_name_needs_quotes(name)) {
    out += name;
    return;
  }
  out += '\'';
  for (char c : name) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
}

std::string double_apostrophes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

// An apostrophe is the escape character inside column brackets, so it is doubled, and brackets and
// "#" get one in front: "a]b" becomes "a']b".
std::string escape_column(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '\'') {
      out += "''";
    } else if (c == '[' || c == ']' || c == '#') {
      out += '\'';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

bool has_edge_white_space(std::string_view name) { return core::trim_white_space(name).size() != name.size(); }

// A column alone in brackets must not read back as something else: edge spaces would be
// trimmed, an empty name would mean no column and a leading "@" would mean this row.
bool needs_inner_brackets(std::string_view name) {
  return name.empty() || name.front() == '@' || has_edge_white_space(name);
}

// The form with an outer bracket around comma-separated items. A column span counts as a single
// item, so columns a to c without specifiers give [[a]:[c]].
std::string general_form(const StructuredRef& s) {
  std::string items;
  auto add = [&](const std::string& item) {
    if (!items.empty()) items += ',';
    items += item;
  };
  for (auto spec : s.specifiers) add("[" + std::string(table_specifier_text(spec)) + "]");
  if (s.first_column) {
    std::string columns = "[" + escape_column(*s.first_column) + "]";
    if (s.last_column) columns += ":[" + escape_column(*s.last_column) + "]";
    add(columns);
  }
  return "[" + items + "]";
}

}  // namespace

bool sheet_name_needs_quotes(std::string_view name) {
  if (name.empty()) return true;
  if (is_ascii_digit(static_cast<unsigned char>(name.front()))) return true;
  // ".5" would lex as a number.
  if (name.size() > 1 && name[0] == '.' && is_ascii_digit(static_cast<unsigned char>(name[1]))) return true;
  std::size_t pos = 0;
  while (pos < name.size()) {
    const char32_t c = core::decode_utf8(name, pos);
    if (c != '.' && c != '_' && !is_unicode_alnum(c)) return true;
  }
  // An unquoted sheet called B7 would read as a cell, and one called TRUE as a logical value,
  // though all their characters are allowed.
  if (is_complete_cell(name)) return true;
  return eq_ignore_ascii_case(name, "TRUE") || eq_ignore_ascii_case(name, "FALSE");
}

std::string quote_sheet_name(std::string_view name) {
  if (!sheet_name_needs_quotes(name)) return std::string(name);
  return "'" + double_apostrophes(name) + "'";
}

std::string sheet_prefix_text(const SheetPrefix& sheet) {
  return std::visit(Overloaded{
                        [](const NoSheet&) { return std::string(); },
                        [](const SingleSheet& s) { return quote_sheet_name(s.name) + "!"; },
                        [](const SheetSpan& s) {
                          // One pair of quotes encloses both names, so either name needing them
                          // quotes the whole span: "Q 1" and "Q2" give 'Q 1:Q2'!.
                          if (!sheet_name_needs_quotes(s.first) && !sheet_name_needs_quotes(s.last)) {
                            return s.first + ":" + s.last + "!";
                          }
                          return "'" + double_apostrophes(s.first + ":" + s.last) + "'!";
                        },
                    },
                    sheet);
}

// Appends to out and never clears it, so callers can build a longer text in one buffer. A null
// marks records nothing; whole columns add no marks in any case, having no row number.
void append_reference_text(std::string& out, const SheetPrefix& sheet, const RefArea& area,
                           std::string_view separator, std::vector<RowMark>* marks) {
  if (const auto* single = std::get_if<SingleSheet>(&sheet)) {
    append_quoted_sheet(out, single->name);
    out += '!';
  } else if (std::holds_alternative<SheetSpan>(sheet)) {
    out += sheet_prefix_text(sheet);
  }
  std::visit(Overloaded{
                 [&](const CellArea& a) { write_corner(out, a.start, marks); },
                 [&](const RangeArea& a) {
                   write_corner(out, a.start, marks);
                   out += separator;
                   write_corner(out, a.end, marks);
                 },
                 [&](const RowsArea& a) {
                   write_line_row(out, a.first, a.first_abs, marks);
                   out += separator;
                   write_line_row(out, a.last, a.last_abs, marks);
                 },
                 [&](const ColsArea& a) {
                   if (a.first_abs) out += '$';
                   append_column_letters(out, a.first);
                   out += separator;
                   if (a.last_abs) out += '$';
                   append_column_letters(out, a.last);
                 },
             },
             area);
}

std::string Reference::write_text(std::string_view separator) const {
  std::string out;
  append_reference_text(out, sheet, area, separator);
  return out;
}

// The cases run from the shortest notation to the general one, and their order matters: later
// branches rely on the earlier ones having dealt with a missing column or an empty specifier list.
// The "@" forms are written only when the caller asks for them and ThisRow is the sole specifier.
std::string StructuredRef::write_text(bool this_row_shorthand) const {
  const bool this_row_only = specifiers.size() == 1 && specifiers[0] == TableSpecifier::ThisRow;
  std::string bracket;
  if (!first_column) {
    if (specifiers.empty()) {
      bracket = "[]";
    } else if (this_row_shorthand && this_row_only) {
      bracket = "[@]";
    } else if (specifiers.size() == 1) {
      bracket = "[" + std::string(table_specifier_text(specifiers[0])) + "]";
    } else {
      bracket = general_form(*this);
    }
  } else if (!last_column && specifiers.empty()) {
    const std::string escaped = escape_column(*first_column);
    // The test takes the raw name, since escaping could hide what it looks for. A column "@x"
    // gives [[@x]], because [@x] would mean column x of this row.
    bracket = needs_inner_brackets(*first_column) ? "[[" + escaped + "]]" : "[" + escaped + "]";
  } else if (!last_column && this_row_shorthand && this_row_only && !first_column->empty()) {
    const std::string& name = *first_column;
    // Any of these characters, or white space at an edge, calls for inner brackets after the "@":
    // "Qty" gives [@Qty], "Unit cost" gives [@[Unit cost]].
    const bool plain = name.find_first_of(" #',:[]") == std::string::npos && !has_edge_white_space(name);
    bracket = plain ? "[@" + escape_column(name) + "]" : "[@[" + escape_column(name) + "]]";
  } else {
    bracket = general_form(*this);
  }
  return table + bracket;
}

}  // namespace tabulon::formula
