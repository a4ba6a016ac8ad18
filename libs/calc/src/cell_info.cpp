// CELL.
#include "forms_internal.hpp"

namespace tabulon::calc::detail {

// Passes the call with its arguments still unevaluated to call_function, which evaluates them.
EvalResult form_cell(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }

}  // namespace tabulon::calc::detail
