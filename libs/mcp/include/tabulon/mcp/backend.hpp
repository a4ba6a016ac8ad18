// What the MCP server drives: one backend, either an engine in this process (headless) or a
// running desktop program reached over its control channel (connected).
//
//   std::unique_ptr<Backend> backend = std::make_unique<HeadlessBackend>(std::move(engine));
//   auto answer = backend->call("engine.execute", {{"command", "cell.get"}, {"params", {{"cell",
//   "A1"}}}}); if (!answer) report(answer.error());   // one line of error text
#pragma once

#include <atomic>
#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/calc/eval_budget.hpp"
#include "tabulon/control/client.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::mcp {

using engine::JsonValue;

/// A backend call's answer: a JSON value, or one line of error text.
using CallResult = std::expected<JsonValue, std::string>;

/// What is left of the last tool reply that was cut to fit the reply budget: the elements
/// of its list not sent yet, read on a page at a time.
struct ReplyRest {
  std::string token;    ///< the `next_page` that reads on; empty while nothing is kept
  std::string command;  ///< the command (or tool) the reply came from
  std::string member;   ///< the list's member in the reply; empty when the reply was the list
  JsonValue items;      ///< the whole list
  std::size_t next = 0;
};

/// The one door through which tools, resources and the server's self-description reach an
/// engine. Called from one thread, one call at a time.
class Backend {
 public:
  virtual ~Backend() = default;
  /// Runs a method ("engine.execute", "engine.commands", "document.inspect", "sheet.read",
  /// "ui.screenshot", ...) with its params.
  [[nodiscard]] virtual CallResult call(std::string_view method, JsonValue params) = 0;
  /// Whether a program window exists behind the backend.
  [[nodiscard]] virtual bool has_ui() const = 0;
  /// One line naming the backend, for the start-up line and the initialize instructions.
  [[nodiscard]] virtual std::string describe() const = 0;
  /// Lends the flag that, set from another thread, stops a running call; the engine then
  /// keeps the workbook as it was. Null takes it back. A backend that cannot stop a call
  /// ignores it.
  virtual void use_cancel_flag(const std::atomic<bool>* flag) { (void)flag; }
  /// While a call of a batch runs, the batch's deadline alone stops it, through the cancel
  /// flag: the recalculation's own limit, started later, would otherwise cut its formulas
  /// first whenever the watch's timer wakes late on a busy machine, and the call would end
  /// as done with formulas left as errors.
  virtual void hold_recalc_time_limit(bool held) { (void)held; }
  /// What one recalculation may take; one batch of calls may spend as much in all.
  [[nodiscard]] virtual std::chrono::milliseconds recalc_time_limit() const {
    return calc::kDefaultMaxRecalcTime;
  }

  /// The folders whose files the tools may open and save (made absolute, links resolved);
  /// none given: any folder.
  void set_roots(const std::vector<std::filesystem::path>& roots);
  [[nodiscard]] const std::vector<std::filesystem::path>& roots() const noexcept { return roots_; }

  /// The rest of the last cut reply; one is kept at a time, the newest.
  [[nodiscard]] ReplyRest& reply_rest() noexcept { return reply_rest_; }

 private:
  std::vector<std::filesystem::path> roots_;
  ReplyRest reply_rest_;
};

// The control address and its loopback check are the control channel's own.
using control::check_loopback_address;
using control::control_address;

}  // namespace tabulon::mcp
