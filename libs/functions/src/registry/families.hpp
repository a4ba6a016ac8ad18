// The family tables the process-wide registry is built from (list: families.cpp).
#pragma once

#include <vector>

#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions {

/// Every family's rows appended in the fixed family order.
std::vector<FunctionSpec> build_family_entries();

}  // namespace tabulon::functions
