// The backend that drives an engine of its own, in this process, with no window. It answers
// the methods of the control channel that the MCP server sends in the same shapes as the
// desktop program does.
//
//   Engine engine;
//   engine.new_workbook();
//   HeadlessBackend backend(std::move(engine));
#pragma once

#include <string>
#include <string_view>

#include "tabulon/engine/engine.hpp"
#include "tabulon/mcp/backend.hpp"

namespace tabulon::mcp {

/// The refusal of methods that need a window, after "{method}: ".
inline constexpr std::string_view kNoUiText =
    "no UI in headless mode: start the app with `tabulon --control 7979` and run the MCP server "
    "with "
    "`tabulon-cli mcp --connect 7979`";

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(engine::Engine engine) : engine_(std::move(engine)) {}

  /// "engine.commands", "engine.execute", "engine.journal", "ping"; "ui.*" and
  /// "app.screenshot*" refused; any registered command id runs with the params.
  [[nodiscard]] CallResult call(std::string_view method, JsonValue params) override;
  [[nodiscard]] bool has_ui() const override { return false; }
  [[nodiscard]] std::string describe() const override {
    return "headless (in-process engine, no window)";
  }
  void use_cancel_flag(const std::atomic<bool>* flag) override {
    engine_.recalc_budget.cancel = flag;
  }
  void hold_recalc_time_limit(bool held) override {
    if (held == held_) return;
    held_ = held;
    std::swap(engine_.recalc_budget.max_recalc_time, held_limit_);
  }
  [[nodiscard]] std::chrono::milliseconds recalc_time_limit() const override {
    return held_ ? held_limit_ : engine_.recalc_budget.max_recalc_time;
  }

  /// Runs a command without an interface; a failure is the engine's error text.
  [[nodiscard]] CallResult execute(std::string_view command, JsonValue params);

  [[nodiscard]] engine::Engine& engine() noexcept { return engine_; }

 private:
  engine::Engine engine_;
  bool held_ = false;
  std::chrono::milliseconds held_limit_{0};  // the engine's limit while held (0: none)
};

}  // namespace tabulon::mcp
