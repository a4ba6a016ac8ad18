// Slicers of PivotTables: the items of a source field, a selection that filters the report,
// and the slicer, its selection and the filtered report kept through a save and a reopen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tabulon/engine/filter_lists.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

using testing::active_doc;
using testing::engine_with_workbook;

// Looks the first sheet up again on every call, so a check made after a command reads the sheet as
// that command left it.
const model::Sheet& report_sheet(Engine& engine) { return *active_doc(engine).workbook->sheet(0); }

// Runs one command from JSON text. A refused command is recorded as a failure with its id and
// error text, but the test goes on with a default JsonValue, so later checks may fail as a
// consequence of the first one.
JsonValue ok(Engine& engine, std::string_view id, std::string_view params) {
  auto result = engine.execute(id, JsonValue::parse(params));
  EXPECT_TRUE(result.has_value()) << id << ": " << (result ? std::string() : result.error().text());
  return result ? *result : JsonValue();
}

// The row labels of the report in column E, below its header, down to the grand total.
std::vector<std::string> report_labels(const model::Sheet& sheet) {
  std::vector<std::string> out;
  // Row 0 holds the header. The longest report here is four regions plus the grand total, rows 1
  // to 5, so the limit of 10 only keeps the loop bounded if no empty cell ends it.
  for (std::uint32_t row = 1; row < 10; ++row) {
    const core::Value value = sheet.value_at(row, 4);
    if (value.is_empty()) break;
    out.emplace_back(value.as_text());
  }
  return out;
}

// East occurs twice in the five source rows, so the report has four regions, not five. The
// destination E1 puts the labels in column index 4, the one report_labels reads; moving the report
// means changing both.
Engine sales_pivot() {
  Engine engine = engine_with_workbook();
  ok(engine, "range.setValues",
      R"({"range":"A1","values":[["Region","Sales"],["East",10],["West",20],["North",30],["South",40],["East",5]]})");
  ok(engine, "insert.pivotTable",
      R"({"source":"A1:B6","destination":"E1","name":"Sales","rows":"Region","values":"Sales"})");
  return engine;
}

TEST(PivotSlicers, SelectionFiltersTheReportAndSurvivesASave) {
  Engine engine = sales_pivot();
  // The names are given in lower case on purpose: the lookup ignores case, and the slicer must
  // store them as the PivotTable spells them.
  ok(engine, "insert.slicer", R"({"pivot":"sales","column":"region"})");
  const model::Slicer& made = report_sheet(engine).slicers.at(0);
  EXPECT_EQ(made.pivot, "Sales");
  EXPECT_EQ(made.column, "Region");
  EXPECT_EQ(made.caption, "Region");
  EXPECT_EQ(made.anchor.cell.col, 7u);  // two columns right of the report
  std::vector<std::string> items;
  // The items come back sorted and without duplicates, not in the source order East, West, North,
  // South.
  for (const FilterItem& item : slicer_item_states(*active_doc(engine).workbook, 0, made)) items.push_back(item.text);
  EXPECT_EQ(items, (std::vector<std::string>{"East", "North", "South", "West"}));

  // Nothing is selected yet, which counts as everything shown, so a multi toggle takes West out of
  // the full set. The next one takes out North, matched without regard to case, and leaves East
  // and South.
  ok(engine, "slicer.toggle", R"({"value":"West","multi":true})");
  ok(engine, "slicer.toggle", R"({"value":"north","multi":true})");
  const std::vector<std::string> kept{"East", "South"};
  EXPECT_EQ(report_sheet(engine).slicers.at(0).selected, kept);
  ASSERT_EQ(report_sheet(engine).pivots.at(0).filters.size(), 1u);
  // The selection is held twice, in the slicer and in the PivotTable's filter, and the two must
  // agree.
  EXPECT_EQ(report_sheet(engine).pivots.at(0).filters[0].selected, kept);
  const std::vector<std::string> filtered{"East", "South", "Grand Total"};
  EXPECT_EQ(report_labels(report_sheet(engine)), filtered);

  auto saved = xlsx::write_xlsx(*active_doc(engine).workbook, xlsx::XlsxVariant::Xlsx);
  ASSERT_TRUE(saved) << saved.error().display();
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(saved->warnings.empty()) << saved->warnings.front();
  auto reopened = xlsx::read_xlsx(saved->bytes);
  ASSERT_TRUE(reopened) << reopened.error().display();
  // This reference points into the reopened workbook, which is moved into a new engine further
  // down, so it must not be used after that move.
  const model::Sheet& sheet = *reopened->workbook.sheets.at(0);
  ASSERT_EQ(sheet.slicers.size(), 1u);
  EXPECT_EQ(sheet.slicers[0].pivot, "Sales");
  EXPECT_EQ(sheet.slicers[0].column, "Region");
  EXPECT_EQ(sheet.slicers[0].caption, "Region");
  EXPECT_EQ(sheet.slicers[0].selected, kept);
  EXPECT_EQ(sheet.slicers[0].anchor, made.anchor);
  ASSERT_EQ(sheet.pivots.size(), 1u);
  ASSERT_EQ(sheet.pivots[0].filters.size(), 1u);
  EXPECT_EQ(sheet.pivots[0].filters[0].selected, kept);
  EXPECT_EQ(report_labels(sheet), filtered);

  // The reopened slicer still filters: clearing it shows every region again.
  Engine again;
  again.add_document(Document(std::move(reopened->workbook), std::nullopt, "sales.xlsx"));
  ok(again, "slicer.clear", "{}");
  EXPECT_EQ(report_labels(report_sheet(again)),
            (std::vector<std::string>{"East", "North", "South", "West", "Grand Total"}));
  // Clearing removes the filter entry itself instead of leaving one that lists every item.
  EXPECT_TRUE(report_sheet(again).pivots[0].filters.empty());
}

TEST(PivotSlicers, InsertFindsThePivotAtTheActiveCellAndDeleteClearsItsFilter) {
  Engine engine = sales_pivot();
  // E2 lies inside the report. With empty parameters, the insert takes the PivotTable from this
  // cell and Region, its row field, as the column.
  ok(engine, "selection.set", R"({"range":"E2"})");
  ok(engine, "insert.slicer", "{}");
  ASSERT_EQ(report_sheet(engine).slicers.size(), 1u);
  EXPECT_EQ(report_sheet(engine).slicers[0].pivot, "Sales");
  EXPECT_EQ(report_sheet(engine).slicers[0].column, "Region");
  // Without multi, the toggle keeps the named item alone, whereas a multi toggle from the same
  // state would have removed it.
  ok(engine, "slicer.toggle", R"({"value":"East"})");
  EXPECT_EQ(report_labels(report_sheet(engine)), (std::vector<std::string>{"East", "Grand Total"}));
  // The report's own item filter of the field is what the slicer shows and starts from.
  ok(engine, "pivot.filter", R"({"pivot":"Sales","field":"Region","selected":["West","North"]})");
  std::vector<std::string> shown;
  for (const FilterItem& item : slicer_item_states(*active_doc(engine).workbook, 0, report_sheet(engine).slicers[0])) {
    if (item.selected) shown.push_back(item.text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"North", "West"}));
  // The toggle must start from the filter's West and North, leaving North. Had it started from the
  // slicer's earlier East, the result would have been East and West.
  ok(engine, "slicer.toggle", R"({"value":"West","multi":true})");
  EXPECT_EQ(report_labels(report_sheet(engine)), (std::vector<std::string>{"North", "Grand Total"}));
  ok(engine, "slicer.delete", "{}");
  EXPECT_TRUE(report_sheet(engine).slicers.empty());
  // Four regions and the grand total make five labels, so deleting the slicer has also lifted its
  // filter.
  EXPECT_EQ(report_labels(report_sheet(engine)).size(), 5u);

  struct Case {
    std::string_view params, error;
  };
  for (const Case& c : {Case{R"({"pivot":"Nope"})", "no PivotTable `Nope` on the sheet"},
                        Case{R"({"pivot":"Sales","column":"Colour"})", "the PivotTable has no field `Colour`"}}) {
    // Calls execute directly because the helper ok would record the expected refusal as a failure.
    auto refused = engine.execute("insert.slicer", JsonValue::parse(c.params));
    ASSERT_FALSE(refused.has_value()) << c.params;
    EXPECT_NE(refused.error().text().find(c.error), std::string::npos) << refused.error().text();
  }
  EXPECT_TRUE(report_sheet(engine).slicers.empty());
}

}  // namespace
}  // namespace tabulon::engine
