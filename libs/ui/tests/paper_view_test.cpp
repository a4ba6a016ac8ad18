// The Page Layout view run headless: the pages the grid lays out, the cached layout, header
// and footer editing on the page, the presets and Use in Formula, and the margin rulers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <imgui_internal.h>

#include "blank_book.hpp"
#include "grid/grid_state.hpp"
#include "panes/popup_lists.hpp"
#include "paper/paper_draw.hpp"
#include "ribbon/header_footer_tab.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Runs the app headless with the sheet already in Page Layout view, then checks the laid-out
// geometry, the shapes painted, the stored print settings and the commands sent. Tests change the
// sheet through run() or the pointer and then run frames, because geometry(), the shown pages and
// the painted shapes describe the last frame drawn. Header and footer edits live in
// app_.paper_view.edit until they are committed or dropped. The ruler tests at the end add
// dragging to the same fixture, while the margin arithmetic is tested without an app.
class PaperViewTest : public ::testing::Test {
 protected:
  PaperViewTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    app_.ui.animations = false;
    app_.command_observer = [this](std::string_view id, const JsonValue& p) {
      // Commands of other groups are left out, so tests that expect exact counts in sent_ depend
      // only on page and view commands.
      if (id.starts_with("pageLayout.") || id.starts_with("view.")) sent_.emplace_back(std::string(id), p);
    };
    run("view.pageLayout", JsonValue::object());
    frames(2);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  // Commands run here go straight to the engine and are not expected in sent_: the typed header
  // test finds it empty although the constructor has run view.pageLayout.
  void run(std::string_view id, JsonValue params) { ASSERT_TRUE(app_.engine.run(id, std::move(params))) << id; }
  // Dereferences the geometry of the last frame, so at least one frame has to be drawn first, and
  // another after each change before it is read again.
  const grid::GridGeometry& geometry() { return *app_.grid->last_geometry; }
  // The index is the sheet's place in the workbook, not the active sheet: sheet() stays the first
  // one after a switch.
  const model::Sheet& sheet(std::size_t i = 0) { return *(*app_.engine.active_document())->workbook->sheets[i]; }
  const model::PrintSettings& print() { return sheet().print; }
  void click(float x, float y) {
    platform_.inject(PointerMoved{x, y});
    frames(1);
    platform_.inject(PointerButton{0, true, {}});
    frames(1);
    platform_.inject(PointerButton{0, false, {}});
    frames(2);
  }
  void key(Key k) {
    platform_.inject(KeyEvent{k, 0, true, {}});
    platform_.inject(KeyEvent{k, 0, false, {}});
    frames(2);
  }
  // The centre of a section box of page (row, col).
  ImVec2 section_centre(std::size_t row, std::size_t col, std::size_t section, bool footer) {
    // Sections are 0 for left, 1 for centre and 2 for right. The rectangles are not mirrored, so
    // on a right-to-left sheet the caller has to mirror x.
    const auto boxes = header_footer_section_rects(geometry(), *geometry().paper, row, col, footer);
    return ImVec2((boxes[section].left + boxes[section].right) / 2, (boxes[section].top + boxes[section].bottom) / 2);
  }
  bool drawn_text(std::string_view text) {
    // The whole text of a shape has to match; a part of a longer text is not found.
    for (const paint::Shape& s : app_.grid->paint.shapes)
      if (s.kind == paint::ShapeKind::Text && s.text == text) return true;
    return false;
  }

  HeadlessPlatform platform_;
  App app_;
  std::vector<std::pair<std::string, JsonValue>> sent_;
};

TEST_F(PaperViewTest, ALetterPageIsDrawnAtEightyPercentWhateverThePrintScale) {
  const grid::GridGeometry& g = geometry();
  ASSERT_TRUE(g.paper);
  EXPECT_NEAR(g.scale, 0.8f, 1e-6);
  // 652.8 is 816 * 0.8, and 816 is 8.5 inches at 96 pixels an inch.
  EXPECT_NEAR(g.paper->page_width * g.scale, 652.8, 1e-3);
  // Kept as a number, because `g` refers to the grid's geometry, which later frames may replace.
  const float cell = g.cell_rect(0, 0).width();
  EXPECT_NEAR(cell, 64 * 0.8, 1e-3);

  run("pageLayout.pageSetup", {{"scale", 50}});
  frames(2);
  const grid::GridGeometry& half = geometry();
  // At half the print scale the page keeps its width on screen while a cell shrinks from 51.2 to
  // 25.6, so a page holds more cells.
  EXPECT_NEAR(half.paper->page_width * half.scale, 652.8, 1e-3);
  EXPECT_NEAR(half.cell_rect(0, 0).width(), cell / 2, 1e-3);
  // Row 0 sits inside the top margin of the first page.
  EXPECT_NEAR(half.row_y(0), half.screen_y(half.paper->gap + half.paper->margin_top), 1e-3);
}

TEST_F(PaperViewTest, TheLayoutIsRebuiltOnlyPastItsLastRowAndAfterAnEdit) {
  // The counter rises with each build of the layout, so the checks compare differences from this
  // value and don't depend on how many builds the fixture caused.
  const std::uint64_t first = app_.paper_view.builds;
  const auto scroll_to = [&](float y) {
    *app_.scroll_state_mut() = ScrollOffset{0, y};
    frames(1);
  };
  // Small steps inside what is laid out build nothing.
  for (int i = 1; i <= 20; ++i) scroll_to(static_cast<float>(i) * 40);
  // The twenty steps of 40 end at 800, still within the rows laid out at the start.
  EXPECT_EQ(app_.paper_view.builds, first);
  // A copy of the last band, because the scroll that follows makes the layout build again. Its
  // second member is the last row laid out.
  const page::Band last = app_.paper_view.layout->row_pages.back();
  scroll_to(static_cast<float>(geometry().paper->row_y(last.second) + 2000));
  EXPECT_EQ(app_.paper_view.builds, first + 1);

  // A typed cell is a new sheet record; an undo a new version.
  run("cell.set", {{"cell", "A1"}, {"value", "x"}});
  frames(1);
  EXPECT_EQ(app_.paper_view.builds, first + 2);
  run("edit.undo", JsonValue::object());
  frames(1);
  EXPECT_EQ(app_.paper_view.builds, first + 3);
  // Frames in which nothing changes must not build, or the cached layout would save no work.
  frames(3);
  EXPECT_EQ(app_.paper_view.builds, first + 3);
}

TEST_F(PaperViewTest, ScrollingStopsAtTheLastPageOnceTheRowsAreComplete) {
  *app_.scroll_state_mut() = ScrollOffset{0, 4e9f};
  for (int i = 0; i < 4; ++i) frames(1);
  // Until the rows are complete, scrolling down can still add pages, so the offset read below
  // would not be a final limit.
  ASSERT_TRUE(app_.paper_view.layout->rows_complete);
  const std::uint64_t builds = app_.paper_view.builds;
  // Reads back what is left of the 4e9 asked for. Adding 5000 to it has to end at the same place
  // and without a new build.
  const float bottom = app_.scroll_offset().y;
  *app_.scroll_state_mut() = ScrollOffset{0, bottom + 5000};
  frames(2);
  EXPECT_EQ(app_.scroll_offset().y, bottom);
  EXPECT_EQ(app_.paper_view.builds, builds);
}

TEST_F(PaperViewTest, PagesBeyondThePrintRangeAreVeiledWithTheirPlaceholder) {
  run("cell.set", {{"cell", "A1"}, {"value", "x"}});
  run("pageLayout.printArea", {{"range", "A1:B2"}});
  *app_.scroll_state_mut() = ScrollOffset{900, 0};  // page column 1
  frames(2);
  EXPECT_TRUE(drawn_text("Click to add data"));
  // An empty list would let the loop below pass without checking a page.
  ASSERT_FALSE(app_.paper_view.shown_pages.empty());
  // Number 0 marks a page that does not print. A1:B2 fits on the first page, so that page has to
  // have a number and the others must have none; the comparison tests both directions.
  for (const PaperViewState::ShownPage& page : app_.paper_view.shown_pages)
    EXPECT_EQ(page.number != 0, page.page_row == 0 && page.page_col == 0);
}

TEST_F(PaperViewTest, TheViewOpensOnTheFirstPrintedPage) {
  // A print range starting at row 60 leaves rows 1 to 59 a page of their own that prints nothing.
  run("view.normal", JsonValue::object());
  run("cell.set", {{"cell", "A60"}, {"value", "x"}});
  run("pageLayout.printArea", {{"range", "A60:D80"}});
  frames(2);
  run("view.pageLayout", JsonValue::object());
  frames(3);
  ASSERT_FALSE(app_.paper_view.shown_pages.empty());
  const PaperViewState::ShownPage& top = app_.paper_view.shown_pages.front();
  EXPECT_EQ(top.number, 1u);
  EXPECT_GE(top.top, geometry().cells.top - 1.0f);  // whole in view, not below a page of nothing
  // Scrolling back up still shows the rows before the range, veiled.
  *app_.scroll_state_mut() = ScrollOffset{0, 0};
  frames(2);
  EXPECT_EQ(app_.paper_view.shown_pages.front().number, 0u);
}

TEST_F(PaperViewTest, AnObjectIsCutAtTheCellsOfEachPage) {
  // A rectangle from row 40 running 600 pixels down reaches past the first page's cells.
  run("insert.shape", {{"kind", "rectangle"}, {"at", "B40"}, {"width", 150}, {"height", 600}, {"fill", "#FF0000"}});
  *app_.scroll_state_mut() = ScrollOffset{0, 500};
  frames(2);
  ASSERT_GE(app_.grid->panes.size(), 2u);  // two pages of cells in view
  int drawn = 0;
  for (const paint::Shape& s : app_.grid->paint.shapes) {
    // The mask drops the alpha byte, so the red fill is recognised at any opacity.
    if ((s.color & 0x00FFFFFFu) != IM_COL32(255, 0, 0, 0)) continue;
    ++drawn;
    // Each piece has to be clipped to the height of a single page, with half a pixel allowed for
    // rounding. A piece clipped across two pages would paint over the gap between them.
    const bool inside_a_page = std::ranges::any_of(app_.grid->panes, [&](const grid::Pane& page) {
      return s.clip.top >= page.clip.top - 0.5f && s.clip.bottom <= page.clip.bottom + 0.5f;
    });
    EXPECT_TRUE(inside_a_page) << s.clip.top << ".." << s.clip.bottom;
  }
  EXPECT_GE(drawn, 2);  // on each page it reaches
}

TEST_F(PaperViewTest, HoveringAnEmptyBandOffersToAddIt) {
  *app_.scroll_state_mut() = ScrollOffset{0, 600};
  frames(2);
  // The centre box of the first page's footer; the scroll by 600 above is there to bring it into
  // view.
  const ImVec2 at = section_centre(0, 0, 1, true);
  platform_.inject(PointerMoved{at.x, at.y});
  frames(2);
  EXPECT_TRUE(drawn_text("Add footer"));
  EXPECT_FALSE(drawn_text("Add header"));
}

TEST_F(PaperViewTest, TheKindOfAPageChoosesTheTextEdited) {
  struct Case {
    const char* option;
    std::size_t page_row;
    std::string_view key;
  };
  // Page rows count from 0, so page row 1 is the second page and therefore an even one. A page
  // that its option does not single out falls back to the plain header.
  const Case kCases[] = {{"differentFirst", 0, "firstHeader"}, {"differentFirst", 1, "header"},
                         {"differentOddEven", 1, "evenHeader"}, {"differentOddEven", 0, "header"}};
  run("cell.set", {{"cell", "A1"}, {"value", "first"}});
  run("cell.set", {{"cell", "A100"}, {"value", "second page"}});
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.option) + " page row " + std::to_string(c.page_row));
    // The options outlast a case. Were differentFirst still on in the last case, page row 0 would
    // give "firstHeader" instead of "header".
    run("pageLayout.headerFooter", {{"differentFirst", false}, {"differentOddEven", false}});
    run("pageLayout.headerFooter", {{c.option, true}});
    frames(2);
    begin_header_footer_edit(app_, 0, sheet(), c.page_row, 0, 1, false);
    ASSERT_TRUE(app_.paper_view.edit);

    EXPECT_EQ(header_footer_key(app_.paper_view.edit->kind, false), c.key);
    close_header_footer_edit(app_);
  }
}

TEST_F(PaperViewTest, ATypedHeaderIsStoredInCodesAndAnUntouchedOneSendsNothing) {
  const ImVec2 at = section_centre(0, 0, 1, false);
  click(at.x, at.y);
  ASSERT_TRUE(app_.paper_view.edit);
  EXPECT_EQ(app_.ui.ribbon_tab, "Header & Footer");
  // With nothing typed, the command closes the edit, sends nothing and brings back the tab that
  // was open before.
  header_footer_command(app_);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(app_.ui.ribbon_tab, "Home");

  click(at.x, at.y);
  // Fields are typed in their readable form and stored as codes: &[Page] becomes &P and &[Pages]
  // becomes &N, with &C in front for the centre section.
  platform_.inject(TextEvent{"Page &[Page] of &[Pages]"});
  frames(2);
  // A point 5 pixels inside C6, taken from the current geometry.
  const ImVec2 cell = ImVec2(geometry().col_x(2) + 5, geometry().row_y(5) + 5);
  click(cell.x, cell.y);  // a click on the cells leaves the band
  EXPECT_FALSE(app_.paper_view.edit);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].first, "pageLayout.headerFooter");
  EXPECT_EQ(sent_[0].second, (JsonValue{{"sheet", 0}, {"header", "&CPage &P of &N"}}));
  EXPECT_EQ(print().header, "&CPage &P of &N");
}

TEST_F(PaperViewTest, ARightToLeftSheetTakesClicksOnItsMirroredPages) {
  run("view.rightToLeft", {{"on", true}});
  frames(2);
  const ImVec2 at = section_centre(0, 0, 0, false);  // the left section, drawn at the right
  // section_centre answers in unmirrored coordinates, so x is mirrored to where the box is on
  // screen. The section found is still 0: mirroring moves the boxes but does not renumber them.
  click(geometry().mirror_x(at.x), at.y);
  ASSERT_TRUE(app_.paper_view.edit);
  EXPECT_EQ(app_.paper_view.edit->section, 0u);
  EXPECT_FALSE(app_.paper_view.edit->footer);
}

TEST_F(PaperViewTest, FieldsGoInAtTheCaretAndEscapeDropsTheEdit) {
  run("pageLayout.headerFooter", {{"header", "&LLeft&CMid"}});
  frames(1);
  // A tab other than Home, so that the check after Escape shows the former tab coming back and not
  // a default.
  app_.ui.ribbon_tab = "Data";
  begin_header_footer_edit(app_, 0, sheet(), 0, 0, 1, false);
  ASSERT_TRUE(app_.paper_view.edit);
  EXPECT_EQ(app_.paper_view.edit->sections[0], "Left");
  // The caret starts at the end of the section's text, after the three characters of "Mid".
  EXPECT_EQ(app_.paper_view.edit->cursor, 3u);
  insert_header_footer_field(app_, "&[Path]&[File]");
  EXPECT_EQ(app_.paper_view.edit->sections[1], "Mid&[Path]&[File]");
  // The two fields are 7 characters each, so the caret moves from 3 to 3 + 14 = 17.
  EXPECT_EQ(app_.paper_view.edit->cursor, 17u);
  frames(2);
  key(Key::Escape);
  EXPECT_FALSE(app_.paper_view.edit);
  EXPECT_EQ(app_.ui.ribbon_tab, "Data");
  EXPECT_EQ(print().header, "&LLeft&CMid");
  EXPECT_TRUE(std::ranges::none_of(sent_, [](const auto& s) { return s.first == "pageLayout.headerFooter"; }));
}

TEST_F(PaperViewTest, SwitchingSheetsCommitsTheEdit) {
  run("home.insertSheet", JsonValue::object());
  run("sheet.activate", {{"sheet", 0}});
  frames(2);
  begin_header_footer_edit(app_, 0, sheet(), 0, 0, 2, true);
  // Written straight into the edit instead of typed; the switch of sheets below has to commit it
  // all the same.
  app_.paper_view.edit->sections[2] = "&[Tab]";
  run("sheet.activate", {{"sheet", 1}});
  frames(2);
  EXPECT_FALSE(app_.paper_view.edit);
  // The edit belongs to sheet 0 and is stored there although sheet 1 is active by then. &R marks
  // the right section and &A is the code for &[Tab].
  EXPECT_EQ(sheet(0).print.footer, "&R&A");
}

TEST_F(PaperViewTest, GoToAndTheSwitchesCommitAndReopenTheSamePlace) {
  run("cell.set", {{"cell", "A1"}, {"value", "first"}});
  run("cell.set", {{"cell", "A100"}, {"value", "third page"}});
  frames(2);
  // Page row 1 and section 2: the right header box of the second page. The row filled at A100 is
  // what makes that page exist in print.
  begin_header_footer_edit(app_, 0, sheet(), 1, 0, 2, false);
  app_.paper_view.edit->sections[2] = "R";
  go_to_header_footer(app_, false);  // already on the header: nothing
  ASSERT_FALSE(app_.paper_view.edit->footer);
  go_to_header_footer(app_, true);
  ASSERT_TRUE(app_.paper_view.edit);
  EXPECT_TRUE(app_.paper_view.edit->footer);
  EXPECT_EQ(app_.paper_view.edit->section, 2u);
  // The first R belongs to the section code &R and the second is the text, so moving to the footer
  // has committed the header.
  EXPECT_EQ(print().header, "&RR");
  // Page 2 becomes an even page: the edit follows to the even footer.
  set_header_footer_option(app_, "differentOddEven", true);
  ASSERT_TRUE(app_.paper_view.edit);
  EXPECT_TRUE(print().different_odd_even);
  EXPECT_EQ(header_footer_key(app_.paper_view.edit->kind, true), "evenFooter");
  EXPECT_EQ(app_.paper_view.edit->page_row, 1u);
}

// Builds its own app instead of using the fixture, which would have switched the sheet to pages
// beforehand.
TEST(PaperViewStart, TheInsertTabsWayInSwitchesTheSheetToPagesAndOpensTheCentreHeader) {
  HeadlessPlatform platform;
  App app(engine_with_blank_book(), HostCallbacks{});
  platform.run_frame(app);
  ASSERT_TRUE(app.run_command("ui.headerFooter.begin", JsonValue::object()));
  // The switch of view and the opening of the edit are checked only after three frames, not right
  // after the command.
  for (int i = 0; i < 3; ++i) platform.run_frame(app);
  const model::Workbook& book = *(*app.engine.active_document())->workbook;
  EXPECT_EQ(book.sheets[0]->view, model::ViewMode::PageLayout);
  ASSERT_TRUE(app.paper_view.edit);
  EXPECT_EQ(app.paper_view.edit->section, 1u);
  EXPECT_FALSE(app.paper_view.edit->footer);
  EXPECT_EQ(app.ui.ribbon_tab, "Header & Footer");
}

TEST_F(PaperViewTest, PresetsCarryTheNamesAndSendOnlyTheirKey) {
  const std::vector<HeaderFooterPreset> presets = header_footer_presets_for("Sheet1", "Book1");
  std::vector<std::string> labels;
  for (const HeaderFooterPreset& p : presets) labels.push_back(p.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"(none)", "Page 1", "Page 1 of ?", "Sheet1", "Book1", "Sheet1, Page 1",
                                              "Book1, Page 1"}));
  run("pageLayout.headerFooter", {{"differentFirst", true}});
  frames(1);
  sent_.clear();
  begin_header_footer_edit(app_, 0, sheet(), 0, 0, 1, false);
  // The edit is open on the header, but the preset goes to the footer of the same kind of page.
  // Only that one key is sent, and the edit closes.
  apply_header_footer_preset(app_, app_.paper_view.edit->kind, true, presets[2].code);
  EXPECT_FALSE(app_.paper_view.edit);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].second, (JsonValue{{"sheet", 0}, {"firstFooter", "&CPage &P of &N"}}));
  // The "(none)" preset sends an empty text, which clears the header, and it works with no edit
  // open.
  apply_header_footer_preset(app_, HeaderFooterPageKind::Odd, false, presets[0].code);
  EXPECT_EQ(sent_.back().second, (JsonValue{{"sheet", 0}, {"header", ""}}));
}

TEST_F(PaperViewTest, UseInFormulaListsTheNamesAndContinuesTheEntry) {
  // Asks the active document at each call, so names defined later are seen.
  const auto names = [&] { return visible_names(*(*app_.engine.active_document())->workbook); };
  EXPECT_TRUE(names().empty());
  run("formulas.defineName", {{"name", "Rate"}, {"refersTo", "=0.1"}});
  EXPECT_EQ(names(), std::vector<std::string>{"Rate"});
  use_name_in_formula(app_, "Rate");
  ASSERT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ(app_.editing.cell_edit->text, "=Rate");
  // Without this, the second use would go on from "=Rate" instead of starting with a fresh entry.
  app_.cancel_cell_edit();
  ASSERT_TRUE(app_.begin_cell_edit("=A1+"));
  use_name_in_formula(app_, "Rate");
  EXPECT_EQ(app_.editing.cell_edit->text, "=A1+Rate");
}

TEST(MarginValue, LimitsKeepHalfAnInchOfPaperAndTheBandsInsideTheMargins) {
  // In inches: left, right, top, bottom, header, footer. The paper in the cases is 612 by 792
  // points, which is 8.5 by 11 inches at 72 points an inch.
  const std::array<float, 6> normal = {0.7f, 0.7f, 0.75f, 0.75f, 0.3f, 0.3f};
  struct Case {
    const char* what;
    MarginKind kind;
    float position;  // points
    std::optional<float> inches;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The limits come from the other margins: left stops at 8.5 - 0.7 - 0.5 = 7.3. For the top, 5
  // points are 0.07 inch and are raised to the header's 0.3. A footer at position 0 is 11 inches
  // from the bottom edge and is held at 0.75.
  const Case kCases[] = {
      {"left within the paper", MarginKind::Left, 72, 1.0f},
      {"left stops half an inch before the right margin", MarginKind::Left, 600, 7.3f},
      {"left stops at the edge", MarginKind::Left, -50, 0.0f},
      {"right counts from the far edge", MarginKind::Right, 612 - 36, 0.5f},
      {"top never above the header", MarginKind::Top, 5, 0.3f},
      {"header never below the top", MarginKind::Header, 200, 0.75f},
      {"footer never above the bottom", MarginKind::Footer, 0, 0.75f},
      {"hundredths of an inch", MarginKind::Left, 72 * 1.234f, 1.23f},
      {"a position not finite", MarginKind::Left, inf, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::optional<float> v = margin_value_at(c.kind, c.position, 612, 792, normal);
    // Settles first whether there is a value at all, so that both optionals can be read below.
    ASSERT_EQ(v.has_value(), c.inches.has_value());
    if (v) {
      EXPECT_NEAR(*v, *c.inches, 1e-5);
    }
  }
  // Paper without width gives no value instead of a clamped one.
  EXPECT_FALSE(margin_value_at(MarginKind::Left, 10, 0, 792, normal));
}

TEST(MarginValue, TipsReadInInchesOrCentimetres) {
  EXPECT_EQ(margin_tip_text(false, "Left Margin", 0.7f), "Left Margin: 0.70 in");
  // 0.7 * 2.54 is 1.778, shown with two decimals.
  EXPECT_EQ(margin_tip_text(true, "Left Margin", 0.7f), "Left Margin: 1.78 cm");
}

class RulerTest : public PaperViewTest {
 protected:
  // The left margin line of page column 0 on the horizontal ruler.
  ImVec2 left_margin_handle() {
    const grid::GridGeometry& g = geometry();
    // Has to be asked for again after a margin changes, since the line moves with it. The height
    // is the middle of the ruler's band.
    return ImVec2(g.screen_x(g.paper->gap + g.paper->margin_left), g.area.top + kRulerBand / 2);
  }
  // Moves in two steps with a frame after each, and leaves the button down until the end, so
  // Escape arrives in the middle of the drag. With dx = 0 it is a plain press and release.
  void drag(ImVec2 from, float dx, bool escape = false) {
    platform_.inject(PointerMoved{from.x, from.y});
    frames(1);
    platform_.inject(PointerButton{0, true, {}});
    frames(1);
    platform_.inject(PointerMoved{from.x + dx / 2, from.y});
    frames(1);
    platform_.inject(PointerMoved{from.x + dx, from.y});
    frames(1);
    if (escape) key(Key::Escape);
    platform_.inject(PointerButton{0, false, {}});
    frames(2);
  }
  std::vector<JsonValue> page_setups() {
    std::vector<JsonValue> out;
    for (const auto& [id, p] : sent_)
      if (id == "pageLayout.pageSetup") out.push_back(p);
    return out;
  }
};

TEST_F(RulerTest, AClickWithoutMovingSendsNothingAndAHundredthSendsThatMarginOnly) {
  drag(left_margin_handle(), 0);
  EXPECT_TRUE(page_setups().empty());
  // 0.01 inch on screen: 96 sheet pixels an inch at print scale 1, times the grid's zoom.
  const float hundredth = 0.96f * geometry().scale;
  // The 1.2 hundredths of an inch moved round to one, so 0.70 becomes 0.71.
  drag(left_margin_handle(), hundredth * 1.2f);
  ASSERT_EQ(page_setups().size(), 1u);
  // The margin is a float widened to a double, and 0.71f is not exactly the double 0.71, so the
  // expected value is built the same way.
  EXPECT_EQ(page_setups()[0], (JsonValue{{"sheet", 0}, {"margins", {{"left", static_cast<double>(0.71f)}}}}));
  EXPECT_NEAR(print().margins[0], 0.71f, 1e-6);
}

TEST_F(RulerTest, TheTipLeavesWithTheDragAndReturnsWhenThePointerMoves) {
  const auto tip_shown = [] {
    // ImGui keeps a window's record after it stops being drawn, so finding the tooltip by name is
    // not enough; Active tells whether it is in use now.
    const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    return tip != nullptr && tip->Active;
  };
  const ImVec2 from = left_margin_handle();
  platform_.inject(PointerMoved{from.x, from.y});
  frames(2);
  EXPECT_TRUE(tip_shown());  // hovering the line names it
  drag(from, 30);
  ASSERT_EQ(page_setups().size(), 1u);
  EXPECT_FALSE(tip_shown());
  // The drag has moved the margin line, so its place is read again before the pointer goes back to
  // it.
  const ImVec2 moved = left_margin_handle();
  platform_.inject(PointerMoved{moved.x + 1, moved.y});
  frames(2);
  EXPECT_TRUE(tip_shown());
}

TEST_F(RulerTest, EscapeMidDragRestoresThePages) {
  const double before = geometry().paper->margin_left;
  const ImVec2 from = left_margin_handle();
  platform_.inject(PointerMoved{from.x, from.y});
  frames(1);
  platform_.inject(PointerButton{0, true, {}});
  frames(1);
  platform_.inject(PointerMoved{from.x + 60, from.y});
  frames(2);
  // At a grid scale of 0.8, 60 pixels on screen are 75 on the sheet, well over the 10 asked for.
  EXPECT_GT(geometry().paper->margin_left, before + 10);  // the preview follows the pointer
  key(Key::Escape);
  EXPECT_DOUBLE_EQ(geometry().paper->margin_left, before);
  // The button is still down after Escape. Its release must not send the margin that was dropped.
  platform_.inject(PointerButton{0, false, {}});
  frames(2);
  EXPECT_TRUE(page_setups().empty());
}

}  // namespace
}  // namespace tabulon::ui
