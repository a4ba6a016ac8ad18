// The scripts of the three samples, as data: each row is a command id and its parameters.
// In a row's parameters "{r}" stands for the row number and X for the column letter of the
// repetition it belongs to; consecutive rows with the same repetition run together, once
// per row or letter.
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <variant>

#include "sample/sample.hpp"
#include "tabulon/model/chart.hpp"

namespace tabulon::engine::sample {
namespace {

using Entry = std::variant<std::string_view, double>;
using ValueRow = std::vector<Entry>;

// The first sheet's last chart gets exactly one series: the annual totals by region. The
// chart command made its series from the selected column alone.
void pie_of_totals(Engine& engine) {
  // A direct edit returns nothing, so `build_script` does not count an early return here as a
  // failed step.
  if (!engine.has_active_document()) return;
  Document& doc = engine.documents[engine.active];
  if (doc.workbook->sheets.empty() || doc.workbook->sheets[0]->charts.empty()) return;
  // Mutable access is taken only after the guards above have passed; they read through the
  // document's handle without changing anything.
  model::Sheet& sheet = *workbook_make_mut(doc.workbook).sheet_mut(0);
  // `back()` means the chart added last, so this edit has to run after the pie's insert.chart row
  // and before another chart is added. G4 holds the "Total" heading, B5:B10 the six region names
  // and G5:G10 their totals. The table's total row, row 11, is left out, as it would become a
  // slice of its own.
  sheet.charts.back().series = {model::Series{
      .name = "Sales!$G$4", .categories = "Sales!$B$5:$B$10", .values = "Sales!$G$5:$G$10"}};
}

// A repetition runs over row numbers or over letters. The default value means the row runs once.
// If both were set, `expand` would go by the letters.
struct Each {
  std::uint32_t first = 0, last = 0;  ///< rows first to last; none when last is 0
  std::string_view letters;           ///< or one repetition per letter
  // `expand` uses this equality to decide which neighbouring rows form one group. Letters are
  // compared by content, so two separate literals "CDE" match.
  friend bool operator==(const Each&, const Each&) = default;
  [[nodiscard]] bool repeats() const { return last != 0 || !letters.empty(); }
};

// The tables fill this by position, so the order of the fields matters. The text views point at
// string literals and `values` at a table in this file, so a row owns nothing and copies cheaply.
// When `edit` is set, the other fields except `each` are ignored.
struct Row {
  std::string_view id;
  std::string_view params;
  Each each{};
  const std::vector<ValueRow>* values = nullptr;  ///< set as "values"
  void (*edit)(Engine&) = nullptr;                ///< a direct edit in place of a command
};

// Written at B4, the headings land in row 4 and the ten categories in rows 5 to 14, with the
// budget in C and the actual amount in D. The last two headings have no data here: formulas fill
// columns E and F. Adding a category means changing the {5, 14} repetitions, the total row 15 and
// the ranges in `kBudgetRows`.
const std::vector<ValueRow> kBudgetValues = {
    {"Category", "Budget", "Actual", "Difference", "% Used"},
    {"Rent", 1850.0, 1850.0},
    {"Groceries", 620.0, 684.35},
    {"Utilities", 240.0, 212.8},
    {"Transport", 180.0, 203.5},
    {"Internet & phone", 95.0, 95.0},
    {"Insurance", 210.0, 210.0},
    {"Dining out", 200.0, 265.9},
    {"Entertainment", 120.0, 88.25},
    {"Savings", 600.0, 600.0},
    {"Art supplies", 150.0, 172.4},
};

// Written at B4, the six regions take rows 5 to 10 and the quarters columns C to F. Total, Growth
// and Trend (G to I) are filled by formulas and sparklines. The region in row 10 is also addressed
// directly by the "Online share" formula, so the order of the rows matters.
const std::vector<ValueRow> kSalesValues = {
    {"Region", "Q1", "Q2", "Q3", "Q4", "Total", "Growth", "Trend"},
    {"North", 48200.0, 51340.0, 56010.0, 61870.0},
    {"South", 39150.0, 37980.0, 42400.0, 45120.0},
    {"East", 55300.0, 58910.0, 57230.0, 63480.0},
    {"West", 61020.0, 64400.0, 70150.0, 76390.0},
    {"Central", 28740.0, 31260.0, 33980.0, 36510.0},
    {"Online", 72410.0, 81630.0, 95220.0, 112840.0},
};

// Written at A1, the eight students take rows 2 to 9 and the four scores columns B to E. F and G
// are filled by formulas. One name's literal is split after its escape because the following "a"
// is a hexadecimal digit and would be read as part of that escape.
const std::vector<ValueRow> kGradesValues = {
    {"Student", "Essay", "Midterm", "Project", "Final", "Average", "Grade"},
    {"Ines Marlow", 92.0, 88.0, 95.0, 91.0},
    {"Jonas Petrov", 78.0, 82.0, 74.0, 80.0},
    {"Kalani Brooks", 85.0, 91.0, 89.0, 94.0},
    {"Luc\xC3\xAD" "a Ferrante", 67.0, 72.0, 80.0, 70.0},
    {"Mateo Arslan", 98.0, 95.0, 97.0, 99.0},
    {"Nadia Osei", 74.0, 69.0, 71.0, 77.0},
    {"Oskar Lindqvist", 88.0, 84.0, 90.0, 86.0},
    {"Priya Raman", 59.0, 64.0, 70.0, 62.0},
};

// The E and F formulas share {5, 14} and stand side by side, so they run as E5, F5, E6, F6 and so
// on. Groceries give 620 - 684.35 = -64.35 in E6, which the "less than 0" rule marks. The X row
// becomes C15, D15 and E15, the first as =SUM(C5:C14). The chart row names no range, so the
// selection of B4:D14 must come right before it. The title is joined from several literals because
// raw strings do not process escapes.
const std::vector<Row> kBudgetRows = {
    {"range.setValues", R"j({"range": "B2", "values": [["Monthly Budget )j" "\xE2\x80\x94" R"j( October 2026"]]})j"},
    {"home.cellStyle", R"j({"range": "B2", "name": "Title"})j"},
    {"range.setValues", R"j({"range": "B4"})j", {}, &kBudgetValues},
    {"cell.set", R"j({"cell": "E{r}", "input": "=C{r}-D{r}"})j", {5, 14}},
    {"cell.set", R"j({"cell": "F{r}", "input": "=D{r}/C{r}"})j", {5, 14}},
    {"range.setValues", R"j({"range": "B15", "values": [["Total"]]})j"},
    {"cell.set", R"j({"cell": "X15", "input": "=SUM(X5:X14)"})j", {.letters = "CDE"}},
    {"cell.set", R"j({"cell": "F15", "input": "=D15/C15"})j"},
    {"home.cellStyle", R"j({"range": "B4:F4", "name": "Heading 3"})j"},
    {"home.cellStyle", R"j({"range": "B15:F15", "name": "Total"})j"},
    {"home.numberFormat", R"j({"range": "C5:E15", "format": "Accounting"})j"},
    {"home.numberFormat", R"j({"range": "F5:F15", "code": "0%"})j"},
    {"home.conditionalFormat",
     R"j({"range": "E5:E14", "rule": {"type": "cellIs", "operator": "less", "value": 0, "preset": "lightRedFillDarkRedText"}})j"},
    {"home.conditionalFormat",
     R"j({"range": "F5:F14", "rule": {"type": "colorScale", "colors": ["#63BE7B", "#FFEB84", "#F8696B"]}})j"},
    {"home.columnWidth", R"j({"cols": "B:B", "width": 130})j"},
    {"home.columnWidth", R"j({"cols": "C:E", "width": 90})j"},
    {"selection.set", R"j({"range": "B4:D14"})j"},
    {"insert.chart", R"j({"type": "bar", "title": "Budget vs Actual", "at": "H3", "width": 440, "height": 300})j"},
    {"view.freezePanes", R"j({"cell": "A5"})j"},
    {"selection.set", R"j({"cell": "B2"})j"},
};

// The order carries meaning. The table must exist before its total row, its total functions and
// the Sales[...] formulas that refer to it by name. Its range ends at row 10, so the total row is
// row 11, which the number formats include and the conditional formats leave out. Each chart
// follows the selection made for it, and `pie_of_totals` follows the pie. As a worked value, the
// first region's growth is 61870/48200 - 1, shown as 28.4%.
const std::vector<Row> kSalesRows = {
    {"range.setValues", R"j({"range": "B4"})j", {}, &kSalesValues},
    {"range.setValues", R"j({"range": "B2", "values": [["Quarterly Sales Dashboard"]]})j"},
    {"home.cellStyle", R"j({"range": "B2", "name": "Title"})j"},
    {"range.setValues", R"j({"range": "B3", "values": [["Fiscal year 2026 )j" "\xC2\xB7" R"j( all figures in USD"]]})j"},
    {"home.cellStyle", R"j({"range": "B3", "name": "Explanatory Text"})j"},
    {"cell.set", R"j({"cell": "G{r}", "input": "=SUM(C{r}:F{r})"})j", {5, 10}},
    {"cell.set", R"j({"cell": "H{r}", "input": "=F{r}/C{r}-1"})j", {5, 10}},
    {"insert.sparkline", R"j({"range": "C{r}:F{r}", "location": "I{r}", "type": "line", "markers": true})j", {5, 10}},
    {"insert.table", R"j({"range": "B4:I10", "style": "TableStyleMedium2", "name": "Sales"})j"},
    {"table.totalRow", R"j({"table": "Sales", "on": true})j"},
    {"table.totalFunction", R"j({"table": "Sales", "column": "Q1", "function": "sum"})j"},
    {"table.totalFunction", R"j({"table": "Sales", "column": "Q2", "function": "sum"})j"},
    {"table.totalFunction", R"j({"table": "Sales", "column": "Q3", "function": "sum"})j"},
    {"table.totalFunction", R"j({"table": "Sales", "column": "Q4", "function": "sum"})j"},
    {"table.totalFunction", R"j({"table": "Sales", "column": "Total", "function": "sum"})j"},
    {"table.totalFunction", R"j({"table": "Sales", "column": "Growth", "function": "average"})j"},
    {"table.totalFunction", R"j({"table": "Sales", "column": "Trend", "function": "none"})j"},
    {"home.numberFormat", R"j({"range": "C5:G11", "code": "\"$\"#,##0"})j"},
    {"home.numberFormat", R"j({"range": "H5:H11", "code": "0.0%"})j"},
    {"home.conditionalFormat", R"j({"range": "G5:G10", "rule": {"type": "dataBar", "color": "#5B9BD5"}})j"},
    {"home.conditionalFormat", R"j({"range": "H5:H10", "rule": {"type": "iconSet", "set": "3Arrows"}})j"},
    {"home.columnWidth", R"j({"cols": "A:A", "width": 20})j"},
    {"home.columnWidth", R"j({"cols": "B:B", "width": 132})j"},
    {"home.columnWidth", R"j({"cols": "C:G", "width": 84})j"},
    {"home.columnWidth", R"j({"cols": "H:I", "width": 76})j"},
    {"selection.set", R"j({"range": "B4:F10"})j"},
    {"insert.chart", R"j({"type": "column", "title": "Revenue by Region", "at": "K3", "width": 460, "height": 270})j"},
    {"selection.set", R"j({"range": "B4:B10"})j"},
    {"insert.chart",
     R"j({"range": "B4:B10", "type": "pie", "title": "Share of Annual Total", "at": "K19", "width": 460, "height": 260})j"},
    {{}, {}, {}, nullptr, pie_of_totals},
    {"range.setValues",
     R"j({"range": "B14", "values": [["Best region"], ["Average quarter"], ["Online share"], ["Year-over-year"]]})j"},
    {"cell.set", R"j({"cell": "C14", "input": "=INDEX(Sales[Region],MATCH(MAX(Sales[Total]),Sales[Total],0))"})j"},
    {"cell.set", R"j({"cell": "C15", "input": "=AVERAGE(C5:F10)"})j"},
    {"cell.set", R"j({"cell": "C16", "input": "=G10/SUM(G5:G10)"})j"},
    {"cell.set", R"j({"cell": "C17", "input": "=SUM(F5:F10)/SUM(C5:C10)-1"})j"},
    {"home.numberFormat", R"j({"range": "C15", "code": "\"$\"#,##0"})j"},
    {"home.numberFormat", R"j({"range": "C16:C17", "code": "0.0%"})j"},
    {"home.bold", R"j({"range": "B14:B17", "on": true})j"},
    {"home.borders", R"j({"range": "B14:C17", "preset": "outside"})j"},
    {"home.fillColor", R"j({"range": "B14:C17", "color": "#F2F7FC"})j"},
    {"review.newNote", R"j({"cell": "H4", "text": "Q4 vs Q1 growth for each region."})j"},
    {"selection.set", R"j({"cell": "B2"})j"},
};

// IFS takes the first condition that holds, so the limits must stay in falling order. Scores of
// 92, 88, 95 and 91 average 91.5 and give "A"; 59, 64, 70 and 62 average 63.75 and give "D". The
// closing TRUE catches averages below 60.
const std::vector<Row> kGradesRows = {
    {"range.setValues", R"j({"range": "A1"})j", {}, &kGradesValues},
    {"cell.set", R"j({"cell": "F{r}", "input": "=AVERAGE(B{r}:E{r})"})j", {2, 9}},
    {"cell.set",
     R"j({"cell": "G{r}", "input": "=IFS(F{r}>=90,\"A\",F{r}>=80,\"B\",F{r}>=70,\"C\",F{r}>=60,\"D\",TRUE,\"F\")"})j",
     {2, 9}},
    {"home.numberFormat", R"j({"range": "F2:F9", "code": "0.0"})j"},
    {"insert.table", R"j({"range": "A1:G9", "style": "TableStyleLight9", "name": "Grades"})j"},
    {"home.columnWidth", R"j({"cols": "A:A", "width": 120})j"},
    {"home.conditionalFormat",
     R"j({"range": "G2:G9", "rule": {"type": "cellIs", "operator": "equal", "value": "A", "preset": "greenFillDarkGreenText"}})j"},
    {"home.conditionalFormat", R"j({"range": "F2:F9", "rule": {"type": "dataBar", "color": "#63BE7B"}})j"},
};

// The views and the pointer refer to constants of this file that live as long as the program, so
// scripts and names taken from here do not dangle.
struct Sample {
  std::string_view name, sheet, title;
  const std::vector<Row>* rows;
};

// `names` returns this order. A new sample needs a row table above, an entry here and the array's
// size raised.
const std::array<Sample, 3> kSamples = {{
    {"budget", "Budget", "Household Budget", &kBudgetRows},
    {"sales", "Sales", "Quarterly Sales Dashboard", &kSalesRows},
    {"grades", "Grades", "Gradebook", &kGradesRows},
}};

// The comparison is exact, including case. The result points into the constant table and needs no
// release; null means an unknown name.
const Sample* find_sample(std::string_view name) {
  for (const Sample& sample : kSamples)
    if (sample.name == name) return &sample;
  return nullptr;
}

// Whole numbers are JSON integers, the others floating-point numbers.
JsonValue entry_json(const Entry& entry) {
  // The variant holds either text or a number, so once text is ruled out the `std::get` below
  // cannot throw.
  if (const auto* text = std::get_if<std::string_view>(&entry)) return std::string(*text);
  const double number = std::get<double>(entry);
  // 1850.0 becomes the integer 1850, while 684.35 stays a floating-point number. The cast needs a
  // value that fits in 64 bits, as the amounts in these tables do.
  if (std::trunc(number) == number) return static_cast<std::int64_t>(number);
  return number;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty: an empty text is found at every position and the
  // loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Empty `number` or `letter` means that this placeholder is left alone. The returned step owns its
// id and parameters, so the caller may pass views of temporaries.
Step make_step(const Row& row, std::string_view number, std::string_view letter) {
  if (row.edit) return Step{.edit = row.edit};
  // The substitution works on the JSON text before it is parsed, so it reaches cell names and
  // formulas alike: with number 7, "=C{r}-D{r}" becomes "=C7-D7".
  std::string text(row.params);
  if (!number.empty()) text = replace_all(std::move(text), "{r}", number);
  // Every capital X in the text is replaced, not only those in cell names, so a row repeated by
  // letter cannot use X for anything else.
  if (!letter.empty()) text = replace_all(std::move(text), "X", letter);
  // The texts are fixed; one that failed to parse would show as its command failing.
  JsonValue params = parse_json_bounded(text, kMaxParamNesting).value_or(JsonValue());
  // The value table joins the parsed parameters under "values": {"range": "B4"} keeps its range
  // and gains the rows. Rows may differ in length, as the heading rows are longer than those below
  // them.
  if (row.values) {
    JsonValue values = JsonValue::array();
    for (const ValueRow& value_row : *row.values) {
      JsonValue json_row = JsonValue::array();
      for (const Entry& entry : value_row) json_row.push_back(entry_json(entry));
      values.push_back(std::move(json_row));
    }
    params["values"] = std::move(values);
  }
  return Step{std::string(row.id), std::move(params)};
}

// Turns the rows into a flat list of steps by taking one group of neighbouring rows at a time.
// Steps come out repetition by repetition: two rows over {5, 6} give row A for 5, row B for 5, row
// A for 6, row B for 6.
std::vector<Step> expand(std::span<const Row> rows) {
  std::vector<Step> steps;
  // The loop has no increment of its own. `end` is at least `at + 1`, so setting `at` to it at the
  // bottom always moves forward.
  for (std::size_t at = 0; at < rows.size();) {
    // A row that does not repeat forms a group of one, even when its neighbours do not repeat
    // either.
    const Each each = rows[at].each;
    std::size_t end = at + 1;
    while (each.repeats() && end < rows.size() && rows[end].each == each) ++end;
    const std::span<const Row> group = rows.subspan(at, end - at);
    if (!each.letters.empty()) {
      for (const char letter : each.letters)
        for (const Row& row : group) steps.push_back(make_step(row, {}, std::string_view(&letter, 1)));
    } else if (each.last != 0) {
      // Both ends are included: {5, 14} gives ten repetitions.
      for (std::uint32_t r = each.first; r <= each.last; ++r)
        for (const Row& row : group) steps.push_back(make_step(row, std::to_string(r), {}));
    } else {
      steps.push_back(make_step(rows[at], {}, {}));
    }
    at = end;
  }
  return steps;
}

}  // namespace

// The steps are expanded anew on each call, so a caller may change or keep its script without
// affecting another's.
std::optional<Script> script(std::string_view name) {
  const Sample* sample = find_sample(name);
  if (!sample) return std::nullopt;
  return Script{sample->name, sample->sheet, sample->title, expand(*sample->rows)};
}

std::vector<std::string_view> names() {
  std::vector<std::string_view> list;
  for (const Sample& sample : kSamples) list.push_back(sample.name);
  return list;
}

// Reads the title from the table without expanding the script, so asking for it is cheap.
std::string title(std::string_view name) {
  const Sample* sample = find_sample(name);
  return std::string(sample ? sample->title : "Sample");
}

}  // namespace tabulon::engine::sample
