// The anchor mode a command is given for a floating object, and its name in results.
//
//   anchor_mode_param(std::string("Move but don't size with cells"));   // MoveOnly
//   anchor_mode_name(model::AnchorMode::Absolute);                      // "absolute"
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tabulon/model/drawing.hpp"

namespace tabulon::engine {

/// `mode`, else `anchorMode`: letters folded to lower case and spaces, apostrophes, hyphens
/// and underscores dropped, "moveandsize", "twocell", "moveonly", "onecell", "absolute",
/// "none" and the phrases of the three choices; none for any other text or neither.
[[nodiscard]] std::optional<model::AnchorMode> anchor_mode_param(const std::optional<std::string>& mode,
                                                                 const std::optional<std::string>& anchor_mode = {});
/// "moveAndSize", "moveOnly" or "absolute".
[[nodiscard]] std::string_view anchor_mode_name(model::AnchorMode mode) noexcept;

}  // namespace tabulon::engine
