// Durations as profile lines print them: "820µs", "1.5ms", "2.25s".
#pragma once

#include <chrono>
#include <string>

namespace tabulon::engine {

[[nodiscard]] std::string duration_text(std::chrono::nanoseconds elapsed);

}  // namespace tabulon::engine
