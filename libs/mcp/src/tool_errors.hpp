// The text a model reads when a tool call's arguments are refused: the fault, then what the
// parameter expects, or for a name the tool does not take, the names it does take, the
// nearest first.
#pragma once

#include <string>
#include <string_view>

#include "tabulon/mcp/backend.hpp"

namespace tabulon::mcp {

/// Whether the catalogue lists a tool of this name.
[[nodiscard]] bool is_listed_tool(std::string_view name);

/// The validation fault `fault` of the named tool's arguments, with what the named
/// argument expects ("; `cell` expects a string: Cell, e.g. …") or, for an unknown one,
/// "; it takes `cell`, `input`" with the nearest name first.
[[nodiscard]] std::string argument_error_text(std::string_view tool, const JsonValue& arguments,
                                              std::string_view fault);

}  // namespace tabulon::mcp
