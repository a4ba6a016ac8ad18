// The sheet tab row's arithmetic, apart from its drawing.
//
//   tab_drop_target(0, 10.0f, 80.0f, 72.0f);   // 0: one tab to the left of the first stays first
#pragma once

#include <cstddef>
#include <optional>

namespace tabulon::ui {

/// Where a tab dragged to `pointer_x` goes: its index moved by the tabs it passed, counted by
/// its own width and rounded half away from zero, never below 0; none when it moved less than
/// half a tab or the positions are unusable. The engine checks the upper end.
[[nodiscard]] std::optional<std::size_t> tab_drop_target(std::size_t index, float pointer_x, float centre_x,
                                                         float width);

}  // namespace tabulon::ui
