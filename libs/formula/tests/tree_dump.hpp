// A compact structural dump of syntax trees for test expectations, independent of the
// printer: (+ 1 (* 2 3)), Ref(Sheet1!Range(A1,$B$2)), SUM(1, _).
#pragma once

#include <string>

#include "tabulon/formula/expr.hpp"

namespace tabulon::formula::testing {

std::string dump(const Expr& e);

}  // namespace tabulon::formula::testing
