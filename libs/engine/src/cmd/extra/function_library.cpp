// The Function Library's listings, the functions used recently, a formula started with a
// name, the watch window (a list of cells kept in the workbook, outside undo) and add-ins.
#include <algorithm>

#include "cmd/extra/extra_commands.hpp"
#include "helpers/hidden_store.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/params.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"

namespace tabulon::engine::extra {
namespace {

constexpr std::string_view kWatchStore = jsonbook::kWatchStoreName;
// Compared with the number of names held before each logged action is looked at, not after each
// name.
constexpr std::size_t kRecentNames = 10;

// An absent category is allowed; the handler then falls back to its default.
struct CategoryParams {
  std::optional<std::string> category;
  static const jsonbook::RecordSpec& record_spec() {
    using P = CategoryParams;
    return describe_params<P>("CategoryParams", std::array{param<&P::category>("category")});
  }
};

struct UseNameParams {
  std::optional<std::string> name;
  static const jsonbook::RecordSpec& record_spec() {
    using P = UseNameParams;
    return describe_params<P>("UseNameParams", std::array{param<&P::name>("name")});
  }
};

// Both fields are optional and may come together. With neither, the command only lists the watched
// cells and writes nothing.
struct WatchParams {
  std::optional<std::string> add;
  std::optional<std::string> remove;
  static const jsonbook::RecordSpec& record_spec() {
    using P = WatchParams;
    return describe_params<P>("WatchParams", std::array{param<&P::add>("add"), param<&P::remove>("remove")});
  }
};

// Shared body of the six fixed listings: the category is bound per row through `with`, so the
// caller's params must fit NoParams and the category goes on to `formulas.functions`.
EngineResult<JsonValue> list_category(Engine& engine, const JsonValue& params, const char* category) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  return engine.execute("formulas.functions", JsonValue{{"category", category}});
}

// Named arrays rather than literals in the rows, because a string literal cannot be a template
// argument while the address of a constexpr array can.
constexpr char kFinancial[] = "Financial", kLogical[] = "Logical", kText[] = "Text", kDateTime[] = "DateTime",
               kLookup[] = "Lookup", kMathTrig[] = "MathTrig";

EngineResult<JsonValue> run_formulas_more_functions(Engine& engine, const JsonValue& params) {
  TB_TRY(const CategoryParams p, read_params<CategoryParams>(params));
  // The category is passed on as given, without a check against the values named in the row's
  // params text. `{}` asks for Statistical, `{"category": "Web"}` for Web.
  return engine.execute("formulas.functions", JsonValue{{"category", p.category.value_or("Statistical")}});
}

EngineResult<JsonValue> run_home_add_ins(Engine&, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  return JsonValue{{"addIns", JsonValue::array()}, {"hint", "Use tabulon-cli mcp or Automate \xE2\x80\xBA scripts"}};
}

// Derives the list from the action log instead of keeping one: it reads the formulas typed through
// `cell.set`, newest first, and collects their function names without repeats.
EngineResult<JsonValue> run_formulas_recently_used(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  std::vector<std::string> names;
  // The walk ends before the next action once ten names are held, or when the log runs out.
  for (auto action = engine.action_log.rbegin(); action != engine.action_log.rend() && names.size() < kRecentNames;
       ++action) {
    // The params must be an object before `find` is used on them; other commands in the log are
    // passed over.
    if (action->id != "cell.set" || !action->params.is_object()) continue;
    const auto input = action->params.find("input");
    if (input == action->params.end() || !input->is_string()) continue;
    // A view into the logged string, so no input is copied; it stays valid because the log is not
    // changed during the walk.
    std::string_view text = input->get_ref<const std::string&>();
    while (text.starts_with('=')) text.remove_prefix(1);
    // Input that does not parse adds no names and does not fail the command.
    const auto tree = formula::formula_parse(text, formula::ParseOptions::English);
    if (!tree) continue;
    for (const std::string_view name : tree->function_names()) {
      // The first sighting keeps its place. With the newest formula using SUM and an older one SUM
      // and MAX, the result is SUM, MAX. Names are stored as strings of their own, since the tree
      // ends with this turn of the loop.
      if (std::ranges::find(names, name) == names.end()) names.emplace_back(name);
    }
  }
  JsonValue out = JsonValue::array();
  for (std::string& name : names) out.push_back(std::move(name));
  return out;
}

// Changes no cell itself: it queues a request for the user interface to begin an edit. The name
// `Rate` starts it with the text `=Rate`.
EngineResult<JsonValue> run_formulas_use_in_formula(Engine& engine, const JsonValue& params) {
  TB_TRY(const UseNameParams p, read_params<UseNameParams>(params));
  if (!p.name) return std::unexpected(EngineError::invalid_params_here("missing `name`"));
  engine.ui_requests.emplace_back(BeginEditRequest{"=" + *p.name});
  return JsonValue(nullptr);
}

// Tolerant reading of the store: anything but an array gives an empty list, and entries that are
// not strings are dropped. The next write rebuilds the array from this list, so dropped entries
// are then gone from it.
std::vector<std::string> watch_list(const JsonValue& stored) {
  std::vector<std::string> out;
  if (!stored.is_array()) return out;
  for (const JsonValue& item : stored) {
    if (item.is_string()) out.push_back(item.get<std::string>());
  }
  return out;
}

// A watched text names a sheet by prefix (else the active sheet) and one cell (else A1).
JsonValue next_watch_row(const model::Workbook& book, const std::string& watched) {
  const SheetPrefix prefix = split_sheet_prefix(watched);
  std::size_t index = book.active_sheet;
  if (prefix.sheet) {
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
      // Sheet names match without regard to ASCII case, so `sheet1!B5` finds Sheet1; the first
      // match wins.
      if (core::eq_ignore_ascii_case(book.sheets[i]->name, *prefix.sheet)) {
        index = i;
        break;
      }
    }
  }
  core::CellRef at;
  // The text after the sheet prefix must be one cell and nothing more. In `Sheet1!B5` nothing is
  // left after B5, so it is taken; `B5:C6` leaves a rest and `at` keeps its default.
  if (const auto cell = core::parse_cell_prefix(prefix.rest); cell && cell->rest.empty()) at = {cell->row, cell->col};
  // The row starts complete, with a blank value and a null formula, so the early return below
  // still gives a row for the watched text.
  JsonValue row{{"cell", watched}, {"value", ""}, {"formula", nullptr}};
  // Guards the index before use, as in a book with no sheets.
  if (index >= book.sheets.size()) return row;
  const model::Sheet& sheet = *book.sheets[index];
  row["value"] = sheet.value_at(at.row, at.col).to_display_text();
  // The formula stays null for a cell that holds none. The stored text has no leading equals sign,
  // so one is put in front.
  if (const auto cell = sheet.cell(at.row, at.col); cell && cell->formula) row["formula"] = "=" + cell->formula->text;
  return row;
}

JsonValue collect_watch_rows(const model::Workbook& book, const std::vector<std::string>& list) {
  JsonValue rows = JsonValue::array();
  for (const std::string& watched : list) rows.push_back(next_watch_row(book, watched));
  return rows;
}

// The list is written into the current snapshot: no edit, no undo entry, no log record.
EngineResult<JsonValue> run_formulas_watch_window(Engine& engine, const JsonValue& params) {
  TB_TRY(const WatchParams p, read_params<WatchParams>(params));
  TB_TRY(Document * doc, engine.active_document());
  HiddenStore store = load_hidden_store(*doc->workbook, kWatchStore);
  // A stored value that was read but is not an array is treated as unreadable too: the defined
  // name's text is carried in the store to the save below. When no such name exists, nothing has
  // been stored yet and the field stays unset.
  if (!store.value.is_array() && !store.unreadable) {
    if (const model::DefinedName* kept = find_hidden_store(doc->workbook->names, kWatchStore))
      store.unreadable = kept->formula;
  }
  std::vector<std::string> list = watch_list(store.value);
  // Texts are compared exactly, so `B5` and `b5` are two entries, while adding `B5` twice keeps
  // one.
  if (p.add && std::ranges::find(list, *p.add) == list.end()) list.push_back(*p.add);
  // Removal runs after adding, so the same text in both fields ends up off the list. Removing a
  // text that is not listed changes nothing and is no error.
  if (p.remove) std::erase(list, *p.remove);
  // A plain listing must not reach the save, which asks for a writable workbook.
  if (p.add || p.remove) {
    store.value = JsonValue::array();
    for (const std::string& watched : list) store.value.push_back(watched);
    // Text returned by the save becomes a notice for the user; the command still succeeds and
    // returns its rows.
    if (auto said = save_hidden_store(workbook_make_mut(doc->workbook), store, kWatchStore))
      engine.ui_requests.emplace_back(NoticeRequest{*said});
  }
  // The workbook is reached through `doc` again, after the possible write, so the rows are read
  // from the one now in place.
  return collect_watch_rows(*doc->workbook, list);
}

}  // namespace

std::vector<CommandSpec> function_library_rows() {
  const std::vector<std::string_view> library = {"Formulas", "Function Library"};
  // Builds the rows that differ only in id, label and bound category. It captures `library` by
  // reference, so it must not outlive this function.
  const auto listing = [&](std::string_view id, std::string_view label, auto run) {
    return CommandSpec{.id = id, .label = label, .menu = library, .params = "{}", .enabled = always_enabled,
                       .run = run, .record = false, .undoable = false, .params_spec = &NoParams::record_spec};
  };
  // Commands that need a workbook, such as the watch window, are enabled only while one is open.
  // The listings and add-ins are always enabled, as their handlers here do not ask for a document.
  return {
      {.id = "home.addIns", .label = "Add-ins", .menu = {"Home", "Add-ins"},
       .params = "{} → Merrow Tessel extends through MCP and scripts instead of add-ins", .enabled = always_enabled,
       .run = run_home_add_ins, .record = false, .undoable = false, .params_spec = &NoParams::record_spec},
      {.id = "formulas.recentlyUsed", .label = "Recently Used", .menu = library,
       .params = "{} → recently used functions in this workbook", .enabled = enabled_when_workbook_open,
       .run = run_formulas_recently_used, .record = false, .undoable = false, .params_spec = &NoParams::record_spec},
      listing("formulas.financial", "Financial", with<list_category, kFinancial>),
      listing("formulas.logical", "Logical", with<list_category, kLogical>),
      listing("formulas.text", "Text", with<list_category, kText>),
      listing("formulas.dateTime", "Date & Time", with<list_category, kDateTime>),
      listing("formulas.lookupReference", "Lookup & Reference", with<list_category, kLookup>),
      listing("formulas.mathTrig", "Math & Trig", with<list_category, kMathTrig>),
      {.id = "formulas.moreFunctions", .label = "More Functions", .menu = library,
       .params = "{category?: Statistical|Engineering|Information|Database|Compatibility|Web|Cube}",
       .enabled = always_enabled, .run = run_formulas_more_functions, .record = false, .undoable = false,
       .params_spec = &CategoryParams::record_spec},
      {.id = "formulas.useInFormula", .label = "Use in Formula", .menu = {"Formulas", "Defined Names"},
       .params = "{name} (inserts the name into the cell being edited)", .enabled = enabled_when_workbook_open,
       .run = run_formulas_use_in_formula, .params_spec = &UseNameParams::record_spec},
      {.id = "formulas.watchWindow", .label = "Watch Window", .menu = {"Formulas", "Formula Auditing"},
       .params = R"({add?: "Sheet1!B5", remove?: "…"} → watched cells with current values)",
       .enabled = enabled_when_workbook_open, .run = run_formulas_watch_window, .record = false, .undoable = false,
       .params_spec = &WatchParams::record_spec},
  };
}

}  // namespace tabulon::engine::extra
