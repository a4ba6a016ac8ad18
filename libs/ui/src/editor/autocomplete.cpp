/*
 * Builds what the editor proposes during typing from separate sources: the function catalogue, the
 * texts around the edited cell, and a function's signature. The catalogue's name list is built on
 * first use and stays in English; Spanish words go into a fresh list for each call. The column
 * scan reads upward and then downward from the cell, carrying one candidate through both
 * directions, and a cheap byte test spares it from lower-casing cells that cannot match. The rest
 * only cuts strings into the pieces to be drawn.
 */
#include "editor/autocomplete.hpp"

#include "editor/formula_text.hpp"
#include "grid/collect_lists.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/function_catalog.hpp"
#include "tabulon/formula/localized_names.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

// Whether an ASCII typed text certainly does not begin the text: its first bytes are ASCII
// and differ from the typed ones beyond letter case (lower-casing keeps ASCII ASCII), so the
// scan needs no lower-cased copy of most cells.
bool surely_not_prefix(std::string_view text, std::string_view typed_lower, bool typed_ascii) {
  if (!typed_ascii) return false;
  if (text.size() < typed_lower.size()) return true;  // lower-casing never shortens ASCII
  for (std::size_t i = 0; i < typed_lower.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // A non-ASCII byte leaves the quick test undecided, and the caller's full lower-casing settles
    // it.
    if (c >= 0x80) return false;
    if (core::ascii_lower(static_cast<char>(c)) != typed_lower[i]) return true;
  }
  return false;
}

// Digits, minus signs and points only: a number being typed.
bool looks_numeric(std::string_view typed) {
  // "-", "1.5" and "2024-01" all count as numeric. So does an empty text, which the column scan
  // rejects beforehand.
  return typed.find_first_not_of("0123456789-.") == std::string_view::npos;
}

}  // namespace

const std::vector<std::string>& function_names() {
  static const std::vector<std::string> names = [] {
    engine::JsonValue catalogue = engine::JsonValue::array();
    for (const engine::CatalogRow& row : engine::function_catalog()) catalogue.push_back({{"name", row.name}});
    return collect_function_names(catalogue);
  }();
  return names;
}

std::vector<std::string> candidate_function_names(const model::Workbook* book, std::size_t sheet, bool spanish) {
  const std::vector<std::string>& names = function_names();
  // With no workbook the names stay English even when `spanish` is set.
  if (!book || !spanish) return names;
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const std::string& name : names) {
    std::string word = formula::localize_function_name(true, name);
    // Where the workbook uses the Spanish word as a name of its own, the English function name is
    // offered instead, so the two cannot be confused. The first test skips that lookup for
    // functions spelled alike in both languages.
    out.push_back(word != name && is_workbook_name(book, sheet, word) ? name : std::move(word));
  }
  return out;
}

std::optional<std::string> autocomplete_from_column(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col,
                                                    std::string_view typed) {
  if (typed.empty() || typed.starts_with('=') || looks_numeric(typed)) return std::nullopt;
  const std::string lowered = core::to_lower(typed);
  const bool typed_ascii = core::is_ascii(lowered);
  std::optional<std::string> found;
  std::string found_lower;
  enum class Probe { Go, Stop, Ambiguous };
  // An empty cell ends its direction; a second, different candidate ends the whole scan.
  const auto probe = [&](std::uint32_t r) {
    const core::Value value = sheet.value_at(r, col);
    if (value.is_empty()) return Probe::Stop;
    // Numbers and other non-text values are passed over without ending the block.
    if (!value.is_text()) return Probe::Go;
    const std::string_view text = value.as_text();
    if (surely_not_prefix(text, lowered, typed_ascii)) return Probe::Go;
    std::string lower = core::to_lower(text);
    // A cell equal to the typed text adds nothing, so it is no candidate: with "apple" typed,
    // "Apple" does not compete with "Apple pie".
    if (lower.size() <= lowered.size() || !lower.starts_with(lowered)) return Probe::Go;
    if (!found) {
      // Copied, because `text` is only a view of this call's value. Later cells differing only in
      // letter case count as the same candidate, so the first spelling met is kept.
      found = std::string(text);
      found_lower = std::move(lower);
    } else if (lower != found_lower) {
      return Probe::Ambiguous;
    }
    return Probe::Go;
  };
  // `k <= row` keeps the unsigned `row - k` from wrapping: from row 2 it reads rows 1 and 0.
  for (std::uint32_t k = 1; k <= kAutoCompleteReach && k <= row; ++k) {
    const Probe p = probe(row - k);
    if (p == Probe::Ambiguous) return std::nullopt;
    if (p == Probe::Stop) break;
  }
  for (std::uint32_t k = 1; k <= kAutoCompleteReach && row + k <= core::kLastRow; ++k) {
    const Probe p = probe(row + k);
    if (p == Probe::Ambiguous) return std::nullopt;
    if (p == Probe::Stop) break;
  }
  return found;
}

std::optional<std::string> completion_suffix(std::string_view completion, std::string_view typed) {
  // Counted in characters, since letter case can change a character's byte length: "é" typed
  // against "École" skips one character and leaves "cole".
  const std::size_t skip = character_count(typed);
  std::size_t pos = 0;
  for (std::size_t n = 0; n < skip && pos < completion.size(); ++n) (void)core::decode_utf8(completion, pos);
  if (pos >= completion.size()) return std::nullopt;
  return std::string(completion.substr(pos));
}

std::vector<HintPart> signature_hint(std::string_view signature, std::size_t argument, bool spanish) {
  std::vector<HintPart> parts;
  const std::size_t open = signature.find('(');
  // Without a parenthesis `open` is npos, so the whole signature is the name and the hint has no
  // parameters.
  const std::string_view name = signature.substr(0, open);
  parts.push_back(HintPart{(spanish ? formula::localize_function_name(true, name) : std::string(name)) + "(", false});
  if (open != std::string_view::npos) {
    const std::size_t close = signature.rfind(')');
    std::string_view inner = signature.substr(open + 1, close == std::string_view::npos || close < open ? std::string_view::npos
                                                                                                    : close - open - 1);
    const std::string_view separator = spanish ? "; " : ", ";
    std::vector<std::string_view> params;
    while (!inner.empty()) {
      const std::size_t cut = inner.find(separator);
      params.push_back(inner.substr(0, cut));
      if (cut == std::string_view::npos) break;
      inner.remove_prefix(cut + separator.size());
    }
    for (std::size_t i = 0; i < params.size(); ++i) {
      const bool ellipsis = params[i].find("...") != std::string_view::npos;
      // An argument past the last parameter keeps the last one bold: with three parameters,
      // argument 5 marks index 2. A parameter holding "..." stays bold for its own argument and
      // those after it.
      const bool bold = i == argument || (i + 1 == params.size() && argument >= params.size()) ||
                        (ellipsis && argument >= i);
      std::string text(params[i]);
      if (i + 1 < params.size()) text += separator;
      parts.push_back(HintPart{std::move(text), bold});
    }
  }
  parts.push_back(HintPart{")", false});
  return parts;
}

}  // namespace tabulon::ui
