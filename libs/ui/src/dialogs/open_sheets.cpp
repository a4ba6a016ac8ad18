// How the sheet, workbook, file, review and information dialogs open, and the ids that show a
// pane instead of a dialog.
#include <array>
#include <filesystem>

#include "dialogs/dialog_open.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Opened = std::optional<DialogState>;

// Turns a dialog id and its request parameters into an opening state, through a table that pairs
// ids with functions of one signature. Openers for editing tasks name a command and seed its
// fields; information openers make a plain record, and several run a command at once to fill its
// payload. The last four ids change the app's task pane and return nothing, which tells the caller
// that there is no dialog to show. Values come from the request, the current sheet, the document
// or the selection, and where one may be missing the opener falls back to null, empty text or a
// fixed default.
Opened rename_sheet(DialogOpening& o) {
  // Without a current sheet the name starts as null rather than as empty text.
  return DialogState::with_command(o.id, "Rename Sheet", "sheet.rename", {text_row("name", "Name:")},
                                   {{"name", o.sheet ? JsonValue(o.sheet->name) : JsonValue()}});
}

// The position starts at 0, before the first sheet, and the note lists the sheet names in workbook
// order so that the user can count positions. With no document the list is just empty.
Opened move_sheet(DialogOpening& o) {
  std::string names;
  if (o.document)
    for (const auto& sheet : o.document->workbook->sheets) names += (names.empty() ? "" : ", ") + sheet->name;
  DialogState d = DialogState::with_command(
      o.id, "Move or Copy", "sheet.move",
      {number_row("to", "Before sheet (position, 0 = first):"), checkbox_row("copy", "Create a copy"),
       note_row("Sheets: " + names)},
      {{"to", 0u}, {"copy", false}});
  // Copied only when the request names a sheet, so that otherwise the command's fields have no
  // "sheet" key at all instead of a null one.
  if (o.params.is_object() && o.params.contains("sheet")) d.fields["sheet"] = o.param("sheet");
  return d;
}

// The hidden names come from the request, not from the workbook. Entries that are not text are
// skipped: ["Jan", 3, "Feb"] gives the note "Hidden: Jan, Feb" and starts the field at "Jan". With
// no usable name the field starts empty.
Opened unhide_sheet(DialogOpening& o) {
  std::vector<std::string> hidden;
  if (const JsonValue sheets = o.param("sheets"); sheets.is_array())
    for (const JsonValue& name : sheets)
      if (name.is_string()) hidden.push_back(name.get<std::string>());
  std::string joined;
  for (const std::string& name : hidden) joined += (joined.empty() ? "" : ", ") + name;
  return DialogState::with_command(o.id, "Unhide", "sheet.unhide",
                                   {text_row("sheet", "Unhide sheet:"), note_row("Hidden: " + joined)},
                                   {{"sheet", hidden.empty() ? std::string() : hidden.front()}});
}

Opened protect_sheet(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Protect Sheet", "review.protectSheet",
      {password_row("password", "Password (optional):"), note_row("Allow all users of this sheet to:"),
       checkbox_row("formatCells", "Format cells"), checkbox_row("formatColumns", "Format columns"),
       checkbox_row("formatRows", "Format rows"), checkbox_row("insertRows", "Insert rows"),
       checkbox_row("deleteRows", "Delete rows"), checkbox_row("sort", "Sort"),
       checkbox_row("autofilter", "Use AutoFilter")},
      JsonValue::object());
}

Opened unprotect_sheet(DialogOpening& o) {
  return DialogState::with_command(o.id, "Unprotect Sheet", "review.unprotectSheet",
                                   {password_row("password", "Password:")}, JsonValue::object());
}

// The ranges already allowed, one line each; a failure reads as none.
std::string edit_range_list(const DialogOpening& o) {
  std::string note = "Ranges that stay editable when the sheet is protected:\n";
  // Run without extra parameters, the command that the dialog later submits serves here as a query
  // that lists the ranges.
  const auto listed = o.run("review.allowEditRanges");
  std::string lines;
  if (listed && listed->is_array()) {
    for (const JsonValue& range : *listed) {
      // Both readers accept a member only if the entry is an object and the member has the
      // expected type; otherwise they give empty text or false, so one malformed entry can't stop
      // the list.
      const auto text = [&](const char* name) {
        const auto found = range.is_object() ? range.find(name) : range.end();
        return range.is_object() && found != range.end() && found->is_string() ? found->get<std::string>()
                                                                               : std::string();
      };
      const auto flag = [&](const char* name) {
        const auto found = range.is_object() ? range.find(name) : range.end();
        return range.is_object() && found != range.end() && found->is_boolean() && found->get<bool>();
      };
      std::string line = text("title") + ": " + text("range");
      // The unlocked mark appears only beside a password: title "Budget", range "A1:B4" and both
      // flags set give "Budget: A1:B4 (password, unlocked)", while an unlocked flag alone adds
      // nothing.
      if (flag("password")) line += flag("unlocked") ? " (password, unlocked)" : " (password)";
      lines += (lines.empty() ? "" : "\n") + line;
    }
  }
  return note + (lines.empty() ? std::string("No ranges yet.") : lines);
}

// One form serves four actions of a single command, so rows that matter only to Modify say so in
// their labels. It starts as a new range over the current selection. The list in the note is read
// once, here, and is not refreshed by this function while the dialog is open.
Opened allow_edit_ranges(DialogOpening& o) {
  std::string note = edit_range_list(o);
  return DialogState::with_command(
      o.id, "Allow Edit Ranges", "review.allowEditRanges",
      {note_row(std::move(note)),
       choice_row("action", "Action",
                  {{"add", "New"}, {"modify", "Modify"}, {"delete", "Delete"}, {"unlock", "Unlock with password"}}),
       text_row("title", "Title:"), text_row("range", "Refers to cells:"), password_row("password", "Range password:"),
       text_row("newTitle", "New title (Modify):"), checkbox_row("removePassword", "Remove the password (Modify)")},
      {{"action", "add"}, {"range", o.selection}});
}

// Shares its command with unprotect_workbook; the "on" field tells the two apart. No row shows
// that field, so it must be seeded here.
Opened protect_workbook(DialogOpening& o) {
  return DialogState::with_command(
      o.id, "Protect Structure and Windows", "review.protectWorkbook",
      {password_row("password", "Password (optional):"),
       note_row("Protect workbook for: Structure (sheets can't be added, moved, renamed, hidden or deleted).")},
      {{"on", true}});
}

Opened unprotect_workbook(DialogOpening& o) {
  return DialogState::with_command(o.id, "Unprotect Workbook", "review.protectWorkbook",
                                   {password_row("password", "Password:")}, {{"on", false}});
}

// The last part of the protected file's path, or "This workbook".
std::string protected_file_name(const DialogOpening& o) {
  std::optional<std::string> path = o.param_text("path");
  // The name is a fallback for requests that carry no path, and it goes through the same trimming.
  if (!path) path = o.param_text("name");
  if (!path) return "This workbook";
  std::string_view full = *path;
  const std::size_t slash = full.find_last_of("/\\");
  // Both separators count, on every platform: "C:\docs\plan.xlsx" and "docs/plan.xlsx" both give
  // "plan.xlsx", and a name without a separator is kept whole. A path that ends in a separator
  // leaves an empty part, which the next test replaces.
  const std::string_view last = slash == std::string_view::npos ? full : full.substr(slash + 1);
  if (last.empty() || last == "." || last == ".." || !core::is_valid_utf8(last)) return "This workbook";
  // The views point into the local path, so the result must be copied before the function returns.
  return std::string(last);
}

Opened open_password(DialogOpening& o) {
  // Every parameter of the request is carried over, so file.open gets the same request again with
  // a password added. Parameters that are no object are replaced by an empty one, since a key is
  // written next.
  JsonValue fields = o.params.is_object() ? o.params : JsonValue::object();
  // Overwrites any password in the request, so the dialog starts with an empty one.
  fields["password"] = "";
  return DialogState::with_command(
      o.id, "Password", "file.open",
      {note_row("'" + protected_file_name(o) + "' is protected."), password_row("password", "Password:")},
      std::move(fields));
}

Opened save_copy(DialogOpening& o) { return DialogState::make(o.id, "Save a Copy", {{"format", o.param("format")}}); }
Opened save_changes(DialogOpening& o) {
  return DialogState::make(o.id, "Save Changes?", {{"title", o.param("title")}});
}
Opened start(DialogOpening& o) { return DialogState::make(o.id, kProgramTitle, JsonValue::object()); }

Opened about(DialogOpening& o) {
  DialogState d = DialogState::make(o.id, std::string("About ") + kProgramTitle, JsonValue::object());
  const std::optional<std::string> tab = o.param_text("tab");
  // An absent tab compares unequal to both names, so it is dereferenced only after a match. Any
  // other text, such as "models" in lower case, opens the About tab.
  d.tab = tab == "Models" || tab == "Contributors" ? *tab : "About";
  return d;
}

Opened agents(DialogOpening& o) { return DialogState::make(o.id, "Agent Control", JsonValue::object()); }
Opened journal(DialogOpening& o) { return DialogState::make(o.id, "Action Journal", JsonValue::object()); }

// An information dialog: the record first, then its command's result as the payload.
DialogState with_payload(DialogOpening& o, const char* title, std::string_view command) {
  DialogState d = DialogState::make(o.id, title, JsonValue::object());
  // A failed command leaves the payload unset and the dialog still opens; spelling differs by
  // storing the error.
  if (auto result = o.run(command)) d.payload = std::move(*result);
  return d;
}

Opened macros(DialogOpening& o) { return with_payload(o, "Macros", "view.macros"); }
Opened statistics(DialogOpening& o) { return with_payload(o, "Workbook Statistics", "review.workbookStatistics"); }
Opened accessibility(DialogOpening& o) { return with_payload(o, "Accessibility", "review.checkAccessibility"); }
Opened error_checking(DialogOpening& o) { return with_payload(o, "Error Checking", "formulas.errorChecking"); }
Opened evaluate_formula(DialogOpening& o) { return with_payload(o, "Evaluate Formula", "formulas.evaluateFormula"); }

Opened spelling(DialogOpening& o) {
  DialogState d = DialogState::make(o.id, "Spelling", JsonValue::object());
  auto result = o.run("review.spelling");
  // A failure becomes an object with an "error" member, so the payload is set either way and its
  // reader must tell the two shapes apart.
  d.payload = result ? std::move(*result) : JsonValue{{"error", result.error()}};
  return d;
}

// The ids that show a task pane, or the comments, instead of a dialog.
Opened watch(DialogOpening& o) {
  o.app.panes.task_pane = "watch";
  return std::nullopt;
}
Opened format_chart(DialogOpening& o) {
  o.app.panes.task_pane = "formatChart";
  return std::nullopt;
}
Opened selection_pane(DialogOpening& o) {
  o.app.panes.task_pane = "selection";
  return std::nullopt;
}
Opened comments(DialogOpening& o) {
  o.app.panes.task_pane.reset();
  o.app.dispatch("review.showComments", JsonValue{{"on", true}});
  return std::nullopt;
}

// The size is written out, so it must change with the rows: one row too many does not compile,
// while one too few leaves a blank entry at the end.
constexpr std::array<OpenRow, 25> kSheetOpeners = {{
    {"renameSheet", rename_sheet},
    {"moveSheet", move_sheet},
    {"unhideSheet", unhide_sheet},
    {"protectSheet", protect_sheet},
    {"unprotectSheet", unprotect_sheet},
    {"allowEditRanges", allow_edit_ranges},
    {"protectWorkbook", protect_workbook},
    {"unprotectWorkbook", unprotect_workbook},
    {"openPassword", open_password},
    {"saveCopy", save_copy},
    {"saveChanges", save_changes},
    {"start", start},
    {"about", about},
    {"agents", agents},
    {"journal", journal},
    {"macros", macros},
    {"statistics", statistics},
    {"spelling", spelling},
    {"accessibility", accessibility},
    {"errorChecking", error_checking},
    {"evaluateFormula", evaluate_formula},
    {"comments", comments},
    {"watch", watch},
    {"formatChart", format_chart},
    {"selectionPane", selection_pane},
}};

}  // namespace

// The span refers to a constant with static storage, so callers may keep it.
std::span<const OpenRow> sheet_dialog_openers() noexcept { return kSheetOpeners; }

}  // namespace tabulon::ui
