// data.analysisToolPak: picks a tool by id or label, lets it compute its report, then places
// the report at a cell or on a new sheet and writes it as static values in one edit.
#include "cmd/analysis/analysis_commands.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "cmd/analysis/analysis_tools.hpp"
#include "helpers/whatif_readers.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/txn.hpp"
#include "tabulon/model/style.hpp"

namespace tabulon::jsonbook {

// Reads a flag written as a JSON string, boolean or number, choosing by the next character after
// white space. The value is kept as given; param_flag decides later whether it means true.
template <>
struct Codec<engine::analysis::FlagParam> {
  static ReadStatus read(Reader& reader, engine::analysis::FlagParam& out) {
    const int next = reader.peek_ws();
    if (next == '"') {
      auto text = reader.take_string();
      if (!text) return std::unexpected(std::move(text).error());
      out.given = std::string(*text);
      return {};
    }
    if (next == 't' || next == 'f') {
      auto flag = reader.read_bool();
      if (!flag) return std::unexpected(std::move(flag).error());
      out.given = *flag;
      return {};
    }
    // Anything that is neither a string nor starts like a boolean goes to the number reader, whose
    // error is passed on for other kinds of JSON.
    auto number = reader.read_f64();
    if (!number) return std::unexpected(std::move(number).error());
    out.given = *number;
    return {};
  }
};
// The declared kinds have to match the three branches of the Codec above.
template <>
struct ShapeOf<engine::analysis::FlagParam> {
  static constexpr FieldShape shape{json_kind::kBoolean | json_kind::kNumber | json_kind::kString};
};

}  // namespace tabulon::jsonbook

namespace tabulon::engine::analysis {

// Ties each JSON key to its member. Some inputs have two keys: `output` is preferred to
// `outputRange` in resolve_output, and `range` to `input` in the shared input readers.
const jsonbook::RecordSpec& AnalysisParams::record_spec() {
  using P = AnalysisParams;
  return describe_params<P>(
      "AnalysisParams",
      std::array{param<&P::tool>("tool"),
                 param<&P::output>("output"),
                 param<&P::output_range>("outputRange"),
                 param<&P::output_to>("outputTo"),
                 param<&P::new_sheet>("newSheet"),
                 param<&P::overwrite>("overwrite"),
                 param<&P::labels>("labels"),
                 param<&P::grouped_by>("groupedBy"),
                 param<&P::range>("range"),
                 param<&P::input>("input"),
                 param<&P::summary>("summary"),
                 param<&P::confidence>("confidence"),
                 param<&P::kth_largest>("kthLargest"),
                 param<&P::kth_smallest>("kthSmallest"),
                 param<&P::bins>("bins"),
                 param<&P::bin_range>("binRange"),
                 param<&P::pareto>("pareto"),
                 param<&P::cumulative>("cumulative"),
                 param<&P::input_y>("inputY"),
                 param<&P::y>("y"),
                 param<&P::input_x>("inputX"),
                 param<&P::x>("x"),
                 param<&P::constant_zero>("constantZero"),
                 param<&P::residuals>("residuals"),
                 param<&P::standardized_residuals>("standardizedResiduals"),
                 param<&P::normal_probability>("normalProbability"),
                 param<&P::interval>("interval"),
                 param<&P::damping>("damping"),
                 param<&P::standard_errors>("standardErrors"),
                 param<&P::range1>("range1"),
                 param<&P::range2>("range2"),
                 param<&P::alpha>("alpha"),
                 param<&P::hypothesized_difference>("hypothesizedDifference"),
                 param<&P::difference>("difference")});
}

namespace {

// One tool: `id` is what the result reports back, `label` is the name shown to people, and `run`
// computes the report without placing it.
struct ToolRow {
  std::string_view id;
  std::string_view label;
  ToolRun run;
};

// The order here is the order of the list returned when no tool is given. Ids and labels are
// matched after normalising, and the first hit wins, so a new entry needs names that stay distinct
// without punctuation and case.
constexpr ToolRow kTools[] = {
    {"anovaSingle", "Anova: Single Factor", anova_single_factor},
    {"correlation", "Correlation", correlation_matrix},
    {"covariance", "Covariance", covariance_matrix},
    {"descriptive", "Descriptive Statistics", descriptive_statistics},
    {"exponentialSmoothing", "Exponential Smoothing", exponential_smoothing},
    {"fTest", "F-Test Two-Sample for Variances", f_test},
    {"histogram", "Histogram", histogram},
    {"movingAverage", "Moving Average", moving_average_tool},
    {"rankPercentile", "Rank and Percentile", rank_percentile},
    {"regression", "Regression", regression},
    {"tTestPaired", "t-Test: Paired Two Sample for Means", t_test_paired},
    {"tTestEqual", "t-Test: Two-Sample Assuming Equal Variances", t_test_equal},
    {"tTestUnequal", "t-Test: Two-Sample Assuming Unequal Variances", t_test_unequal},
};

// Used for parameters that cannot be accepted as given, while failure() below covers requests that
// the workbook's state or the sheet's limits rule out.
EngineError refused(std::string message) { return EngineError::invalid_params_here(std::move(message)); }
EngineError failure(std::string message) { return failed_error_from_str(std::move(message)); }

// Letters and digits only, lower-cased: "t-Test: Paired …" and "ttestpaired…" meet.
std::string normalise_tool_name(std::string_view text) {
  std::string out;
  for (char c : text) {
    // The cast matters because std::isalnum is undefined for negative values, which bytes of
    // non-ASCII text can be where char is signed.
    if (std::isalnum(static_cast<unsigned char>(c))) out.push_back(core::ascii_lower(c));
  }
  return out;
}

// Compares the normalised text with both id and label, so "T-Test paired" becomes "ttestpaired"
// and finds tTestPaired by its id. Text without letters or digits becomes empty and matches
// nothing.
const ToolRow* find_tool(std::string_view given) {
  const std::string wanted = normalise_tool_name(given);
  for (const ToolRow& row : kTools) {
    if (normalise_tool_name(row.id) == wanted || normalise_tool_name(row.label) == wanted) return &row;
  }
  return nullptr;
}

std::optional<std::string> resolve_output(const AnalysisParams& p) {
  // `output` wins whenever it is present, even if blank; a blank `output` therefore counts as no
  // output and does not fall back to `outputRange`.
  const std::optional<std::string>& chosen = p.output ? p.output : p.output_range;
  if (!chosen) return std::nullopt;
  const std::string_view text = core::trim_white_space(*chosen);
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

// Where the report goes: an existing sheet's cell, or A1 of a sheet appended under `new_name`.
struct Placement {
  std::optional<std::size_t> sheet;
  std::string new_name;
  core::CellRef origin;
  core::RangeRef area;
  std::vector<core::CellRef> occupied;
};

// With outputTo "range" an output is required, and with "newSheet" any output is ignored. Any
// other value acts as if it were absent: the output is used if there is one, otherwise a new
// sheet. Nothing is changed here; the sheet is inserted only during the commit.
EngineResult<Placement> choose_destination(const model::Workbook& workbook, const AnalysisParams& p) {
  const std::string to = p.output_to ? core::ascii_lower(*p.output_to) : std::string();
  std::optional<std::string> output;
  if (to == "range") {
    output = resolve_output(p);
    if (!output) return std::unexpected(refused("missing `output` (the output range)"));
  } else if (to != "newsheet") {
    output = resolve_output(p);
  }
  Placement place;
  if (output) {
    TB_TRY(const SheetRange read, read_range_text(workbook, *output));
    place.sheet = read.sheet;
    // Only the top-left cell counts, so "E1:G9" places the report at E1 and its size comes from
    // the report alone.
    place.origin = read.range.start;
    return place;
  }
  // Structure protection is tested only on this path, since writing to an existing sheet adds no
  // sheet.
  if (workbook.protected_structure) return std::unexpected(failure("The workbook is protected and cannot be changed."));
  std::string name;
  if (p.new_sheet) name = std::string(core::trim_white_space(*p.new_sheet));
  // A blank name is treated like a missing one and gets an unused name. The chosen name is
  // validated here, before any edit begins.
  if (name.empty()) name = workbook.unused_sheet_name();
  if (auto valid = model::validate_sheet_name(workbook, name, std::nullopt); !valid) {
    return std::unexpected(failure(valid.error().message));
  }
  place.new_name = std::move(name);
  return place;
}

// Cells of the area that hold something; a cell picture alone marks the origin.
std::vector<core::CellRef> occupied_cells(const model::Sheet& sheet, core::RangeRef area) {
  std::vector<core::CellRef> out;
  for (const model::CellEntry& entry : sheet.cells.iter_range_stored(area)) {
    // A formula counts even when its value is empty, while a cell that has only a style does not
    // count as data.
    if (!entry.cell.value.is_empty() || entry.cell.formula) out.push_back({entry.row, entry.col});
  }
  // Pictures are looked at only when no cell holds data. Marking the origin is enough to make the
  // caller ask for `overwrite`.
  if (out.empty()) {
    const auto picture = std::ranges::find_if(sheet.cell_pictures, [&](const auto& p) { return area.contains(p.first); });
    if (picture != sheet.cell_pictures.end()) out.push_back(area.start);
  }
  return out;
}

// Writes the finished report inside one commit_edit call, in a fixed order: find or insert the
// sheet, derive the percent styles, clear the old content, write the report, then move the view if
// the sheet is new.
EngineResult<JsonValue> commit_data_analysis_toolpak(Engine& engine, const ToolReport& report, const Placement& place,
                                                     const ToolRow& tool, std::uint32_t rows, std::uint32_t cols) {
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    std::size_t index = 0;
    if (place.sheet) {
      index = *place.sheet;
    } else {
      // Appending at the end keeps the indexes of the existing sheets unchanged.
      auto inserted = txn.workbook.insert_sheet(txn.workbook.sheets.size(), place.new_name);
      if (!inserted) return std::unexpected(failure(inserted.error().message));
      index = *inserted;
      txn.structural = true;
    }
    // Taken only now because the index of a new sheet is not known before the insertion.
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[index]);
    const core::CellRef o = place.origin;
    std::vector<WrittenCell> percent;
    percent.reserve(report.percent_cells.size());
    for (const Offset& at : report.percent_cells) {
      // The style already at the target cell is the base, so the percent format is added to the
      // formatting found there instead of replacing it.
      percent.push_back({o.row + at.first, o.col + at.second, sheet.style_index_at(o.row + at.first, o.col + at.second)});
    }
    model::StyleTable& styles = txn.workbook.styles;
    const auto percent_styles = written_cell_styles(percent, [&](std::uint32_t style) {
      // Works on a copy, because other cells may share the same style entry; interning the copy
      // gives the index to use for the percent cell.
      model::Style derived = styles.get(style);
      derived.num_fmt = model::make_format_code("0.00%");
      return styles.intern(std::move(derived));
    });
    // The report is sparse, so old values in its gaps would survive next to the new ones unless
    // they were cleared first. Only content goes; the style index is written back.
    for (const core::CellRef& c : place.occupied) {
      std::optional<model::Cell> held = sheet.cell(c.row, c.col);
      // An occupied position may have no stored cell, as when a picture marked the origin, so its
      // style is then looked up by position.
      const std::uint32_t style = held ? held->style : sheet.style_index_at(c.row, c.col);
      sheet.set_cell(c.row, c.col, model::Cell{core::Value(), nullptr, style});
      txn.changed.push_back({index, c.row, c.col});
    }
    for (const auto& [at, value] : report.cells) {
      const std::uint32_t row = o.row + at.first;
      const std::uint32_t col = o.col + at.second;
      const auto restyled = percent_styles.find({row, col});
      const std::uint32_t style = restyled != percent_styles.end() ? restyled->second : sheet.style_index_at(row, col);
      // The null formula makes the result static: later changes to the input do not update the
      // report.
      sheet.set_cell(row, col, model::Cell{value, nullptr, style});
      txn.changed.push_back({index, row, col});
    }
    // A new sheet becomes the active one with a fresh selection; output to an existing sheet
    // leaves the active sheet and selection as they were.
    if (!place.sheet) {
      txn.workbook.active_sheet = index;
      txn.selection = Selection::single({});
    }
    // `rows` and `cols` are at least 1, so the subtraction cannot wrap, even for an empty report.
    const core::RangeRef area{o, {o.row + rows - 1, o.col + cols - 1}};
    return JsonValue{{"tool", std::string(tool.id)},
                     {"sheet", sheet.name},
                     {"range", area.to_a1()},
                     {"rows", rows},
                     {"cols", cols}};
  });
}

// Computes first and writes last: read the parameters, find the tool, run it, measure the report,
// choose and check the destination, then commit. Every refusal before the commit leaves the
// workbook's cells unchanged, and an error in the tool's input is reported before one in the
// destination.
EngineResult<JsonValue> run_data_analysis_tool_pak(Engine& engine, const JsonValue& params) {
  TB_TRY(const AnalysisParams p, read_params<AnalysisParams>(params));
  const std::string_view given = p.tool ? core::trim_white_space(*p.tool) : std::string_view();
  // A missing or blank tool is not an error: it queues a dialog request and returns the list of
  // tools.
  if (given.empty()) {
    engine.ui_requests.emplace_back(DialogRequest{"analysisToolPak", JsonValue::object(), "`tool`"});
    JsonValue tools = JsonValue::array();
    for (const ToolRow& row : kTools) tools.push_back({{"id", std::string(row.id)}, {"label", std::string(row.label)}});
    return JsonValue{{"tools", std::move(tools)}};
  }
  const ToolRow* tool = find_tool(given);
  if (!tool) return std::unexpected(refused("unknown tool `" + std::string(given) + "`"));
  TB_TRY(const ToolReport report, tool->run(engine, p));

  // The size is the largest offset plus one in each direction, so cells at (0,0) and (17,3) give
  // 18 rows and 4 columns. Starting from 1 gives an empty report an area of one cell. Only
  // `report.cells` counts, not `percent_cells`.
  std::uint64_t rows = 1, cols = 1;
  for (const auto& [at, value] : report.cells) {
    rows = std::max<std::uint64_t>(rows, std::uint64_t{at.first} + 1);
    cols = std::max<std::uint64_t>(cols, std::uint64_t{at.second} + 1);
  }
  if (rows * cols > kMaxReportCells) return std::unexpected(refused("the report is too large"));
  // Const access is enough because this stage only reads; changes go through commit_edit.
  TB_TRY(const Document* doc, std::as_const(engine).active_document());
  const model::Workbook& workbook = *doc->workbook;
  TB_TRY(Placement place, choose_destination(workbook, p));
  // Summed in 64 bits so that an origin near the sheet's edge cannot wrap past the limit test.
  // Origin row 10 with 18 rows ends at 27. Once the test has passed, the casts to 32 bits lose
  // nothing.
  const std::uint64_t last_row = std::uint64_t{place.origin.row} + rows - 1;
  const std::uint64_t last_col = std::uint64_t{place.origin.col} + cols - 1;
  if (last_row > core::kLastRow || last_col > core::kLastCol) {
    return std::unexpected(failure("The report doesn't fit on the sheet below and right of the output cell."));
  }
  place.area = {place.origin, {static_cast<std::uint32_t>(last_row), static_cast<std::uint32_t>(last_col)}};
  // Only an existing sheet can hold data in the way. Without `overwrite` the edit is refused; with
  // it, the collected cells are handed to the commit to be cleared.
  if (place.sheet) {
    place.occupied = occupied_cells(*workbook.sheets[*place.sheet], place.area);
    if (!place.occupied.empty() && !param_flag(p.overwrite)) {
      return std::unexpected(failure("The output range " + place.area.to_a1() + " already holds data; pass overwrite: true to replace it."));
    }
  }
  return commit_data_analysis_toolpak(engine, report, place, *tool, static_cast<std::uint32_t>(rows),
                                      static_cast<std::uint32_t>(cols));
}

}  // namespace

// Maps each cell position to the style index that `restyle` returns for its current style. Keys
// here are absolute sheet positions, not offsets within the report, and if a position occurs twice
// the later cell wins.
std::map<Offset, std::uint32_t> written_cell_styles(std::span<const WrittenCell> cells,
                                                    const std::function<std::uint32_t(std::uint32_t)>& restyle) {
  std::map<Offset, std::uint32_t> out;
  for (const WrittenCell& c : cells) out.insert_or_assign(Offset{c.row, c.col}, restyle(c.style));
  return out;
}

// The `params` text repeats the tool ids and defaults in prose, so a change to kTools or to the
// record spec needs the same change here.
std::vector<CommandSpec> analysis_rows() {
  return {
      {.id = "data.analysisToolPak",
       .label = "Data Analysis…",
       .menu = {"Data", "Analysis"},
       .params = "{tool: anovaSingle|correlation|covariance|descriptive|exponentialSmoothing|fTest|histogram|"
                 "movingAverage|rankPercentile|regression|tTestPaired|tTestEqual|tTestUnequal (or the tool's label), "
                 "output?: \"E1\" (top-left of the report; default a new sheet), newSheet?: name, outputTo?: "
                 "range|newSheet (picks between the two), overwrite?: bool (else non-empty output cells are "
                 "refused), labels?: bool (first row/column holds names), groupedBy?: columns|rows, …tool params} — "
                 "range tools take `range`; descriptive: summary? (default true), confidence?: 95, kthLargest?, "
                 "kthSmallest?; histogram: bins?: range (default evenly spaced), pareto?, cumulative?; regression: "
                 "inputY, inputX, constantZero?, confidence?: 95, residuals?, standardizedResiduals?, "
                 "normalProbability?; movingAverage: interval? (3), standardErrors?; exponentialSmoothing: damping? "
                 "(0.3), standardErrors?; t-tests and fTest: range1, range2, alpha? (0.05), hypothesizedDifference? "
                 "(0); anovaSingle: alpha?. Writes static values. No `tool` → {tools} (the menu opens the dialog).",
       .enabled = enabled_when_workbook_open,
       .run = run_data_analysis_tool_pak,
       .params_spec = &AnalysisParams::record_spec},
  };
}

std::vector<CommandSpec> analysis_command_table() { return gather_rows({analysis_rows}); }

}  // namespace tabulon::engine::analysis
