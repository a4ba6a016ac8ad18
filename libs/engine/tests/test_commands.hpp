// Commands the tests register through the registry's extra list.
#pragma once

#include <new>
#include <stdexcept>

#include "tabulon/engine/command_params.hpp"
#include "test_support.hpp"

namespace tabulon::engine::testing {

// Changes nothing and succeeds. The undo-like and redo-like entries reuse it, so what sets them
// apart is when they are enabled.
inline EngineResult<JsonValue> run_noop(Engine&, const JsonValue&) { return JsonValue{{"ok", true}}; }

struct SetParams {
  // Both fields are optional, so empty parameters are valid. run_set uses only `value`, while
  // run_needs_sheet uses only `sheet`.
  std::optional<double> value;
  std::optional<SheetParam> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SetParams;
    // Built on first use and kept for the rest of the program, so the reference returned here
    // stays valid.
    static const jsonbook::RecordTable table("SetParams", {param<&P::value>("value"), param<&P::sheet>("sheet")});
    return table.spec();
  }
};

// Writes "value" (default 1) into A1 of the active sheet.
inline EngineResult<JsonValue> run_set(Engine& engine, const JsonValue& params) {
  TB_TRY(const SetParams p, read_params<SetParams>(params));
  const double x = p.value.value_or(1.0);
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet = doc->workbook->active_sheet;
  // The write goes through commit_edit, so the commands built on this one have a committed edit
  // behind them before they fail or throw.
  return engine.commit_edit(put_number(sheet, 0, 0, x));
}

// Reports an error after its edit was committed, so a caller sees a failed command whose change
// has already reached the document.
inline EngineResult<JsonValue> run_store_then_fail(Engine& engine, const JsonValue& params) {
  TB_TRY(JsonValue ignored, run_set(engine, params));
  (void)ignored;
  return std::unexpected(failed_error_from_str("refused after writing"));
}

inline EngineResult<JsonValue> run_store_then_throw(Engine& engine, const JsonValue& params) {
  TB_TRY(JsonValue ignored, run_set(engine, params));
  (void)ignored;
  // Moves the selection to J10 directly, outside commit_edit. When the exception leaves, both the
  // cell and the selection have changed.
  active_doc(engine).selection = Selection::single({9, 9});
  throw std::runtime_error("boom");
}

// An int is not derived from std::exception, so a handler for that type alone does not catch it.
inline EngineResult<JsonValue> run_throw_int(Engine&, const JsonValue&) { throw 42; }
// Throws the standard allocation failure, which does derive from std::exception, without using up
// memory.
inline EngineResult<JsonValue> run_out_of_memory(Engine&, const JsonValue&) { throw std::bad_alloc(); }

// Runs two commands through the engine from inside a command, then throws after both have
// returned. Their results are dropped, and ensure_test_commands must have run first for "test.set"
// to be found.
inline EngineResult<JsonValue> run_nested_then_throw(Engine& engine, const JsonValue&) {
  (void)engine.execute("test.set", JsonValue{{"value", 5}});
  (void)engine.execute("test.set", JsonValue{{"value", 6}});
  throw std::runtime_error("nested boom");
}

inline EngineResult<JsonValue> run_select(Engine& engine, const JsonValue&) {
  TB_TRY(Document * doc, engine.active_document());
  // Selects B2 without a transaction, so the document changes but no edit is committed.
  doc->selection = Selection::single({1, 1});
  return JsonValue::object();
}

inline EngineResult<JsonValue> run_set_then_open(Engine& engine, const JsonValue& params) {
  TB_TRY(JsonValue ignored, run_set(engine, params));
  (void)ignored;
  // Opens a new workbook after the edit, so the command may end with another document active than
  // the one it wrote to.
  engine.new_workbook();
  return JsonValue::object();
}

inline EngineResult<JsonValue> run_needs_sheet(Engine& engine, const JsonValue& params) {
  TB_TRY(const SetParams p, read_params<SetParams>(params));
  // Registered as always enabled, so it can run with no workbook open, and resolving the sheet is
  // then what decides the outcome. On success it returns the sheet index.
  TB_TRY(std::size_t sheet, resolve_sheet(engine, p.sheet, std::nullopt));
  return JsonValue(sheet);
}

inline EngineResult<JsonValue> run_touch_nothing(Engine& engine, const JsonValue&) {
  // The body succeeds but writes no cell and lists none, which is the case of a commit with
  // nothing in it.
  return engine.commit_edit([](Txn&) -> EngineResult<JsonValue> { return JsonValue::object(); });
}

inline void ensure_test_commands() {
  // A static local is initialised once, so any number of tests can call this function and the
  // commands are still registered a single time. Call it before running a "test." command.
  static const bool kRegistered = [] {
    register_extra_commands({
        {"test.noop", "No-op", {}, "{}", always_enabled, run_noop, false, false},
        {"test.set", "Set Value\xE2\x80\xA6\xE2\x80\xA6", {"Home", "Editing"}, "{value?: number}",
         enabled_when_workbook_open, run_set, true, true},
        {"test.storeThenFail", "Store Then Fail", {}, "{}", enabled_when_workbook_open,
         run_store_then_fail, true, true},
        {"test.storeThenThrow", "Store Then Throw", {}, "{}", enabled_when_workbook_open,
         run_store_then_throw, true, true},
        {"test.throwInt", "Throw", {}, "{}", always_enabled, run_throw_int, true, true},
        {"test.outOfMemory", "Out Of Memory", {}, "{}", always_enabled, run_out_of_memory, true, true},
        {"test.nestedThenThrow", "Nested", {}, "{}", enabled_when_workbook_open,
         run_nested_then_throw, true, true},
        {"test.select", "Select", {}, "{}", enabled_when_workbook_open, run_select, false, false},
        {"test.setThenOpen", "Set Then Open", {}, "{}", enabled_when_workbook_open,
         run_set_then_open, true, true},
        {"test.needsSheet", "Needs Sheet", {}, "{sheet?}", always_enabled, run_needs_sheet, true,
         false},
        {"test.touchNothing", "Touch Nothing", {}, "{}", enabled_when_workbook_open,
         run_touch_nothing, true, true},
        {"test.undoLike", "Undo Like", {}, "{}", enabled_when_can_undo, run_noop, false, false},
        {"test.redoLike", "Redo Like", {}, "{}", enabled_when_can_redo, run_noop, false, false},
    });
    return true;
  }();
  (void)kRegistered;
}

}  // namespace tabulon::engine::testing
