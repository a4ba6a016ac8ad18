// The proofing commands: spelling check, the user's dictionary, changing a word, related words.
// A change replaces whole words only and keeps text as text: a corrected "teh" in "=teh" or
// "June teh" stays a text, never becoming a formula or a date.
#include "cmd/review/review_commands.hpp"
#include "cmd/review/word_list.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::review {
namespace {

constexpr std::string_view kNoDictionary =
    "No dictionary is available on this system (Merrow Tessel uses the system word list).";
constexpr std::size_t kMaxIssues = 500;
constexpr std::size_t kMaxCellChars = 32'767;
constexpr std::string_view kCorrectedTextTooLong = "A cell can hold at most 32,767 characters of text.";

struct SpellingParams {
  std::optional<SheetParam> sheet;
  std::optional<std::string> range;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SpellingParams;
    static const jsonbook::RecordTable table("SpellingParams", {param<&P::sheet>("sheet"), param<&P::range>("range")});
    return table.spec();
  }
};

struct WordParams {
  std::optional<std::string> word;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("WordParams", {param<&WordParams::word>("word")});
    return table.spec();
  }
};

struct ChangeSpellingParams {
  std::optional<std::string> word;
  std::optional<std::string> to;
  bool all = false;
  AnyParam cell;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ChangeSpellingParams;
    static const jsonbook::RecordTable table(
        "ChangeSpellingParams",
        {param<&P::word>("word"), param<&P::to>("to"), param<&P::all>("all"), param<&P::cell>("cell")});
    return table.spec();
  }
};

// Every whole-word occurrence (only the first when `first_only`) of `word` replaced by `to`.
std::string replace_whole_words(std::string_view text, std::string_view word, std::string_view to, bool first_only) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = find_whole_word(text, word); at != std::string_view::npos;
       at = find_whole_word(text, word, from)) {
    out.append(text.substr(from, at - from)).append(to);
    from = at + word.size();
    if (first_only) break;
  }
  out.append(text.substr(from));
  return out;
}

// The text a cell holds as a constant; none for formulas and other values.
std::optional<std::string> text_constant(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const std::optional<model::Cell> cell = sheet.cell(row, col);
  if (!cell || cell->formula || !cell->value.is_text() || sheet.cell_pictures.contains({row, col})) return std::nullopt;
  return std::string(cell->value.as_text());
}

EngineResult<JsonValue> change_everywhere(Engine& engine, const std::string& word, const std::string& to) {
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet_index = doc->workbook->active_sheet;
  const model::Sheet& sheet = *doc->workbook->sheets[sheet_index];
  std::vector<std::pair<core::CellRef, std::string>> rewrites;
  for (const model::CellEntry& entry : sheet.cells.iter_range_stored(core::RangeRef::whole_sheet())) {
    if (entry.cell.formula || !entry.cell.value.is_text()) continue;
    const std::string_view text = entry.cell.value.as_text();
    if (find_whole_word(text, word) == std::string_view::npos) continue;
    std::string changed = replace_whole_words(text, word, to, false);
    if (changed == text) continue;
    if (changed.size() > kMaxCellChars && core::utf8_length(changed) > kMaxCellChars) {
      return std::unexpected(failed_error_from_str(kCorrectedTextTooLong));
    }
    rewrites.emplace_back(core::CellRef{entry.row, entry.col}, std::move(changed));
  }
  if (rewrites.empty()) return JsonValue{{"replaced", 0}};
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& out = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
    for (auto& [cell, text] : rewrites) {
      out.put_value(cell.row, cell.col, core::Value::text_from_string(std::move(text)));
      txn.changed.push_back({sheet_index, cell.row, cell.col});
    }
    return JsonValue();
  }));
  return JsonValue{{"replaced", rewrites.size()}};
}

EngineResult<JsonValue> spelling(Engine& engine, const JsonValue& params) {
  const WordList& words = system_word_list();
  if (words.empty()) return std::unexpected(failed_error_from_str(kNoDictionary));
  TB_TRY(const SpellingParams p, read_params<SpellingParams>(params));
  TB_TRY(const std::size_t index, resolve_sheet(engine, p.sheet, p.range));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Sheet* sheet = doc->workbook->sheet(index);
  if (sheet == nullptr) return std::unexpected(EngineError::no_workbook());
  core::RangeRef area = core::RangeRef::single(doc->selection.active);
  if (p.range) {
    TB_TRY(const std::vector<core::RangeRef> ranges, resolve_ranges(engine, p.range));
    if (!ranges.empty()) area = ranges.front();
  } else if (const std::optional<core::RangeRef> used = sheet->used_range()) {
    area = *used;
  }
  JsonValue issues = JsonValue::array();
  for (const model::CellEntry& entry : sheet->cells.iter_range_stored(area)) {
    if (entry.cell.formula || !entry.cell.value.is_text()) continue;
    const std::string cell = core::CellRef{entry.row, entry.col}.to_a1();
    for (MisspeltWord& found : find_misspelt_words(entry.cell.value.as_text(), words, engine.prefs.user_dictionary)) {
      issues.push_back({{"cell", cell}, {"word", std::move(found.word)}, {"suggestions", std::move(found.suggestions)}});
    }
    if (issues.size() >= kMaxIssues) break;
  }
  const bool done = issues.empty();
  return JsonValue{{"issues", std::move(issues)}, {"done", done}};
}

EngineResult<JsonValue> add_to_dictionary(Engine& engine, const JsonValue& params) {
  TB_TRY(const WordParams p, read_params<WordParams>(params));
  if (!p.word) return std::unexpected(EngineError::invalid_params_here("missing `word`"));
  std::vector<std::string>& user = engine.prefs.user_dictionary;
  const bool known = std::ranges::any_of(user, [&](const std::string& w) { return core::eq_ignore_ascii_case(w, *p.word); });
  if (!known) user.push_back(*p.word);
  return JsonValue();
}

EngineResult<JsonValue> change_spelling(Engine& engine, const JsonValue& params) {
  TB_TRY(const ChangeSpellingParams p, read_params<ChangeSpellingParams>(params));
  if (!p.word) return std::unexpected(EngineError::invalid_params_here("missing `word`"));
  if (!p.to) return std::unexpected(EngineError::invalid_params_here("missing `to`"));
  if (p.all) return change_everywhere(engine, *p.word, *p.to);
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet_index = doc->workbook->active_sheet;
  TB_TRY(const std::optional<core::CellRef> cell, resolve_cell(engine, p.cell, "cell", sheet_index));
  if (!cell) return std::unexpected(EngineError::invalid_params_here("missing `cell`"));
  const std::optional<std::string> text = text_constant(*doc->workbook->sheets[sheet_index], cell->row, cell->col);
  if (!text || find_whole_word(*text, *p.word) == std::string_view::npos) return JsonValue{{"replaced", 0}};
  // The leading apostrophe keeps the new text a text whatever it looks like.
  return engine.execute("cell.set", JsonValue{{"cell", cell->to_a1()},
                                              {"input", "'" + replace_whole_words(*text, *p.word, *p.to, true)}});
}

EngineResult<JsonValue> thesaurus(Engine&, const JsonValue& params) {
  TB_TRY(const WordParams p, read_params<WordParams>(params));
  return JsonValue(related_words(p.word.value_or(""), system_word_list()));
}

}  // namespace

std::vector<CommandSpec> spelling_rows() {
  return {
      {.id = "review.spelling", .label = "Spelling", .menu = {"Review", "Proofing"},
       .params = "{range?, sheet?} → misspelled words with cells and suggestions", .enabled = enabled_when_workbook_open,
       .run = spelling, .record = false, .undoable = false, .params_spec = &SpellingParams::record_spec},
      {.id = "review.addToDictionary", .label = "Add to Dictionary", .params = "{word}",
       .enabled = enabled_when_workbook_open, .run = add_to_dictionary, .undoable = false,
       .params_spec = &WordParams::record_spec},
      {.id = "review.changeSpelling", .label = "Change", .params = "{cell, word, to, all?: bool}",
       .enabled = enabled_when_workbook_open, .run = change_spelling, .params_spec = &ChangeSpellingParams::record_spec},
      {.id = "review.thesaurus", .label = "Thesaurus", .menu = {"Review", "Proofing"},
       .params = "{word} → related words (words sharing the stem in the dictionary)",
       .enabled = enabled_when_workbook_open, .run = thesaurus, .record = false, .undoable = false,
       .params_spec = &WordParams::record_spec},
  };
}

}  // namespace tabulon::engine::review
