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

// The active document as the command found it; what a failed command is rolled back to.
struct StartState {
  std::uint64_t document_id = 0;
  WorkbookPtr workbook;
  WorkbookPtr saved;
  Selection selection;
};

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

}  // namespace

EngineResult<JsonValue> Engine::execute(std::string_view id, JsonValue params) {
  const CommandSpec* spec = command_spec_by_id(id);
  if (spec == nullptr) return std::unexpected(EngineError::unknown_command(id));
  const bool beside_recalc = depth_ == 0 && background_ && runs_beside_recalc(id);
  if (depth_ == 0 && !beside_recalc) finish_background();
  if (spec->enabled != nullptr) {
    if (Availability available = spec->enabled(*this); !available) {
      return std::unexpected(EngineError::unavailable(id, available.error()));
    }
  }

  std::optional<StartState> start;
  if (has_active_document()) {
    const Document& doc = documents[active];
    start = StartState{doc.id, doc.workbook, doc.saved, doc.selection};
  }
  const std::size_t log_size = action_log.size();
  const std::size_t journal_size = history_journal_.size();
  if (params.is_null()) params = JsonValue::object();
  if (json_nested_deeper_than(params, kMaxParamNesting)) {
    return std::unexpected(EngineError::invalid_params(
        id, "parameters nested deeper than " + std::to_string(kMaxParamNesting) + " levels"));
  }
  if (spec->params_spec != nullptr) {
    if (EngineStatus known = check_param_keys(id, params, spec->params_spec()); !known) {
      return std::unexpected(std::move(known).error());
    }
  }

  // The one place a stray exception from handler code is turned into an error.
  EngineResult<JsonValue> result = std::unexpected(EngineError::internal(id, "panic"));
  bool threw = false;
  // Script commands are see-through for a recording: the commands they run are its steps.
  const bool script_command = id.starts_with("automate.");
  const bool outermost = opaque_depth_ == 0;
  if (!script_command) ++opaque_depth_;
  ++depth_;
  try {
    result = spec->run(*this, params);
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
  const bool keep_steps = keep_steps_depth_ == depth_;
  if (keep_steps) keep_steps_depth_ = 0;
  --depth_;
  if (!script_command) --opaque_depth_;
  // A caller that raised the cancel flag wants the command gone, not half done: the formulas
  // it cut short would otherwise be kept as errors.
  if (result && depth_ == 0 && recalc_budget.cancel != nullptr && recalc_budget.cancel->load()) {
    result = std::unexpected(failed_error_from_str("`" + std::string(id) +
                                                   "` was cancelled; the workbook was kept as it was."));
  }

  if (!result) {
    EngineError& error = result.error();
    if (error.kind == EngineErrorKind::InvalidParams && error.first.empty()) error.first = std::string(id);
    if (keep_steps) {
      if (depth_ == 0) history_journal_.clear();
      return result;
    }
    // A failed command leaves no trace: the document gets back the snapshot, saved state,
    // selection and history it had, and entries of nested commands leave the log.
    if (start) {
      if (Document* doc = document_by_id(start->document_id)) {
        const bool snapshot_changed = !same_snapshot(doc->workbook, start->workbook);
        doc->workbook = start->workbook;
        doc->saved = start->saved;
        doc->selection = start->selection;
        if (threw || snapshot_changed) rebuild_graph(*doc->calc, *doc->workbook);
      }
    }
    roll_back_history(journal_size);
    if (action_log.size() > log_size) action_log.resize(log_size);
    return result;
  }
  if (depth_ == 0) history_journal_.clear();
  if (beside_recalc && start) {
    // It changed more than the selection (another sheet came forward): the snapshot the
    // recalculation replaces would be lost. Undone, and run again once the results are in.
    Document* doc = document_by_id(start->document_id);
    if (doc != nullptr && !same_snapshot(doc->workbook, start->workbook)) {
      doc->workbook = start->workbook;
      doc->saved = start->saved;
      doc->selection = start->selection;
      if (action_log.size() > log_size) action_log.resize(log_size);
      finish_background();
      return execute(id, std::move(params));
    }
  }

  if (spec->record) {
    const bool full = action_log.size() >= kActionLogLimit;
    action_log.push_back(RecordedAction{std::string(id), params_taken_for_log(std::move(params))});
    if (full) action_log.erase(action_log.begin(), action_log.begin() + kActionLogDrop);
    if (recording && outermost && !script_command) recording->steps.push_back(action_log.back());
  }

  if (start && spec->undoable) {
    Document* doc = document_by_id(start->document_id);
    if (doc != nullptr && !same_snapshot(doc->workbook, start->workbook)) {
      push_undo_entry(*doc, UndoEntry{undo_label(spec->label), std::move(start->selection),
                                      std::move(start->workbook)});
    }
  }
  return result;
}

void Engine::push_undo_entry(Document& doc, UndoEntry entry) {
  if (depth_ > 0)
    history_journal_.push_back(HistoryBackup{doc.id, doc.undo, doc.redo, doc.version});
  if (doc.undo.size() >= kMaxUndoEntries) doc.undo.erase(doc.undo.begin());
  doc.undo.push_back(std::move(entry));
  doc.redo.clear();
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
