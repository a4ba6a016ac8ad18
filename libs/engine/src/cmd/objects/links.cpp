// insert.link and link.open: a cell's link, and following one. A followed link passes
// `check_link_target` first: only http, https and mailto addresses go to the interface to be
// opened; references inside the workbook select their place.
#include "cmd/objects/object_support.hpp"
#include "cmd/objects/objects_commands.hpp"
#include "helpers/style_rewrite.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/link_target.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine::objects {
namespace {

// `remove` is looked at before `target`, so a request with both removes the link.
struct LinkParams {
  std::optional<SheetParam> sheet;
  AnyParam cell;
  std::optional<std::string> target;
  std::optional<std::string> text;
  std::optional<std::string> tooltip;
  std::optional<bool> remove;
  static const jsonbook::RecordSpec& record_spec() {
    using P = LinkParams;
    return describe_params<P>(
        "LinkParams", std::array{param<&P::cell>("cell"), param<&P::sheet>("sheet"), param<&P::target>("target"),
                                 param<&P::text>("text"), param<&P::tooltip>("tooltip"),
                                 param<&P::remove>("remove")});
  }
};

// Three ways to say what to open, tried in the order `url`, `target`, `cell`.
struct OpenLinkParams {
  std::optional<std::string> url;
  std::optional<std::string> target;
  std::optional<std::string> cell;
  std::optional<SheetParam> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = OpenLinkParams;
    return describe_params<P>("OpenLinkParams", std::array{param<&P::url>("url"), param<&P::target>("target"),
                                                           param<&P::cell>("cell"), param<&P::sheet>("sheet")});
  }
};

struct LinkCell {
  std::size_t sheet = 0;
  core::CellRef cell;
};

// Finds the cell a link command is about. Without a cell it takes the position of the active cell,
// on whichever sheet was resolved, which need not be the active one.
EngineResult<LinkCell> link_cell(Engine& engine, const std::optional<SheetParam>& sheet, const AnyParam& cell) {
  TB_TRY(const Document* doc, engine.active_document());
  std::optional<std::string> reference;
  // Only text is handed to resolve_sheet as a reference. A cell given in another JSON form goes to
  // resolve_cell alone.
  if (cell.value && cell.value->is_string()) reference = cell.value->get<std::string>();
  TB_TRY(const std::size_t index, resolve_sheet(engine, sheet, reference));
  TB_TRY(const std::optional<core::CellRef> given, resolve_cell(engine, cell, "cell", index));
  return LinkCell{index, given.value_or(doc->selection.active)};
}

bool is_a1_reference(std::string_view text) { return core::RangeRef::parse_a1(text).has_value(); }

// Whether a new link leads out of the workbook.
bool link_is_external(const model::Workbook& workbook, std::size_t sheet, std::string_view given) {
  const std::string_view target = core::trim_white_space(given);
  // The tests run from the surest sign of an inside place to the weakest: a leading "#", then a
  // defined name or table, then the form of a reference.
  if (target.starts_with('#')) return false;
  if (workbook.defined_name(target, sheet) != nullptr || workbook.find_table(target)) return false;
  const SheetPrefix prefix = split_sheet_prefix(target);
  // Without a sheet prefix, "B2" is a place in the workbook, while "Book.xlsx" is no A1 reference
  // and so leads out.
  if (!prefix.sheet) return !is_a1_reference(target);
  const bool names_sheet = workbook.sheet_index(*prefix.sheet).has_value();
  // These characters point to a path or an address rather than a sheet, so such a prefix leads out
  // unless a sheet really has that name. An unknown but plain sheet name goes on to the next test,
  // so "Missing!A1" still counts as inside.
  if (!names_sheet && prefix.sheet->find_first_of("/?#*:[\\]") != std::string::npos) return true;
  return !is_a1_reference(prefix.rest);
}

// Has three outcomes: remove the link, ask for a target through a dialog, or write the link
// together with the cell's text and style.
EngineResult<JsonValue> run_insert_link(Engine& engine, const JsonValue& params) {
  TB_TRY(const LinkParams p, read_params<LinkParams>(params));
  TB_TRY(const LinkCell at, link_cell(engine, p.sheet, p.cell));
  if (p.remove == true) {
    return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
      if (at.sheet >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
      // Takes away the link alone; the cell's text and style aren't changed here.
      model::sheet_make_mut(txn.workbook.sheets[at.sheet]).hyperlinks.erase(at.cell);
      return JsonValue();
    });
  }
  if (!p.target) {
    // Without a target nothing is edited. The interface gets a request for the dialog, and the
    // command itself succeeds with null.
    engine.ui_requests.emplace_back(DialogRequest{"insertLink", JsonValue::object(), "`target`"});
    return JsonValue();
  }
  TB_TRY(const Document* doc, engine.active_document());
  // Decided before the edit, as it depends on the names, tables and sheets of the workbook as it
  // stands.
  const bool external = link_is_external(*doc->workbook, at.sheet, *p.target);
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (at.sheet >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
    const auto [row, col] = at.cell;
    // Starts from the style the cell has now, and runs against the transaction's own style table,
    // where the index used below has to be valid.
    const std::uint32_t style =
        restyle_link_cells(txn.workbook.styles, txn.workbook.sheets[at.sheet]->style_index_at(row, col));
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[at.sheet]);
    // Given text replaces the cell's content. Without it, an empty cell shows the target, so that
    // the link can be seen, and a filled cell keeps its value and changes only its style.
    if (p.text) {
      sheet.set_cell(row, col, model::Cell{core::Value::text_from_str(*p.text), nullptr, style});
    } else if (sheet.value_at(row, col).is_empty()) {
      sheet.set_cell(row, col, model::Cell{core::Value::text_from_str(*p.target), nullptr, style});
    } else {
      sheet.set_style_at(row, col, style);
    }
    // Assigning by key replaces an earlier link on the same cell, along with its tooltip, so a
    // cell has at most one.
    sheet.hyperlinks[at.cell] = model::Hyperlink{*p.target, p.tooltip, external};
    txn.changed.push_back({at.sheet, row, col});
    return JsonValue();
  });
}

// Finds the target text, has it checked, and then either hands an address to the interface or goes
// to a place in the workbook. A target read from a cell passes the same check as one given in the
// request.
EngineResult<JsonValue> run_link_open(Engine& engine, const JsonValue& params) {
  TB_TRY(const OpenLinkParams p, read_params<OpenLinkParams>(params));
  std::string target;
  if (p.url) {
    target = *p.url;
  } else if (p.target) {
    target = *p.target;
  } else {
    TB_TRY(const LinkCell at, link_cell(engine, p.sheet, p.cell ? AnyParam{JsonValue(*p.cell)} : AnyParam{}));
    TB_TRY(const Document* doc, engine.active_document());
    const model::Sheet* sheet = doc->workbook->sheet(at.sheet);
    // The empty iterator merely gives both branches one type. It is never compared, because the
    // condition below tests for a missing sheet first.
    const auto link = sheet != nullptr ? sheet->hyperlinks.find(at.cell) : decltype(sheet->hyperlinks.end()){};
    if (sheet == nullptr || link == sheet->hyperlinks.end()) {
      return std::unexpected(failed_error_from_str("There's no hyperlink in this cell."));
    }
    target = link->second.target;
  }
  const LinkTarget checked = check_link_target(target);
  switch (checked.kind) {
    case LinkTarget::Kind::Refused: return std::unexpected(failed_error_from_str(checked.text));
    case LinkTarget::Kind::Web:
      // Queues the checked text, not the raw target. The command opens nothing itself; it leaves
      // that to the interface.
      engine.ui_requests.emplace_back(OpenUrlRequest{checked.text});
      return JsonValue{{"opened", checked.text}};
    case LinkTarget::Kind::Local: break;
  }
  // A view into `checked`, which lives until the function returns. Leading "#" signs are stripped,
  // so "#Sheet2!A1" becomes "Sheet2!A1".
  std::string_view place = checked.text;
  while (place.starts_with('#')) place.remove_prefix(1);
  // Looked up by its id and run with ordinary parameters, so a link inside the workbook moves the
  // selection just as that command does and returns its result or its error.
  const CommandSpec* go_to = command_spec_by_id("edit.goTo");
  if (go_to == nullptr) return std::unexpected(failed_error_from_str("Reference isn't valid."));
  return go_to->run(engine, JsonValue{{"reference", std::string(place)}});
}

}  // namespace

// Here `params` is a description for people to read, while `params_spec` names the fields; a
// change to a parameter struct concerns both.
std::vector<CommandSpec> link_rows() {
  return {
      {.id = "insert.link", .label = "Link", .menu = {"Insert", "Links"},
       .params = R"({cell?, target: "https://…" | "Book.xlsx" | "Sheet2!A1" | "mailto:…", text?, tooltip?, remove?: bool})",
       .enabled = enabled_when_workbook_open, .run = run_insert_link, .params_spec = &LinkParams::record_spec},
      {.id = "link.open", .label = "Open Hyperlink",
       .params = R"({url?: "https://…" | "mailto:…" | "Sheet2!A1", cell?} (default: the cell's link); only http, https and mailto are opened, any other scheme is an error; the UI asks before opening)",
       .enabled = enabled_when_workbook_open, .run = run_link_open, .params_spec = &OpenLinkParams::record_spec},
  };
}

}  // namespace tabulon::engine::objects
