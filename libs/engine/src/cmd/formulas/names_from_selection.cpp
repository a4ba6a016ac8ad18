// Create from Selection: the labels along the edges of a block name the rows or columns of
// data beside them. Everything is keyed by name, so ten thousand labels cost ten thousand
// steps, not their square.
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cmd/formulas/formulas_commands.hpp"
#include "helpers/defined_names.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/formula/printer.hpp"

namespace tabulon::engine::formulas {
namespace {

struct CreateFromSelectionParams {
  std::optional<std::string> range;  ///< absent: `cell`, else the selection
  std::optional<std::string> cell;
  bool top = true;
  bool left = false;
  bool bottom = false;
  bool right = false;
  bool replace = false;  ///< replace workbook-level names of the same name
  static const jsonbook::RecordSpec& record_spec() {
    using P = CreateFromSelectionParams;
    static const jsonbook::RecordTable table(
        "CreateFromSelectionParams",
        {param<&P::range>("range"), param<&P::cell>("cell"), param<&P::top>("top"), param<&P::left>("left"),
         param<&P::bottom>("bottom"), param<&P::right>("right"), param<&P::replace>("replace")});
    return table.spec();
  }
};

struct Candidate {
  std::string name;
  std::string formula;
};

// What a label cell says: an error by its literal, anything else as text coercion gives it.
std::string label_text(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const core::Value value = sheet.value_at(row, col);
  if (value.is_error()) return std::string(value.as_error().text());
  auto text = value.to_text();
  return text ? *std::move(text) : std::string();
}

std::string absolute_range_text(const std::string& sheet_prefix, std::uint32_t r1, std::uint32_t c1, std::uint32_t r2,
                                std::uint32_t c2) {
  const auto cell = [](std::uint32_t row, std::uint32_t col) {
    return "$" + core::column_letters(col) + "$" + std::to_string(row + 1);
  };
  return sheet_prefix + cell(r1, c1) + ":" + cell(r2, c2);
}

// The candidates of the block in order: top labels, bottom labels (each over its column's
// data), then left and right labels (each over its row's data). Corner cells where label
// rows and columns meet are neither labels nor data.
std::vector<Candidate> make_candidates(const model::Sheet& sheet, core::RangeRef block,
                                       const CreateFromSelectionParams& p) {
  std::vector<Candidate> out;
  const std::uint32_t r1 = block.start.row, c1 = block.start.col, r2 = block.end.row, c2 = block.end.col;
  const std::uint32_t first_row = p.top ? r1 + 1 : r1;
  const std::uint32_t last_row = p.bottom ? (r2 == 0 ? 0 : r2 - 1) : r2;
  const std::uint32_t first_col = p.left ? c1 + 1 : c1;
  const std::uint32_t last_col = p.right ? (c2 == 0 ? 0 : c2 - 1) : c2;
  if (last_row < first_row || last_col < first_col) return out;
  const std::string prefix = formula::quote_sheet_name(sheet.name) + "!";
  const auto add = [&](std::uint32_t row, std::uint32_t col, std::uint32_t a_row, std::uint32_t a_col,
                       std::uint32_t b_row, std::uint32_t b_col) {
    std::string name = name_from_label(label_text(sheet, row, col));
    if (!name.empty()) out.push_back({std::move(name), absolute_range_text(prefix, a_row, a_col, b_row, b_col)});
  };
  for (const auto& [wanted, label_row] : {std::pair{p.top, r1}, std::pair{p.bottom, r2}}) {
    if (!wanted) continue;
    for (std::uint32_t col = first_col; col <= last_col; ++col) add(label_row, col, first_row, col, last_row, col);
  }
  for (const auto& [wanted, label_col] : {std::pair{p.left, c1}, std::pair{p.right, c2}}) {
    if (!wanted) continue;
    for (std::uint32_t row = first_row; row <= last_row; ++row) add(row, label_col, row, first_col, row, last_col);
  }
  return out;
}

EngineResult<JsonValue> create_from_selection(Engine& engine, const JsonValue& params) {
  TB_TRY(const CreateFromSelectionParams p, read_params<CreateFromSelectionParams>(params));
  TB_TRY(const std::vector<core::RangeRef> ranges, resolve_ranges(engine, reference_text(p.range, p.cell)));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& book = *doc->workbook;
  if (book.active_sheet >= book.sheets.size()) return std::unexpected(EngineError::no_workbook());
  const core::RangeRef block = ranges.empty() ? core::RangeRef::single({0, 0}) : ranges.front().normalized();
  std::vector<Candidate> candidates = make_candidates(*book.sheets[book.active_sheet], block, p);

  // Workbook-level names as they were before this command; a hidden one holds one of the
  // program's own stores and is never replaced.
  std::unordered_map<std::string, bool> existing;  // key -> hidden
  for (const model::DefinedName& name : book.names) {
    if (!name.scope) existing[core::ascii_lower(name.name)] |= name.hidden;
  }
  std::vector<Candidate> fresh;
  JsonValue skipped = JsonValue::array();
  for (Candidate& candidate : candidates) {
    const auto found = existing.find(core::ascii_lower(candidate.name));
    if (found != existing.end() && (found->second || !p.replace)) {
      skipped.push_back(candidate.name);
    } else {
      fresh.push_back(std::move(candidate));
    }
  }

  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    // Written one after the other, a later candidate of the same name replaces the earlier
    // one: only the last of each name stays, in the order the survivors were written.
    std::unordered_map<std::string, std::size_t> last;
    for (std::size_t i = 0; i < fresh.size(); ++i) last[core::ascii_lower(fresh[i].name)] = i;
    std::vector<model::DefinedName>& names = txn.workbook.names;
    std::erase_if(names, [&](const model::DefinedName& n) {
      return !n.scope && !n.hidden && last.contains(core::ascii_lower(n.name));
    });
    std::vector<std::string> written;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      if (last[core::ascii_lower(fresh[i].name)] != i) continue;
      names.push_back(model::DefinedName{fresh[i].name, std::nullopt, fresh[i].formula, "", false});
      written.push_back(fresh[i].name);
    }
    txn.changed = cells_after_name_change(*doc, txn.workbook, written);
    return JsonValue{{"created", fresh.size()}, {"skipped", skipped}};
  });
}

}  // namespace

std::vector<CommandSpec> names_from_selection_rows() {
  return {
      {.id = "formulas.createFromSelection", .label = "Create from Selection",
       .menu = {"Formulas", "Defined Names"},
       .params = "{range?, top?: true, left?: false, bottom?: false, right?: false, replace?: false (existing names "
                 "are kept and listed in `skipped`)}",
       .enabled = enabled_when_workbook_open, .run = create_from_selection,
       .params_spec = &CreateFromSelectionParams::record_spec},
  };
}

}  // namespace tabulon::engine::formulas
