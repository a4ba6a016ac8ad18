/*
 * Turns a finished solve into report sheets. `write_reports` checks the workbook, builds each
 * requested report as a list of loose cells, picks its sheet name and hands the whole set to one
 * edit. The Answer report evaluates the model at the original and the final point, while the
 * Limits report runs two further solves per variable; both work on snapshots of the document. Rows
 * and columns count from 0 throughout. An error while a report is being built returns before that
 * edit, so no sheet has been added by then.
 */
#include "cmd/solver/solver_reports.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "cmd/solver/simplex.hpp"
#include "cmd/solver/solver_store.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::solver {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint32_t kMaxReportNumber = 10000;
// Widths of columns A to H: a narrow margin in A, then the seven columns B to H that the widest
// table, the Limits one, fills.
constexpr float kColumnWidths[] = {14, 110, 140, 120, 120, 120, 120, 120};
using Result = SolveOutcome::Result;

// A short or missing value list gives NaN, which `report_number` later shows as #VALUE!, instead
// of an out-of-range read.
double at_or_nan(const std::vector<double>& list, std::size_t i) { return i < list.size() ? list[i] : kNaN; }

core::Value text(std::string_view s) { return core::Value::text_from_str(s); }

// Numbers and errors don't count as labels, nor does empty or all-whitespace text, so `cell_label`
// keeps searching past them.
std::optional<std::string> cell_text_if_nonblank(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  const core::Value v = sheet.value_at(row, col);
  if (!v.is_text()) return std::nullopt;
  const std::string s(v.as_text());
  if (std::ranges::all_of(s, [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; })) {
    return std::nullopt;
  }
  return s;
}

std::string address(core::CellRef c) { return absolute_a1_ref(c.row, c.col); }

std::string_view method_name(SolverMethod m) {
  switch (m) {
    case SolverMethod::Simplex: return "Simplex LP";
    case SolverMethod::Grg: return "GRG Nonlinear";
    case SolverMethod::Evolutionary: return "Evolutionary";
  }
  return "GRG Nonlinear";
}

SolverContext context_for(const Engine& engine, const Document& doc, const SolverReportInput& in) {
  SolverContext ctx{WhatIfSnapshot::from_document(doc), in.model.variables, in.bounds.rows, in.model.sheet,
                    in.model.objective};
  ctx.snapshot.graph.budget = engine.recalc_budget;
  return ctx;
}

EngineResult<std::vector<ReportCell>> answer_report(const Engine& engine, const Document& doc,
                                                    const SolverReportInput& in) {
  const SolverModel& m = in.model;
  const model::Sheet& sheet = *doc.workbook->sheet(m.sheet);
  WhatIfSnapshot snapshot = WhatIfSnapshot::from_document(doc);
  snapshot.graph.budget = engine.recalc_budget;
  const std::vector<core::CellRef> objective_only{m.objective};
  const double before = at_or_nan(values_at_point(snapshot, m, in.original_values, objective_only), 0);

  // Order matters: the objective, then for each constraint its left cells followed by its right
  // cells. The constraint loop further down walks `after` the same way through `next`, starting at
  // 1. With objective F1 and B2:B3 <= D2:D3, index 0 is F1, 1 and 2 are B2 and B3, 3 and 4 are D2
  // and D3.
  std::vector<core::CellRef> reads{m.objective};
  for (const SolverConstraint& c : m.constraints) {
    reads.insert(reads.end(), c.lhs.begin(), c.lhs.end());
    if (const auto* cells = std::get_if<std::vector<core::CellRef>>(&c.rhs)) reads.insert(reads.end(), cells->begin(), cells->end());
  }
  const std::vector<double> after = values_at_point(snapshot, m, in.final_values, reads);
  std::size_t next = 1;

  std::vector<ReportCell> cells;
  report_title_rows(cells, SolverReportKind::Answer, sheet.name);
  cells.push_back({text("Result: " + in.message), 3, 0, false});
  cells.push_back({text("Engine: " + std::string(method_name(m.method))), 4, 0, false});
  const std::string goal = m.goal == SolverGoal::Max   ? "Max"
                           : m.goal == SolverGoal::Min ? "Min"
                                                       : "Value Of " + number_text(m.target);
  cells.push_back({text("Objective Cell (" + goal + ")"), 6, 0, true});
  std::uint32_t r = report_table(cells, 7, {"Cell", "Name", "Original Value", "Final Value"},
                                 {{text(address(m.objective)), text(cell_label(sheet, m.objective.row, m.objective.col)),
                                   report_number(before), report_number(at_or_nan(after, 0))}});

  std::vector<std::vector<core::Value>> variables;
  for (std::size_t j = 0; j < m.variables.size(); ++j) {
    const core::CellRef v = m.variables[j];
    // The integer flag is read just as zero or nonzero, so the word Binary has to come from a Bin
    // constraint on the cell, and is tested first.
    const bool binary = std::ranges::any_of(m.constraints, [&](const SolverConstraint& c) {
      return c.relation == ConstraintRelation::Bin &&
             std::ranges::any_of(c.lhs, [&](core::CellRef l) { return l.row == v.row && l.col == v.col; });
    });
    const bool integer = j < in.bounds.integer.size() && in.bounds.integer[j] != 0;
    variables.push_back({text(address(v)), text(cell_label(sheet, v.row, v.col)),
                         report_number(at_or_nan(in.original_values, j)), report_number(at_or_nan(in.final_values, j)),
                         text(binary ? "Binary" : integer ? "Integer" : "Contin")});
  }
  cells.push_back({text("Variable Cells"), r, 0, true});
  r = report_table(cells, r + 1, {"Cell", "Name", "Original Value", "Final Value", "Integer"}, variables);

  std::vector<std::vector<core::Value>> constraints;
  for (const SolverConstraint& c : m.constraints) {
    std::vector<double> left, right;
    // Values are consumed for Int and Bin constraints too, so that `next` stands at the following
    // constraint's first value on the next pass.
    for (std::size_t k = 0; k < c.lhs.size(); ++k) left.push_back(at_or_nan(after, next++));
    const auto* right_cells = std::get_if<std::vector<core::CellRef>>(&c.rhs);
    if (right_cells) {
      for (std::size_t k = 0; k < right_cells->size(); ++k) right.push_back(at_or_nan(after, next++));
    }
    for (std::size_t k = 0; k < c.lhs.size(); ++k) {
      const core::CellRef cell = c.lhs[k];
      std::string formula = address(cell);
      std::string status = "Binding";
      double slack = 0.0;
      if (c.relation == ConstraintRelation::Int || c.relation == ConstraintRelation::Bin) {
        formula += c.relation == ConstraintRelation::Int ? "=Integer" : "=Binary";
      } else {
        double rhs = kNaN;
        std::string rhs_text;
        if (const double* constant = std::get_if<double>(&c.rhs)) {
          rhs = *constant;
          rhs_text = core::format_general_number(*constant);
        } else if (right_cells && !right_cells->empty()) {
          // Pairs cells by position and falls back to the first right cell when the right side is
          // shorter: B2:B4 <= D1 compares B2, B3 and B4 with D1 in turn.
          const std::size_t at = k < right_cells->size() ? k : 0;
          rhs = at_or_nan(right, at);
          rhs_text = address((*right_cells)[at]);
        }
        formula += (c.relation == ConstraintRelation::Le ? "<=" : c.relation == ConstraintRelation::Eq ? "=" : ">=") + rhs_text;
        const double d = std::fabs(left[k] - rhs);
        // The tolerance grows with the right side, so small rounding differences still count as
        // binding. For a limit of 100 it is 101 * 0.000001 = 0.000101: a left value of 99.99995 is
        // Binding with slack 0, while 99.5 is Not Binding with slack 0.5. Equalities keep Binding
        // and 0.
        if (c.relation != ConstraintRelation::Eq && d > (std::fabs(rhs) + 1.0) * 0.000001) {
          status = "Not Binding";
          slack = d;
        }
      }
      constraints.push_back({text(address(cell)), text(cell_label(sheet, cell.row, cell.col)), report_number(left[k]),
                             text(formula), text(status), report_number(slack)});
    }
  }
  cells.push_back({text("Constraints"), r, 0, true});
  report_table(cells, r + 1, {"Cell", "Name", "Cell Value", "Formula", "Status", "Slack"}, constraints);
  return cells;
}

// Solves twice per variable, with that variable itself as the objective and the others held at
// their final values, then evaluates the real objective at the point found. Integer or binary
// models and the Evolutionary method are refused before any evaluation.
EngineResult<std::vector<ReportCell>> limits_report(const Engine& engine, const Document& doc,
                                                    const SolverReportInput& in) {
  const SolverModel& m = in.model;
  if (std::ranges::any_of(in.bounds.integer, [](std::uint8_t f) { return f != 0; })) {
    return std::unexpected(failed_error_from_str("The Limits report doesn't apply to models with integer or binary constraints."));
  }
  if (m.method == SolverMethod::Evolutionary) {
    return std::unexpected(failed_error_from_str("The Limits report is available for Simplex LP and GRG Nonlinear."));
  }
  const model::Sheet& sheet = *doc.workbook->sheet(m.sheet);
  SolverContext ctx = context_for(engine, doc, in);
  const std::size_t n = m.variables.size();
  std::vector<double> final_values(n);
  for (std::size_t j = 0; j < n; ++j) final_values[j] = at_or_nan(in.final_values, j);

  ctx.evaluation_limit = 1;
  const auto at_final = evaluate_model(ctx, final_values);
  const double objective = at_final ? at_final->objective : kNaN;
  // Splits the evaluation allowance over the 2n solves, with n + 3 as the floor for each. Four
  // variables and 20000 evaluations give 20000 / 8 = 2500; 100 variables and 1000 evaluations
  // would give 5, so 103 applies. The inner max avoids dividing by zero without variables.
  const std::uint64_t per_solve =
      std::max<std::uint64_t>(n + 3, in.max_evaluations / std::max<std::uint64_t>(2 * n, 1));

  std::vector<std::vector<core::Value>> rows;
  for (std::size_t j = 0; j < n; ++j) {
    std::vector<core::Value> row{text(address(m.variables[j])),
                                 text(cell_label(sheet, m.variables[j].row, m.variables[j].col)),
                                 report_number(final_values[j])};
    for (const SolverGoal goal : {SolverGoal::Min, SolverGoal::Max}) {
      // Equal lower and upper bounds pin the other variables; only entry j gets its real bounds
      // back.
      std::vector<double> lower = final_values, upper = final_values;
      lower[j] = at_or_nan(in.bounds.lower, j);
      upper[j] = at_or_nan(in.bounds.upper, j);
      // An index makes variable j the quantity to optimise, in place of the model's objective
      // cell. The count restarts so that each solve has its full share.
      ctx.objective = j;
      ctx.evaluations = 0;
      ctx.evaluation_limit = per_solve;
      const SolveOutcome o = solve(ctx, goal, 0.0, m.method, final_values, lower, upper, in.bounds.integer, 0.0,
                                   m.evolutionary);
      if (o.result == Result::Solved && !o.not_linear) {
        row.push_back(report_number(j < o.point.size() ? o.point[j] : kNaN));
        ctx.objective = m.objective;
        // Grants one evaluation beyond those already counted, as the solve may have used up its
        // share. The test against the maximum keeps the sum from wrapping to 0.
        ctx.evaluation_limit = ctx.evaluations == std::numeric_limits<std::uint64_t>::max() ? ctx.evaluations
                                                                                             : ctx.evaluations + 1;
        const auto e = evaluate_model(ctx, o.point);
        row.push_back(report_number(e ? e->objective : kNaN));
      } else {
        // Two cells are pushed on this path as well, otherwise the Max results would slide into
        // the Min columns. A solved result flagged `not_linear` also shows #N/A.
        row.push_back(o.result == Result::Unbounded ? text("Unbounded") : core::Value::error(core::CellError::NA));
        row.push_back(core::Value{});
      }
    }
    rows.push_back(std::move(row));
  }

  std::vector<ReportCell> cells;
  report_title_rows(cells, SolverReportKind::Limits, sheet.name);
  report_table(cells, 3, {"Objective Cell", "Name", "Value"},
               {{text(address(m.objective)), text(cell_label(sheet, m.objective.row, m.objective.col)),
                 report_number(objective)}});
  report_table(cells, 6,
               {"Variable Cell", "Name", "Value", "Lower Limit", "Objective Result", "Upper Limit", "Objective Result"},
               rows);
  return cells;
}

EngineStatus commit_solver_reports(Engine& engine, const std::vector<ReportSheet>& sheets, std::size_t model_sheet) {
  auto done = engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::Style bold_style = txn.workbook.styles.get(0);
    bold_style.font.bold = true;
    const std::uint32_t bold = txn.workbook.styles.intern(std::move(bold_style));
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      // Sheet i goes to `model_sheet + i`, which keeps report order. With the model at index 2 and
      // two reports, they land at 2 and 3 and the model moves to 4.
      auto placed = txn.workbook.insert_sheet(model_sheet + i, sheets[i].name);
      if (!placed) return std::unexpected(failed_error_from_str(placed.error().message));
      model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[*placed]);
      for (const ReportCell& cell : sheets[i].cells) {
        // Missing labels and blank objective results leave no cell behind.
        if (cell.value.is_empty() || (cell.value.is_text() && cell.value.as_text().empty())) continue;
        sheet.set_cell(cell.row, cell.col, model::Cell{cell.value, nullptr, cell.bold ? bold : 0u});
      }
      for (std::uint32_t col = 0; col < std::size(kColumnWidths); ++col) {
        model::LineInfo& info = sheet.cols[col];
        info.size = kColumnWidths[col];
        info.custom = true;
      }
    }
    txn.structural = true;
    return JsonValue(nullptr);
  });
  if (!done) return std::unexpected(std::move(done).error());
  return {};
}

}  // namespace

core::Value report_number(double x) {
  if (!std::isfinite(x)) return core::Value::error(core::CellError::Value);
  // Negative zero compares equal to 0.0, so it is swapped for plain zero.
  return core::Value::number(x == 0.0 ? 0.0 : x);
}

void report_title_rows(std::vector<ReportCell>& cells, SolverReportKind kind, std::string_view sheet_name) {
  cells.push_back({text(kind == SolverReportKind::Answer ? "Merrow Tessel Answer Report" : "Merrow Tessel Limits Report"),
                   0, 0, true});
  cells.push_back({text("Worksheet: " + std::string(sheet_name)), 1, 0, false});
}

std::uint32_t report_table(std::vector<ReportCell>& cells, std::uint32_t start,
                           const std::vector<std::string_view>& headers,
                           const std::vector<std::vector<core::Value>>& rows) {
  for (std::size_t h = 0; h < headers.size(); ++h) {
    cells.push_back({text(headers[h]), start, static_cast<std::uint32_t>(1 + h), true});
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Computed in 64 bits so the sum can't wrap before the check; rows past the sheet's last row
    // are dropped.
    const std::uint64_t row = std::uint64_t{start} + 1 + i;
    if (row > core::kLastRow) break;
    for (std::size_t k = 0; k < rows[i].size(); ++k) {
      cells.push_back({rows[i][k], static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(1 + k), false});
    }
  }
  // Header, rows and one gap: start 7 with one row uses 7 and 8, leaves 9 empty and returns 10 for
  // the next heading.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{start} + rows.size() + 2, core::kLastRow));
}

// Workbook names are compared without regard to ASCII case, so an existing "answer report 1"
// blocks number 1. `write_reports` passes the names already picked in this run as `chosen`, so two
// Answer reports get different numbers.
std::optional<std::string> free_report_sheet_name(SolverReportKind kind, std::uint32_t n, const model::Workbook& book,
                                                  const std::vector<std::string>& chosen) {
  std::string name = std::string(kind == SolverReportKind::Answer ? "Answer" : "Limits") + " Report " + std::to_string(n);
  for (std::size_t i = 0; i < book.sheet_count(); ++i) {
    if (core::eq_ignore_ascii_case(book.sheet(i)->name, name)) return std::nullopt;
  }
  if (std::ranges::find(chosen, name) != chosen.end()) return std::nullopt;
  return name;
}

// Searches outwards from the cell and stops at the nearest usable text on each side. For D5 with
// "Total" in A5, numbers in B5 and C5, and "Cost" in D4, the label is "Total Cost"; with one side
// missing it is the other alone, with both missing it is empty. At row or column 0 the loop body
// doesn't run.
std::string cell_label(const model::Sheet& sheet, std::uint32_t row, std::uint32_t col) {
  std::optional<std::string> row_label, col_label;
  for (std::uint32_t c = col; c-- > 0 && !row_label;) row_label = cell_text_if_nonblank(sheet, row, c);
  for (std::uint32_t r = row; r-- > 0 && !col_label;) col_label = cell_text_if_nonblank(sheet, r, col);
  if (row_label && col_label) return *row_label + " " + *col_label;
  return row_label ? *row_label : col_label.value_or("");
}

EngineResult<std::vector<std::string>> write_reports(Engine& engine, const std::vector<SolverReportKind>& kinds,
                                                     const SolverReportInput& input) {
  if (kinds.empty()) return std::vector<std::string>{};
  // Comes before the document is fetched, so the snapshots are taken after the background work has
  // been finished.
  if (engine.background_running()) engine.finish_background();
  TB_TRY(const Document* doc, engine.active_document());
  if (doc->workbook->protected_structure) {
    return std::unexpected(failed_error_from_str("The workbook is protected and cannot be changed."));
  }
  // Both report builders dereference the sheet at this index without a check of their own.
  if (input.model.sheet >= doc->workbook->sheet_count()) return std::unexpected(EngineError::no_workbook());

  std::vector<ReportSheet> sheets;
  std::vector<std::string> names;
  for (const SolverReportKind kind : kinds) {
    auto cells = kind == SolverReportKind::Answer ? answer_report(engine, *doc, input) : limits_report(engine, *doc, input);
    if (!cells) return std::unexpected(std::move(cells).error());
    std::optional<std::string> name;
    for (std::uint32_t n = 1; n <= kMaxReportNumber && !name; ++n) name = free_report_sheet_name(kind, n, *doc->workbook, names);
    if (!name) return std::unexpected(failed_error_from_str("Too many report sheets."));
    names.push_back(*name);
    sheets.push_back({*name, std::move(*cells)});
  }
  const std::size_t model_sheet = input.model.sheet;
  TB_TRY_STATUS(commit_solver_reports(engine, sheets, model_sheet));
  // Fetched again after the edit, this time mutable, since `doc` was taken before it and is const.
  TB_TRY(Document * after, engine.active_document());
  // The per-sheet view states stay aligned with the sheets (when they are kept at all).
  for (std::size_t i = 0; i < sheets.size() && !after->sheet_views.empty(); ++i) {
    // Follows the positions used by `commit_solver_reports`, capped so the insertion point is at
    // most the end of the list.
    const std::size_t at = std::min(model_sheet + i, after->sheet_views.size());
    after->sheet_views.insert(after->sheet_views.begin() + static_cast<std::ptrdiff_t>(at), Selection::single({}));
  }
  return names;
}

}  // namespace tabulon::engine::solver
