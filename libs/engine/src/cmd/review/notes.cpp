// Notes and threaded comments on cells: adding, answering, resolving, showing and deleting
// them. They are sheet records, not cell contents: no command here changes a cell, so none
// recalculates, and a protected sheet takes notes as it takes them in the window.
#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "cmd/review/review_commands.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::review {
namespace {

using CommentMap = std::map<core::CellRef, model::Comment>;

/// A note, a comment or a reply: at `cell` (else the active cell) on `sheet`.
struct NoteTextParams {
  std::optional<SheetParam> sheet;
  AnyParam cell;
  std::optional<std::string> text;
  std::optional<std::string> author;  ///< absent: the user name of the preferences
  static const jsonbook::RecordSpec& record_spec() {
    using P = NoteTextParams;
    static const jsonbook::RecordTable table("NoteTextParams", {param<&P::sheet>("sheet"), param<&P::cell>("cell"),
                                                                 param<&P::text>("text"), param<&P::author>("author")});
    return table.spec();
  }
};

struct ResolveParams {
  std::optional<SheetParam> sheet;
  AnyParam cell;
  bool resolved = true;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ResolveParams;
    static const jsonbook::RecordTable table(
        "ResolveParams", {param<&P::sheet>("sheet"), param<&P::cell>("cell"), param<&P::resolved>("resolved")});
    return table.spec();
  }
};

struct NoteCellParams {
  std::optional<SheetParam> sheet;
  AnyParam cell;
  static const jsonbook::RecordSpec& record_spec() {
    using P = NoteCellParams;
    static const jsonbook::RecordTable table("NoteCellParams", {param<&P::sheet>("sheet"), param<&P::cell>("cell")});
    return table.spec();
  }
};

struct DeleteNotesParams : CellTarget {
  static const jsonbook::RecordSpec& record_spec() {
    using P = DeleteNotesParams;
    return describe_params<P>("DeleteNotesParams", target_params<P>());
  }
};

/// The sheet and cell a one-cell command works on.
struct NotePlace {
  std::size_t sheet = 0;
  core::CellRef cell;
};

template <class P>
EngineResult<NotePlace> resolve_note_place(const Engine& engine, const P& p) {
  TB_TRY(const std::size_t sheet, resolve_sheet(engine, p.sheet, reference_text(std::nullopt, p.cell)));
  TB_TRY(const core::CellRef cell, resolve_cell_or_active(engine, p.cell, sheet));
  return NotePlace{sheet, cell};
}

// The sheet's notes for writing, or "no such sheet" when the sheet went meanwhile.
EngineResult<CommentMap*> notes_of(Txn& txn, std::size_t sheet) {
  if (sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
  return &model::sheet_make_mut(txn.workbook.sheets[sheet]).comments;
}

// A new note or thread replaces whatever the cell held, replies and flags included.
EngineResult<JsonValue> add_comment_or_note(Engine& engine, const JsonValue& params, bool threaded) {
  TB_TRY(const NoteTextParams p, read_params<NoteTextParams>(params));
  TB_TRY(const NotePlace place, resolve_note_place(engine, p));
  model::Comment comment;
  comment.author = p.author.value_or(engine.prefs.user_name);
  comment.text = p.text.value_or("");
  comment.threaded = threaded;
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(CommentMap * notes, notes_of(txn, place.sheet));
    (*notes)[place.cell] = comment;
    return JsonValue(nullptr);
  }));
  return JsonValue{{"cell", place.cell.to_a1()}};
}

EngineResult<JsonValue> reply_comment(Engine& engine, const JsonValue& params) {
  TB_TRY(const NoteTextParams p, read_params<NoteTextParams>(params));
  TB_TRY(const NotePlace place, resolve_note_place(engine, p));
  std::string author = p.author.value_or(engine.prefs.user_name);
  std::string text = p.text.value_or("");
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(CommentMap * notes, notes_of(txn, place.sheet));
    const auto found = notes->find(place.cell);
    if (found == notes->end()) return std::unexpected(failed_error_from_str("There's no comment in this cell."));
    found->second.replies.emplace_back(std::move(author), std::move(text));
    return JsonValue(nullptr);
  });
}

EngineResult<JsonValue> resolve_comment(Engine& engine, const JsonValue& params) {
  TB_TRY(const ResolveParams p, read_params<ResolveParams>(params));
  TB_TRY(const NotePlace place, resolve_note_place(engine, p));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(CommentMap * notes, notes_of(txn, place.sheet));
    if (const auto found = notes->find(place.cell); found != notes->end()) found->second.resolved = p.resolved;
    return JsonValue(nullptr);
  });
}

EngineResult<JsonValue> show_note(Engine& engine, const JsonValue& params) {
  TB_TRY(const NoteCellParams p, read_params<NoteCellParams>(params));
  TB_TRY(const NotePlace place, resolve_note_place(engine, p));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(CommentMap * notes, notes_of(txn, place.sheet));
    if (const auto found = notes->find(place.cell); found != notes->end()) {
      found->second.visible = !found->second.visible;
    }
    return JsonValue(nullptr);
  });
}

bool in_any(const core::CellRef& cell, const std::vector<core::RangeRef>& ranges) {
  return std::ranges::any_of(ranges, [&](const core::RangeRef& range) { return range.contains(cell); });
}

// Each range is looked up in the ordered map, so a sheet-wide delete costs the notes it
// removes, not the cells it covers.
EngineResult<JsonValue> delete_comments(Engine& engine, const JsonValue& params) {
  TB_TRY(const DeleteNotesParams p, read_params<DeleteNotesParams>(params));
  TB_TRY(const std::size_t sheet, resolve_sheet(engine, p.sheet, reference_text(p.range, p.cell)));
  TB_TRY(const std::vector<core::RangeRef> ranges, resolve_ranges(engine, reference_text(p.range, p.cell)));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    const model::Sheet& shared = *txn.workbook.sheets[sheet];
    if (std::ranges::none_of(shared.comments, [&](const auto& entry) { return in_any(entry.first, ranges); })) {
      return JsonValue(nullptr);
    }
    TB_TRY(CommentMap * notes, notes_of(txn, sheet));
    std::erase_if(*notes, [&](const auto& entry) { return in_any(entry.first, ranges); });
    return JsonValue(nullptr);
  });
}

}  // namespace

std::vector<CommandSpec> note_rows() {
  const std::vector<std::string_view> comments = {"Review", "Comments"};
  const std::vector<std::string_view> notes = {"Review", "Notes"};
  return {
      {.id = "review.newNote", .label = "New Note", .menu = notes,
       .params = "{cell?, text, author?, sheet?}", .enabled = enabled_when_workbook_open,
       .run = with<add_comment_or_note, false>, .params_spec = &NoteTextParams::record_spec},
      {.id = "review.newComment", .label = "New Comment", .menu = comments,
       .params = "{cell?, text, author?, sheet?}", .enabled = enabled_when_workbook_open,
       .run = with<add_comment_or_note, true>, .params_spec = &NoteTextParams::record_spec},
      {.id = "review.replyComment", .label = "Reply", .params = "{cell?, text, author?, sheet?}",
       .enabled = enabled_when_workbook_open, .run = reply_comment, .params_spec = &NoteTextParams::record_spec},
      {.id = "review.resolveComment", .label = "Resolve Thread", .params = "{cell?, resolved?: true, sheet?}",
       .enabled = enabled_when_workbook_open, .run = resolve_comment, .params_spec = &ResolveParams::record_spec},
      {.id = "review.deleteComment", .label = "Delete Comment", .menu = comments,
       .params = "{range?} (default: the selection)",
       .enabled = enabled_when_workbook_open, .run = delete_comments, .params_spec = &DeleteNotesParams::record_spec},
      {.id = "review.showNote", .label = "Show/Hide Note", .menu = notes, .params = "{cell?, sheet?}",
       .enabled = enabled_when_workbook_open, .run = show_note, .params_spec = &NoteCellParams::record_spec},
  };
}

}  // namespace tabulon::engine::review
