// The built-in sample workbooks "budget", "sales" and "grades": each is built on demand by
// running a fixed script of ordinary commands in a private engine.
//
//   std::optional<model::Workbook> book = sample::build("sales");   // nothing for "Sales"
//   std::string title = sample::title("sales");                      // "Quarterly Sales Dashboard"
//   bool ok = sample::run_step(engine, "cell.set", JsonValue{{"cell", "A1"}, {"input", "1"}});
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::sample {

/// The log target of failed steps.
inline constexpr std::string_view kLogTarget = "tabulon_engine::sample";

/// One step of a script: a command run through `Engine::execute`, or (without an id) an edit
/// made directly on the private engine's model.
struct Step {
  std::string id;
  JsonValue params;
  void (*edit)(Engine&) = nullptr;
};

/// A sample as its builder needs it: the first sheet's name, the document title, the steps.
struct Script {
  std::string_view name;
  std::string_view sheet;
  std::string_view title;
  std::vector<Step> steps;
};

/// The script of the named sample, its repetitions expanded; nothing for any other name.
[[nodiscard]] std::optional<Script> script(std::string_view name);
/// The names of the samples, in their table's order.
[[nodiscard]] std::vector<std::string_view> names();

/// Builds the named sample (exact names only), or nothing when the name is unknown or a step
/// failed: a half-built sample is never handed out.
[[nodiscard]] std::optional<model::Workbook> build(std::string_view name);
/// Runs a script on a private engine; what `build` does once it has the script.
[[nodiscard]] std::optional<model::Workbook> build_script(const Script& script);
/// The sample's document title; "Sample" for any other name.
[[nodiscard]] std::string title(std::string_view name);
/// Runs one command on the engine, logging a failure at warn; whether it succeeded.
bool run_step(Engine& engine, std::string_view id, JsonValue params);

}  // namespace tabulon::engine::sample
