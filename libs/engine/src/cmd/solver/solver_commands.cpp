/*
 * Turns JSON parameters into a solver model, runs it and hands back a status object, or writes
 * report sheets for values the caller already has. A solve gathers parameters (given ones over the
 * sheet's saved model), parses them, derives bounds, searches on a snapshot of the document, then
 * commits cells and model in one edit before any report is written. Reporting takes the same
 * parsing and bounds steps but reads the solution from the parameters or the current cells. Both
 * handlers keep vectors of values parallel to `model.variables`, so position i in either stands
 * for the same cell. The document pointer is fetched again after steps that may change the
 * document.
 */
#include "cmd/solver/solver_commands.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "cmd/solver/simplex.hpp"
#include "cmd/solver/solver_params.hpp"
#include "cmd/solver/solver_reports.hpp"
#include "cmd/solver/solver_store.hpp"
#include "tabulon/core/text_build.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::solver {
namespace {

using Result = SolveOutcome::Result;
// Cap on the caller's `message` text before it goes into a report; a longer one is cut, not
// refused.
constexpr std::size_t kMaxMessageChars = 500;
constexpr std::string_view kReportSubject = "data.solverReport";

/// The model's parameters, as "data.solver" takes them and "data.solverReport" beside its own.
struct ModelParams {
  std::optional<std::string> objective;
  std::optional<std::string> goal;
  std::optional<double> value;
  std::optional<std::string> variables;
  std::optional<std::vector<AnyParam>> constraints;
  std::optional<bool> non_negative;
  std::optional<std::string> method;
  std::optional<double> population_size;
  std::optional<double> mutation_rate;
  std::optional<double> random_seed;
  std::optional<double> convergence;
  std::optional<double> generations_without_improvement;
  std::optional<bool> require_bounds;
  std::optional<bool> keep;
  std::optional<bool> save_model;
  std::optional<double> max_evaluations;
  std::optional<double> integer_optimality;
  std::optional<bool> saved;
};

// P is the derived record, so one list of rows serves both commands although the members live in
// ModelParams. The array size is fixed at 18: a new member needs its row here and the size raised
// with it.
template <class P>
constexpr std::array<jsonbook::NamedField, 18> model_param_rows() {
  using M = ModelParams;
  using detail::target_param;
  return {target_param<P, &M::objective>("objective"),
          target_param<P, &M::goal>("goal"),
          target_param<P, &M::value>("value"),
          target_param<P, &M::variables>("variables"),
          target_param<P, &M::constraints>("constraints"),
          target_param<P, &M::non_negative>("nonNegative"),
          target_param<P, &M::method>("method"),
          target_param<P, &M::population_size>("populationSize"),
          target_param<P, &M::mutation_rate>("mutationRate"),
          target_param<P, &M::random_seed>("randomSeed"),
          target_param<P, &M::convergence>("convergence"),
          target_param<P, &M::generations_without_improvement>("generationsWithoutImprovement"),
          target_param<P, &M::require_bounds>("requireBounds"),
          target_param<P, &M::keep>("keep"),
          target_param<P, &M::save_model>("saveModel"),
          target_param<P, &M::max_evaluations>("maxEvaluations"),
          target_param<P, &M::integer_optimality>("integerOptimality"),
          target_param<P, &M::saved>("saved")};
}

struct SolverParams : ModelParams {
  std::optional<std::vector<std::string>> reports;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SolverParams;
    // The shared model rows and this command's own rows are joined into one spec, so a key added
    // to ModelParams reaches both commands.
    return describe_params<P>("SolverParams", model_param_rows<P>(), {param<&P::reports>("reports")});
  }
};

/// "data.solverReport": its own keys, and data.solver's beside them (read when `model` is absent).
struct SolverReportParams : ModelParams {
  std::optional<std::vector<std::string>> reports;
  // Kept as raw JSON because the shape is checked later: the handler tests that `model` is an
  // object, and report_values_param checks the two cell maps member by member.
  AnyParam model;
  AnyParam values;
  AnyParam original;
  std::optional<std::string> message;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SolverReportParams;
    return describe_params<P>("SolverReportParams", model_param_rows<P>(),
                              {param<&P::reports>("reports"), param<&P::model>("model"), param<&P::values>("values"),
                               param<&P::original>("original"), param<&P::message>("message")});
  }
};

// An empty string counts as blank, since all_of holds for an empty range. The cast matters:
// isspace has undefined behaviour for a negative char, which a UTF-8 byte can be.
bool blank(std::string_view s) {
  return std::ranges::all_of(s, [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; });
}

// True as soon as one of three spellings holds a string with something other than whitespace.
// {"objective": " "} therefore counts as having none, and run_data_solver takes its dialog branch.
bool has_objective(const JsonValue& params) {
  for (const char* key : {"objective", "setObjective", "set"}) {
    const auto it = params.find(key);
    if (it != params.end() && it->is_string() && !blank(it->get_ref<const std::string&>())) return true;
  }
  return false;
}

// A value of the wrong type gives the default just as an absent key does, so a null `keep` acts as
// if it had been left out.
bool flag(const JsonValue& params, const char* key, bool otherwise) {
  const auto it = params.find(key);
  return it != params.end() && it->is_boolean() ? it->get<bool>() : otherwise;
}

// Members of `over` written over `base`.
JsonValue overlaid(JsonValue base, const JsonValue& over) {
  if (!base.is_object()) base = JsonValue::object();
  if (over.is_object()) {
    // The overlay is shallow: a member of `over` replaces the whole value. A given `constraints`
    // list takes the place of the saved list and is not appended to it, and a null in `over` also
    // replaces what was there.
    for (auto it = over.begin(); it != over.end(); ++it) base[it.key()] = *it;
  }
  return base;
}

// JSON has no NaN or infinity, so those become null. The comparison with 0.0 also holds for -0.0,
// which turns a negative zero into a plain 0.
JsonValue number_or_null(double x) { return std::isfinite(x) ? JsonValue(x == 0.0 ? 0.0 : x) : JsonValue(nullptr); }

struct Status {
  // Views, not owned text: they must point at storage that outlives the Status, which the string
  // literals used here do.
  std::string_view word, message;
  // True when the outcome's point may be used as a solution. run_data_solver reads `outcome.point`
  // only under this flag, so a false here also means no cells written and no reports.
  bool point = false;
};

// Replaces the method's own verdict in run_data_solver, whether or not the method ended on a
// point.
constexpr Status kObjectiveNotNumber{
    "objectiveNotNumber", "The objective cell does not give a number at the values tried, so Solver has nothing to optimize.",
    false};

// The order of the tests decides the answer. `not_linear` comes first, whatever `result` holds,
// and within Solved the evaluation limit comes before the method: a Simplex run with `completed`
// false reports iterationLimit, not optimal, yet still offers its point.
Status status_of(const SolveOutcome& o, SolverMethod method) {
  if (o.not_linear) {
    return {"notLinear", "The model isn't linear in the variable cells, so Simplex LP can't solve it. Try GRG Nonlinear.", false};
  }
  switch (o.result) {
    case Result::Solved:
      if (!o.completed) {
        return {"iterationLimit", "Solver stopped at its evaluation limit; the best solution found satisfies the constraints.", true};
      }
      if (method == SolverMethod::Simplex) {
        return {"optimal", "Solver found an optimal solution. All constraints are satisfied.", true};
      }
      if (method == SolverMethod::Grg) {
        return {"converged", "Solver converged to a locally optimal solution. All constraints are satisfied.", true};
      }
      // Reached by the Evolutionary method, the other two having returned above. Its stop reason
      // separates a search that ran out of improvement from a population that converged.
      if (o.stop_reason == StopReason::NoImprovement) {
        return {"cannotImprove", "Solver stopped when the best solution stopped improving. All constraints are satisfied.", true};
      }
      return {"converged", "The population converged. The best solution found satisfies all constraints.", true};
    case Result::Infeasible:
      return {"infeasible", "Solver could not find a solution that satisfies all constraints.", false};
    case Result::Unbounded:
      return {"unbounded", "The objective can grow without limit: the problem is unbounded.", false};
    case Result::LimitWithoutFeasible:
      return {"iterationLimit", "Solver stopped at its evaluation limit without finding a feasible solution.", false};
  }
  // Covers a `result` value outside the enumerators above, so that the function returns on every
  // path.
  return {"infeasible", "Solver could not find a solution that satisfies all constraints.", false};
}

/// What one run keeps: the point in the variable cells (when `keep`) and the model in the sheet.
struct SolverRun {
  bool keep = false;
  // Empty when the solve gave no usable point; the commit then leaves the cells alone even if
  // `keep` is set.
  std::optional<std::vector<double>> point;
  std::size_t sheet = 0;
  std::vector<core::CellRef> variables;
  bool save_model = false;
  SolverModel model;
};

// Cell values and saved model go through a single commit_edit call, so they form one edit. An
// error returned inside the lambda comes back as this function's status.
EngineStatus commit_solver_result(Engine& engine, const SolverRun& run) {
  auto done = engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (run.keep && run.point) {
      // The index was fixed when the model was parsed, so it is tested against the workbook being
      // edited before it is used as a subscript.
      if (run.sheet >= txn.workbook.sheet_count()) return std::unexpected(failed_error_from_str("no such sheet"));
      model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[run.sheet]);
      for (std::size_t i = 0; i < std::min(run.point->size(), run.variables.size()); ++i) {
        const core::CellRef v = run.variables[i];
        // The whole cell is replaced, so its current style index is read and passed along; without
        // that the variable cell would lose its formatting.
        sheet.set_cell(v.row, v.col, model::Cell{point_cell_value((*run.point)[i]), nullptr, sheet.style_index_at(v.row, v.col)});
      }
      // Lists the variable cells whether or not the new value differs from the old one.
      for (const core::CellRef v : run.variables) txn.changed.push_back({run.sheet, v.row, v.col});
    }
    // Independent of the point: a model that proved infeasible is still saved when `save_model` is
    // set.
    if (run.save_model) save_model(txn.workbook, run.model);
    return JsonValue(nullptr);
  });
  if (!done) return std::unexpected(std::move(done).error());
  return {};
}

// Keys are bare A1 names without a sheet, which is enough because the variables share the model's
// sheet. The shorter of the two lists sets the length.
JsonValue cell_map(const std::vector<core::CellRef>& cells, std::span<const double> values) {
  JsonValue out = JsonValue::object();
  for (std::size_t i = 0; i < std::min(cells.size(), values.size()); ++i) out[cells[i].to_a1()] = number_or_null(values[i]);
  return out;
}

EngineResult<JsonValue> run_data_solver(Engine& engine, const JsonValue& given) {
  // Read for its checks alone; the typed record is dropped. The later steps read the raw JSON
  // because it can be overlaid on a saved model.
  TB_TRY_STATUS(read_params<SolverParams>(given));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  JsonValue params = given.is_object() ? given : JsonValue::object();
  if (flag(params, "saved", false)) {
    auto saved = load_model(*doc->workbook, doc->workbook->active_sheet);
    if (!saved) return std::unexpected(failed_error_from_str("This sheet has no saved Solver model."));
    // The given parameters go on top: a saved maxEvaluations of 20000 with {saved: true,
    // maxEvaluations: 500} runs with 500.
    params = overlaid(std::move(*saved), params);
  }
  // Tested after the overlay, so a saved objective counts. Without one the call still succeeds: it
  // queues the dialog and returns the saved model, or null if the sheet has none.
  if (!has_objective(params)) {
    auto saved = load_model(*doc->workbook, doc->workbook->active_sheet);
    engine.ui_requests.emplace_back(DialogRequest{"solver", JsonValue::object(), "`objective`"});
    return JsonValue{{"model", saved ? std::move(*saved) : JsonValue(nullptr)}};
  }

  TB_TRY(const SolverModel model, parse_params(engine, params));
  const std::uint64_t limit = evaluation_limit_param(params);
  const double optimality = integer_optimality_param(params);
  const bool keep = flag(params, "keep", true);
  const bool save = flag(params, "saveModel", true);
  TB_TRY(const auto reports, parse_reports("data.solver", params));
  const SolverBounds bounds = derive_bounds(model);

  // Pending background work is finished before the start values and the snapshot are taken, so
  // both come from the same settled document; `doc` is fetched again for that reason.
  if (engine.background_running()) engine.finish_background();
  TB_TRY(doc, std::as_const(engine).active_document());
  const model::Sheet* sheet = doc->workbook->sheet(model.sheet);
  std::vector<double> start;
  start.reserve(model.variables.size());
  for (const core::CellRef v : model.variables) {
    const double x = sheet ? value_as_number(sheet->value_at(v.row, v.col)) : 0.0;
    // Cells that do not read as a finite number start from 0. The result's `original` map is built
    // from this vector, so it shows 0 for them too.
    start.push_back(std::isfinite(x) ? x : 0.0);
  }

  // The search works on a snapshot, and the sheet is written only by commit_solver_result. That is
  // why `keep` false needs no step to put old values back: the cells have not been touched.
  SolverContext context{WhatIfSnapshot::from_document(*doc), model.variables, bounds.rows, model.sheet, model.objective,
                        0, limit};
  context.snapshot.graph.budget = engine.recalc_budget;
  // One missing bound on one variable is enough to refuse. With a lower bound of 0, "A1 <= 10"
  // gives the range 0 to 10 and passes, while no upper limit fails here, before an evaluation is
  // spent or the model saved.
  if (model.method == SolverMethod::Evolutionary && model.evolutionary.require_bounds &&
      (std::ranges::any_of(bounds.lower, [](double x) { return !std::isfinite(x); }) ||
       std::ranges::any_of(bounds.upper, [](double x) { return !std::isfinite(x); }))) {
    return std::unexpected(failed_error_from_str(
        "The Evolutionary method needs a lower and an upper bound on every variable cell (constraints such as "
        "\"A1:A3 <= 10\"), or requireBounds: false."));
  }
  const SolveOutcome outcome = solve(context, model.goal, model.target, model.method, start, bounds.lower, bounds.upper,
                                     bounds.integer, optimality, model.evolutionary);
  Status status = status_of(outcome, model.method);
  // Copied before objective_at_point gets the same context, so the reported count covers the solve
  // itself.
  const std::uint64_t evaluations = context.evaluations;

  // An objective that is no number has no best value: whatever a method ended on, or why it
  // found nothing, that is what to say.
  std::optional<std::vector<double>> point;
  JsonValue objective(nullptr);
  if (status.point) {
    // The objective is worked out again at the final point. No value at all keeps the point and
    // reports a null objective; a value that is NaN or infinite drops the point.
    const auto value = objective_at_point(context, outcome.point);
    if (value && !std::isfinite(*value)) {
      status = kObjectiveNotNumber;
    } else {
      point = outcome.point;
      if (value) objective = number_or_null(*value);
    }
  } else if (context.objective_was_number.has_value() && !*context.objective_was_number) {
    // An unset `objective_was_number` leaves the method's status as it is; this line needs a
    // recorded false.
    status = kObjectiveNotNumber;
  }
  // Says that a solution was written to the cells, not that the numbers differ: a solve ending on
  // its starting point still gives true.
  const bool changed = point.has_value() && keep;
  if (changed || save) {
    // The initialiser follows the field order of SolverRun. `keep` and `save` are both bool, so
    // swapping them would compile and exchange their effects. With `keep` false and `save` true
    // the commit runs for the model alone.
    TB_TRY_STATUS(commit_solver_result(engine, {keep, point, model.sheet, model.variables, save, model}));
  }
  TB_TRY(doc, std::as_const(engine).active_document());
  JsonValue result{{"status", status.word},
                   {"message", status.message},
                   {"objective", objective},
                   {"values", point ? cell_map(model.variables, *point) : JsonValue::object()},
                   {"original", cell_map(model.variables, start)},
                   {"model", model_to_params(*doc->workbook, model)},
                   {"evaluations", evaluations},
                   {"changed", changed}};
  // Reports asked for without a usable point are skipped without an error, and the result then has
  // no `reports` key.
  if (reports && point) {
    const SolverReportInput input{start, *point, std::string(status.message), model, bounds, limit};
    TB_TRY(const std::vector<std::string> names, write_reports(engine, *reports, input));
    JsonValue list = JsonValue::array();
    for (const std::string& name : names) list.push_back(name);
    result["reports"] = std::move(list);
  }
  return result;
}

// The current values with the `key` map of the parameters written over them.
EngineResult<std::vector<double>> report_values_param(const JsonValue& params, std::string_view key,
                                                      const SolverModel& model, std::vector<double> values) {
  const auto it = params.find(std::string(key));
  // An absent key gives back the incoming values unchanged. A null value is not the same as
  // absent: it fails the object test below.
  if (it == params.end()) return values;
  const auto invalid = [](std::string message) {
    return std::unexpected(EngineError::invalid_params_msg(kReportSubject, std::move(message)));
  };
  if (!it->is_object()) return invalid("`" + std::string(key) + "` must map cells to numbers");
  for (auto member = it->begin(); member != it->end(); ++member) {
    const std::string& name = member.key();
    std::string bare;
    for (char ch : name) {
      // Dollar signs are dropped, so "$B$2" names the same cell as "B2".
      if (ch != '$') bare += ch;
    }
    const auto prefix = core::parse_cell_prefix(bare);
    // The name has to be used up completely: "B2:B4" starts with a cell but leaves ":B4" over, so
    // it is refused.
    if (!prefix || !prefix->rest.empty()) return invalid("not a cell: `" + name + "`");
    const auto found = std::ranges::find_if(model.variables, [&](core::CellRef v) {
      return v.row == prefix->row && v.col == prefix->col;
    });
    if (found == model.variables.end()) return invalid("`" + name + "` is not a variable cell");
    // The type is tested first, so the conversion to double runs on numbers only.
    const bool number = member->is_number() && std::isfinite(member->get<double>());
    if (!number) return invalid("`" + std::string(key) + "." + name + "` must be a number");
    // The position found in `model.variables` is used directly as the index, so `values` must come
    // in with one entry per variable, in the same order.
    values[static_cast<std::size_t>(found - model.variables.begin())] = member->get<double>();
  }
  return values;
}

// Runs no solve: it rebuilds the model and bounds, pairs them with values from the parameters or
// the cells, and passes them to the report writer.
EngineResult<JsonValue> run_data_solver_report(Engine& engine, const JsonValue& given) {
  TB_TRY(const SolverReportParams p, read_params<SolverReportParams>(given));
  const JsonValue params = given.is_object() ? given : JsonValue::object();
  TB_TRY(const auto kinds, parse_reports(kReportSubject, params));
  // An absent `reports` and an empty list get separate messages; without at least one kind there
  // is nothing to write.
  if (!kinds) return std::unexpected(EngineError::invalid_params_msg(kReportSubject, "missing `reports` (answer, limits)"));
  if (kinds->empty()) return std::unexpected(EngineError::invalid_params_msg(kReportSubject, "`reports` is empty (answer, limits)"));
  TB_TRY(const Document* doc, std::as_const(engine).active_document());

  JsonValue model_params;
  // A null `model` counts as not given and falls through to the saved model.
  const bool model_given = p.model.value && !p.model.value->is_null();
  if (model_given) {
    if (!p.model.value->is_object()) {
      return std::unexpected(EngineError::invalid_params_msg(kReportSubject, "`model` must be data.solver params"));
    }
    model_params = *p.model.value;
  } else {
    // A sheet without a saved model contributes an empty object, so the model then has to come
    // entirely from the given parameters.
    model_params = overlaid(load_model(*doc->workbook, doc->workbook->active_sheet).value_or(JsonValue::object()), params);
  }
  TB_TRY(const SolverModel model, parse_params(engine, model_params));
  const SolverBounds bounds = derive_bounds(model);
  TB_TRY(doc, std::as_const(engine).active_document());
  const model::Sheet* sheet = doc->workbook->sheet(model.sheet);
  // Here a missing sheet ends the command, whereas run_data_solver starts from zeros.
  if (sheet == nullptr) return std::unexpected(EngineError::no_workbook());

  std::vector<double> current;
  // Values are kept as read, without the replacement by 0 that run_data_solver makes for
  // non-finite ones.
  for (const core::CellRef v : model.variables) current.push_back(value_as_number(sheet->value_at(v.row, v.col)));
  TB_TRY(const std::vector<double> final_values, report_values_param(params, "values", model, current));
  std::vector<double> original = final_values;
  if (params.contains("original")) {
    // A partial `original` map is laid over the current cells, not over `values`. With B2 = 1 and
    // B3 = 2, `values` {B2: 5} gives 5, 2 and `original` {B3: 7} gives 1, 7; with no `original` it
    // would be 5, 2.
    TB_TRY(original, report_values_param(params, "original", model, current));
  }
  const std::string message = core::take_chars(p.message.value_or(""), kMaxMessageChars);
  // The evaluation limit comes from the model's parameters, so a limit inside a given `model`
  // applies rather than one placed beside it.
  const SolverReportInput input{original, final_values, message, model, bounds, evaluation_limit_param(model_params)};
  TB_TRY(const std::vector<std::string> names, write_reports(engine, *kinds, input));
  JsonValue list = JsonValue::array();
  for (const std::string& name : names) list.push_back(name);
  return JsonValue{{"sheets", std::move(list)}};
}

}  // namespace

// The `.params` texts are plain strings that nothing here ties to the code. A change to a key, a
// default or a status word in status_of has to be repeated in them by hand, while `params_spec`
// follows the records.
std::vector<CommandSpec> solver_command_table() {
  return {
      {.id = "data.solver", .label = "Solver…", .menu = {"Data", "Analysis"},
       .params = R"({objective: "B10" (formula cell), goal?: max|min|value (default max), value?: number (for goal value), variables: "B2:B4,D1" (≤200 constant cells, same sheet), constraints?: ["B5 <= 10", "B2:B4 >= C2:C4", "B2 int", "B3 bin", {lhs: "B6", op: "=", rhs: 3 | "C6"}], nonNegative?: bool (default true: variables without a lower bound get 0), method?: grg|simplex|evolutionary (default grg), populationSize?: 100, mutationRate?: 0.075, randomSeed?: 0 (a fixed seed, so runs repeat), convergence?: 0.0001, generationsWithoutImprovement?: 50, requireBounds?: bool (default true: every variable needs both bounds; false searches within ±100 of the start) (Evolutionary options), keep?: bool (default true; false restores the original values), saveModel?: bool (default true: hidden solver_* names), maxEvaluations?: 20000, integerOptimality?: percent (default 0), saved?: bool (solve the sheet's saved model; other params override), reports?: [answer|limits] (written on new sheets when a solution is found)} → {status: optimal|converged|cannotImprove|iterationLimit|infeasible|unbounded|notLinear|objectiveNotNumber, message, objective, values: {cell: value}, original: {cell: value}, model: the model as params, evaluations, changed, reports?: [sheet names]}. No `objective` → {model: the saved model} (the menu opens the dialog).)",
       .enabled = enabled_when_workbook_open, .run = run_data_solver, .params_spec = &SolverParams::record_spec},
      {.id = "data.solverReport", .label = "Solver Reports",
       .params = R"({reports: [answer|limits], values?: {cell: number} (the solution; default the variable cells' current values), original?: {cell: number} (the values before solving; default `values`), message?: text (the result line), model?: data.solver params (default the sheet's saved model, with any data.solver params given here over it)} → {sheets: [names]}. Writes Answer and Limits reports on new sheets before the model's sheet; Limits needs Simplex LP or GRG Nonlinear and no integer constraints. data.solver's result can be passed as is.)",
       .enabled = enabled_when_workbook_open, .run = run_data_solver_report,
       .params_spec = &SolverReportParams::record_spec},
  };
}

}  // namespace tabulon::engine::solver
