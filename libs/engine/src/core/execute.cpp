#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/recalc_bridge.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

std::string undo_label(std::string_view label) {
  while (label.ends_with(kEllipsis)) label.remove_suffix(kEllipsis.size());
  return std::string(label);
}

bool is_password_key(std::string_view key) {
  constexpr std::string_view kWord = "password";
  return key.size() >= kWord.size() &&
         core::eq_ignore_ascii_case(key.substr(key.size() - kWord.size()), kWord);
}

}  // namespace

// Both walks keep their own stack: parameters come from outside and may nest deeply.
bool json_nested_deeper_than(const JsonValue& value, std::size_t limit) {
  struct Open {
    JsonValue::const_iterator next;
    JsonValue::const_iterator end;
  };
  if (!value.is_structured()) return false;
  if (limit == 0) return true;
  std::vector<Open> stack{{value.cbegin(), value.cend()}};
  while (!stack.empty()) {
    Open& top = stack.back();
    if (top.next == top.end) {
      stack.pop_back();
      continue;
    }
    const JsonValue& child = *top.next;
    ++top.next;
    if (!child.is_structured()) continue;
    if (stack.size() >= limit) return true;
    stack.push_back({child.cbegin(), child.cend()});
  }
  return false;
}

JsonValue params_for_log(const JsonValue& params) {
  struct Pending {
    const JsonValue* source;
    JsonValue* copy;
  };
  JsonValue root = params.is_structured() ? JsonValue(params.type()) : params;
  std::vector<Pending> pending;
  if (params.is_structured()) pending.push_back({&params, &root});
  while (!pending.empty()) {
    const Pending at = pending.back();
    pending.pop_back();
    // Children are made empty first and filled later; a parent never grows after its child's
    // address has been taken.
    if (at.source->is_object()) {
      for (const auto& [key, value] : at.source->items()) {
        if (is_password_key(key)) continue;
        (*at.copy)[key] = value.is_structured() ? JsonValue(value.type()) : value;
      }
      for (const auto& [key, value] : at.source->items()) {
        if (value.is_structured() && !is_password_key(key))
          pending.push_back({&value, &(*at.copy)[key]});
      }
    } else {
      for (const JsonValue& item : *at.source) {
        at.copy->push_back(item.is_structured() ? JsonValue(item.type()) : item);
      }
      for (std::size_t i = 0; i < at.source->size(); ++i) {
        const JsonValue& item = (*at.source)[i];
        if (item.is_structured()) pending.push_back({&item, &(*at.copy)[i]});
      }
    }
  }
  return root;
}

namespace {

bool holds_password_key(const JsonValue& params) {
  std::vector<const JsonValue*> pending{&params};
  while (!pending.empty()) {
    const JsonValue* at = pending.back();
    pending.pop_back();
    if (at->is_object()) {
      for (const auto& [key, value] : at->items()) {
        if (is_password_key(key)) return true;
        if (value.is_structured()) pending.push_back(&value);
      }
    } else if (at->is_array()) {
      for (const JsonValue& item : *at) {
        if (item.is_structured()) pending.push_back(&item);
      }
    }
  }
  return false;
}

// As params_for_log, but parameters without a password member go to the log as they came:
// an input of many megabytes is then not copied.
JsonValue params_taken_for_log(JsonValue&& params) {
  if (!holds_password_key(params)) return std::move(params);
  return params_for_log(params);
}

// Commands that only move the selection need no results: they run while a recalculation
// goes on behind the window. Every other command waits for it.
bool runs_beside_recalc(std::string_view id) {
  constexpr std::string_view kIds[] = {"selection.set", "selection.move", "selection.next", "selection.row",
                                       "selection.column"};
  return std::ranges::find(kIds, id) != std::end(kIds);
}

// A jump to the edge of the data reads the cells, which a fill still being written lacks.
bool reads_cells(std::string_view id, const JsonValue& params) {
  if (id != "selection.move" || !params.is_object()) return false;
  const auto jump = params.find("jump");
  return jump != params.end() && *jump != false;
}

}  // namespace

// The steps of a command's run, in the order `execute` takes them.
struct Engine::CommandRun {
  // The active document as the command found it; what a failed command is rolled back to.
  struct StartState {
    std::uint64_t document_id = 0;
    WorkbookPtr workbook;
    WorkbookPtr saved;
    Selection selection;
  };

  Engine& engine;
  std::string_view id;
  const CommandSpec& spec;
  JsonValue params;
  bool beside_recalc = false;
  std::optional<StartState> start;
  std::size_t log_size = 0;
  std::size_t journal_size = 0;
  bool threw = false;
  bool keep_steps = false;

  // Whether the command may run now: a recalculation behind the window is finished first
  // unless the command can run beside it, then the command's own condition is asked.
  EngineStatus admit() {
    beside_recalc = engine.depth_ == 0 && engine.background_ && runs_beside_recalc(id) &&
                    !(engine.background_writes_cells() && reads_cells(id, params));
    if (engine.depth_ == 0 && !beside_recalc) engine.finish_background();
    if (spec.enabled != nullptr) {
      if (Availability available = spec.enabled(engine); !available) {
        return std::unexpected(EngineError::unavailable(id, available.error()));
      }
    }
    return {};
  }

  // What a failure rolls back to.
  void note_start() {
    if (engine.has_active_document()) {
      const Document& doc = engine.documents[engine.active];
      start = StartState{doc.id, doc.workbook, doc.saved, doc.selection};
    }
    log_size = engine.action_log.size();
    journal_size = engine.history_journal_.size();
  }

  EngineStatus check_params() {
    if (params.is_null()) params = JsonValue::object();
    if (json_nested_deeper_than(params, kMaxParamNesting)) {
      return std::unexpected(EngineError::invalid_params(
          id, "parameters nested deeper than " + std::to_string(kMaxParamNesting) + " levels"));
    }
    if (spec.params_spec != nullptr) return check_param_keys(id, params, spec.params_spec());
    return {};
  }

  // The handler, run at one more depth; the one place a stray exception from handler code is
  // turned into an error.
  EngineResult<JsonValue> run_handler() {
    EngineResult<JsonValue> result = std::unexpected(EngineError::internal(id, "panic"));
    // Script commands are see-through for a recording: the commands they run are its steps.
    const bool script_command = is_script_command();
    if (!script_command) ++engine.opaque_depth_;
    ++engine.depth_;
    try {
      result = spec.run(engine, params);
    } catch (const std::bad_alloc&) {
      // Not a fault of the program but of the machine's size: said as such, not as an error.
      threw = true;
      result = std::unexpected(failed_error_from_str("There isn't enough memory to run `" + std::string(id) +
                                                     "`; the workbook was kept as it was."));
    } catch (const JsonValue::exception& e) {
      threw = true;
      result = std::unexpected(EngineError::internal(id, json_fault_text(e)));
    } catch (const std::exception& e) {
      threw = true;
      result = std::unexpected(EngineError::internal(id, e.what()));
    } catch (...) {
      threw = true;
    }
    keep_steps = engine.keep_steps_depth_ == engine.depth_;
    if (keep_steps) engine.keep_steps_depth_ = 0;
    // Work done past undoing is so for the command that ran this one too.
    const bool finished = engine.finished_depth_ == engine.depth_;
    if (finished) engine.finished_depth_ = engine.depth_ - 1;
    --engine.depth_;
    if (!script_command) --engine.opaque_depth_;
    // A caller that raised the cancel flag wants the command gone, not half done: the formulas
    // it cut short would otherwise be kept as errors.
    const auto& budget = engine.recalc_budget;
    if (result && !finished && engine.depth_ == 0 && budget.cancel != nullptr && budget.cancel->load()) {
      result = std::unexpected(failed_error_from_str("`" + std::string(id) +
                                                     "` was cancelled; the workbook was kept as it was."));
    }
    return result;
  }

  [[nodiscard]] bool is_script_command() const { return id.starts_with("automate."); }

  // A failed command leaves no trace: the document gets back the snapshot, saved state,
  // selection and history it had, and entries of nested commands leave the log. A command
  // that asked to keep its finished steps keeps them.
  EngineResult<JsonValue> fail(EngineResult<JsonValue> result) {
    EngineError& error = result.error();
    if (error.kind == EngineErrorKind::InvalidParams && error.first.empty()) error.first = std::string(id);
    if (keep_steps) {
      if (engine.depth_ == 0) engine.history_journal_.clear();
      return result;
    }
    if (start) {
      if (Document* doc = engine.document_by_id(start->document_id)) {
        const bool snapshot_changed = !same_snapshot(doc->workbook, start->workbook);
        restore_start(*doc);
        if (threw || snapshot_changed) rebuild_graph(*doc->calc, *doc->workbook);
      }
    }
    engine.roll_back_history(journal_size);
    if (engine.action_log.size() > log_size) engine.action_log.resize(log_size);
    return result;
  }

  void restore_start(Document& doc) const {
    doc.workbook = start->workbook;
    doc.saved = start->saved;
    doc.selection = start->selection;
  }

  // A command run beside the recalculation that changed more than the selection (another
  // sheet came forward) would lose its snapshot when the recalculation's results replace
  // it: it is undone here, to run again once the results are in.
  bool undone_beside_recalc() {
    if (!beside_recalc || !start) return false;
    Document* doc = engine.document_by_id(start->document_id);
    if (doc == nullptr || same_snapshot(doc->workbook, start->workbook)) return false;
    restore_start(*doc);
    if (engine.action_log.size() > log_size) engine.action_log.resize(log_size);
    return true;
  }

  void record() {
    if (!spec.record) return;
    std::vector<RecordedAction>& log = engine.action_log;
    const bool full = log.size() >= kActionLogLimit;
    const bool outermost = engine.opaque_depth_ == 0;
    log.push_back(RecordedAction{std::string(id), params_taken_for_log(std::move(params))});
    if (full) log.erase(log.begin(), log.begin() + kActionLogDrop);
    if (engine.recording && outermost && !is_script_command()) engine.recording->steps.push_back(log.back());
  }

  void push_undo() {
    if (!start || !spec.undoable) return;
    Document* doc = engine.document_by_id(start->document_id);
    if (doc != nullptr && !same_snapshot(doc->workbook, start->workbook)) {
      engine.push_undo_entry(*doc, UndoEntry{undo_label(spec.label), std::move(start->selection),
                                             std::move(start->workbook)});
    }
  }
};

EngineResult<JsonValue> Engine::execute(std::string_view id, JsonValue params) {
  const CommandSpec* spec = command_spec_by_id(id);
  if (spec == nullptr) return std::unexpected(EngineError::unknown_command(id));
  CommandRun run{.engine = *this, .id = id, .spec = *spec, .params = std::move(params)};
  if (EngineStatus admitted = run.admit(); !admitted) return std::unexpected(std::move(admitted).error());
  run.note_start();
  if (EngineStatus checked = run.check_params(); !checked) return std::unexpected(std::move(checked).error());
  EngineResult<JsonValue> result = run.run_handler();
  if (!result) return run.fail(std::move(result));
  if (depth_ == 0) history_journal_.clear();
  if (run.undone_beside_recalc()) {
    finish_background();
    return execute(id, std::move(run.params));
  }
  run.record();
  run.push_undo();
  return result;
}

void Engine::push_undo_entry(Document& doc, UndoEntry entry) {
  if (depth_ > 0)
    history_journal_.push_back(HistoryBackup{doc.id, doc.undo, doc.redo, doc.version});
  // The steps that go may be the last holders of big snapshots: freed behind the window.
  if (doc.undo.size() >= kMaxUndoEntries) {
    release_behind(std::move(doc.undo.front()));
    doc.undo.erase(doc.undo.begin());
  }
  doc.undo.push_back(std::move(entry));
  if (!doc.redo.empty()) release_behind(std::exchange(doc.redo, {}));
  ++doc.version;
}

void Engine::roll_back_history(std::size_t journal_size) {
  while (history_journal_.size() > journal_size) {
    HistoryBackup& backup = history_journal_.back();
    if (Document* doc = document_by_id(backup.document_id)) {
      doc->undo = std::move(backup.undo);
      doc->redo = std::move(backup.redo);
      doc->version = backup.version;
    }
    history_journal_.pop_back();
  }
}

std::expected<JsonValue, std::string> Engine::run(std::string_view id, JsonValue params) {
  EngineResult<JsonValue> result = execute(id, std::move(params));
  if (!result) return std::unexpected(result.error().text());
  return *std::move(result);
}

EngineResult<JsonValue> Engine::execute_programmatic(std::string_view id, JsonValue params) {
  EngineResult<JsonValue> result = execute(id, std::move(params));
  std::vector<UiRequest> requests = std::exchange(ui_requests, {});
  if (!result) return result;
  for (const UiRequest& request : requests) {
    const auto* dialog = std::get_if<DialogRequest>(&request);
    if (dialog == nullptr || (dialog->name != "open" && dialog->name != "saveAs")) continue;
    return std::unexpected(EngineError::invalid_params_msg(
        id, "missing " + dialog->missing + ": programmatic calls never open dialogs"));
  }
  return result;
}

}  // namespace tabulon::engine
