/*
 * Turns the JSON parameters of a solver request into a checked SolverModel, or the first error
 * met. parse_params picks the active workbook and hands over to parse_params_in, which settles the
 * objective first because its sheet becomes the default and the required sheet for variables and
 * constraints. Variables come next, since integer and binary constraints are checked against them.
 * References share one parser and numeric texts another, so the same spelling rules hold
 * throughout. The evaluation limit, integer tolerance and report list are read by separate
 * functions that do not touch the model.
 */
#include "cmd/solver/solver_params.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>

#include "tabulon/core/typed_input.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine::solver {

namespace {

constexpr std::string_view kSubject = "data.solver";
// Counted before repeated cells are removed, so B2:B4,B3 uses four of these.
constexpr std::uint64_t kMaxVariables = 200;
// Applies to each side of a constraint on its own and again to the left sides of all constraints
// together.
constexpr std::uint64_t kMaxConstraintCells = 1000;

// Used for malformed parameters; `failure` below carries the messages about a model that can be
// read but not accepted.
std::unexpected<EngineError> invalid(std::string message) {
  return std::unexpected(EngineError::invalid_params_msg(kSubject, std::move(message)));
}
std::unexpected<EngineError> failure(std::string_view message) {
  return std::unexpected(failed_error_from_str(message));
}

std::string_view trim(std::string_view s) {
  const auto space = [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

// The first of the keys whose value is a JSON string.
std::optional<std::string> text_member(const JsonValue& params, std::initializer_list<const char*> keys) {
  // Looking up a key needs an object, so any other JSON value counts as having none of the keys. A
  // key that holds something other than a string is passed over and the next one is tried.
  if (!params.is_object()) return std::nullopt;
  for (const char* key : keys) {
    const auto it = params.find(key);
    if (it != params.end() && it->is_string()) return it->get<std::string>();
  }
  return std::nullopt;
}

std::optional<double> json_number(const JsonValue& v) {
  if (v.is_number()) {
    const double x = v.get<double>();
    return std::isfinite(x) ? std::optional(x) : std::nullopt;
  }
  // Numbers sent as text are accepted under the same rules as numbers typed in a constraint.
  if (v.is_string()) return number_from_text(v.get<std::string>());
  return std::nullopt;
}

// The shortest text that reads back as the same number, never with an exponent.
std::string plain_number_text(double x) {
  // Fixed notation can be long: the largest double has 309 digits before the point and the
  // smallest ones need over 320 places after it, which 400 characters hold.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x == 0.0 ? 0.0 : x, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

std::string ticked(std::string_view s) { return "`" + std::string(s) + "`"; }

}  // namespace

std::optional<double> number_from_text(std::string_view text) {
  const auto parsed = core::parse_number_text(trim(text), false);
  // Text that parses to an infinite number is treated as no number.
  if (!parsed || !std::isfinite(parsed->number)) return std::nullopt;
  return parsed->number;
}

// Expands a comma-separated list of cells and ranges row by row, keeping order and repeats,
// because constraint sides are paired by position. A piece without a sheet name belongs to
// `default_sheet`, not to the sheet of the piece before it: with Sheet1 as the default,
// Sheet2!A1,B1 is refused as spanning two sheets.
std::expected<ReferenceCells, EngineError> parse_reference_cells(const model::Workbook& book, std::string_view text,
                                                                 std::size_t default_sheet, std::uint64_t limit) {
  ReferenceCells out;
  std::optional<std::size_t> first_sheet;
  std::size_t at = 0;
  while (at <= text.size()) {
    // With no comma left the piece runs to the end of the text, and `at` then moves past the size
    // and ends the loop.
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string_view piece = trim(text.substr(at, comma - at));
    at = comma + 1;
    // Stray commas are tolerated: A1,,B2 gives two cells.
    if (piece.empty()) continue;
    const SheetPrefix prefix = split_sheet_prefix(piece);
    std::size_t sheet = default_sheet;
    if (prefix.sheet) {
      const auto found = book.sheet_index(*prefix.sheet);
      if (!found) return invalid("no sheet named " + ticked(*prefix.sheet));
      sheet = *found;
    }
    if (first_sheet && *first_sheet != sheet) return invalid("all cells of a reference must be on one sheet");
    first_sheet = sheet;
    const auto range = core::RangeRef::parse_a1(prefix.rest);
    if (!range) return invalid("not a reference: " + ticked(piece));
    const std::uint64_t count = range->cell_count();
    // Checked before the range is expanded, so an oversized reference costs no memory. Testing
    // `count` alone first also keeps the sum from wrapping.
    if (count > limit || count + out.cells.size() > limit) return invalid("too many cells (at most " + std::to_string(limit) + ")");
    for (std::uint32_t r = range->start.row; r <= range->end.row; ++r) {
      for (std::uint32_t c = range->start.col; c <= range->end.col; ++c) out.cells.push_back({r, c});
    }
  }
  // Reached for empty text or commas alone. Past this point at least one piece was accepted, so
  // `first_sheet` is set.
  if (out.cells.empty()) return invalid("not a reference: " + ticked(text));
  out.sheet = *first_sheet;
  return out;
}

std::optional<ConstraintRelation> parse_relation_word(std::string_view word) {
  const std::string w = lower(trim(word));
  if (w == "<=" || w == "=<" || w == "le" || w == "≤") return ConstraintRelation::Le;
  if (w == "=" || w == "==" || w == "eq") return ConstraintRelation::Eq;
  if (w == ">=" || w == "=>" || w == "ge" || w == "≥") return ConstraintRelation::Ge;
  if (w == "int" || w == "integer") return ConstraintRelation::Int;
  if (w == "bin" || w == "binary") return ConstraintRelation::Bin;
  return std::nullopt;
}

// Never fails: a missing or unreadable option keeps its default, and a number outside its range is
// moved to the nearest end.
EvolutionaryOptions parse_evolutionary_options(const JsonValue& params) {
  EvolutionaryOptions o;
  const auto read = [&](const char* key) -> std::optional<double> {
    if (!params.is_object() || !params.contains(key)) return std::nullopt;
    return json_number(params[key]);
  };
  const auto whole = [](double x, double lo, double hi) {
    // Clamping comes before the conversion because casting a double that does not fit the integer
    // type is undefined. For the population, 150.9 gives 150 and 3 gives 10.
    return static_cast<std::uint64_t>(std::trunc(std::clamp(x, lo, hi)));
  };
  if (auto v = read("populationSize")) o.population_size = whole(*v, 10, 1000);
  if (auto v = read("mutationRate")) o.mutation_rate = std::clamp(*v, 0.0, 1.0);
  if (auto v = read("randomSeed")) o.random_seed = whole(*v, 0, 4294967295.0);
  if (auto v = read("convergence")) o.convergence = std::clamp(*v, 0.0, 1.0);
  if (auto v = read("generationsWithoutImprovement")) o.generations_without_improvement = whole(*v, 1, 100000);
  if (params.is_object() && params.contains("requireBounds") && params["requireBounds"].is_boolean()) {
    o.require_bounds = params["requireBounds"].get<bool>();
  }
  return o;
}

// Accepts either a string or an object and brings both to the same left text, relation and right
// value, after which one path checks them. The relation decides whether a right side is needed at
// all.
std::expected<SolverConstraint, EngineError> parse_constraint(const model::Workbook& book, const JsonValue& element,
                                                              std::size_t sheet) {
  SolverConstraint c;
  std::optional<ConstraintRelation> relation;
  std::string rhs_text;
  const JsonValue* rhs = nullptr;
  // Owns the right side cut from a string, so that `rhs` can point to it just as it points into an
  // object element.
  JsonValue rhs_holder;
  if (element.is_string()) {
    const std::string text = element.get<std::string>();
    // Two-character operators must be tried before the plain equals sign below, which would
    // otherwise split B5 <= 10 after the < and leave a broken left side. Operators are tried in
    // list order, not by their position in the text.
    static constexpr std::string_view kOps[] = {"<=", ">=", "=<", "=>", "≤", "≥", "=="};
    for (std::string_view op : kOps) {
      const std::size_t at = text.find(op);
      if (at == std::string::npos) continue;
      c.lhs_text = trim(std::string_view(text).substr(0, at));
      rhs_holder = std::string(trim(std::string_view(text).substr(at + op.size())));
      relation = parse_relation_word(op);
      break;
    }
    if (!relation) {
      if (const std::size_t at = text.find('='); at != std::string::npos) {
        c.lhs_text = trim(std::string_view(text).substr(0, at));
        rhs_holder = std::string(trim(std::string_view(text).substr(at + 1)));
        relation = ConstraintRelation::Eq;
      }
    }
    if (!relation) {
      const std::string_view t = trim(text);
      const std::string low = lower(t);
      const std::pair<std::string_view, ConstraintRelation> words[] = {{"integer", ConstraintRelation::Int},
                                                                        {"binary", ConstraintRelation::Bin},
                                                                        {"int", ConstraintRelation::Int},
                                                                        {"bin", ConstraintRelation::Bin}};
      // Handles forms such as B2:B4 int, where the relation is a suffix and the rest is the
      // reference.
      for (const auto& [word, rel] : words) {
        if (low.ends_with(word)) {
          c.lhs_text = trim(t.substr(0, t.size() - word.size()));
          relation = rel;
          break;
        }
      }
      // The left text is still empty both when no word matched and when the word stood alone, so
      // one test covers both and `relation` is set from here on.
      if (c.lhs_text.empty()) return invalid("not a constraint: " + ticked(text));
    }
    rhs = &rhs_holder;
  } else if (element.is_object()) {
    c.lhs_text = text_member(element, {"lhs", "cell", "range"}).value_or("");
    const std::string word = text_member(element, {"op", "relation"}).value_or("");
    relation = parse_relation_word(word);
    if (!relation) return invalid("unknown constraint relation " + ticked(word));
    // With neither key present `rhs` stays null, which is fine for int and bin and reported
    // further down for the other relations.
    if (element.contains("rhs")) rhs = &element["rhs"];
    else if (element.contains("value")) rhs = &element["value"];
  } else {
    return invalid("a constraint is a string like \"B5 <= 10\" or {lhs, op, rhs}");
  }
  c.relation = *relation;

  auto left = parse_reference_cells(book, c.lhs_text, sheet, kMaxConstraintCells);
  if (!left) return std::unexpected(left.error());
  // Cells are stored without their sheet, so one from another sheet would later be read from the
  // wrong place.
  if (left->sheet != sheet) return failure("Constraint cells must be on the objective cell's sheet.");
  c.lhs = std::move(left->cells);
  // Returns before the right side is looked at, so anything given there is ignored.
  if (c.relation == ConstraintRelation::Int || c.relation == ConstraintRelation::Bin) {
    c.rhs = RhsAbsent{};
    return c;
  }
  if (rhs && rhs->is_number()) {
    const double x = rhs->get<double>();
    c.rhs = x;
    c.rhs_text = plain_number_text(x);
    return c;
  }
  if (!rhs || !rhs->is_string()) return invalid("missing the constraint's right side");
  // This view points into the JSON string, which outlives it; what the constraint keeps is copied.
  std::string_view text = trim(rhs->get_ref<const std::string&>());
  while (!text.empty() && text.front() == '=') text.remove_prefix(1);
  text = trim(text);
  c.rhs_text = text;
  // Tried before references, so a right side of 10 is a constant and C5 goes on to the cell
  // parser.
  if (const auto x = number_from_text(text)) {
    c.rhs = *x;
    return c;
  }
  auto right = parse_reference_cells(book, text, sheet, kMaxConstraintCells);
  if (!right) return std::unexpected(right.error());
  if (right->sheet != sheet) return failure("Constraint cells must be on the objective cell's sheet.");
  // One right-hand cell is compared with the whole left range. Otherwise B2:B4 needs three cells
  // on the right, matched in order.
  if (right->cells.size() != 1 && right->cells.size() != c.lhs.size()) {
    return failure("The constraint's two sides must be the same size (or the right side one cell).");
  }
  c.rhs = std::move(right->cells);
  return c;
}

// Checks run in a fixed order and stop at the first problem, so a request with several mistakes
// reports one. Nothing is written to the workbook.
std::expected<SolverModel, EngineError> parse_params_in(const model::Workbook& book, const JsonValue& params) {
  SolverModel m;
  const std::string objective_text = text_member(params, {"objective", "setObjective", "set"}).value_or("");
  // The limit of 1 makes a range fail here too, and every parse error is replaced by the same
  // message.
  auto objective = parse_reference_cells(book, objective_text, book.active_sheet, 1);
  if (!objective || objective->cells.size() != 1) return failure("The objective must be a single cell.");
  m.sheet = objective->sheet;
  m.objective = objective->cells[0];
  const model::Sheet* sheet = book.sheet(m.sheet);
  const auto cell = sheet->cell(m.objective.row, m.objective.col);
  // Without a formula the objective could not respond to the variables. It also keeps the
  // objective from being a variable, as those must not hold formulas.
  if (!cell || !cell->formula) return failure("The objective cell must contain a formula.");

  // `goal` takes precedence over `to`, and max applies when neither holds a string.
  const std::string goal = lower(text_member(params, {"goal"}).value_or(text_member(params, {"to"}).value_or("max")));
  if (goal == "max" || goal == "maximum" || goal == "maximize") m.goal = SolverGoal::Max;
  else if (goal == "min" || goal == "minimum" || goal == "minimize") m.goal = SolverGoal::Min;
  else if (goal == "value" || goal == "valueof" || goal == "value of") m.goal = SolverGoal::ValueOf;
  else return invalid("unknown goal " + ticked(goal) + " (max, min or value)");
  if (m.goal == SolverGoal::ValueOf) {
    const auto target = params.contains("value") ? json_number(params["value"]) : std::nullopt;
    if (!target) return invalid("goal `value` needs a number in `value`");
    m.target = *target;
  }

  m.variables_text = text_member(params, {"variables", "changing", "byChanging"}).value_or("");
  auto vars = parse_reference_cells(book, m.variables_text, m.sheet, kMaxVariables);
  if (!vars) {
    // Depends on the wording of the limit message in parse_reference_cells; rewording it there
    // would turn this case into the general reference error.
    if (vars.error().second.starts_with("too many")) return failure("Too many variable cells (at most 200).");
    return failure("The variable cells must be a reference like B2:B4.");
  }
  if (vars->sheet != m.sheet) return failure("The variable cells must be on the objective cell's sheet.");
  for (core::CellRef v : vars->cells) {
    // The first occurrence keeps its place, and that order fixes which coordinate of a point
    // belongs to which cell. A repeat would give one cell two coordinates.
    if (std::ranges::none_of(m.variables, [&](core::CellRef w) { return w.row == v.row && w.col == v.col; })) {
      m.variables.push_back(v);
    }
  }
  for (core::CellRef v : m.variables) {
    const auto c = sheet->cell(v.row, v.col);
    // An empty cell passes. A formula is refused because trial values replace the content of these
    // cells.
    if (c && c->formula) return failure("Variable cells must hold constants, not formulas.");
  }

  if (params.contains("constraints")) {
    const JsonValue& list = params["constraints"];
    if (!list.is_array()) return invalid("`constraints` must be an array");
    if (list.size() > 1000) return failure("Too many constraints (at most 1000).");
    std::uint64_t cells = 0;
    for (const JsonValue& element : list) {
      auto c = parse_constraint(book, element, m.sheet);
      if (!c) return std::unexpected(c.error());
      cells += c->lhs.size();
      // Adds up over all constraints: two ranges of 600 cells each pass on their own but fail
      // together.
      if (cells > kMaxConstraintCells) return failure("Too many constraints (at most 1000 cells).");
      if (c->relation == ConstraintRelation::Int || c->relation == ConstraintRelation::Bin) {
        for (core::CellRef l : c->lhs) {
          // derive_bounds relies on this check, as it skips an int or bin relation on any other
          // cell.
          if (std::ranges::none_of(m.variables, [&](core::CellRef w) { return w.row == l.row && w.col == l.col; })) {
            return failure("Integer and binary constraints must be on variable cells.");
          }
        }
      }
      m.constraints.push_back(std::move(*c));
    }
  }
  // A value that is not a boolean is ignored and the default of true stays.
  if (params.contains("nonNegative") && params["nonNegative"].is_boolean()) m.non_negative = params["nonNegative"].get<bool>();

  std::string method = lower(text_member(params, {"method"}).value_or("grg"));
  // Dropping separators lets one spelling cover several: GRG Nonlinear, grg_nonlinear and
  // grg-nonlinear all become grgnonlinear. Names compared below must therefore contain none.
  std::erase_if(method, [](char ch) { return ch == ' ' || ch == '_' || ch == '-'; });
  if (method == "lp" || method == "linear" || method == "simplex" || method == "simplexlp") m.method = SolverMethod::Simplex;
  else if (method == "grg" || method == "nonlinear" || method == "grgnonlinear") m.method = SolverMethod::Grg;
  else if (method == "evo" || method == "genetic" || method == "evolutionary") m.method = SolverMethod::Evolutionary;
  else return invalid("unknown method " + ticked(method) + " (grg, simplex or evolutionary)");
  m.evolutionary = parse_evolutionary_options(params);
  return m;
}

std::expected<SolverModel, EngineError> parse_params(const Engine& engine, const JsonValue& params) {
  // Also covers an empty document list, where any active index is out of range.
  if (engine.active >= engine.documents.size()) return std::unexpected(EngineError::no_workbook());
  return parse_params_in(*engine.documents[engine.active].workbook, params);
}

namespace {

// Stricter than json_number: a number given as text counts as missing here, so callers fall back
// to their defaults.
std::optional<double> finite_json_number(const JsonValue& params, const char* key) {
  if (!params.is_object()) return std::nullopt;
  const auto it = params.find(key);
  if (it == params.end() || !it->is_number()) return std::nullopt;
  const double x = it->get<double>();
  return std::isfinite(x) ? std::optional(x) : std::nullopt;
}

}  // namespace

std::uint64_t evaluation_limit_param(const JsonValue& params) {
  constexpr std::uint64_t kDefault = 20000, kMost = 200000;
  const auto x = finite_json_number(params, "maxEvaluations");
  // Zero, negative and fractional values below 1 give the default rather than a limit of one.
  if (!x || *x < 1) return kDefault;
  // The cap is applied while the value is still a double, so a huge request cannot overflow the
  // conversion: 2.9 gives 2 and 1e300 gives 200000.
  return static_cast<std::uint64_t>(std::min(std::trunc(*x), static_cast<double>(kMost)));
}

double integer_optimality_param(const JsonValue& params) {
  // Takes a percentage and returns a fraction: 5 becomes 0.05, 250 is held to 1, and a missing
  // value gives 0.
  return std::clamp(finite_json_number(params, "integerOptimality").value_or(0.0), 0.0, 100.0) / 100.0;
}

std::expected<std::optional<std::vector<SolverReportKind>>, EngineError> parse_reports(std::string_view subject,
                                                                                      const JsonValue& params) {
  // An absent `reports` gives an empty optional, whereas an empty array gives an empty list, so
  // the caller can tell the two apart.
  if (!params.is_object() || !params.contains("reports")) return std::optional<std::vector<SolverReportKind>>{};
  const JsonValue& list = params["reports"];
  if (!list.is_array()) {
    return std::unexpected(EngineError::invalid_params(subject, "`reports` must be an array of answer and limits"));
  }
  std::vector<SolverReportKind> kinds;
  for (const JsonValue& e : list) {
    // An element that is not a string becomes an empty word and is refused like any unknown name.
    const std::string word = e.is_string() ? lower(trim(e.get<std::string>())) : "";
    std::optional<SolverReportKind> kind;
    if (word == "answer") kind = SolverReportKind::Answer;
    if (word == "limits") kind = SolverReportKind::Limits;
    if (!kind) {
      return std::unexpected(
          EngineError::invalid_params_msg(subject, "unknown report " + e.dump() + " (answer or limits)"));
    }
    // Repeats are dropped and the order of first mention is kept.
    if (std::ranges::find(kinds, *kind) == kinds.end()) kinds.push_back(*kind);
  }
  return std::optional(std::move(kinds));
}

}  // namespace tabulon::engine::solver
