// The View, Review, Formulas and Automate tabs drawn headless: what each control shows for the
// workbook's state, what a click or a key tip sends, and the trace arrows the Formulas tab keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "home_tab_fixture.hpp"
#include "panes/popup_lists.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "ribbon/tab_body.hpp"
#include "tabulon/engine/function_catalog.hpp"
#include "tabulon/ui/dialogs.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// The helpers work from what the last frame recorded: they put in a command, a click or keys, draw
// the frames needed, and the tests then look up controls by role and label, the commands in sent_,
// and the app's own state.
class FixedTabsTest : public HomeTabTest {
 protected:
  // The tab is chosen by command, and two frames are drawn so that the next lookup finds the new
  // tab's controls.
  void tab(std::string_view name) {
    run("ui.ribbonTab", JsonValue{{"tab", std::string(name)}});
    frames(2);
  }
  // Until the next frame, which opens a new book: a control's click can meet no workbook
  // only between two frames, as a control client's request does.
  void close_workbook() {
    while (app_.engine.active_document()) ASSERT_TRUE(app_.run_command("file.close", JsonValue{{"force", true}}));
  }
  // Labels here are those of the control table, line break included, as in "Zoom to\nSelection",
  // while control() is asked for the one-line form. The result refers into `rows`, which must not
  // be empty: an unknown label records a failure and yields the first row, so the caller still
  // holds a valid reference.
  static const RibbonControl& row_of(std::span<const RibbonControl> rows, std::string_view label) {
    const auto row = std::ranges::find(rows, label, &RibbonControl::label);
    if (row == rows.end()) ADD_FAILURE() << "no row " << label;
    return row == rows.end() ? rows.front() : *row;
  }
  void alt() { key(Key::LeftAlt); }
  // Letters must be upper case: 'W' is 22 places after 'A', so it becomes the key 22 places after
  // Key::A, and the text event carries 'w'.
  void letters(std::string_view text) {
    for (char c : text) {
      const Key k = c >= '0' && c <= '9' ? static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'))
                                         : static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
      // Each letter arrives as key down, text and key up, followed by two frames, so one tip is
      // handled before the next letter comes.
      platform_.inject(KeyEvent{k, 0, true, {}, false, k});
      platform_.inject(TextEvent{std::string(1, static_cast<char>(c - 'A' + 'a'))});
      platform_.inject(KeyEvent{k, 0, false, {}, false, k});
      frames(2);
    }
  }
  // The key-tip badge drawn under a control: centred on its bottom edge.
  std::optional<std::string> badge_of(std::string_view role, std::string_view label) const {
    // No value means either that the control is not shown or that it has no badge.
    const ControlDescription* c = control(role, label);
    if (!c) return std::nullopt;
    // A control at x 100, y 10, 40 wide and 20 high gives mid 120 and bottom 30. A badge 16 by 12
    // placed at 112, 24 has its centre at 120, 30 and matches; a centre a whole pixel away in
    // either direction does not.
    const float mid = c->rect.x + c->rect.width / 2.0f, bottom = c->rect.y + c->rect.height;
    for (const ControlDescription& b : app_.widgets.controls)
      if (b.role == "key tip" && std::abs(b.rect.x + b.rect.width / 2.0f - mid) < 1.0f &&
          std::abs(b.rect.y + b.rect.height / 2.0f - bottom) < 1.0f)
        return b.label;
    return std::nullopt;
  }
  // Scrolls the open list, with the pointer over its first entry, until the control shows.
  void scroll_to(std::string_view label, std::string_view first) {
    const ControlDescription* top = control("button", first);
    ASSERT_NE(top, nullptr);
    // The point is worked out once, before the loop draws more frames, so the description behind
    // `top` is not needed again.
    const float x = top->rect.x + top->rect.width / 2.0f, y = top->rect.y + top->rect.height / 2.0f;
    // At most 60 scrolls, so a label the list lacks ends in a failure instead of an endless loop.
    for (int i = 0; i < 60; ++i) {
      if (control("button", label) != nullptr) return;
      platform_.inject(PointerMoved{x, y});
      platform_.inject(Scroll{0.0f, -3.0f});
      frames(2);
    }
    FAIL() << label << " never scrolled into view";
  }
  // Every entry of the open list, in order, read as the person scrolls it from `first` down.
  std::vector<std::string> scroll_through(std::span<const std::string> expected, std::string_view first) {
    // Labels are kept in the order they first come into view, which is what lets a caller compare
    // the list's order as well as its content. If `first` is not shown, the result is empty.
    std::vector<std::string> seen;
    const ControlDescription* top = control("button", first);
    if (top == nullptr) return seen;
    const float x = top->rect.x + top->rect.width / 2.0f, y = top->rect.y + top->rect.height / 2.0f;
    for (int i = 0; i < 200 && seen.size() < expected.size(); ++i) {
      // Only expected labels are gathered, because the ribbon's own controls are buttons too. The
      // second search keeps an entry that stays in view over several scrolls from being added
      // twice.
      for (const ControlDescription& c : app_.widgets.controls)
        if (c.role == "button" && std::ranges::find(expected, c.label) != expected.end() &&
            std::ranges::find(seen, c.label) == seen.end())
          seen.push_back(c.label);
      platform_.inject(PointerMoved{x, y});
      platform_.inject(Scroll{0.0f, -1.0f});
      frames(2);
    }
    return seen;
  }
  // A click on the grid, outside the ribbon and its pop-ups.
  void click_grid() {
    // Needs a frame that has already drawn the grid, since that is when content_rect has a value.
    const Rect grid = *app_.grid_panel.content_rect;
    app_.queue_click(grid.x + grid.width / 2.0f, grid.y + grid.height / 2.0f, 0, 1, Modifiers{});
    frames(4);
  }
  // Finds the first command with this id, so a test that expects the same id again with other
  // parameters needs the list emptied in between.
  const HomeSent* sent(std::string_view id) const {
    for (const HomeSent& s : sent_)
      if (s.id == id) return &s;
    return nullptr;
  }
  // The fallback text is no JSON, so a command that was never sent fails the comparison with a
  // readable message. As dumped text is compared, key order and number form count: 700.0 is not
  // 700.
  std::string sent_params(std::string_view id) const {
    const HomeSent* s = sent(id);
    return s ? s->params.dump() : "(not sent)";
  }
  std::string dialog_name() const { return app_.dialog ? app_.dialog->name : ""; }
};

// ---- View

TEST_F(FixedTabsTest, ViewShowsTheSheetsSettingsAndTheEnginesRulerFlag) {
  // Set before the tab is drawn, so the first frame already shows the checkbox unchecked and
  // disabled.
  app_.engine.windows.ruler_hidden = true;
  tab("View");
  const ControlDescription* ruler = control("checkbox", "Ruler");
  ASSERT_NE(ruler, nullptr);
  EXPECT_FALSE(ruler->enabled);
  EXPECT_EQ(ruler->checked, false);
  EXPECT_EQ(control("checkbox", "Gridlines")->checked, true);
  EXPECT_EQ(control("checkbox", "Headings")->checked, true);
  click("checkbox", "Gridlines");
  EXPECT_EQ(sent_params("view.gridlines"), R"({"on":false})");
  // The ruler is disabled here, so the click must send nothing.
  click("checkbox", "Ruler");
  EXPECT_EQ(sent("view.ruler"), nullptr);
}

TEST_F(FixedTabsTest, RulerIsEnabledOnlyInPageLayoutView) {
  tab("View");
  // Page layout stands in the middle so that the loop sees the checkbox become enabled and then
  // disabled again.
  const struct {
    const char* view;
    bool enabled;
  } cases[] = {{"view.pageBreakPreview", false}, {"view.pageLayout", true}, {"view.normal", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    run(c.view, JsonValue::object());
    frames(1);
    EXPECT_EQ(control("checkbox", "Ruler")->enabled, c.enabled);
  }
  // The loop ended in the normal view, where the checkbox is disabled and a click would send
  // nothing.
  run("view.pageLayout", JsonValue::object());
  frames(1);
  click("checkbox", "Ruler");
  EXPECT_EQ(sent_params("view.ruler"), R"({"on":false})");
}

TEST_F(FixedTabsTest, ZoomToSelectionSendsTheGridsSizeOrTheUsualWindowsBeforeIt) {
  tab("View");
  click("button", "Zoom to Selection");
  const Rect grid = *app_.grid_panel.content_rect;
  const HomeSent* s = sent("view.zoomToSelection");
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->params["viewWidth"].get<float>(), grid.width);
  EXPECT_FLOAT_EQ(s->params["viewHeight"].get<float>(), grid.height);
  // With the rectangle gone the control has no grid size to send and falls back to 1200 by 700. It
  // is run directly, because drawing a frame for a click could set the rectangle again.
  app_.grid_panel.content_rect.reset();
  sent_.clear();
  run_tab_control(app_, row_of(view_controls(), "Zoom to\nSelection"));
  EXPECT_EQ(sent_params("view.zoomToSelection"), R"({"viewHeight":700.0,"viewWidth":1200.0})");
}

TEST_F(FixedTabsTest, ViewKeyTipsReachTheHundredButtonAndTheFormulaBarCheckbox) {
  tab("View");
  alt();
  // Emptied after Alt, so what is found afterwards was sent by the letters alone.
  sent_.clear();
  letters("WJ");
  EXPECT_EQ(sent_params("view.zoom"), R"({"percent":100})");
  EXPECT_FALSE(app_.ribbon.pending_popup);
  // Read before the keys are pressed, as the command flips the preference and the expected value
  // is its opposite.
  const bool shown = app_.engine.prefs.formula_bar;
  alt();
  sent_.clear();
  letters("WVF");
  EXPECT_EQ(sent_params("view.formulaBar"), JsonValue({{"on", !shown}}).dump());
  EXPECT_EQ(app_.engine.prefs.formula_bar, !shown);
}

TEST_F(FixedTabsTest, ChoosingTheCurrentInterfaceSettingSendsItAgain) {
  tab("View");
  const struct {
    const char* combo;
    const char* entry;
    const char* id;
    const char* params;
  } cases[] = {
      {"Display theme", "Light", "view.theme", R"({"mode":"light"})"},
      {"Interface size", "Auto", "view.interfaceScale", R"({"percent":100})"},
      {"Interface language", "English", "app.language.set", R"({"language":"en"})"},
  };
  // Each list opens with the current value highlighted, and choosing that entry must still send
  // the command. "Auto" goes out as 100 percent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.combo);
    click("combo box", c.combo);
    EXPECT_EQ(highlighted_item(), c.entry);
    click("list item", c.entry);
    EXPECT_EQ(sent_params(c.id), c.params);
  }
}

TEST_F(FixedTabsTest, AnUnlistedScaleShowsItsNumberWithNoEntrySelected) {
  // 130 is not among the eight entries, so the closed box shows the number itself and the open
  // list highlights nothing.
  app_.ui.interface_scale = 130;
  tab("View");
  EXPECT_NE(control("combo value", "130%"), nullptr);
  click("combo box", "Interface size");
  EXPECT_EQ(listed().size(), 8u);
  EXPECT_EQ(highlighted_item(), std::nullopt);
}

// ---- Review

TEST_F(FixedTabsTest, ProtectSheetTurnsIntoUnprotectWhileItsKeyTipOpensTheProtectForm) {
  // Protecting the sheet changes the button's label and what a click does, but not its tooltip or
  // key tip: PS still opens the protect form, while a click opens the unprotect one.
  run("review.protectSheet", JsonValue::object());
  tab("Review");
  EXPECT_EQ(control("button", "Protect Sheet"), nullptr);
  ASSERT_NE(control("button", "Unprotect Sheet"), nullptr);
  EXPECT_EQ(row_of(review_controls(), "Unprotect\nSheet").tooltip, "Protect Sheet");
  alt();
  // R alone brings up the Review tab's badges. The PS below carries on the same key sequence, so
  // Alt is not pressed again.
  letters("R");
  EXPECT_EQ(badge_of("button", "Unprotect Sheet"), "PS");
  letters("PS");
  EXPECT_EQ(dialog_name(), "protectSheet");
  // Cleared so that the next dialog_name() can only report what the click opened.
  app_.dialog.reset();
  frames(1);
  click("button", "Unprotect Sheet");
  EXPECT_EQ(dialog_name(), "unprotectSheet");
}

TEST_F(FixedTabsTest, ReviewWithoutWorkbookOpensTheProtectDialogs) {
  tab("Review");
  click("button", "Protect Workbook");
  EXPECT_EQ(dialog_name(), "protectWorkbook");
  app_.dialog.reset();
  close_workbook();
  for (const auto& [label, dialog] : {std::pair{"Protect\nSheet", "protectSheet"},
                                      std::pair{"Protect\nWorkbook", "protectWorkbook"}}) {
    // The control runs with no frame in between, so it really meets an app without a workbook.
    run_tab_control(app_, row_of(review_controls(), label));
    EXPECT_EQ(dialog_name(), dialog) << label;
    app_.dialog.reset();
  }
}

TEST_F(FixedTabsTest, ShowCommentsSendsTheOppositeAndTakesThePaneArea) {
  tab("Review");
  // A pane is already open, to show that the comments pane takes its place. Hiding the comments
  // afterwards does not bring the watch pane back.
  app_.panes.task_pane = "watch";
  click("button", "Show Comments");
  EXPECT_EQ(sent_params("review.showComments"), R"({"on":true})");
  EXPECT_TRUE(app_.engine.review_display.comments_pane);
  EXPECT_FALSE(app_.panes.task_pane);
  click("button", "Show Comments");
  EXPECT_EQ(sent_params("review.showComments"), R"({"on":false})");
  EXPECT_FALSE(app_.engine.review_display.comments_pane);
  EXPECT_FALSE(app_.panes.task_pane);
}

TEST_F(FixedTabsTest, TheNotesButtonCarriesTheNextCommentKeyTip) {
  tab("Review");
  alt();
  letters("R");
  EXPECT_EQ(badge_of("button", "Notes"), "N");
  EXPECT_EQ(badge_of("button", "Previous"), std::nullopt);
  EXPECT_EQ(badge_of("button", "Next"), std::nullopt);
}

// ---- Formulas: auditing

TEST_F(FixedTabsTest, TracingKeepsTheLastSuccessfulResultOnly) {
  // B1 depends on A1, so tracing dependents from A1 and precedents from B1 both succeed, with
  // results that differ.
  run("cell.set", JsonValue{{"cell", "A1"}, {"value", "1"}});
  run("cell.set", JsonValue{{"cell", "B1"}, {"value", "=A1*2"}});
  tab("Formulas");
  run("selection.set", JsonValue{{"range", "A1"}});
  click("button", "Trace Dependents");
  ASSERT_TRUE(app_.grid_panel.trace_arrows);
  // Copied, because the next trace replaces the stored arrows.
  const JsonValue dependents = app_.grid_panel.trace_arrows->arrows;
  EXPECT_EQ(app_.grid_panel.trace_arrows->cell.to_a1(), "A1");
  run("selection.set", JsonValue{{"range", "B1"}});
  click("button", "Trace Precedents");
  ASSERT_TRUE(app_.grid_panel.trace_arrows);
  // The command is run again on the same selection, B1, and its result must equal what the click
  // stored.
  EXPECT_EQ(app_.grid_panel.trace_arrows->arrows, *app_.run_command("formulas.tracePrecedents", JsonValue::object()));
  EXPECT_NE(app_.grid_panel.trace_arrows->arrows, dependents);
  EXPECT_EQ(app_.grid_panel.trace_arrows->cell.to_a1(), "B1");
  EXPECT_EQ(app_.grid_panel.trace_arrows->sheet_name, "Sheet1");
  click("button", "Remove Arrows");
  EXPECT_FALSE(app_.grid_panel.trace_arrows);
  // Removing the arrows clears the grid panel's own state and sends no command.
  EXPECT_TRUE(sent_.empty());
  click("button", "Remove Arrows");  // none to remove: nothing happens
  EXPECT_FALSE(app_.grid_panel.trace_arrows);
  EXPECT_TRUE(sent_.empty());
}

// The arrows belong to the sheet traced, not to its name: renamed, it keeps them, and another
// sheet given the old name shows none.
TEST_F(FixedTabsTest, TraceArrowsStayOnTheirSheetWhenItIsRenamed) {
  // B4 stays empty: the arrow follows the reference in the formula, not a value.
  run("cell.set", JsonValue{{"cell", "B6"}, {"value", "=B4*2"}});
  run("selection.set", JsonValue{{"range", "B6"}});
  tab("Formulas");
  click("button", "Trace Precedents");
  frames(2);
  // drawn_arrows is what the grid drew, while trace_arrows is what it remembers; this test is
  // about the drawing.
  ASSERT_EQ(app_.grid_panel.drawn_arrows.size(), 1u);
  run("sheet.rename", JsonValue{{"name", "Costs"}});
  frames(2);
  ASSERT_EQ(app_.grid_panel.drawn_arrows.size(), 1u);
  EXPECT_EQ(app_.grid_panel.drawn_arrows[0].from.to_a1(), "B4");
  EXPECT_EQ(app_.grid_panel.drawn_arrows[0].to.to_a1(), "B6");
  run("home.insertSheet", JsonValue::object());
  run("sheet.rename", JsonValue{{"name", "Sheet1"}});
  frames(2);
  // Shows that the sheet now active bears the old name. Without this, the empty list below would
  // not prove that arrows are matched by more than the name.
  EXPECT_EQ((*app_.engine.active_document())->workbook->sheets[(*app_.engine.active_document())->workbook->active_sheet]->name,
            "Sheet1");
  EXPECT_TRUE(app_.grid_panel.drawn_arrows.empty());
}

TEST_F(FixedTabsTest, AFailingTraceLeavesTheArrowsAndSaysNothing) {
  // Arrows are put in place by hand, so that there is something for the failing trace to leave
  // alone. With no workbook open the command fails, and neither the arrows nor the message box may
  // change.
  app_.grid_panel.trace_arrows =
      TraceArrows{0, "Sheet1", {0, 1}, JsonValue::array({JsonValue{{"sheet", "Sheet1"}, {"range", "A1"}}})};
  const JsonValue before = app_.grid_panel.trace_arrows->arrows;
  close_workbook();
  run_tab_control(app_, row_of(formulas_controls(), "Trace Precedents"));
  ASSERT_TRUE(app_.grid_panel.trace_arrows);
  EXPECT_EQ(app_.grid_panel.trace_arrows->arrows, before);
  EXPECT_FALSE(app_.widgets.message_box);
}

TEST_F(FixedTabsTest, AuditingKeyTipsRunTheCommandsWithoutKeepingArrows) {
  run("cell.set", JsonValue{{"cell", "B1"}, {"value", "=A1"}});
  run("selection.set", JsonValue{{"range", "B1"}});
  tab("Formulas");
  // A click on these buttons stores the result as arrows, but the key tips only send the command,
  // so trace_arrows stays unset.
  for (const char* keys : {"MP", "MD", "MAA"}) {
    SCOPED_TRACE(keys);
    alt();
    sent_.clear();
    letters(keys);
    EXPECT_FALSE(sent_.empty());
    EXPECT_FALSE(app_.grid_panel.trace_arrows);
  }
  // The keys work although the buttons carry no badge.
  alt();
  letters("M");
  EXPECT_EQ(badge_of("button", "Trace Precedents"), std::nullopt);
  EXPECT_EQ(badge_of("button", "Trace Dependents"), std::nullopt);
  EXPECT_EQ(badge_of("button", "Remove Arrows"), std::nullopt);
}

// ---- Formulas and Automate

TEST_F(FixedTabsTest, MThenFOpensInsertFunctionAndWatchWindowHasNoBadge) {
  tab("Formulas");
  alt();
  letters("M");
  // The badge is checked after M alone; the F that follows completes the sequence.
  EXPECT_EQ(badge_of("button", "Insert Function"), "F");
  EXPECT_EQ(badge_of("button", "Watch Window"), std::nullopt);
  letters("F");
  EXPECT_EQ(dialog_name(), "insertFunction");
}

TEST_F(FixedTabsTest, AutoSumSumsAtOnceAndOpensNothing) {
  tab("Formulas");
  click("button", "AutoSum");
  EXPECT_EQ(sent_params("formulas.autoSum"), "{}");
  EXPECT_EQ(control("menu item", "Sum"), nullptr);
}

// Keeps the catalogue's own order, which the tests expect the list to show.
std::vector<std::string> catalogue_names(std::string_view category) {
  std::vector<std::string> names;
  for (const engine::CatalogRow& row : engine::function_catalog())
    if (row.category == category) names.push_back(row.name);
  return names;
}

TEST_F(FixedTabsTest, MoreFunctionsListsTheStatisticalCategoryAlone) {
  tab("Formulas");
  click("button", "More Functions");
  const std::vector<std::string> expected = catalogue_names("Statistical");
  // Also guards expected.front() below.
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> shown;
  for (const CategoryFunction& f : category_functions(app_, "Statistical")) shown.push_back(f.name);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(control("button", "SUM"), nullptr);  // Math & Trig's
  EXPECT_EQ(scroll_through(expected, expected.front()), expected);
}

TEST_F(FixedTabsTest, TheTextKeyTipOpensTheTextListEachTime) {
  tab("Formulas");
  // The second round shows that the first left no pending pop-up behind to upset the next opening.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    alt();
    letters("MT");
    EXPECT_NE(control("button", "LEFT"), nullptr);
    EXPECT_FALSE(app_.ribbon.pending_popup);
    key(Key::Escape);
    click_grid();
    EXPECT_EQ(control("button", "LEFT"), nullptr);
  }
}

TEST_F(FixedTabsTest, AClickOnAnOpenListsButtonClosesIt) {
  tab("Formulas");
  click("button", "Text");
  EXPECT_NE(control("button", "LEFT"), nullptr);
  // A list that closed on the press and was opened again by the same click would fail the check
  // after this one.
  click("button", "Text");
  EXPECT_EQ(control("button", "LEFT"), nullptr);
  click("button", "Text");
  EXPECT_NE(control("button", "LEFT"), nullptr);
}

TEST_F(FixedTabsTest, SpanishListsShowTheSpanishWordUnlessTheWorkbookNamesIt) {
  app_.ui.language = Language::Spanish;
  tab("Formulas");
  const struct {
    bool define_suma;
    const char* shown;
  } cases[] = {{false, "SUMA"}, {true, "SUM"}};
  // The list shows SUMA until the workbook defines a name spelled that way, and then the English
  // SUM. The command carries the English name in both cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    if (c.define_suma) run("formulas.defineName", JsonValue{{"name", "SUMA"}, {"refersTo", "=Sheet1!$A$1"}});
    // The translated label has a line break, while the drawn control is looked up by its one-line
    // form.
    click("button", one_line_label(tr(Language::Spanish, "Math &\nTrig")));
    scroll_to(c.shown, "ABS");
    click("button", c.shown);
    EXPECT_EQ(sent_params("formulas.insertFunction"), R"({"name":"SUM"})");
    // Ends the cell edit begun by inserting the function, so the next case starts from an idle
    // grid.
    app_.cancel_cell_edit();
    frames(2);
  }
}

TEST_F(FixedTabsTest, WatchWindowReplacesTheOpenPane) {
  tab("Formulas");
  app_.panes.task_pane = "comments";
  click("button", "Watch Window");
  EXPECT_EQ(app_.panes.task_pane, "watch");
}

TEST_F(FixedTabsTest, TheAutomateTabShowsNoBadgesAndOpensItsDialogs) {
  tab("Automate");
  alt();
  for (const char* label : {"Macros", "Command Palette", "Agent Control", "Action Journal", "About Merrow Tessel"})
    EXPECT_EQ(badge_of("button", label), std::nullopt) << label;
  // Leaves key-tip mode before the clicks begin.
  key(Key::Escape);
  const struct {
    const char* label;
    const char* dialog;
  } cases[] = {{"Macros", "macros"}, {"Action Journal", "journal"}, {"About Merrow Tessel", "about"}};
  for (const auto& c : cases) {
    click("button", c.label);
    EXPECT_EQ(dialog_name(), c.dialog) << c.label;
    app_.dialog.reset();
    frames(1);
  }
}

}  // namespace
}  // namespace tabulon::ui
