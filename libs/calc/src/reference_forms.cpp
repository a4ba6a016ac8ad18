// INDEX, OFFSET and TRIMRANGE.
#include "forms_internal.hpp"

namespace tabulon::calc::detail {

// All three forms hand the call's name and argument expressions straight to call_function, so
// call.name alone decides what runs, not the form entered.
EvalResult form_index(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_offset(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_trimrange(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }

}  // namespace tabulon::calc::detail
