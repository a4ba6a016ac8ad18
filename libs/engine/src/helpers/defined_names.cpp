/*
 * Checks and makes defined names, and works out which formula cells must be recalculated when
 * names change. Names are compared ASCII lower-cased and without their sheet part, so the
 * staleness search ignores scope and may report a cell that reads a same-named name of another
 * scope. That search first spreads staleness from name to name, then scans the formula cells of
 * each sheet against the finished set. cells_after_name_change runs it on the changed workbook and
 * adds the volatile cells held in the document's dependency graph.
 */
#include "helpers/defined_names.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/recalc_bridge.hpp"
#include "helpers/reference_rewrite.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine::formulas {
namespace {

bool is_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || core::is_alphabetic(c); }
bool is_digit(char32_t c) { return (c >= '0' && c <= '9') || core::is_numeric(c); }

// True for empty text, which is what lets a bare "R", "C" or "RC" count as an R1C1 shape.
bool all_digits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// R, C, R1, C7, RC, R1C, RC3, R1C1 and the like, in either case: the shapes of R1C1 references.
bool is_r1c1_shape(std::string_view text) {
  const auto is = [](char c, char letter) { return core::ascii_lower(c) == letter; };
  if (text.empty()) return false;
  if (is(text[0], 'c')) return all_digits(text.substr(1));
  if (!is(text[0], 'r')) return false;
  std::size_t i = 1;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  // Only digits followed the R, or nothing did: "R" and "R12" end here.
  if (i == text.size()) return true;
  // "R1C1" has its C at index 2 and "1" after it, so it matches; "Rate" stops at the "a" and does
  // not.
  return is(text[i], 'c') && all_digits(text.substr(i + 1));
}

// The name a Name node reads, without a sheet part, ASCII lower-cased.
std::string name_key(std::string_view text) {
  // The last "!" ends the sheet part: "Sheet1!Rate" gives "rate".
  const std::size_t bang = text.rfind('!');
  return core::ascii_lower(bang == std::string_view::npos ? text : text.substr(bang + 1));
}

template <class Visit>
void for_each_name_node(const formula::Expr& tree, Visit&& visit) {
  tree.walk([&](const formula::Expr& node) {
    if (const auto* name = node.get_if<formula::Expr::Name>()) visit(name->text);
  });
}

}  // namespace

bool is_valid_defined_name(std::string_view text) {
  if (text.empty() || text.size() > kMaxNameBytes) return false;
  std::size_t pos = 0;
  const char32_t first = core::decode_utf8(text, pos);
  if (!is_letter(first) && first != '_' && first != '\\') return false;
  // Refused only when the reference takes up the whole text; a name that merely begins like one,
  // such as "A1_total", gets past this check.
  if (const auto cell = core::parse_cell_prefix(text); cell && cell->rest.empty()) return false;
  if (is_r1c1_shape(text)) return false;
  // Formulas read these as logical values, so a name spelt so could never be used.
  if (core::eq_ignore_ascii_case(text, "TRUE") || core::eq_ignore_ascii_case(text, "FALSE")) return false;
  for (pos = 0; pos < text.size();) {
    const char32_t c = core::decode_utf8(text, pos);
    if (!is_letter(c) && !is_digit(c) && c != '.' && c != '?' && c != '\\' && c != '_') return false;
  }
  return true;
}

std::string name_from_label(std::string_view label) {
  const std::string_view trimmed = core::trim_white_space(label);
  std::string name;
  name.reserve(trimmed.size());
  for (std::size_t pos = 0; pos < trimmed.size();) {
    const char32_t c = core::decode_utf8(trimmed, pos);
    core::append_utf8(name, is_letter(c) || is_digit(c) || c == '.' ? c : U'_');
  }
  if (name.empty()) return {};
  // A label like "2024" or "A1" fails here and becomes "_2024" or "_A1" below.
  if (is_valid_defined_name(name)) return name;
  name.insert(name.begin(), '_');
  // The underscore can't mend everything: a name of 255 bytes that needed it is now 256, over the
  // limit, and gives an empty result.
  return is_valid_defined_name(name) ? name : std::string();
}

EngineResult<std::optional<std::size_t>> scope_from_text(const model::Workbook& workbook, std::string_view text) {
  // The empty inner optional means workbook scope, not failure. This test comes first, so the
  // exact word wins even over a sheet of that name.
  if (text == kWorkbookScope) return std::optional<std::size_t>();
  if (const std::optional<std::size_t> index = workbook.sheet_index(text)) return index;
  return std::unexpected(EngineError::invalid_params_here("no such sheet"));
}

bool names_match(const model::DefinedName& name, std::string_view text, std::optional<std::size_t> scope) {
  return name.scope == scope && core::eq_ignore_ascii_case(name.name, text);
}

std::vector<ChangedCell> name_reader_cells(const model::Workbook& workbook, std::span<const std::string> names) {
  std::unordered_set<std::string> stale;
  for (const std::string& name : names) stale.insert(core::ascii_lower(name));
  // Names whose formulas read a stale name are stale too: each name's formula is read once,
  // and the readers of a name are found by its key, so long lists cost no more than their length.
  std::unordered_map<std::string, std::vector<std::size_t>> readers;
  for (std::size_t i = 0; i < workbook.names.size(); ++i) {
    const auto tree = formula::formula_parse(workbook.names[i].formula, formula::ParseOptions::English);
    // A name whose formula doesn't parse gets no reader entries, so staleness never reaches it
    // through other names.
    if (!tree) continue;
    for_each_name_node(*tree, [&](std::string_view text) { readers[name_key(text)].push_back(i); });
  }
  std::vector<std::string> todo(stale.begin(), stale.end());
  // With Net defined as Gross-Tax, a change of Tax takes "tax" from the list, finds Net among its
  // readers and queues "net" in turn.
  while (!todo.empty()) {
    const std::string key = std::move(todo.back());
    todo.pop_back();
    const auto found = readers.find(key);
    if (found == readers.end()) continue;
    for (const std::size_t i : found->second) {
      std::string reader = core::ascii_lower(workbook.names[i].name);
      // Only a name new to the set is queued, so names that refer to each other in a circle still
      // let the loop end.
      if (stale.insert(reader).second) todo.push_back(std::move(reader));
    }
  }
  std::vector<ChangedCell> cells;
  if (stale.empty()) return cells;
  for (std::size_t sheet = 0; sheet < workbook.sheets.size(); ++sheet) {
    const auto reads_stale = [&](const model::Formula& formula) {
      bool found = false;
      // A formula without a parsed tree counts as reading no names.
      if (const model::SharedExpr tree = formula.parsed()) {
        for_each_name_node(*tree, [&](std::string_view text) { found = found || stale.contains(name_key(text)); });
      }
      return found;
    };
    // A group's shared formula is looked at once for all its members.
    std::unordered_map<const model::Formula*, bool> groups;
    for (const StoredFormulaCell& fc : stored_formula_cells(*workbook.sheets[sheet])) {
      bool reads = false;
      if (fc.formula->is_group()) {
        const auto [it, fresh] = groups.try_emplace(fc.formula.get(), false);
        if (fresh) it->second = reads_stale(*fc.formula);
        reads = it->second;
      } else {
        reads = reads_stale(*fc.formula);
      }
      if (reads) cells.push_back({sheet, fc.row, fc.col});
    }
  }
  return cells;
}

std::vector<ChangedCell> cells_after_name_change(const Document& doc, const model::Workbook& changed,
                                                 std::span<const std::string> names) {
  std::vector<ChangedCell> cells = name_reader_cells(changed, names);
  for (const calc::CellKey& cell : doc.calc->graph.deps.volatile_cells()) cells.push_back({cell.sheet, cell.row, cell.col});
  // Readers of names are mostly volatile themselves: each cell once.
  std::ranges::sort(cells);
  // std::ranges::unique drops only neighbouring duplicates, so it relies on the sort before it.
  cells.erase(std::ranges::unique(cells).begin(), cells.end());
  return cells;
}

}  // namespace tabulon::engine::formulas
