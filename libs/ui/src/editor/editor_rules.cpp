// The cell editor's rules on its text: what a formula is, where a reference may be pointed at,
// pointing with the arrow keys, the references to colour, F4's absolute-reference cycle and
// the function suggestions for the word before the caret.
#include <algorithm>
#include <map>

#include "grid/collect_lists.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/formula/lexer.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/editing.hpp"

namespace tabulon::ui {
namespace {

constexpr std::size_t kMaxSuggestions = 12;

// The caret is kept in characters while edits work on bytes, so this walks the UTF-8 text and
// counts a character once the following byte is no continuation byte. For the bytes C3 A9 3D and
// chars 1, the count drops at the second byte and the result is 2. A count past the end gives
// text.size().
std::size_t byte_of_char(std::string_view text, std::size_t chars) noexcept {
  std::size_t i = 0;
  for (; i < text.size() && chars > 0; ++i)
    if (i + 1 >= text.size() || (static_cast<unsigned char>(text[i + 1]) & 0xC0) != 0x80) --chars;
  return i;
}

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
bool is_letter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// The dot is included so that a name such as SUMAR.SI is taken whole. A "$", a "!" or a non-ASCII
// byte ends the word.
bool is_word_char(char c) noexcept { return is_letter(c) || is_digit(c) || c == '.' || c == '_'; }

// The start byte of the run of name characters ending at `end`.
std::size_t word_start(std::string_view text, std::size_t end) noexcept {
  std::size_t start = end;
  while (start > 0 && is_word_char(text[start - 1])) --start;
  return start;
}

// A true result is what lets highlight_references dereference parse_a1 on the same token without
// another check.
bool is_cell_word(const formula::Token& token) {
  return token.kind == formula::TokenKind::Word && core::CellRef::parse_a1(token.text).has_value();
}

}  // namespace

Editor Editor::make(std::size_t sheet, core::CellRef cell, std::string text, bool keys_move_selection,
                    bool in_formula_bar) {
  Editor editor;
  // Counted before the next line moves the text away; the caret starts behind the last character.
  editor.caret = character_count(text);
  editor.text = std::move(text);
  editor.sheet = sheet;
  editor.cell = cell;
  editor.point = cell;
  editor.keys_move_selection = keys_move_selection;
  editor.in_formula_bar = in_formula_bar;
  return editor;
}

std::size_t Editor::caret_byte() const noexcept { return byte_of_char(text, caret); }

// A leading "-" before a digit is read as a negative number, so "-5" is plain text while "-A1" is
// a formula. A "+" needs only one more character, so "+5" counts as a formula, and a lone sign
// does not.
bool Editor::is_formula_text() const noexcept {
  if (text.empty()) return false;
  if (text[0] == '=') return true;
  if (text[0] == '+') return text.size() >= 2;
  if (text[0] == '-') return text.size() >= 2 && !is_digit(text[1]);
  return false;
}

bool Editor::can_point() const noexcept {
  if (!is_formula_text()) return false;
  const std::size_t at = caret_byte();
  // A reference just pointed at ends at the caret, so another arrow key may replace it although
  // the character before the caret is no operator.
  if (pointed && pointed->second == at) return true;
  if (at == 0) return false;
  static constexpr std::string_view kBefore = "&(*+,-/:;<=>^{";
  return kBefore.find(text[at - 1]) != std::string_view::npos;
}

void Editor::insert_reference(std::string_view reference) {
  const std::size_t at = caret_byte();
  // Pointing again replaces the previous reference as long as the caret is still right behind it;
  // otherwise the replaced length is zero and the reference is inserted. With "=A1", pointed {1,
  // 3} and the caret at byte 3, inserting "B2" gives "=B2" rather than "=A1B2".
  const std::size_t from = pointed && pointed->second == at ? pointed->first : at;
  text.replace(from, at - from, reference);
  pointed = std::pair{from, from + reference.size()};
  // `pointed` holds byte offsets but the caret counts characters, so the offset is converted back.
  caret = character_count(std::string_view(text).substr(0, from + reference.size()));
  caret_dirty = true;
}

void Editor::point_move(std::int64_t row_step, std::int64_t col_step, bool extend, std::string_view sheet_prefix) {
  // The first step starts at the edited cell, later ones at the cell last pointed at.
  const core::CellRef from = point_active ? point : cell;
  const core::CellRef to = from.offset_clamped(row_step, col_step);
  std::string reference = to.to_a1();
  if (extend) {
    core::CellRef anchor = from;
    if (pointed) {
      std::string_view last = std::string_view(text).substr(pointed->first, pointed->second - pointed->first);
      if (const std::size_t bang = last.rfind('!'); bang != std::string_view::npos) last.remove_prefix(bang + 1);
      if (auto range = core::RangeRef::parse_a1(last)) {
        // `from` is the moving corner, so the anchor is the opposite one, picked separately for
        // row and column. With B2:C5 in the text and `from` at B5, the row differs from the start
        // and gives 2, the column equals the start and gives C, so the anchor is C2 and stays put
        // while the range grows or shrinks. If the text is no range, `from` itself is the anchor.
        anchor.row = from.row == range->start.row ? range->end.row : range->start.row;
        anchor.col = from.col == range->start.col ? range->end.col : range->start.col;
      }
    }
    reference = core::RangeRef::from_corners(anchor, to).to_a1();
  }
  insert_reference(std::string(sheet_prefix) + reference);
  point_active = true;
  point = to;
}

void Editor::refresh_suggestions(std::span<const std::string> candidates) {
  suggestions.clear();
  if (is_formula_text()) {
    const std::size_t end = caret_byte();
    const std::string_view word = std::string_view(text).substr(word_start(text, end), end - word_start(text, end));
    if (!word.empty() && !is_digit(word.front())) {
      suggestions = collect_prefix_matches(candidates, core::ascii_upper(word), kMaxSuggestions);
      // Once the only match is the word already typed there is nothing left to complete, and an
      // empty list lets the hint show the call's signature instead.
      if (suggestions.size() == 1 && suggestions.front() == core::ascii_upper(word)) suggestions.clear();
    }
  }
  // The chosen row survives typing but must stay inside the shorter list: 5 with three matches
  // left becomes 2.
  selected_suggestion = suggestions.empty() ? 0 : std::min(selected_suggestion, suggestions.size() - 1);
}

void Editor::accept_suggestion() {
  // Also covers an empty list, where the index is 0.
  if (selected_suggestion >= suggestions.size()) return;
  const std::size_t end = caret_byte();
  const std::size_t start = word_start(text, end);
  const std::string inserted = suggestions[selected_suggestion] + "(";
  // The whole typed word is swapped for the name and its opening parenthesis, so "=su" becomes
  // "=SUM(" with the caret inside the call.
  text.replace(start, end - start, inserted);
  caret = character_count(std::string_view(text).substr(0, start + inserted.size()));
  suggestions.clear();
  selected_suggestion = 0;
  caret_dirty = true;
}

// Scans backwards from the caret for the "(" that encloses it, counting separators at its own
// level as the zero-based argument index. In "=IF(A1,SUM(1,2)," the last comma counts 1, SUM's
// comma is skipped at depth 1, the comma after A1 counts 2, and the result is IF with argument 2.
std::optional<CallContext> Editor::call_context() const {
  if (!is_formula_text()) return std::nullopt;
  const char separator = semicolons ? ';' : ',';
  std::int64_t depth = 0;
  std::size_t count = 0;
  bool in_text = false;
  for (std::size_t i = caret_byte(); i-- > 0;) {
    const char c = text[i];
    if (c == '"') {
      // Brackets and separators inside a quoted text must not count; a doubled quote flips the
      // flag twice and leaves it as it was.
      in_text = !in_text;
      continue;
    }
    if (in_text) continue;
    if (c == ')' || c == ']' || c == '}') {
      ++depth;
    } else if (c == '[' || c == '{') {
      --depth;
    } else if (c == '(') {
      if (depth != 0) {
        --depth;
        continue;
      }
      const std::size_t start = word_start(text, i);
      // A parenthesis without a name before it only groups, and the search stops there instead of
      // going on to an outer call.
      if (start == i) return std::nullopt;
      return CallContext{core::ascii_upper(std::string_view(text).substr(start, i - start)), count};
    } else if (c == separator && depth == 0) {
      ++count;
    }
  }
  return std::nullopt;
}

bool Editor::cycle_reference_at_caret() {
  const std::size_t at = caret_byte();
  for (const HighlightRef& ref : highlight_references(text)) {
    // Both ends count as touching, so the caret directly before or behind a reference still
    // selects it.
    if (at < ref.start || at > ref.end) continue;
    std::string rewritten;
    for (const std::string& part : collect_toggled_reference_parts(std::string_view(text).substr(ref.start, ref.end - ref.start))) {
      if (!rewritten.empty()) rewritten += ':';
      rewritten += part;
    }
    text.replace(ref.start, ref.end - ref.start, rewritten);
    caret = character_count(std::string_view(text).substr(0, ref.start + rewritten.size()));
    focus_request = true;
    caret_dirty = true;
    // The remaining offsets belong to the text before the replacement, so only the first match is
    // rewritten. The caret now stands at its end, where the next call finds the same reference
    // again.
    return true;
  }
  return false;
}

// Four presses return to the start: A1, $A$1, A$1, $A1, A1. A sheet prefix is set aside first, so
// a "$" in the sheet's name is neither read nor removed.
std::string toggle_reference_part(std::string_view part) {
  std::string prefix;
  if (const std::size_t bang = part.rfind('!'); bang != std::string_view::npos) {
    prefix = std::string(part.substr(0, bang + 1));
    part.remove_prefix(bang + 1);
  }
  const bool col_absolute = part.starts_with('$');
  // With the leading "$" gone, one found later can only belong to the row.
  std::string_view after_lead = part;
  while (after_lead.starts_with('$')) after_lead.remove_prefix(1);
  const bool row_absolute = after_lead.find('$') != std::string_view::npos;
  std::string rest(part);
  std::erase(rest, '$');
  std::size_t letters = 0;
  while (letters < rest.size() && is_letter(rest[letters])) ++letters;
  const std::string col = rest.substr(0, letters);
  const std::string row = rest.substr(letters);
  // A whole-column or whole-row part has one half only: it turns absolute and back
  // ("A" → "$A" → "A"), never with a "$" before the missing half.
  if (col.empty() || row.empty()) {
    if (rest.empty()) return prefix + std::string(part);
    return prefix + (part.starts_with('$') ? rest : "$" + rest);
  }
  if (!col_absolute && !row_absolute) return prefix + "$" + col + "$" + row;
  if (col_absolute && row_absolute) return prefix + col + "$" + row;
  if (!col_absolute) return prefix + "$" + col + row;
  return prefix + col + row;
}

std::vector<HighlightRef> highlight_references(std::string_view text) {
  std::vector<HighlightRef> out;
  // The lexer gets the text without its leading "=" or "+", so its offsets are shifted by `skip`
  // below. A leading "-" is left for the lexer.
  std::size_t skip = text.starts_with('=') || text.starts_with('+') ? 1 : 0;
  auto tokens = formula::formula_lex(text.substr(skip), formula::ParseOptions::English);
  if (!tokens) return out;
  const std::vector<formula::Token>& t = *tokens;
  std::map<std::string, std::uint8_t> colours;
  const auto key_of = [&](std::size_t from, std::size_t to) {
    // Dropping "$" and case gives "$A$1" and "a1" the same colour, while the sheet prefix stays in
    // the key and keeps equal cells of different sheets apart.
    std::string key(text.substr(from, to - from));
    std::erase(key, '$');
    return core::ascii_upper(key);
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!is_cell_word(t[i])) continue;
    HighlightRef ref;
    std::size_t first = i;
    if (i > 0 && t[i - 1].kind == formula::TokenKind::Sheet) {
      first = i - 1;
      ref.sheet = t[i - 1].text;
    }
    const core::CellRef a = *core::CellRef::parse_a1(t[i].text);
    std::size_t last = i;
    core::CellRef b = a;
    if (i + 2 < t.size() && (t[i + 1].kind == formula::TokenKind::Colon || t[i + 1].kind == formula::TokenKind::Trim) &&
        is_cell_word(t[i + 2])) {
      last = i + 2;
      b = *core::CellRef::parse_a1(t[i + 2].text);
    }
    ref.start = t[first].start + skip;
    ref.end = t[last].end + skip;
    ref.range = core::RangeRef::from_corners(a, b);
    const std::string key = key_of(ref.start, ref.end);
    // The size is read before the insertion, so the first reference gets 0; the ninth distinct one
    // starts again at 0.
    const auto found = colours.try_emplace(key, static_cast<std::uint8_t>(colours.size() % 8)).first;
    ref.color = found->second;
    out.push_back(std::move(ref));
    // Steps over the second corner, which would otherwise be reported again as a reference of its
    // own.
    i = last;
  }
  return out;
}

}  // namespace tabulon::ui
