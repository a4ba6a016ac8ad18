// The commands of tables, charts, objects, comments, views, scripts and the function
// library gathered in three listings (insert, draw and extra) in their ribbon order, whatever
// module holds each row. Ids whose commands are not built yet are listed already and left out
// of the rows until they are.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "tabulon/engine/command.hpp"

namespace tabulon::engine {

namespace insert {
/// The 39 ids of the insert listing, in order.
[[nodiscard]] std::span<const std::string_view> command_ids();
/// Their rows, as the registry holds them.
[[nodiscard]] std::vector<CommandSpec> commands();
}  // namespace insert

namespace draw {
[[nodiscard]] std::span<const std::string_view> command_ids();  ///< the 5 ink ids
[[nodiscard]] std::vector<CommandSpec> commands();
}  // namespace draw

namespace extra {
[[nodiscard]] std::span<const std::string_view> command_ids();  ///< the 57 ids
[[nodiscard]] std::vector<CommandSpec> commands();
}  // namespace extra

}  // namespace tabulon::engine
