// insert.pivotTable and table.summarizePivot: a PivotTable made from a range, a table or a
// defined name, on a new sheet or at a cell, with its first fields placed and its report
// written, all in one undo step; a failure anywhere leaves no sheet or PivotTable behind.
#include <string>

#include "cmd/pivot/pivot_commands.hpp"
#include "cmd/pivot/pivot_fields.hpp"
#include "cmd/pivot/pivot_place.hpp"
#include "cmd/pivot/pivot_recommend.hpp"
#include "cmd/pivot/pivot_target.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine::pivot {
namespace {

// Errors raised through `invalid`, `check_field_list` and `place_field` carry this id, also when
// table.summarizePivot or insert.recommendedPivotTables started the work, since all three end in
// `create_pivot`.
constexpr std::string_view kSubject = "insert.pivotTable";
constexpr std::string_view kStructureProtected = "The workbook is protected and cannot be changed.";

struct InsertPivotParams {
  // `source` wins when both this and `range` are given; `run_insert_pivot` passes on just one of
  // them.
  std::optional<std::string> source;
  std::optional<std::string> range;
  // `destination` wins over `location`, even when it is blank: a blank one means a new sheet and
  // `location` is not looked at.
  std::optional<std::string> destination;
  std::optional<std::string> location;
  std::optional<std::string> name;
  // The four field lists stay raw JSON because each may be a name, a list or null;
  // `check_field_list` tests the outer shape and `apply_field_list` the entries.
  AnyParam rows;
  AnyParam columns;
  AnyParam values;
  AnyParam filters;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = InsertPivotParams;
    return describe_params<P>(
        "InsertPivotTableParams",
        std::array{param<&P::source>("source"), param<&P::range>("range"), param<&P::destination>("destination"),
                   param<&P::location>("location"), param<&P::name>("name"), param<&P::rows>("rows"),
                   param<&P::columns>("columns"), param<&P::values>("values"), param<&P::filters>("filters"),
                   param<&P::replace>("replace")});
  }
};

// The members of insert.pivotTable but its source, which the table gives.
struct SummarizeParams {
  // Left out, the table under the active cell is taken.
  std::optional<std::string> table;
  // `create_pivot` is a template that reads these members by name, so from here down the names and
  // types must agree with those of InsertPivotParams.
  std::optional<std::string> destination;
  std::optional<std::string> location;
  std::optional<std::string> name;
  AnyParam rows;
  AnyParam columns;
  AnyParam values;
  AnyParam filters;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SummarizeParams;
    return describe_params<P>(
        "SummarizePivotParams",
        std::array{param<&P::table>("table"), param<&P::destination>("destination"), param<&P::location>("location"),
                   param<&P::name>("name"), param<&P::rows>("rows"), param<&P::columns>("columns"),
                   param<&P::values>("values"), param<&P::filters>("filters"), param<&P::replace>("replace")});
  }
};

struct RecommendedParams {
  std::optional<std::string> source;
  std::optional<std::string> range;
  // Raw JSON, so that a value of another type is accepted here and leads to the plain list of
  // suggestions instead of a type error.
  AnyParam apply;
  std::optional<std::string> destination;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = RecommendedParams;
    return describe_params<P>("RecommendedPivotParams",
                              std::array{param<&P::source>("source"), param<&P::range>("range"),
                                         param<&P::apply>("apply"), param<&P::destination>("destination"),
                                         param<&P::replace>("replace")});
  }
};

EngineError invalid(std::string message) { return EngineError::invalid_params_msg(kSubject, std::move(message)); }

// Where the report goes: a new sheet, or a cell of a sheet.
struct Destination {
  // The defaults are the whole answer for a new sheet: the anchor is zero-based, so {2, 0} is A3,
  // and `sheet` has no meaning while `new_sheet` is true.
  bool new_sheet = true;
  std::size_t sheet = 0;
  core::CellRef anchor{2, 0};
};

// Blank text and "new" in any case give the default destination. Otherwise the text is split into
// an optional sheet name and a reference; without a sheet name the active sheet is meant. An
// unknown sheet or an unreadable reference is an invalid-params error.
EngineResult<Destination> read_destination(const model::Workbook& workbook, std::string_view text) {
  text = core::trim_white_space(text);
  if (text.empty() || core::eq_ignore_ascii_case(text, "new")) return Destination{};
  const SheetPrefix prefix = split_sheet_prefix(text);
  Destination dest{.new_sheet = false, .sheet = workbook.active_sheet};
  if (prefix.sheet) {
    const auto found = workbook.sheet_index(*prefix.sheet);
    if (!found) return std::unexpected(invalid(fill_message("no sheet named `{}`", {*prefix.sheet})));
    dest.sheet = *found;
  }
  const auto range = core::RangeRef::parse_a1(prefix.rest);
  if (!range) return std::unexpected(invalid(fill_message("not a cell: `{}`", {text})));
  // A range is cut down to its first corner after normalizing, so "Sheet1!J9:H3" anchors the
  // report at H3.
  dest.anchor = range->normalized().start;
  return dest;
}

// One area's list of field entries, each placed in list order.
EngineStatus apply_field_list(model::PivotTable& pivot, const PivotSource& fields, const NumericTest& numeric,
                              const std::vector<JsonValue>& list, std::string_view area) {
  // An entry that fails ends the loop with the earlier ones already placed in `pivot`. That does
  // no harm because the caller still holds `pivot` as a local and drops it on error.
  for (const JsonValue& entry : list) {
    if (entry.is_string()) {
      // A bare name passes no function and no caption, leaving both to `place_field`.
      TB_TRY_STATUS(place_field(kSubject, pivot, fields.names, numeric, entry.get<std::string>(), area, {}, {}, {}));
      continue;
    }
    if (!entry.is_object()) return std::unexpected(invalid("fields are names or {field, func?, name?}"));
    const auto field = entry.find("field");
    if (field == entry.end() || !field->is_string()) return std::unexpected(invalid("a field object needs `field`"));
    const std::string name = field->get<std::string>();
    std::optional<model::PivotFunc> func;
    // A `func` that is not a string is ignored like a missing one, while a string that names no
    // known function is an error.
    if (const auto word = entry.find("func"); word != entry.end() && word->is_string()) {
      func = parse_func(word->get<std::string>());
      if (!func) return std::unexpected(invalid(fill_message("unknown function `{}`", {word->get<std::string>()})));
    }
    std::optional<std::string> caption;
    if (const auto text = entry.find("name"); text != entry.end() && text->is_string()) caption = text->get<std::string>();
    TB_TRY_STATUS(place_field(kSubject, pivot, fields.names, numeric, name, area, func, caption, {}));
    const auto group = entry.find("group");
    // Grouping comes after `place_field` because it is set on the field already standing in the
    // PivotTable. It applies to rows and columns only; in other areas, or when it is not a string,
    // `group` is skipped without an error.
    if (group == entry.end() || !group->is_string() || (area != "rows" && area != "columns")) continue;
    const auto date_group = parse_date_group(group->get<std::string>());
    const auto column = header_position(fields.names, name);
    // Unlike an unknown `func`, an unknown group word does not fail the command: the field stays
    // placed but ungrouped. The same happens when the source column is not numeric.
    if (!date_group || *date_group == model::DateGroup::None || !column || !numeric(*column)) continue;
    // The field is looked up by its source column, ignoring case, in rows first and then in
    // columns; the first match takes the group and ends the search.
    for (auto* list_of : {&pivot.rows, &pivot.columns}) {
      const auto at = std::ranges::find_if(
          *list_of, [&](const model::PivotField& f) { return core::eq_ignore_ascii_case(f.source_col, name); });
      if (at != list_of->end()) {
        at->date_group = *date_group;
        break;
      }
    }
  }
  return {};
}

// A field list is a field name or a list of entries; `[]` and null are no fields.
EngineStatus check_field_list(const AnyParam& given) {
  // Objects, numbers and booleans are refused. An array passes whatever it holds, as its entries
  // are checked when they are placed.
  if (!given.value || given.value->is_null() || given.value->is_string() || given.value->is_array()) return {};
  return std::unexpected(EngineError::invalid_params_msg(
      kSubject, "invalid type: " + json_found_text(*given.value) + ", expected a field name or a list of fields"));
}

// Shared by all three commands; the source comes as its own argument because each command finds it
// differently. Parameters, source, name and destination are checked before the edit begins, so a
// failure there never opens a transaction. The edit then builds and places the report, and the
// per-sheet selections are brought in line afterwards.
template <class P>
EngineResult<JsonValue> create_pivot(Engine& engine, const P& p, const std::optional<std::string>& source) {
  TB_TRY(Document * doc, engine.active_document());
  // Holds on to the workbook from before the edit: `workbook` refers to it, and `numeric` still
  // reads it while the transaction changes its own workbook.
  const WorkbookPtr before = doc->workbook;
  const model::Workbook& workbook = *before;
  const std::string destination_text = p.destination ? *p.destination : p.location ? *p.location : "new";
  const std::string_view trimmed = core::trim_white_space(destination_text);
  const bool wants_new = trimmed.empty() || core::eq_ignore_ascii_case(trimmed, "new");
  // Structure protection matters here only because a sheet would be added; a report on an existing
  // sheet passes this test.
  if (workbook.protected_structure && wants_new) return std::unexpected(failed_error_from_str(kStructureProtected));
  TB_TRY(const std::string source_text, source_from_params(engine, source));
  auto fields = read_source_fields(workbook, source_text, workbook.active_sheet);
  if (!fields) return std::unexpected(failed_error_from_str(fields.error().message));
  std::string name;
  // A blank name counts as none and gets a generated one. The trimmed text is both tested for
  // duplicates and stored, so " Sales " clashes with "Sales".
  if (p.name && !core::trim_white_space(*p.name).empty()) {
    name = std::string(core::trim_white_space(*p.name));
    if (pivot_name_taken(workbook, name)) {
      return std::unexpected(failed_error_from_str("A PivotTable with that name already exists."));
    }
  } else {
    name = next_pivot_name(workbook);
  }
  TB_TRY(const Destination dest, read_destination(workbook, destination_text));
  const bool replace = p.replace.value_or(false);
  // The shapes are checked before `field_spec_list` turns them into lists.
  for (const AnyParam* list : {&p.rows, &p.columns, &p.values, &p.filters}) TB_TRY_STATUS(check_field_list(*list));
  // The order must match `kAreas` below, since the two are paired by index.
  const std::vector<JsonValue> lists[] = {field_spec_list(p.rows.value), field_spec_list(p.columns.value),
                                          field_spec_list(p.values.value), field_spec_list(p.filters.value)};
  // The source is read on the workbook as it was: a new sheet may shift its index.
  const NumericTest numeric = [&](std::size_t column) { return column_is_numeric(workbook, *fields, column); };

  // Taken before the edit, which changes both the active sheet and the selection; they are needed
  // afterwards to store the selection of the sheet being left.
  const std::size_t left_sheet = workbook.active_sheet;
  const Selection left_selection = doc->selection;
  // Set inside the edit when a sheet is inserted and read after it; it means nothing otherwise.
  std::size_t created = 0;
  TB_TRY(JsonValue result, engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::Workbook& book = txn.workbook;
    model::PivotTable pivot;
    pivot.id = new_pivot_id(book);
    pivot.name = name;
    pivot.source = source_text;
    pivot.anchor = dest.anchor;
    constexpr std::string_view kAreas[] = {"rows", "columns", "values", "filters"};
    // Placing the fields first means a bad field is reported before any sheet is inserted.
    for (std::size_t i = 0; i < 4; ++i) TB_TRY_STATUS(apply_field_list(pivot, *fields, numeric, lists[i], kAreas[i]));
    std::size_t sheet = dest.sheet;
    if (dest.new_sheet) {
      // The new sheet takes the active sheet's position and pushes that one back: with sheet 1
      // active, the new sheet becomes 1 and the old one 2.
      created = std::min(book.active_sheet, book.sheets.size());
      auto inserted = book.insert_sheet(created, book.unused_sheet_name());
      if (!inserted) return std::unexpected(failed_error_from_str(inserted.error().message));
      sheet = *inserted;
    }
    // Guards the indexing below.
    if (sheet >= book.sheets.size()) return std::unexpected(failed_error_from_str(kNoSuchSheet));
    auto& pivots = model::sheet_make_mut(book.sheets[sheet]).pivots;
    // The PivotTable has to be in the sheet before the refresh, which finds it by sheet and index.
    // `pivot` is moved from here, so the reply is built from the stored one.
    pivots.push_back(std::move(pivot));
    auto placed = refresh_and_place(book, sheet, pivots.size() - 1, replace);
    if (!placed) return std::unexpected(failed_error_from_str(placed.error().message));
    book.active_sheet = sheet;
    txn.selection = Selection::single(dest.anchor);
    // Set for every creation, also when the report goes on an existing sheet.
    txn.structural = true;
    const model::PivotTable& stored = book.sheets[sheet]->pivots.back();
    return JsonValue{{"id", stored.id},
                     {"name", stored.name},
                     {"sheet", book.sheets[sheet]->name},
                     {"anchor", stored.anchor.to_a1()},
                     {"range", placed->to_a1()},
                     {"source", stored.source},
                     {"fields", fields->names}};
  }));
  // The per-sheet selections stay in step with the sheets, and the sheet left keeps its own.
  doc = engine.active_document().value();
  // Follows the sheet that was active before the edit to its present index. With sheet 1 active
  // and a new sheet inserted at 1, it goes from 1 to 2.
  std::size_t left = left_sheet;
  if (dest.new_sheet) {
    // `sheet_views` is matched to the sheets by index, so a new sheet needs an entry at its own
    // position or later sheets would get their neighbour's selection. The list may be shorter than
    // the sheet count, hence the clamp; an empty list has nothing to shift.
    if (!doc->sheet_views.empty()) {
      doc->sheet_views.insert(doc->sheet_views.begin() + static_cast<std::ptrdiff_t>(std::min(created, doc->sheet_views.size())),
                              Selection::single({}));
    }
    if (left >= created) ++left;
  }
  const std::size_t count = doc->workbook->sheets.size();
  // When the report lands on the sheet that was already active, no sheet was left, and the old
  // selection is not stored.
  if (left < count && left != doc->workbook->active_sheet) {
    // The list may not reach this sheet yet, so it is filled up with default selections before the
    // write.
    if (doc->sheet_views.size() < count) doc->sheet_views.resize(count, Selection::single({}));
    doc->sheet_views[left] = left_selection;
  }
  return result;
}

EngineResult<JsonValue> run_insert_pivot(Engine& engine, const JsonValue& params) {
  TB_TRY(const InsertPivotParams p, read_params<InsertPivotParams>(params));
  return create_pivot(engine, p, p.source ? p.source : p.range);
}

EngineResult<JsonValue> run_summarize_pivot(Engine& engine, const JsonValue& params) {
  TB_TRY(const SummarizeParams p, read_params<SummarizeParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  std::optional<std::string> table;
  if (p.table) {
    // A given name that matches no table leaves `table` empty and ends in the error below, without
    // falling back to the active cell. On a match the table's stored name is used, not the text as
    // typed.
    if (const auto found = workbook.find_table(*p.table)) table = workbook.sheets[found->first]->tables[found->second].name;
  } else if (const model::Sheet* sheet = workbook.sheet(workbook.active_sheet)) {
    if (const model::Table* at = sheet->table_at(doc->selection.active.row, doc->selection.active.col)) table = at->name;
  }
  if (!table) return std::unexpected(EngineError::unavailable("table.summarizePivot", "select a cell in a table"));
  return create_pivot(engine, p, table);
}

EngineResult<JsonValue> run_recommended(Engine& engine, const JsonValue& params) {
  TB_TRY(const RecommendedParams p, read_params<RecommendedParams>(params));
  TB_TRY(const std::string source_text, source_from_params(engine, p.source ? p.source : p.range));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Workbook& workbook = *doc->workbook;
  // The source is read here for the suggestions and once more in `create_pivot` if one is applied.
  auto fields = read_source_fields(workbook, source_text, workbook.active_sheet);
  if (!fields) return std::unexpected(failed_error_from_str(fields.error().message));
  JsonValue suggestions = recommend(*fields, workbook);
  // Only a whole number from 0 picks one; any other `apply` (the text "0" too) just lists.
  if (!p.apply.value || !p.apply.value->is_number_unsigned()) {
    return JsonValue{{"source", source_text}, {"suggestions", std::move(suggestions)}};
  }
  const std::uint64_t index = p.apply.value->get<std::uint64_t>();
  // With three suggestions, 0 to 2 are accepted and 3 is an error.
  if (index >= suggestions.size()) return std::unexpected(EngineError::invalid_params_here("no suggestion with that index"));
  const JsonValue& chosen = suggestions[index];
  // The suggestion is written as an insert.pivotTable request and read back through the same
  // parameters, so it meets the same checks. It sets no name and no filters, so the PivotTable
  // gets a generated name.
  JsonValue create{{"source", source_text}, {"rows", chosen["rows"]}, {"columns", chosen["columns"]},
                   {"values", chosen["values"]}};
  // Passed on only when given, so that `create_pivot` applies its own defaults: a new sheet and no
  // replacing.
  if (p.destination) create["destination"] = *p.destination;
  if (p.replace) create["replace"] = *p.replace;
  TB_TRY(const InsertPivotParams made, read_params<InsertPivotParams>(create));
  TB_TRY(JsonValue result, create_pivot(engine, made, made.source));
  // The reply is that of insert.pivotTable with the chosen suggestion added.
  if (result.is_object()) result["suggestion"] = chosen;
  return result;
}

}  // namespace

// The three commands are enabled whenever a workbook is open. That table.summarizePivot also needs
// a table is found out only when it runs.
std::vector<CommandSpec> create_rows() {
  return {
      {.id = "insert.pivotTable",
       .label = "PivotTable",
       .menu = {"Insert", "Tables"},
       .params = R"({source?: "Sheet1!$A$1:$E$200" | table name (default: the table or current region of the selection), destination?: "new" (default: new sheet before the current one, report at A3) | "Sheet1!H3", name?, rows?: [field | {field, group?: years|quarters|months|days}], columns?: [..], values?: [field | {field, func?, name?}], filters?: [field], replace?: bool} → {id, name, sheet, anchor, fields})",
       .enabled = enabled_when_workbook_open,
       .run = run_insert_pivot,
       .params_spec = &InsertPivotParams::record_spec},
      {.id = "insert.recommendedPivotTables",
       .label = "Recommended PivotTables",
       .menu = {"Insert", "Tables"},
       .params = "{source?, apply?: index, destination?} → suggestions [{index, title, rows, columns, values}]; with apply, creates that one",
       .enabled = enabled_when_workbook_open,
       .run = run_recommended,
       .params_spec = &RecommendedParams::record_spec},
      {.id = "table.summarizePivot",
       .label = "Summarize with PivotTable",
       .menu = {"Table Design", "Tools"},
       .params = "{table?, destination?} creates a PivotTable from the table",
       .enabled = enabled_when_workbook_open,
       .run = run_summarize_pivot,
       .params_spec = &SummarizeParams::record_spec},
  };
}

}  // namespace tabulon::engine::pivot
