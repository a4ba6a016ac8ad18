// INDIRECT and R1C1 reference text.
#include "forms_internal.hpp"

namespace tabulon::calc::detail {

EvalResult form_indirect(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }

}  // namespace tabulon::calc::detail
