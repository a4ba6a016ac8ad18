// Scripts stored in the workbook: a script is a list of steps {"command", "params"}, made by
// recording actions or given whole, listed, run step by step through the engine and deleted.
#include "cmd/extra/extra_commands.hpp"
#include "helpers/hidden_store.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/txn.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"

namespace tabulon::engine::extra {
namespace {

constexpr std::string_view kScriptStore = jsonbook::kScriptStoreName;
// Matches the ids of the script commands themselves; a run passes over the steps that start with
// it.
constexpr std::string_view kScriptPrefix = "automate.";
// Bound on the steps walked in one run, skipped ones included. A script of 100,005 steps ends
// after the first 100,000, and the returned count tells how many ran.
constexpr std::size_t kMaxScriptSteps = 100'000;

// `stop` matters only while nothing is being recorded; `name` is read only when a recording ends.
struct RecordParams {
  std::optional<bool> stop;
  std::optional<std::string> name;
  static const jsonbook::RecordSpec& record_spec() {
    using P = RecordParams;
    return describe_params<P>("RecordParams", std::array{param<&P::stop>("stop"), param<&P::name>("name")});
  }
};

// `commands` accepts any JSON here so that the handler can check its shape and answer with its own
// message.
struct NewScriptParams {
  std::optional<std::string> name;
  AnyParam commands;
  static const jsonbook::RecordSpec& record_spec() {
    using P = NewScriptParams;
    return describe_params<P>("NewScriptParams",
                              std::array{param<&P::name>("name"), param<&P::commands>("commands")});
  }
};

struct ScriptNameParams {
  std::optional<std::string> name;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ScriptNameParams;
    return describe_params<P>("ScriptNameParams", std::array{param<&P::name>("name")});
  }
};

// The shape a run reads back: `command` holds the id, `params` the arguments.
JsonValue step_json(const RecordedAction& action) {
  return JsonValue{{"command", action.id}, {"params", action.params}};
}

// Works as a switch: with no recording it starts one, and with one under way it stores the steps
// as a script through `automate.newScript` and ends it.
EngineResult<JsonValue> run_automate_record_actions(Engine& engine, const JsonValue& params) {
  TB_TRY(const RecordParams p, read_params<RecordParams>(params));
  if (!engine.recording) {
    // A stop with nothing to stop is answered, not refused, and must not start a recording.
    if (p.stop.value_or(false)) return JsonValue{{"recording", false}};
    // Remembers the length of the log at the start, which later serves for the default name: with
    // 12 actions logged, the script becomes `Script 12`.
    engine.recording = Recording{engine.action_log.size(), {}};
    return JsonValue{{"recording", true}};
  }
  const Recording& recording = *engine.recording;
  JsonValue steps = JsonValue::array();
  for (const RecordedAction& action : recording.steps) steps.push_back(step_json(action));
  // Counted now, because the steps are moved into the params of the next command and cannot be
  // counted after it.
  const std::size_t count = steps.size();
  const std::string name = p.name ? *p.name : "Script " + std::to_string(recording.start);
  // The recording ends only once its script is stored: a failed save keeps its steps.
  TB_TRY(JsonValue saved, engine.execute("automate.newScript", JsonValue{{"name", name}, {"commands", std::move(steps)}}));
  engine.recording.reset();
  JsonValue out{{"recording", false}, {"saved", name}, {"steps", count}};
  // A warning from storing the script is passed on, since the caller sees only this result.
  if (const auto warning = saved.find("warning"); warning != saved.end()) out["warning"] = *warning;
  return out;
}

// Steps are stored as given, but a password never goes into a workbook in the clear.
JsonValue without_passwords(const JsonValue& commands) {
  JsonValue out = JsonValue::array();
  for (const JsonValue& step : commands) {
    // The key is checked first because `[]` on a const JSON object requires it to exist. Steps of
    // another shape are kept as they are, so the list keeps its length and order.
    if (step.is_object() && step.contains("params")) {
      JsonValue copy = step;
      copy["params"] = params_for_log(step["params"]);
      out.push_back(std::move(copy));
    } else {
      out.push_back(step);
    }
  }
  return out;
}

// The one way scripts are written: load, change and save happen inside a single edit on the
// transaction's workbook. Returns the save's message as a string, or null when there was none, so
// callers test for a string.
EngineResult<JsonValue> write_script_store(Engine& engine, const std::function<void(JsonValue&)>& change) {
  // Lives outside the lambda because the edit's own result is discarded; the message gets out
  // through this variable.
  std::optional<std::string> said;
  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    HiddenStore store = load_hidden_store_object(txn.workbook, kScriptStore);
    change(store.value);
    said = save_hidden_store(txn.workbook, store, kScriptStore);
    return JsonValue(nullptr);
  }));
  return said ? JsonValue(*said) : JsonValue(nullptr);
}

EngineResult<JsonValue> run_automate_new_script(Engine& engine, const JsonValue& params) {
  TB_TRY(const NewScriptParams p, read_params<NewScriptParams>(params));
  // Absent and null `commands` mean the same: a script with no steps.
  const bool listed = p.commands.value && !p.commands.value->is_null();
  if (listed && !p.commands.value->is_array())
    return std::unexpected(EngineError::invalid_params_here("`commands` must be an array"));
  if (!p.name) return std::unexpected(EngineError::invalid_params_here("missing `name`"));
  // Cleaned before the edit starts, so the store only receives the filtered copy.
  const JsonValue commands = listed ? without_passwords(*p.commands.value) : JsonValue::array();
  // Assigning by key replaces a script that already has this name.
  TB_TRY(const JsonValue said, write_script_store(engine, [&](JsonValue& store) { store[*p.name] = commands; }));
  JsonValue out{{"name", *p.name}};
  if (said.is_string()) out["warning"] = said;
  return out;
}

// Serves both `view.macros` and `automate.allScripts`, so the two give the same list.
EngineResult<JsonValue> run_view_macros(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const HiddenStore store = load_hidden_store_object(*doc->workbook, kScriptStore);
  JsonValue rows = JsonValue::array();
  for (const auto& [name, steps] : store.value.items()) {
    // An entry that is not an array is still listed, with 0 steps; running it by name answers `no
    // such script`.
    rows.push_back(JsonValue{{"name", name}, {"steps", steps.is_array() ? steps.size() : 0}});
  }
  // A VBA project is reported as one extra row at the end with its size, marked as not executed.
  // It is not in the script store, so it is no script that can be run from here.
  if (doc->workbook->vba_project) {
    rows.push_back(JsonValue{
        {"name", "(VBA)"}, {"steps", 0}, {"kind", "vba"}, {"size", doc->workbook->vba_project->size()}, {"executed", false}});
  }
  return rows;
}

// Each step goes through `engine.execute` like any other command, in stored order, until the list
// ends or a step fails.
EngineResult<JsonValue> run_automate_run_script(Engine& engine, const JsonValue& params) {
  TB_TRY(const ScriptNameParams p, read_params<ScriptNameParams>(params));
  if (!p.name) return std::unexpected(EngineError::invalid_params_here("missing `name`"));
  TB_TRY(const Document* doc, engine.active_document());
  const HiddenStore store = load_hidden_store_object(*doc->workbook, kScriptStore);
  const auto found = store.value.find(*p.name);
  if (found == store.value.end() || !found->is_array())
    return std::unexpected(EngineError::invalid_params_here("no such script"));
  const JsonValue steps = *found;  // steps that rewrite the store do not change this run
  std::size_t ran = 0;
  const std::size_t walked = std::min(steps.size(), kMaxScriptSteps);
  for (std::size_t i = 0; i < walked; ++i) {
    const JsonValue& step = steps[i];
    std::string command;
    // Null stands for a step without `params`. A step without a text `command` leaves the id empty
    // and still goes to the engine.
    JsonValue step_params(nullptr);
    if (step.is_object()) {
      if (const auto id = step.find("command"); id != step.end() && id->is_string()) command = id->get<std::string>();
      if (const auto given = step.find("params"); given != step.end()) step_params = *given;
    }
    // A script never records, saves, deletes or runs scripts, so runs never nest.
    if (command.starts_with(kScriptPrefix)) continue;
    // The first failure ends the run and its error is returned unchanged. The engine is told to
    // keep the finished steps before returning, as the steps before this one have already been
    // carried out.
    if (auto result = engine.execute(command, std::move(step_params)); !result) {
      engine.keep_finished_steps_on_failure();
      return std::unexpected(std::move(result).error());
    }
    // Counts finished steps only: five steps of which one is an `automate.` command give `ran` 4.
    ++ran;
  }
  return JsonValue{{"ran", ran}};
}

// Erasing by key does nothing for an unknown name, so deleting a script that is not there is not
// an error. The result is null unless the save had something to say.
EngineResult<JsonValue> run_automate_delete_script(Engine& engine, const JsonValue& params) {
  TB_TRY(const ScriptNameParams p, read_params<ScriptNameParams>(params));
  if (!p.name) return std::unexpected(EngineError::invalid_params_here("missing `name`"));
  TB_TRY(const JsonValue said, write_script_store(engine, [&](JsonValue& store) { store.erase(*p.name); }));
  if (said.is_string()) return JsonValue{{"warning", said}};
  return JsonValue(nullptr);
}

}  // namespace

std::vector<CommandSpec> macro_rows() {
  return {
      {.id = "view.macros", .label = "Macros", .menu = {"View", "Macros"}, .params = "{} → scripts",
       .enabled = enabled_when_workbook_open, .run = run_view_macros, .record = false, .undoable = false,
       .params_spec = &NoParams::record_spec},
  };
}

// Listing is neither recorded nor undoable because it changes nothing. Running and deleting have
// no menu entry and are reached by id with a script name.
std::vector<CommandSpec> script_rows() {
  const std::vector<std::string_view> tools = {"Automate", "Scripting Tools"};
  return {
      {.id = "automate.recordActions", .label = "Record Actions", .menu = tools,
       .params = "{stop?: bool, name?: script name when stopping}", .enabled = enabled_when_workbook_open,
       .run = run_automate_record_actions, .undoable = false, .params_spec = &RecordParams::record_spec},
      {.id = "automate.newScript", .label = "New Script", .menu = tools,
       .params = "{name, commands: [{command, params}] }", .enabled = enabled_when_workbook_open,
       .run = run_automate_new_script, .params_spec = &NewScriptParams::record_spec},
      {.id = "automate.allScripts", .label = "All Scripts", .menu = tools, .params = "{} → saved scripts",
       .enabled = enabled_when_workbook_open, .run = run_view_macros, .record = false, .undoable = false,
       .params_spec = &NoParams::record_spec},
      {.id = "automate.runScript", .label = "Run Script", .params = "{name}", .enabled = enabled_when_workbook_open,
       .run = run_automate_run_script, .params_spec = &ScriptNameParams::record_spec},
      {.id = "automate.deleteScript", .label = "Delete Script", .params = "{name}",
       .enabled = enabled_when_workbook_open, .run = run_automate_delete_script,
       .params_spec = &ScriptNameParams::record_spec},
  };
}

}  // namespace tabulon::engine::extra
