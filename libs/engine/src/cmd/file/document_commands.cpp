// The open document's properties, the options it is calculated with, and switching between
// open documents.
#include "cmd/file/file_commands.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/jsonbook/records.hpp"

namespace tabulon::engine::file {
namespace {

// Handlers for three commands, exposed as rows by `document_rows`. Each handler reads its JSON
// parameters into a record first, so malformed parameters return an error before the engine is
// touched. Changes to the properties go through `commit_edit`, while the options handler only
// queues a dialog and reports, and switching windows just sets `engine.active`, the index the
// options handler then reads.
struct PropertiesParams {
  std::optional<std::string> title, subject, author, company, keywords, description;
  static const jsonbook::RecordSpec& record_spec() {
    using P = PropertiesParams;
    // Static because `record_spec` hands out a reference into the table, which must outlive the
    // call.
    static const jsonbook::RecordTable table(
        "PropertiesParams", {param<&P::title>("title"), param<&P::subject>("subject"), param<&P::author>("author"),
                             param<&P::company>("company"), param<&P::keywords>("keywords"),
                             param<&P::description>("description")});
    return table.spec();
  }
};

struct WindowParams {
  std::optional<std::uint64_t> index;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("WindowParams", {param<&WindowParams::index>("index")});
    return table.spec();
  }
};

EngineResult<JsonValue> run_properties(Engine& engine, const JsonValue& params) {
  TB_TRY(const PropertiesParams p, read_params<PropertiesParams>(params));
  if (!engine.has_active_document()) return std::unexpected(EngineError::no_workbook());
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::DocProps& props = txn.workbook.props;
    // Pairs each optional parameter with the property it sets, by pointer, so the loop writes
    // straight into the transaction's workbook.
    const std::pair<const std::optional<std::string>*, std::string*> fields[] = {
        {&p.title, &props.title},       {&p.subject, &props.subject},   {&p.author, &props.author},
        {&p.company, &props.company},   {&p.keywords, &props.keywords}, {&p.description, &props.description},
    };
    for (const auto& [given, field] : fields) {
      // An absent parameter leaves its property alone, while a given empty string clears it:
      // {title: ""} empties the title and keeps the author.
      if (*given) *field = **given;
    }
    // Returns the full set of properties after the edit, not just those given.
    return jsonbook::to_json_value(props);
  });
}

EngineResult<JsonValue> run_options(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  // Queued before the document check, so the dialog is requested even with nothing open;
  // `calculation` is then null.
  engine.ui_requests.emplace_back(DialogRequest{"options", JsonValue::object()});
  if (!engine.has_active_document()) return JsonValue{{"calculation", nullptr}};
  const model::CalcSettings& calc = engine.documents[engine.active].workbook->calc;
  // Any mode other than the two tested is reported as "automatic".
  const char* mode = calc.mode == model::CalcMode::Manual                  ? "manual"
                     : calc.mode == model::CalcMode::AutomaticExceptTables ? "automaticExceptTables"
                                                                            : "automatic";
  return JsonValue{{"calculation",
                    {{"mode", mode},
                     {"iterative", calc.iterative},
                     {"maxIterations", calc.max_iterations},
                     {"maxChange", calc.max_change}}}};
}

EngineResult<JsonValue> run_activate(Engine& engine, const JsonValue& params) {
  TB_TRY(const WindowParams p, read_params<WindowParams>(params));
  const std::optional<std::uint64_t>& index = p.index;
  if (!index) return std::unexpected(EngineError::invalid_params_here("missing `index`"));
  // The index counts from zero: with three documents open, 2 is accepted and 3 refused. Checking
  // before the assignment matters because `run_options` indexes `documents` with `active`.
  if (*index >= engine.documents.size()) return std::unexpected(EngineError::invalid_params_here("no such window"));
  engine.active = *index;
  return JsonValue();
}

}  // namespace

std::vector<CommandSpec> document_rows() {
  // `file.options` is always enabled, so its handler must cope with no open document itself.
  return {
      {.id = "file.properties", .label = "Properties", .menu = {"File"},
       .params = "{title?, subject?, author?, company?, keywords?, description?}",
       .enabled = enabled_when_workbook_open, .run = run_properties, .params_spec = &PropertiesParams::record_spec},
      {.id = "file.options", .label = "Options", .menu = {"File"},
       .params = "{} → {calculation: {mode, iterative, maxIterations, maxChange}} for the active workbook (the "
                 "interface opens File › Options; change settings with their own commands, e.g. "
                 "formulas.calculationOptions, view.theme, app.language.set)",
       .enabled = always_enabled, .run = run_options, .record = false, .undoable = false,
       .params_spec = &NoParams::record_spec},
      {.id = "window.activate", .label = "Switch Window", .menu = {"Window"}, .params = "{index}",
       .enabled = enabled_when_workbook_open, .run = run_activate, .undoable = false,
       .params_spec = &WindowParams::record_spec},
  };
}

}  // namespace tabulon::engine::file
