/*
 * Keeps a Solver model in the workbook as defined names scoped to its sheet, and turns models into
 * JSON parameters. `save_model` writes references in absolute form with the sheet name, through
 * `qualify_refs`; `load_model` strips both again with `unqualify_refs` and returns parameters, not
 * a model, with defaults for several missing names. The two must agree on the numeric codes for
 * goal, relation, method and flags. `model_to_params` builds the same kind of JSON straight from a
 * model in memory.
 */
#include "cmd/solver/solver_store.hpp"
#include "tabulon/engine/solver_model.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "tabulon/core/typed_input.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine::solver {

namespace {

std::string_view trim_spaces(std::string_view s) {
  const auto space = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Ignores case, so "Solver_Adj" matches too; `save_model` uses this to decide which names to
// delete.
bool starts_with_solver(std::string_view name) {
  constexpr std::string_view kPrefix = "solver_";
  if (name.size() < kPrefix.size()) return false;
  for (std::size_t i = 0; i < kPrefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != kPrefix[i]) return false;
  }
  return true;
}

// Absent text, text that isn't a number and non-finite values all give nothing, which lets callers
// supply a default with `value_or`.
std::optional<double> read_number(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  const auto parsed = core::parse_number_text(trim_spaces(*text), false);
  if (!parsed || !std::isfinite(parsed->number)) return std::nullopt;
  return parsed->number;
}

const char* relation_op(ConstraintRelation r) {
  switch (r) {
    case ConstraintRelation::Le: return "<=";
    case ConstraintRelation::Eq: return "=";
    case ConstraintRelation::Ge: return ">=";
    case ConstraintRelation::Int: return "int";
    case ConstraintRelation::Bin: return "bin";
  }
  return "";
}

std::string constraint_text(const SolverConstraint& c) {
  return c.lhs_text + " " + relation_op(c.relation) +
         (c.relation == ConstraintRelation::Int || c.relation == ConstraintRelation::Bin ? "" : " " + c.rhs_text);
}

const char* method_word(SolverMethod m) {
  switch (m) {
    case SolverMethod::Simplex: return "simplex";
    case SolverMethod::Grg: return "grg";
    case SolverMethod::Evolutionary: return "evolutionary";
  }
  return "grg";
}

}  // namespace

// Writes the shortest digits that read back as the same double, without an exponent: 1e21 becomes
// a 1 with 21 zeros. The buffer has to hold the longest such text, more than 300 characters for
// the largest and smallest doubles. Negative zero is written as 0.
std::string number_text(double x) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x == 0.0 ? 0.0 : x, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// Rewrites each comma-separated piece as an absolute reference on the given sheet, so with S as
// the quoted name "B2:B4, D1" becomes "S!$B$2:$B$4,S!$D$1". A sheet prefix already present is
// replaced, and empty or unreadable pieces are left out.
std::string qualify_refs(std::string_view sheet_name, std::string_view text) {
  const std::string sheet = quote_sheet_name_for_ref(sheet_name);
  std::string out;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string_view piece = trim_spaces(text.substr(at, comma - at));
    at = comma + 1;
    if (piece.empty()) continue;
    const auto range = core::RangeRef::parse_a1(split_sheet_prefix(piece).rest);
    if (!range) continue;
    const auto abs = [](core::CellRef c) { return "$" + core::column_letters(c.col) + "$" + std::to_string(std::uint64_t{c.row} + 1); };
    if (!out.empty()) out += ',';
    out += sheet + "!" + abs(range->start);
    if (range->start != range->end) out += ":" + abs(range->end);
  }
  return out;
}

// Drops sheet prefixes and dollar signs: "S!$B$2:$B$4,S!$D$1" becomes "B2:B4,D1". Pieces aren't
// parsed, and empty ones keep their comma.
std::string unqualify_refs(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  bool first = true;
  while (at <= text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string_view piece = trim_spaces(text.substr(at, comma - at));
    at = comma + 1;
    if (!first) out += ',';
    first = false;
    for (char ch : split_sheet_prefix(piece).rest) {
      if (ch != '$') out += ch;
    }
  }
  return out;
}

void save_model(model::Workbook& book, const SolverModel& m) {
  if (m.sheet >= book.sheet_count()) return;
  const std::string sheet_name = book.sheet(m.sheet)->name;
  // Old names go first, because numbered ones would outlive a shorter model: after saving three
  // constraints and then one, `solver_lhs2` and `solver_lhs3` must not remain.
  std::erase_if(book.names, [&](const model::DefinedName& d) { return d.scope == m.sheet && starts_with_solver(d.name); });
  const auto put = [&](std::string name, std::string formula) {
    book.names.push_back({std::move(name), m.sheet, std::move(formula), "", true});
  };
  put("solver_opt", qualify_refs(sheet_name, m.objective.to_a1()));
  put("solver_typ", m.goal == SolverGoal::Max ? "1" : m.goal == SolverGoal::Min ? "2" : "3");
  put("solver_val", m.goal == SolverGoal::ValueOf ? number_text(m.target) : "0");
  put("solver_adj", qualify_refs(sheet_name, m.variables_text));
  for (std::size_t k = 0; k < m.constraints.size(); ++k) {
    const SolverConstraint& c = m.constraints[k];
    const std::string n = std::to_string(k + 1);
    put("solver_lhs" + n, qualify_refs(sheet_name, c.lhs_text));
    // The code is the enumerator's value plus one. `load_model` reads 1 as <=, 2 as =, 3 as >=, 4
    // as int and 5 as bin, so reordering `ConstraintRelation` would change what saved models mean.
    put("solver_rel" + n, std::to_string(static_cast<int>(c.relation) + 1));
    std::string rhs;
    if (c.relation == ConstraintRelation::Int) rhs = "\"integer\"";
    else if (c.relation == ConstraintRelation::Bin) rhs = "\"binary\"";
    else if (const double* x = std::get_if<double>(&c.rhs)) rhs = number_text(*x);
    else rhs = qualify_refs(sheet_name, c.rhs_text);
    put("solver_rhs" + n, std::move(rhs));
  }
  put("solver_num", std::to_string(m.constraints.size()));
  put("solver_neg", m.non_negative ? "1" : "2");
  put("solver_eng", m.method == SolverMethod::Grg ? "1" : m.method == SolverMethod::Simplex ? "2" : "3");
  if (m.method == SolverMethod::Evolutionary) {
    put("solver_ssz", std::to_string(m.evolutionary.population_size));
    put("solver_mrt", number_text(m.evolutionary.mutation_rate));
    put("solver_rsd", std::to_string(m.evolutionary.random_seed));
    put("solver_rbv", m.evolutionary.require_bounds ? "1" : "2");
  }
  put("solver_ver", "3");
}

std::optional<JsonValue> load_model(const model::Workbook& book, std::size_t sheet) {
  const auto read = [&](std::string_view name) { return named_text(book.names, sheet, name); };
  const auto trimmed_is = [&](std::string_view name, std::string_view want) {
    const auto t = read(name);
    return t && trim_spaces(*t) == want;
  };
  const auto opt = read("solver_opt");
  if (!opt) return std::nullopt;
  const std::string objective = unqualify_refs(*opt);
  if (objective.empty()) return std::nullopt;

  JsonValue out = JsonValue::object();
  out["objective"] = objective;
  // A missing or unknown code falls back to "max", as the method further down falls back to "grg".
  out["goal"] = trimmed_is("solver_typ", "2") ? "min" : trimmed_is("solver_typ", "3") ? "value" : "max";
  out["value"] = read_number(read("solver_val")).value_or(0.0);
  out["variables"] = unqualify_refs(read("solver_adj").value_or(""));
  // The count comes from workbook text, so it is clamped to bound the loop and keep the cast in
  // range; a fraction is cut off.
  const double count = std::clamp(read_number(read("solver_num")).value_or(0.0), 0.0, 1000.0);
  JsonValue constraints = JsonValue::array();
  for (std::size_t k = 1; k <= static_cast<std::size_t>(count); ++k) {
    const std::string n = std::to_string(k);
    const auto lhs = read("solver_lhs" + n);
    const auto rel = read("solver_rel" + n);
    if (!lhs || !rel) continue;
    const std::string_view r = trim_spaces(*rel);
    // An entry with an unknown relation code is skipped, and the later ones are still read.
    if (r.size() != 1 || r[0] < '1' || r[0] > '5') continue;
    const std::string left = unqualify_refs(*lhs);
    if (r[0] == '4' || r[0] == '5') {
      constraints.push_back(left + (r[0] == '4' ? " int" : " bin"));
      continue;
    }
    const std::string rhs = read("solver_rhs" + n).value_or("");
    // A number keeps its stored text, anything else is treated as references. Left "S!$B$2:$B$4",
    // code 1 and right "100" give "B2:B4 <= 100".
    const std::string right = read_number(rhs) ? rhs : unqualify_refs(rhs);
    constraints.push_back(left + (r[0] == '1' ? " <= " : r[0] == '2' ? " = " : " >= ") + right);
  }
  out["constraints"] = std::move(constraints);
  // Only an explicit 2 switches this off; a missing name counts as true.
  out["nonNegative"] = !trimmed_is("solver_neg", "2");
  out["method"] = trimmed_is("solver_eng", "2") ? "simplex" : trimmed_is("solver_eng", "3") ? "evolutionary" : "grg";
  if (const auto v = read_number(read("solver_ssz"))) out["populationSize"] = *v;
  if (const auto v = read_number(read("solver_mrt"))) out["mutationRate"] = *v;
  if (const auto v = read_number(read("solver_rsd"))) out["randomSeed"] = *v;
  // Left out when the name is absent, so whoever reads the parameters can tell unset from false.
  if (read("solver_rbv")) out["requireBounds"] = !trimmed_is("solver_rbv", "2");
  return out;
}

JsonValue model_to_params(const model::Workbook& book, const SolverModel& m) {
  JsonValue out = JsonValue::object();
  const model::Sheet* sheet = book.sheet(m.sheet);
  out["objective"] = (sheet ? quote_sheet_name_for_ref(sheet->name) : std::string()) + "!" + m.objective.to_a1();
  out["goal"] = m.goal == SolverGoal::Max ? "max" : m.goal == SolverGoal::Min ? "min" : "value";
  // JSON has no NaN or infinity, so a non-finite target becomes null.
  out["value"] = std::isfinite(m.target) ? JsonValue(m.target) : JsonValue(nullptr);
  out["variables"] = m.variables_text;
  JsonValue constraints = JsonValue::array();
  for (const SolverConstraint& c : m.constraints) constraints.push_back(constraint_text(c));
  out["constraints"] = std::move(constraints);
  out["nonNegative"] = m.non_negative;
  out["method"] = method_word(m.method);
  if (m.method == SolverMethod::Evolutionary) {
    const EvolutionaryOptions& e = m.evolutionary;
    out["populationSize"] = e.population_size;
    out["mutationRate"] = std::isfinite(e.mutation_rate) ? JsonValue(e.mutation_rate) : JsonValue(nullptr);
    out["randomSeed"] = e.random_seed;
    out["convergence"] = e.convergence;
    out["generationsWithoutImprovement"] = e.generations_without_improvement;
    out["requireBounds"] = e.require_bounds;
  }
  return out;
}

}  // namespace tabulon::engine::solver

namespace tabulon::engine {

std::optional<JsonValue> saved_solver_model(const model::Workbook& book, std::size_t sheet) {
  return solver::load_model(book, sheet);
}

}  // namespace tabulon::engine
