// ROW, COLUMN, ROWS, COLUMNS, AREAS, ISREF, ISFORMULA, FORMULATEXT, SHEET and SHEETS.
#include "forms_internal.hpp"

namespace tabulon::calc::detail {

// Hands each call on to `call_function` with the same evaluator, the call's own name and its
// argument list, and returns the result unchanged. The bodies are identical, so what tells one
// form from another is `call.name`, not the C++ function entered. Nothing is evaluated, counted or
// checked here first.
EvalResult form_row(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_column(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_rows(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_columns(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_areas(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
// The name travels with the call: a node named ROWS passed in here would still go to
// `call_function` as ROWS.
EvalResult form_isref(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_isformula(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_formulatext(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_sheet(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }
EvalResult form_sheets(Evaluator& ev, const formula::Expr::Call& call) { return call_function(ev, call.name, call.args); }

}  // namespace tabulon::calc::detail
