// MAP, REDUCE, SCAN, MAKEARRAY, BYROW and BYCOL.
#include "forms_internal.hpp"

namespace tabulon::calc::detail {

// Forwards each call's name and arguments to `call_function` on the caller's evaluator and returns
// what it gives. No lambda is applied and no array is built in these bodies, and they keep no
// state between calls.
EvalResult form_map(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_reduce(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_scan(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_makearray(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_byrow(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
// Reads `call` through a const reference, so the syntax tree node is left as it was.
EvalResult form_bycol(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }

}  // namespace tabulon::calc::detail
