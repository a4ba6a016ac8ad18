// The logical operators and conditional choosers (logical.cpp), registered by the
// information-and-logical table in info.cpp.
#pragma once

#include <cstddef>
#include <span>

#include "tabulon/functions/args.hpp"
#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions::logical {

/// The rule of a conditional chooser: the argument values of one element in, its result out.
using ChooserRule = FnResult (*)(std::span<const Value> values);
/// Whether an array at argument position i makes a chooser lift.
using LiftTest = bool (*)(std::size_t i);

/// Applies a chooser rule once, or once per element when an argument at a lifting position
/// holds an array (all array arguments are then broadcast to the largest shape, cells
/// outside a smaller array reading #N/A). Unlifted, an empty result becomes 0.
[[nodiscard]] FnResult apply_lifted(std::span<const FunctionArg> args, LiftTest lifts,
                                    ChooserRule rule);

TB_FUNCTION_IMPL(fn_and);
TB_FUNCTION_IMPL(fn_or);
TB_FUNCTION_IMPL(fn_xor);
TB_FUNCTION_IMPL(fn_not);
TB_FUNCTION_IMPL(fn_true);
TB_FUNCTION_IMPL(fn_false);
TB_FUNCTION_IMPL(fn_if);
TB_FUNCTION_IMPL(fn_ifs);
TB_FUNCTION_IMPL(fn_iferror);
TB_FUNCTION_IMPL(fn_ifna);
TB_FUNCTION_IMPL(fn_switch);
TB_FUNCTION_IMPL(fn_choose);
}  // namespace tabulon::functions::logical
