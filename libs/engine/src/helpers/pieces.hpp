// Long read-only passes cut into pieces run side by side on threads of their own; the engine
// uses the core's pieces under its own names.
#pragma once

#include "tabulon/core/pieces.hpp"

namespace tabulon::engine {

using core::pieces_for;
using core::run_in_pieces;

}  // namespace tabulon::engine
