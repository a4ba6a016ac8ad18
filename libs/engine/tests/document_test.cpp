/*
 * Checks how an Engine names, orders and closes its open documents, how a Document remembers a
 * selection for each sheet, and how Prefs converts to and from JSON. The tests call these types
 * directly, not through named commands. The active document depends on the calls made before,
 * since adding a workbook makes it active and closing one can shift the index. Switching sheets
 * and storing a view leave the dirty flag as it was, while a committed edit sets it.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"

namespace tabulon::engine {
namespace {

using testing::active_doc;

std::vector<std::string> sheet_names(const Document& doc) {
  std::vector<std::string> names;
  for (const auto& sheet : doc.workbook->sheets) names.push_back(sheet->name);
  return names;
}

TEST(Engine, UntitledNamesFillGaps) {
  Engine engine;
  engine.new_workbook();
  engine.new_workbook();
  engine.new_workbook();
  // The argument is a position in the list, not a book number, so this closes Book2. The next new
  // workbook takes the lowest free number, 2, and the one after it 4, as 1 to 3 are then in use.
  engine.close_document(1);  // leaves Book1 and Book3
  engine.new_workbook();
  EXPECT_EQ(active_doc(engine).name, "Book2");
  engine.new_workbook();
  EXPECT_EQ(active_doc(engine).name, "Book4");

  Engine with_path;
  with_path.add_document(Document(model::Workbook{}, std::string("/tmp/Book1"), "Book1"));
  with_path.new_workbook();
  EXPECT_EQ(active_doc(with_path).name, "Book1");  // a document with a path never blocks a number
}

TEST(Engine, SheetsInNewWorkbookAreClamped) {
  struct Case {
    std::uint64_t pref;
    std::size_t sheets;
  };
  // The preference is raised to at least 1 and capped at 255: 0 gives one sheet and 300 gives 255.
  constexpr Case kCases[] = {{0, 1}, {1, 1}, {3, 3}, {255, 255}, {300, 255}, {1000, 255}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pref);
    Engine engine = testing::engine_with_workbook(c.pref);
    EXPECT_EQ(active_doc(engine).workbook->sheet_count(), c.sheets);
  }
  Engine three = testing::engine_with_workbook(3);
  EXPECT_EQ(sheet_names(active_doc(three)), (std::vector<std::string>{"Sheet1", "Sheet2", "Sheet3"}));
}

TEST(Engine, NewDocumentIsCleanWithFreshIdAndVersionOne) {
  Engine engine;
  engine.new_workbook();
  engine.new_workbook();
  const Document& a = engine.documents[0];
  const Document& b = engine.documents[1];
  EXPECT_FALSE(a.is_dirty());
  EXPECT_EQ(a.version, 1u);
  // Only the order of the ids is checked, so their actual values are free to change.
  EXPECT_LT(a.id, b.id);
  EXPECT_EQ(engine.active, 1u);
  EXPECT_EQ(a.selection, Selection::single({0, 0}));
}

TEST(Engine, CloseRules) {
  Engine only;
  only.new_workbook();
  only.close_document(5);  // out of range: nothing
  EXPECT_EQ(only.documents.size(), 1u);
  only.close_document(0);
  EXPECT_TRUE(only.documents.empty());
  // With no document left, active is 0 but refers to nothing. Callers have to go through
  // active_document(), which returns an error in that state.
  EXPECT_EQ(only.active, 0u);
  ASSERT_FALSE(only.active_document());
  EXPECT_EQ(only.active_document().error().text(), "no workbook open");

  struct Case {
    std::size_t active;
    std::size_t closed;
    std::string_view active_after;  // the same workbook stays active while open
  };
  // Closing a document before the active one must lower the index: with 2 active and 0 closed,
  // Book3 moves to position 1 and stays active. When the active one itself closes, the index
  // stays, unless it would run past the end: closing 2 of three leaves 1, Book2.
  constexpr Case kCases[] = {
      {2, 0, "Book3"}, {1, 0, "Book2"}, {0, 2, "Book1"},
      {1, 1, "Book3"},  // the active one closed: the one that followed it
      {2, 2, "Book2"},  // the last one closed: the new last
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.active) + " " + std::to_string(c.closed));
    Engine engine;
    for (int i = 0; i < 3; ++i) engine.new_workbook();
    // Creating three workbooks leaves the last one active, so each case sets its own starting
    // position.
    engine.active = c.active;
    engine.close_document(c.closed);
    ASSERT_TRUE(engine.active_document());
    EXPECT_EQ((*engine.active_document())->name, c.active_after);
  }
}

TEST(Document, SelectionPerSheet) {
  Engine engine = testing::engine_with_workbook(3);
  Document& doc = active_doc(engine);
  // Spelled out in full with a range of several cells, so the check on return shows that the whole
  // selection is restored and not just one cell.
  const Selection b2c3{{*core::RangeRef::parse_a1("B2:C3")}, {1, 1}, {1, 1}};
  doc.selection = b2c3;
  // Switching has to put away the current sheet's selection before it loads the other one, or
  // B2:C3 would be lost on the way back.
  doc.set_active_sheet(1);
  EXPECT_EQ(doc.workbook->active_sheet, 1u);
  EXPECT_EQ(doc.selection, Selection::single({0, 0}));  // never visited: A1
  doc.selection = Selection::single({4, 4});
  doc.set_active_sheet(0);
  EXPECT_EQ(doc.selection, b2c3);
  doc.set_active_sheet(1);
  EXPECT_EQ(doc.selection, Selection::single({4, 4}));
  EXPECT_FALSE(doc.is_dirty());  // switching sheets keeps a clean document clean
}

TEST(Document, SetActiveSheetIgnoresCurrentAndOutOfRange) {
  Engine engine = testing::engine_with_workbook(2);
  Document& doc = active_doc(engine);
  const model::Workbook* before = doc.workbook.get();
  doc.set_active_sheet(0);
  doc.set_active_sheet(2);
  // Comparing the pointer, not the contents, also catches a needless copy of the workbook. With
  // two sheets, 2 is the first index out of range.
  EXPECT_EQ(doc.workbook.get(), before);
}

TEST(Document, DirtyStaysDirtyAcrossSheetSwitch) {
  Engine engine = testing::engine_with_workbook(2);
  Document& doc = active_doc(engine);
  ASSERT_TRUE(engine.commit_edit(testing::put_number(0, 0, 0, 1)));
  ASSERT_TRUE(doc.is_dirty());
  // Switching sheets must not clear the flag either, or an unsaved edit would look saved.
  doc.set_active_sheet(1);
  EXPECT_TRUE(doc.is_dirty());
}

TEST(Document, StartsAtActiveSheetViewCell) {
  model::Workbook workbook;
  workbook.sheets.emplace_back(model::Sheet("Sheet2"));
  workbook.active_sheet = 1;
  // The view cell has to be set before the workbook is moved into the Document, because the
  // constructor takes its first selection from the active sheet.
  model::sheet_make_mut(workbook.sheets[1]).view_active = {4, 3};  // D5
  Document doc(std::move(workbook), std::nullopt, "x");
  EXPECT_EQ(doc.selection, Selection::single({4, 3}));
}

TEST(Document, StoreViewWritesOnlyDifferencesAndKeepsClean) {
  Engine engine = testing::engine_with_workbook(2);
  Document& doc = active_doc(engine);
  const model::Workbook* before = doc.workbook.get();
  // Each entry is a sheet index with the row and column of its top-left cell. The first two match
  // what the sheets already hold, and the third names a sheet that does not exist and is ignored.
  doc.store_view({{0, 0, 0}, {1, 0, 0}, {9, 5, 5}});
  EXPECT_EQ(doc.workbook.get(), before);  // nothing differs: no copy

  doc.selection = Selection::single({2, 2});
  // Two things are written here: the listed scroll position to sheet 1, and the document's current
  // selection to the active sheet 0, although the list does not mention that sheet.
  doc.store_view({{1, 10, 3}});
  EXPECT_EQ(doc.workbook->sheet(1)->view_top_left, (core::CellRef{10, 3}));
  EXPECT_EQ(doc.workbook->sheet(0)->view_active, (core::CellRef{2, 2}));
  EXPECT_FALSE(doc.is_dirty());
}

TEST(Document, DisplayName) {
  struct Case {
    std::optional<std::string> path;
    std::string_view shown;
  };
  // Without a path the given name is shown; with one, the part after the last slash or backslash.
  // The byte FF is not valid UTF-8, so it is replaced by U+FFFD, whose encoding is EF BF BD.
  const Case kCases[] = {
      {std::nullopt, "Book7"},
      {"C:\\data\\report.xlsx", "report.xlsx"},
      {"/home/u/budget.qxjson", "budget.qxjson"},
      {"/home/u/bad\xFF.xlsx", "bad\xEF\xBF\xBD.xlsx"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.shown);
    Document doc(model::Workbook{}, c.path, "Book7");
    EXPECT_EQ(doc.display_name(), c.shown);
  }
}

TEST(Prefs, JsonRoundTripAndDefaults) {
  Prefs prefs;
  prefs.sheets_in_new_workbook = 3;
  prefs.user_dictionary = {"tabulon"};
  auto read = Prefs::from_json(prefs.to_json());
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, prefs);

  // Keys missing from the JSON keep their defaults, so a partial settings object still loads.
  auto partial = Prefs::from_json(JsonValue::parse(R"({"r1c1": true})"));
  ASSERT_TRUE(partial);
  EXPECT_TRUE(partial->r1c1);
  EXPECT_EQ(partial->user_name, "Merrow Tessel User");

  auto bad = Prefs::from_json(JsonValue::parse("[1]"));
  ASSERT_FALSE(bad);
  // The whole message is compared, so rewording the error breaks this test.
  EXPECT_EQ(bad.error().message, "invalid type: array, expected struct Prefs");
}

}  // namespace
}  // namespace tabulon::engine
