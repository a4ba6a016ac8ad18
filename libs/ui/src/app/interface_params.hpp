// Parameters of the interface's own commands and of the control methods, read as the engine's
// commands read theirs: one struct each, described once, read by jsonbook's record reader. A
// present parameter of the wrong type is refused, never read as absent, with the engine's text
// naming the command or method.
//
//   struct TabParams { std::optional<std::string> tab; static const jsonbook::RecordSpec&
//   record_spec(); }; auto p = read_interface_params<TabParams>("ui.ribbon", params); if (!p)
//   return std::move(p).error();  // "invalid parameters for `ui.ribbon`: invalid type: …"
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "tabulon/engine/command_params.hpp"

namespace tabulon::ui {

/// The parameters of `id` read into its struct; a wrong type is its invalid-parameters text.
/// Unknown keys are refused apart, by `engine::check_param_keys`, where the caller checks them.
template <class P>
[[nodiscard]] std::expected<P, std::string> read_interface_params(std::string_view id,
                                                                  const engine::JsonValue& params) {
  auto read = engine::read_params<P>(params);
  if (read) return *std::move(read);
  engine::EngineError error = std::move(read).error();
  error.first = std::string(id);
  return std::unexpected(error.text());
}

}  // namespace tabulon::ui
