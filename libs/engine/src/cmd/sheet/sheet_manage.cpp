// Inserting, deleting, renaming, hiding, unhiding, colouring, stepping through, moving and
// copying sheets.
#include <algorithm>
#include <string>
#include <vector>

#include "helpers/line_support.hpp"
#include "cmd/sheet/sheet_commands.hpp"
#include "cmd/sheet/sheet_refs.hpp"
#include "helpers/color_param.hpp"
#include "helpers/reference_rewrite.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/command_params.hpp"

namespace tabulon::engine::sheet {
namespace {

constexpr std::string_view kStructureProtected = "The workbook is protected and cannot be changed.";
// Shared by delete_sheet and hide, which both refuse when fewer than two sheets are visible.
constexpr std::string_view kLastVisible = "A workbook must contain at least one visible worksheet.";

// The sheet a command works on, by "sheet", else the prefix of "range" or "cell".
struct SheetOnlyParams : CellTarget {
  // sheet_target_params supplies the keys that pick the sheet; commands with more parameters pass
  // their own fields as a further list.
  static const jsonbook::RecordSpec& record_spec() {
    using P = SheetOnlyParams;
    return describe_params<P>("SheetOnlyParams", sheet_target_params<P>());
  }
};

// Not built on CellTarget, since no existing sheet is addressed. Without `name` the workbook picks
// an unused one; without `before` the new sheet goes right after the active one.
struct InsertSheetParams {
  std::optional<std::string> name;
  std::optional<std::uint64_t> before;
  static const jsonbook::RecordSpec& record_spec() {
    using P = InsertSheetParams;
    static const jsonbook::RecordTable table("InsertSheetParams",
                                             {param<&P::name>("name"), param<&P::before>("before")});
    return table.spec();
  }
};

// `name` must be given although it is optional here; rename reports its absence itself.
struct RenameParams : CellTarget {
  std::optional<std::string> name;
  static const jsonbook::RecordSpec& record_spec() {
    using P = RenameParams;
    return describe_params<P>("RenameParams", sheet_target_params<P>(), {param<&P::name>("name")});
  }
};

// A colour that parses to nothing or to the automatic one clears the tab colour.
struct TabColorParams : CellTarget {
  std::optional<ColorParam> color;
  static const jsonbook::RecordSpec& record_spec() {
    using P = TabColorParams;
    return describe_params<P>("TabColorParams", sheet_target_params<P>(), {param<&P::color>("color")});
  }
};

// `to` is required by the handler. It is the final index of the sheet: a move clamps it to the
// last position, while a copy may also go one past it, since the list grows.
struct MoveSheetParams : CellTarget {
  std::optional<std::uint64_t> to;
  bool copy = false;
  static const jsonbook::RecordSpec& record_spec() {
    using P = MoveSheetParams;
    return describe_params<P>("MoveSheetParams", sheet_target_params<P>(),
                              {param<&P::to>("to"), param<&P::copy>("copy")});
  }
};

// Passes on an explicit `sheet` together with the text of `range` or `cell`, whose prefix may name
// one instead.
EngineResult<std::size_t> target_sheet(const Engine& engine, const std::optional<SheetParam>& sheet,
                                       const std::optional<std::string>& range, const std::optional<std::string>& cell) {
  return resolve_sheet(engine, sheet, reference_text(range, cell));
}

// Anything other than Visible counts as hidden.
std::size_t visible_count(const model::Workbook& workbook) {
  return static_cast<std::size_t>(std::ranges::count_if(
      workbook.sheets, [](const auto& s) { return s->visibility == model::Visibility::Visible; }));
}

// The first `count` characters of the text.
std::string_view utf8_prefix(std::string_view text, std::size_t count) {
  // decode_utf8 advances `pos` by a whole character, so the cut cannot fall inside a multi-byte
  // sequence. Text shorter than `count` comes back whole.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < count && pos < text.size(); ++i) (void)core::decode_utf8(text, pos);
  return text.substr(0, pos);
}

// "Name (n)": the source name cut so that the whole stays within 31 characters.
std::string copy_sheet_name(const model::Workbook& workbook, std::string_view source) {
  // Counts up from 2 until the name is free. "Sales" gives "Sales (2)", or "Sales (3)" if that
  // exists. An existing suffix is not replaced: "Data (2)" gives "Data (2) (2)".
  for (std::size_t n = 2;; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    // The suffix is measured first and the source gets the rest. With a limit of 31, " (2)" leaves
    // 27 characters and " (10)" leaves 26. The test keeps the unsigned subtraction from wrapping.
    const std::size_t keep = suffix.size() >= model::kMaxSheetNameLength ? 0 : model::kMaxSheetNameLength - suffix.size();
    std::string name = std::string(utf8_prefix(source, keep)) + suffix;
    if (!workbook.sheet_index(name)) return name;
  }
}

// A sheet list in which the sheet at `from` went to `to` (copied: a new sheet at `to`,
// nothing removed; deleted: `to` unused), as each old sheet's new position.
std::vector<std::optional<std::size_t>> sheets_after_insert(std::size_t count, std::size_t at) {
  // `count` is the number of sheets before the insertion. Three sheets with a new one at 1 give
  // {0, 2, 3}.
  std::vector<std::optional<std::size_t>> after(count);
  for (std::size_t i = 0; i < count; ++i) after[i] = i < at ? i : i + 1;
  return after;
}

// `count` is the number of sheets before the deletion, and the deleted one maps to nullopt. Three
// sheets with 1 deleted give {0, nullopt, 1}.
std::vector<std::optional<std::size_t>> sheets_after_delete(std::size_t count, std::size_t at) {
  std::vector<std::optional<std::size_t>> after(count);
  for (std::size_t i = 0; i < count; ++i) after[i] = i < at ? std::optional<std::size_t>(i) : i == at ? std::nullopt : std::optional<std::size_t>(i - 1);
  return after;
}

GridChange::Area whole_sheet(std::size_t sheet) { return {sheet, core::RangeRef::whole_sheet()}; }

// Adds the sheet in a transaction, then brings the per-sheet selections of the document into line
// with the new sheet order.
EngineResult<JsonValue> insert_sheet(Engine& engine, const JsonValue& params) {
  TB_TRY(const InsertSheetParams p, read_params<InsertSheetParams>(params));
  TB_TRY(Document * doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (workbook.protected_structure) return std::unexpected(failed_error_from_str(kStructureProtected));
  // A generated name goes through the same validation as one from the caller.
  const std::string name = p.name ? *p.name : workbook.unused_sheet_name();
  if (auto valid = model::validate_sheet_name(workbook, name); !valid) {
    return std::unexpected(failed_error_from_str(valid.error().message));
  }
  const std::uint64_t before = p.before ? *p.before : std::uint64_t{workbook.active_sheet} + 1;
  TB_TRY(JsonValue result, engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    // A `before` past the end appends the sheet.
    const std::size_t position = static_cast<std::size_t>(std::min<std::uint64_t>(before, txn.workbook.sheets.size()));
    auto inserted = txn.workbook.insert_sheet(position, name);
    if (!inserted) return std::unexpected(failed_error_from_str(inserted.error().message));
    // The new sheet becomes the active one, with a fresh selection to go with it.
    txn.workbook.active_sheet = *inserted;
    txn.selection = Selection::single({});
    txn.structural = true;
    // 3-D spans may take the new sheet in.
    txn.grid_change = GridChange{{}, {whole_sheet(*inserted)}, {}, sheets_after_insert(txn.workbook.sheets.size() - 1, *inserted)};
    // The position really used leaves the transaction as its result, and the code after the commit
    // reads it from there.
    return JsonValue(*inserted);
  }));
  const std::size_t position = result.get<std::size_t>();
  drop_clipboard_of_active_document(engine);
  // Fetched again after the commit rather than relying on the pointer taken before it.
  doc = engine.active_document().value();
  // sheet_views goes by sheet index, so it needs an entry at the same place or the later sheets
  // would show their neighbours' selections. An empty list stays empty.
  if (!doc->sheet_views.empty()) {
    // The list may hold fewer entries than there are sheets; clamping keeps the insertion point
    // within it.
    doc->sheet_views.insert(doc->sheet_views.begin() + static_cast<std::ptrdiff_t>(std::min(position, doc->sheet_views.size())),
                            Selection::single({}));
  }
  return JsonValue{{"index", position}, {"name", name}};
}

// Removes the sheet, rewrites what referred to it, and then makes sure the active sheet is a
// visible one.
EngineResult<JsonValue> delete_sheet(Engine& engine, const JsonValue& params) {
  TB_TRY(const SheetOnlyParams p, read_params<SheetOnlyParams>(params));
  TB_TRY(const std::size_t index, target_sheet(engine, p.sheet, p.range, p.cell));
  TB_TRY(Document * doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  if (workbook.protected_structure) return std::unexpected(failed_error_from_str(kStructureProtected));
  if (visible_count(workbook) < 2) return std::unexpected(failed_error_from_str(kLastVisible));
  // The names in their old order, taken while the deleted sheet is still among them.
  // delete_sheet_references runs after the removal, when the workbook can no longer supply this.
  std::vector<std::string> order;
  for (const auto& s : workbook.sheets) order.push_back(s->name);
  const std::string deleted = order[index];
  TB_TRY(JsonValue result, engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (auto removed = txn.workbook.remove_sheet(index); !removed) {
      return std::unexpected(failed_error_from_str(removed.error().message));
    }
    // Needs both the deleted name and its former neighbours in `order`.
    delete_sheet_references(txn.workbook, deleted, order);
    // The sheet that takes the active place is a visible one: the next visible sheet after
    // it, else the nearest before it.
    const auto& sheets = txn.workbook.sheets;
    // A reference, so the assignment below changes the workbook itself.
    std::size_t& active = txn.workbook.active_sheet;
    // If the sheet now at the active index is visible, nothing needs picking.
    if (sheets[active]->visibility != model::Visibility::Visible) {
      std::size_t pick = active;
      for (std::size_t i = active; i < sheets.size(); ++i) {
        if (sheets[i]->visibility == model::Visibility::Visible) {
          pick = i;
          break;
        }
      }
      // The sheet at `active` is hidden, so `pick` still equal to it means that the forward search
      // found nothing.
      if (pick == active) {
        // Tests and then decrements, so the body sees active - 1 down to 0 without the unsigned
        // index wrapping. With sheets visible, hidden, hidden and `active` 1, the forward search
        // fails and this one picks 0.
        for (std::size_t i = active; i-- > 0;) {
          if (sheets[i]->visibility == model::Visibility::Visible) {
            pick = i;
            break;
          }
        }
      }
      active = pick;
    }
    // The old selection may belong to the sheet that has gone, so it starts afresh.
    txn.selection = Selection::single({});
    txn.structural = true;
    // Formulas that named the sheet were rewritten; 3-D spans over it lose it.
    txn.grid_change = GridChange{{}, {}, {whole_sheet(index)}, sheets_after_delete(order.size(), index)};
    return JsonValue();
  }));
  drop_clipboard_of_active_document(engine);
  doc = engine.active_document().value();
  // The matching selection goes too, so that later entries stay with their sheets. The list may be
  // too short to have one.
  if (index < doc->sheet_views.size()) doc->sheet_views.erase(doc->sheet_views.begin() + static_cast<std::ptrdiff_t>(index));
  return result;
}

// Changes the name and the formulas that mention it in one transaction, so both take effect
// together.
EngineResult<JsonValue> rename(Engine& engine, const JsonValue& params) {
  TB_TRY(const RenameParams p, read_params<RenameParams>(params));
  TB_TRY(const std::size_t index, target_sheet(engine, p.sheet, p.range, p.cell));
  if (!p.name) return std::unexpected(EngineError::invalid_params_here("missing `name`"));
  // Trimmed before validation, so the name that is checked is the name that is stored.
  const std::string name(core::trim_white_space(*p.name));
  TB_TRY(Document * doc, engine.active_document());
  if (auto valid = model::validate_sheet_name(*doc->workbook, name, index); !valid) {
    return std::unexpected(failed_error_from_str(valid.error().message));
  }
  TB_TRY(JsonValue result, engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[index]);
    // A copy, not a reference: the next statement overwrites the name, and the rewrite needs the
    // old and the new.
    const std::string old_name = sheet.name;
    sheet.name = name;
    rename_sheet_references(txn.workbook, old_name, name);
    txn.structural = true;
    // Cells stay where they are and a name changes no value: only formulas showing the
    // rewritten formulas' text (and volatile ones) recalculate.
    txn.grid_change = GridChange{};
    // An empty GridChange with this flag says that no cell moved or changed its content.
    txn.grid_change->names_only = true;
    return JsonValue();
  }));
  drop_clipboard_of_active_document(engine);
  return result;
}

// Changes only the tab, so neither `structural` nor `grid_change` is set and the clipboard is
// kept.
EngineResult<JsonValue> tab_color(Engine& engine, const JsonValue& params) {
  TB_TRY(const TabColorParams p, read_params<TabColorParams>(params));
  TB_TRY(const std::size_t index, target_sheet(engine, p.sheet, p.range, p.cell));
  std::optional<model::Color> color = parse_color_param(p.color);
  // Automatic is stored as no colour at all, so there is a single way to say that a tab has none.
  if (color && *color == model::Color::automatic()) color.reset();
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::sheet_make_mut(txn.workbook.sheets[index]).tab_color = color;
    return JsonValue();
  });
}

// Hides the sheet and, if it was the active one, moves on to another that can be seen.
EngineResult<JsonValue> hide(Engine& engine, const JsonValue& params) {
  TB_TRY(const SheetOnlyParams p, read_params<SheetOnlyParams>(params));
  TB_TRY(const std::size_t index, target_sheet(engine, p.sheet, p.range, p.cell));
  TB_TRY(Document * doc, engine.active_document());
  // Checked before the transaction, so a refusal changes nothing.
  if (visible_count(*doc->workbook) < 2) return std::unexpected(failed_error_from_str(kLastVisible));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::sheet_make_mut(txn.workbook.sheets[index]).visibility = model::Visibility::Hidden;
    // The first visible sheet from the left takes over, not the nearest as in delete_sheet. Hiding
    // C of A, B, C while it is active leads to A. The search runs after the sheet is marked
    // hidden, so it cannot pick that same sheet.
    if (txn.workbook.active_sheet == index) {
      const auto& sheets = txn.workbook.sheets;
      const auto first = std::ranges::find_if(sheets, [](const auto& s) { return s->visibility == model::Visibility::Visible; });
      txn.workbook.active_sheet = first == sheets.end() ? 0 : static_cast<std::size_t>(first - sheets.begin());
    }
    return JsonValue();
  });
}

// Works in two ways: with `sheet` it shows that sheet, without it asks the user which one.
EngineResult<JsonValue> unhide(Engine& engine, const JsonValue& params) {
  TB_TRY(const SheetOnlyParams p, read_params<SheetOnlyParams>(params));
  // Only `sheet` counts here; a `range` or `cell` with a sheet prefix still leads to the dialog.
  if (!p.sheet) {
    TB_TRY(const Document* doc, engine.active_document());
    // Lists each sheet that is not Visible, in workbook order.
    JsonValue names = JsonValue::array();
    for (const auto& s : doc->workbook->sheets) {
      if (s->visibility != model::Visibility::Visible) names.push_back(s->name);
    }
    if (names.empty()) return std::unexpected(failed_error_from_str("No sheets are hidden."));
    // Only queues the request. The workbook is untouched until the command runs again with a
    // `sheet`.
    engine.ui_requests.emplace_back(DialogRequest{"unhideSheet", JsonValue{{"sheets", std::move(names)}}, "`sheet`"});
    return JsonValue();
  }
  TB_TRY(const std::size_t index, target_sheet(engine, p.sheet, p.range, p.cell));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::sheet_make_mut(txn.workbook.sheets[index]).visibility = model::Visibility::Visible;
    // The sheet just shown also becomes the active one.
    txn.workbook.active_sheet = index;
    return JsonValue();
  });
}

// Sets the active sheet on the document directly, without commit_edit, which matches `undoable =
// false` in its table row.
EngineResult<JsonValue> activate(Engine& engine, const JsonValue& params) {
  TB_TRY(const SheetOnlyParams p, read_params<SheetOnlyParams>(params));
  TB_TRY(const std::size_t index, target_sheet(engine, p.sheet, p.range, p.cell));
  TB_TRY(Document * doc, engine.active_document());
  doc->set_active_sheet(index);
  return JsonValue{{"sheet", index}, {"name", doc->workbook->sheets[index]->name}};
}

// Ctrl+PageDown and Ctrl+PageUp: the next visible sheet after the active one, or before it.
EngineResult<JsonValue> step_sheet(Engine& engine, const JsonValue& params, bool forward) {
  // Accepts no parameters; the direction comes from the table row.
  TB_TRY(const NoParams p, read_params<NoParams>(params));
  (void)p;
  TB_TRY(Document * doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  const std::size_t active = workbook.active_sheet;
  if (forward) {
    // No wrapping round: with no visible sheet further on, the active one stays and the command
    // still succeeds.
    for (std::size_t i = active + 1; i < workbook.sheets.size(); ++i) {
      if (workbook.sheets[i]->visibility == model::Visibility::Visible) {
        doc->set_active_sheet(i);
        break;
      }
    }
  } else {
    // Starts just before the active sheet; at index 0 the loop body does not run.
    for (std::size_t i = active; i-- > 0;) {
      if (workbook.sheets[i]->visibility == model::Visibility::Visible) {
        doc->set_active_sheet(i);
        break;
      }
    }
  }
  return JsonValue();
}

// One table's name in the source sheet and its name in the copy, for renamed_tables_in.
struct TableRename {
  std::string from;
  std::string to;
};

// Gives each table of a sheet copy a name no table or defined name of the workbook has (its
// own with the first free number after it), and its slicers the new names.
std::vector<TableRename> rename_copied_tables(const model::Workbook& workbook, model::Sheet& copy) {
  // Kept in ASCII lower case, and compared that way, so names that differ only in case count as
  // the same.
  std::vector<std::string> taken;
  for (const auto& sheet : workbook.sheets) {
    for (const model::Table& t : sheet->tables) taken.push_back(core::ascii_lower(t.name));
  }
  for (const model::DefinedName& n : workbook.names) taken.push_back(core::ascii_lower(n.name));
  const auto is_taken = [&](const std::string& name) { return std::ranges::find(taken, core::ascii_lower(name)) != taken.end(); };
  std::vector<TableRename> renamed;
  for (model::Table& table : copy.tables) {
    std::string name;
    // The empty name forces a first pass. The number is appended to the whole name: "Sales"
    // becomes "Sales2", or "Sales3" if that is taken, and "Table1" becomes "Table12".
    for (std::uint64_t n = 2; name.empty() || is_taken(name); ++n) name = table.name + std::to_string(n);
    // Recorded at once, so that a later table of the same copy cannot get this name.
    taken.push_back(core::ascii_lower(name));
    // Must run while table.name still holds the old name, which is what the slicers refer to. A
    // new name matches no existing table, so a slicer already renamed is not caught again by a
    // later table.
    for (model::Slicer& slicer : copy.slicers) {
      if (core::eq_ignore_ascii_case(slicer.table, table.name)) slicer.table = name;
    }
    // Stores the old name before the next statement replaces it.
    renamed.push_back({table.name, name});
    table.name = std::move(name);
  }
  return renamed;
}

// The formula with its structured references to renamed tables following them.
std::optional<formula::Expr> renamed_tables_in(const formula::Expr& tree, const std::vector<TableRename>& renamed) {
  // A cheap look first: a formula without structured references is not cloned.
  bool any = false;
  tree.walk([&](const formula::Expr& node) { any = any || node.is<formula::StructuredRef>(); });
  if (!any) return std::nullopt;
  bool changed = false;
  formula::Expr after = tree.clone().rewrite([&](formula::Expr&& node) -> formula::Expr {
    if (auto* ref = node.get_if<formula::StructuredRef>()) {
      for (const TableRename& r : renamed) {
        // Names are matched without regard to ASCII case; the first match settles the node.
        if (!core::eq_ignore_ascii_case(ref->table, r.from)) continue;
        ref->table = r.to;
        changed = true;
        break;
      }
    }
    return std::move(node);
  });
  // nullopt tells the caller to leave the formula as it is, for instance when it refers only to
  // tables that were not renamed.
  if (!changed) return std::nullopt;
  return after;
}

// A move reorders the list and returns early from the transaction; a copy builds a new sheet with
// its own names and ids. Both then adjust sheet_views.
EngineResult<JsonValue> move(Engine& engine, const JsonValue& params) {
  TB_TRY(const MoveSheetParams p, read_params<MoveSheetParams>(params));
  TB_TRY(const std::size_t from, target_sheet(engine, p.sheet, p.range, p.cell));
  if (!p.to) return std::unexpected(EngineError::invalid_params_here("missing `to`"));
  const std::uint64_t to = *p.to;
  // Set inside the transaction and read after it, when sheet_views is brought into the same order.
  std::size_t placed = 0;
  TB_TRY(JsonValue result, engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::Workbook& workbook = txn.workbook;
    const std::size_t n = workbook.sheets.size();
    if (from >= n) return std::unexpected(EngineError::invalid_params_here("no such sheet"));
    txn.structural = true;
    if (!p.copy) {
      // A moved sheet leaves its old place, so the last possible index is n - 1.
      placed = static_cast<std::size_t>(std::min<std::uint64_t>(to, n - 1));
      if (auto moved = workbook.move_sheet(from, placed); !moved) {
        return std::unexpected(failed_error_from_str(moved.error().message));
      }
      workbook.active_sheet = placed;
      // Only the sheets between the two places change position, so only 3-D spans ending
      // among them can gain or lose a sheet: their readers before and after recalculate.
      GridChange change;
      const std::size_t low = std::min(from, placed);
      const std::size_t high = std::max(from, placed);
      change.sheet_after.resize(n);
      for (std::size_t i = 0; i < n; ++i) {
        // Sheets between the two places step one towards the gap; the others stay. With four
        // sheets, moving 0 to 2 gives {2, 0, 1, 3} and moving 3 to 1 gives {0, 2, 3, 1}.
        std::size_t now = i;
        if (i == from) {
          now = placed;
        } else if (from < placed && i > from && i <= placed) {
          now = i - 1;
        } else if (placed < from && i >= placed && i < from) {
          now = i + 1;
        }
        change.sheet_after[i] = now;
      }
      // The same index range is listed for both orders, because the move only shuffles sheets
      // within it.
      for (std::size_t i = low; i <= high; ++i) {
        change.read_before.push_back(whole_sheet(i));
        change.read_after.push_back(whole_sheet(i));
      }
      txn.grid_change = std::move(change);
      return JsonValue();
    }
    // The list grows by one, so `n` itself is allowed and appends the copy.
    placed = static_cast<std::size_t>(std::min<std::uint64_t>(to, n));
    // A full value copy; the source sheet is not altered by the changes that follow.
    model::Sheet copy = *workbook.sheets[from];
    copy.identity = model::new_sheet_identity();
    const std::string source_name = copy.name;
    // Chosen while the copy is still outside the workbook, so it competes only with the sheets
    // already there.
    copy.name = copy_sheet_name(workbook, source_name);
    // A copy's objects are new objects: ids stay unique in the workbook.
    std::uint32_t id = workbook.next_object_id();
    const std::vector<TableRename> renamed = rename_copied_tables(workbook, copy);
    // One running counter serves all kinds of object. If the next free id is 10, two tables get 10
    // and 11 and the first chart gets 12.
    for (model::Table& t : copy.tables) t.id = id++;
    for (model::Chart& c : copy.charts) c.id = id++;
    for (model::Image& i : copy.images) i.id = id++;
    for (model::Shape& s : copy.shapes) s.id = id++;
    for (model::Slicer& s : copy.slicers) s.id = id++;
    // Collected apart because adding to workbook.names inside the loop over it would invalidate
    // the iteration.
    std::vector<model::DefinedName> copied;
    for (const model::DefinedName& name : workbook.names) {
      // Names without a scope belong to the whole workbook and are not doubled.
      if (name.scope != from) continue;
      model::DefinedName twin = name;
      twin.scope = placed;
      // In the twin, references to the source sheet point to the copy instead.
      twin.formula = rename_sheet_in_formula_text(source_name, copy.name, name.formula);
      copied.push_back(std::move(twin));
    }
    // Scopes are sheet indexes, so those at or after the new place go up by one. This must come
    // before the twins are added: they already carry `placed` and would be moved on to the next
    // sheet. Copying sheet 0 to 1 turns scopes 1 and 2 into 2 and 3, and the twins keep 1.
    for (model::DefinedName& name : workbook.names) {
      if (name.scope && *name.scope >= placed) ++*name.scope;
    }
    for (model::DefinedName& name : copied) workbook.names.push_back(std::move(name));
    workbook.sheets.insert(workbook.sheets.begin() + static_cast<std::ptrdiff_t>(placed),
                           model::CowPtr<model::Sheet>(std::move(copy)));
    workbook.active_sheet = placed;
    // Runs after the insertion, because the callback picks out the copy by its index. Formulas on
    // other sheets keep referring to the original tables.
    if (!renamed.empty()) {
      (void)rewrite_cell_formulas(workbook, [&](std::size_t s, std::uint32_t, std::uint32_t, const formula::Expr& t) {
        return s == placed ? renamed_tables_in(t, renamed) : std::nullopt;
      });
    }
    // The copy's formulas, and 3-D spans that now cover it.
    txn.grid_change = GridChange{{whole_sheet(placed)}, {}, {}, sheets_after_insert(n, placed)};
    return JsonValue();
  }));
  drop_clipboard_of_active_document(engine);
  Document* doc = engine.active_document().value();
  std::vector<Selection>& views = doc->sheet_views;
  if (p.copy) {
    // The copy starts with a fresh selection; an empty list stays empty.
    if (!views.empty()) views.insert(views.begin() + static_cast<std::ptrdiff_t>(std::min(placed, views.size())), Selection::single({}));
  } else if (from < views.size()) {
    // A moved sheet keeps its selection. It is taken out before the insertion, so `placed` counts
    // positions without it, just as the final order does. Moving 0 to 2 among three erases one,
    // leaving two, and inserts at the end.
    Selection kept = std::move(views[from]);
    views.erase(views.begin() + static_cast<std::ptrdiff_t>(from));
    views.insert(views.begin() + static_cast<std::ptrdiff_t>(std::min(placed, views.size())), std::move(kept));
  }
  return result;
}

}  // namespace

// The rows with `undoable = false` are those that only change which sheet is active. `with` binds
// the direction, so that step_sheet serves both next and previous.
std::vector<CommandSpec> sheet_rows() {
  const std::vector<std::string_view> insert = {"Home", "Cells", "Insert"};
  const std::vector<std::string_view> remove = {"Home", "Cells", "Delete"};
  const std::vector<std::string_view> format = {"Home", "Cells", "Format"};
  const std::vector<std::string_view> hide_unhide = {"Home", "Cells", "Format", "Hide & Unhide"};
  return {
      {.id = "home.insertSheet", .label = "Insert Sheet", .menu = insert,
       .params = "{name?, before?: index}", .enabled = enabled_when_workbook_open, .run = insert_sheet,
       .params_spec = &InsertSheetParams::record_spec},
      {.id = "home.deleteSheet", .label = "Delete Sheet", .menu = remove, .params = "{sheet?}",
       .enabled = enabled_when_workbook_open, .run = delete_sheet, .params_spec = &SheetOnlyParams::record_spec},
      {.id = "sheet.rename", .label = "Rename Sheet", .menu = format, .params = "{sheet?, name}",
       .enabled = enabled_when_workbook_open, .run = rename, .params_spec = &RenameParams::record_spec},
      {.id = "sheet.move", .label = "Move or Copy Sheet…", .menu = format, .params = "{sheet?, to: index, copy?: bool}",
       .enabled = enabled_when_workbook_open, .run = move, .params_spec = &MoveSheetParams::record_spec},
      {.id = "sheet.tabColor", .label = "Tab Color", .menu = format, .params = "{sheet?, color: \"#FF0000\"|\"none\"}",
       .enabled = enabled_when_workbook_open, .run = tab_color, .params_spec = &TabColorParams::record_spec},
      {.id = "sheet.hide", .label = "Hide Sheet", .menu = hide_unhide, .params = "{sheet?}",
       .enabled = enabled_when_workbook_open, .run = hide, .params_spec = &SheetOnlyParams::record_spec},
      {.id = "sheet.unhide", .label = "Unhide Sheet…", .menu = hide_unhide, .params = "{sheet}",
       .enabled = enabled_when_workbook_open, .run = unhide, .params_spec = &SheetOnlyParams::record_spec},
      {.id = "sheet.activate", .label = "Activate Sheet", .params = "{sheet: index | name}",
       .enabled = enabled_when_workbook_open, .run = activate, .undoable = false,
       .params_spec = &SheetOnlyParams::record_spec},
      {.id = "sheet.next", .label = "Next Sheet", .params = "{}",
       .enabled = enabled_when_workbook_open, .run = with<step_sheet, /*forward=*/true>, .undoable = false,
       .params_spec = &NoParams::record_spec},
      {.id = "sheet.previous", .label = "Previous Sheet", .params = "{}",
       .enabled = enabled_when_workbook_open, .run = with<step_sheet, /*forward=*/false>, .undoable = false,
       .params_spec = &NoParams::record_spec},
  };
}

}  // namespace tabulon::engine::sheet
