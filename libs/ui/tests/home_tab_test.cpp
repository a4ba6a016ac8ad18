// The Home tab drawn headless: its toggles read the active cell's effective style, its
// clicks send their rows' commands, and its split buttons remember the last choice.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "blank_book.hpp"
#include "home_tab_fixture.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/style.hpp"
#include "tabulon/model/style_table.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/tr.hpp"
#include "widgets/color_palette.hpp"
#include "widgets/combo_popup.hpp"
#include "widgets/style_galleries.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// A new book's cells, and the moment between the last book closing and the next, read the
// default style.
TEST_F(HomeTabTest, ABlankCellAndNoDocumentShowTheDefaultStyle) {
  for (std::string_view off : {"Bold", "Italic", "Strikethrough", "Wrap Text", "Align Left", "Center", "Align Right",
                               "Top Align", "Middle Align"}) {
    SCOPED_TRACE(off);
    EXPECT_EQ(toggled(off), false);
  }
  // Cells sit at the bottom by default, so this is the one vertical toggle that is on. The three
  // horizontal ones are off, since the default style picks no side.
  EXPECT_EQ(toggled("Bottom Align"), true);
  const model::Style& style = active_cell_style(app_);
  EXPECT_EQ(combo_text(ComboKind::FontName, style), "Calibri");
  EXPECT_EQ(combo_text(ComboKind::FontSize, style), "11");
  EXPECT_EQ(combo_text(ComboKind::NumberFormat, style), "General");
  for (std::string_view combo : {"Font", "Font Size", "Number Format"})
    EXPECT_NE(control("combo box", combo), nullptr) << combo;
  app_.engine.close_document(0);
  ASSERT_FALSE(app_.engine.has_active_document());
  // With no cell to read, the lookup must hand back the shared default instance itself, so
  // addresses are compared and not values.
  EXPECT_EQ(&active_cell_style(app_), &model::Style::default_instance());
}

// A cell whose style index is past the workbook's table shows style 0, here a bold one.
TEST_F(HomeTabTest, AStyleIndexPastTheTableShowsStyleZero) {
  model::Style base;
  base.font.bold = true;
  model::Workbook book = *(*app_.engine.active_document())->workbook;
  book.styles = model::StyleTable::with_base_style(base);
  // Index 9999 lies far past a table built from one base style. Entry 0 is bold here so that
  // falling back to it can't be mistaken for falling back to the plain default style. The book is
  // a copy, so the document already open keeps its cells.
  book.sheets[0].make_mut().set_style_at(0, 0, 9999);
  app_.engine.add_document(engine::Document(std::move(book), std::nullopt, "Odd styles"));
  frames(2);
  EXPECT_EQ(toggled("Bold"), true);
  EXPECT_EQ(toggled("Italic"), false);
  EXPECT_TRUE(active_cell_style(app_).font.bold);
}

TEST_F(HomeTabTest, TogglesReadTheEffectiveStyleOfTheActiveCell) {
  // A cell without a style of its own in a bold row shows bold.
  run("home.bold", {{"range", "3:3"}});
  run("selection.set", {{"range", "C3"}});
  frames(2);
  EXPECT_EQ(toggled("Bold"), true);
  EXPECT_EQ(toggled("Italic"), false);
  // C4 lies outside row 3, so Bold must go back to off. The next two commands name no range and
  // act on the selection, so the selection has to move first.
  run("selection.set", {{"range", "C4"}});
  run("home.alignCenter", JsonValue::object());
  run("home.wrapText", JsonValue::object());
  frames(2);
  EXPECT_EQ(toggled("Bold"), false);
  EXPECT_EQ(toggled("Center"), true);
  EXPECT_EQ(toggled("Wrap Text"), true);
  EXPECT_EQ(toggled("Align Left"), false);
}

// Checks both ends of one click: a1_style reads the model, and toggled reads the control as it was
// drawn afterwards. A new book starts on A1, so no selection is needed.
TEST_F(HomeTabTest, AClickOnBoldMakesTheCellBoldAndDrawsTheToggleSelected) {
  click("check box", "Bold");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, "home.bold");
  EXPECT_TRUE(a1_style().font.bold);
  EXPECT_EQ(toggled("Bold"), true);
}

// Underline is looked up as a button, not as a check box like Bold. An unset state and false both
// pass the last check; true alone fails it.
TEST_F(HomeTabTest, UnderlineIsNeverDrawnSelected) {
  run("home.underline", JsonValue::object());
  frames(2);
  ASSERT_EQ(a1_style().font.underline, model::Underline::Single);
  const ControlDescription* underline = control("button", "Underline");
  ASSERT_NE(underline, nullptr);
  EXPECT_NE(underline->checked, true);
}

// The first click on each button sends the choice it starts with. The member pointer then writes
// another choice straight into the ribbon state, without going through the menu, and the second
// click must send that one. For Borders the preset goes from bottom to outside.
TEST_F(HomeTabTest, SplitButtonsSendTheirFirstChoiceThenTheLastOne) {
  struct Case {
    std::string_view label, id, key, first, later;
    std::string RibbonState::*last;
  };
  const Case kCases[] = {
      {"Fill Color", "home.fillColor", "color", "#FFFF00", "#00B050", &RibbonState::last_fill_color},
      {"Font Color", "home.fontColor", "color", "#C00000", "#FFC000", &RibbonState::last_font_color},
      {"Borders", "home.borders", "preset", "bottom", "outside", &RibbonState::last_border},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    click("button", c.label);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].id, c.id);
    EXPECT_EQ(sent_[0].params, (JsonValue{{std::string(c.key), std::string(c.first)}}));
    app_.ribbon.*c.last = std::string(c.later);
    click("button", c.label);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].params, (JsonValue{{std::string(c.key), std::string(c.later)}}));
  }
}

// One click arms a single use, a second click takes it back, and a double click arms one that
// stays. Each click empties the list first, so the check for no commands speaks of the disarming
// click alone.
TEST_F(HomeTabTest, FormatPainterArmsDisarmsWithoutACommandAndStaysOnADoubleClick) {
  click("button", "Format Painter");
  ASSERT_TRUE(app_.engine.format_pick);
  EXPECT_FALSE(app_.engine.format_pick->sticky);
  click("button", "Format Painter");
  EXPECT_TRUE(sent_.empty());
  EXPECT_FALSE(app_.engine.format_pick);
  click("button", "Format Painter", 2);
  ASSERT_TRUE(app_.engine.format_pick);
  EXPECT_TRUE(app_.engine.format_pick->sticky);
}

TEST_F(HomeTabTest, TheCellsMenusOpenTheirDialogs) {
  for (auto [label, entry, dialog] : {std::tuple{"Format", "Format Cells\u2026", "formatCells"},
                                      {"Insert", "Insert Cells\u2026", "insertCells"},
                                      {"Delete", "Delete Cells\u2026", "deleteCells"}}) {
    SCOPED_TRACE(label);
    click("button", label);
    click("menu item", entry);
    ASSERT_TRUE(app_.dialog);
    EXPECT_EQ(app_.dialog->name, dialog);
    // Closing the dialog here lets the next case start from the bare tab.
    app_.dialog.reset();
    frames(1);
  }
}

// filtered_entries returns positions in the full list, in that list's order, and names turns them
// back into text. A match may stand anywhere in the name and ignores case: "ar" finds Arial and
// also Garamond.
TEST(FilterPopup, NarrowsWrapsAndPicks) {
  const std::vector<std::string> fonts = {"Arial", "Calibri", "Courier New", "Garamond", "Times New Roman", "Équipe"};
  const auto names = [&](std::string_view filter) {
    std::vector<std::string> out;
    for (std::size_t i : filtered_entries(fonts, filter)) out.push_back(fonts[i]);
    return out;
  };
  EXPECT_EQ(names("ar"), (std::vector<std::string>{"Arial", "Garamond"}));
  EXPECT_EQ(names("NEW"), (std::vector<std::string>{"Courier New", "Times New Roman"}));
  // Ignoring case has to reach beyond ASCII: the small é typed here must match the capital É of
  // the entry.
  EXPECT_EQ(names("équ"), (std::vector<std::string>{"Équipe"}));
  EXPECT_EQ(names("").size(), fonts.size());

  struct Case {
    std::size_t at, count;
    int step;
    std::size_t expected;
  };
  // Going back from 0 in a list of 5 lands on 4, and going forward from 4 lands on 0. An empty
  // list must give 0, though a remainder by its count of 0 would be undefined.
  for (const Case& c : {Case{0, 5, -1, 4}, {4, 5, 1, 0}, {2, 5, 1, 3}, {0, 0, 1, 0}}) {
    SCOPED_TRACE(std::to_string(c.at) + " by " + std::to_string(c.step));
    EXPECT_EQ(wrapped_step(c.at, c.count, c.step), c.expected);
  }

  const std::vector<std::size_t> ar = filtered_entries(fonts, "ar");
  // The position counts within the filtered list, not within fonts: place 1 of Arial and Garamond
  // is Garamond, while fonts[1] is Calibri. With no match the typed text is the pick, trimmed, so
  // " 13 " gives 13. Blank text picks nothing.
  EXPECT_EQ(filter_pick(fonts, ar, 1, "ar"), "Garamond");
  EXPECT_EQ(filter_pick(fonts, {}, 0, " 13 "), "13");
  EXPECT_EQ(filter_pick(fonts, filtered_entries(fonts, "   "), 0, "   "), std::nullopt);
  EXPECT_EQ(filter_pick(fonts, {}, 0, ""), std::nullopt);
  // The height grows by one row for each entry until it meets the cap: 3 rows fit below it, 500 do
  // not.
  EXPECT_EQ(filter_list_height(3), 3 * kFilterRowHeight);
  EXPECT_EQ(filter_list_height(500), kFilterListMaxHeight);
}

TEST_F(HomeTabTest, TheSizeComboHighlightsTheCurrentSizeAndTakesATypedOne) {
  click("combo box", "Font Size");
  EXPECT_EQ(highlighted_item(), "11");
  type("1");
  EXPECT_EQ(listed(), (std::vector<std::string>{"10", "11", "12", "14", "16", "18"}));
  // Typing adds to the filter, which now reads 13. No listed size matches, so Enter has no entry
  // to take and must apply the typed number itself.
  type("3");
  EXPECT_TRUE(listed().empty());
  key(Key::Enter);
  EXPECT_EQ(a1_style().font.size, 13.0f);
  EXPECT_FALSE(app_.ribbon.open_combo);
  // The typing and the Enter went to the combo, not to the grid.
  for (const HomeSent& sent : sent_) EXPECT_TRUE(sent.id != "cell.set" && sent.id != "selection.move") << sent.id;
  EXPECT_FALSE(app_.editing.cell_edit);
}

// The cell's font is not one the combo lists, so the highlight starts on the first entry. Unlike
// the size combo, this one takes no free text: with nothing matching, Enter sends no command and
// the list stays open.
TEST_F(HomeTabTest, TheFontComboFiltersAndIgnoresEnterWithoutAMatch) {
  run("home.fontName", {{"name", "Unlisted Sans"}});
  frames(2);
  click("combo box", "Font");
  ASSERT_FALSE(listed().empty());
  EXPECT_EQ(highlighted_item(), listed().front());
  key(Key::Up);  // from the first entry to the last
  EXPECT_EQ(highlighted_item(), listed().back());
  type("new");
  // Kept as a copy, because the list is empty once "zzz" is typed and the last check still needs
  // its first entry.
  const std::vector<std::string> news = listed();
  EXPECT_NE(std::find(news.begin(), news.end(), "Courier New"), news.end());
  EXPECT_NE(std::find(news.begin(), news.end(), "Times New Roman"), news.end());
  type("zzz");
  // Cleared by hand, since key does not empty the list as click does.
  sent_.clear();
  key(Key::Enter);
  EXPECT_TRUE(sent_.empty());
  EXPECT_TRUE(app_.ribbon.open_combo);
  // Three steps back turn "newzzz" into "new" again, so Enter now has a first match to apply.
  for (int i = 0; i < 3; ++i) key(Key::Backspace);
  key(Key::Enter);
  EXPECT_EQ(a1_style().font.name, news.front());
}

// The last entry needs the most scrolling, so a list that opened at its top would fail here. The
// two bounds keep the item's row below the top of the filter field and above the lowest point that
// the tallest list can reach.
TEST_F(HomeTabTest, TheListOpensScrolledToTheCurrentFont) {
  const std::string last = combo_entries(ComboKind::FontName).back();
  run("home.fontName", {{"name", last}});
  frames(2);
  click("combo box", "Font");
  ASSERT_EQ(highlighted_item(), last);
  const ControlDescription* field = control("text field", "Font filter");
  const ControlDescription* item = control("list item", last);
  ASSERT_TRUE(field && item);
  EXPECT_GT(item->rect.y, field->rect.y);
  EXPECT_LT(item->rect.y + item->rect.height, field->rect.y + field->rect.height + kFilterListMaxHeight + 8.0f);
}

TEST_F(HomeTabTest, MoreNumberFormatsOpensFormatCellsOnItsNumberTab) {
  click("combo box", "Number Format");
  EXPECT_EQ(highlighted_item(), "General");
  click("button", "More Number Formats\u2026");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "formatCells");
  EXPECT_EQ(app_.dialog->tab, "Number");
  // This entry leads to the dialog and is no format itself, so nothing is sent and the cell stays
  // General.
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(a1_style().number_format(), "General");
}

TEST_F(HomeTabTest, ColourPopUpsSendTheChoiceAndRememberAColour) {
  struct Case {
    std::string_view menu, choice, id;
    JsonValue color;
    std::string fill_after, font_after;
  };
  // The cases share one app, so their order matters: the last two columns are what must be
  // remembered after each. No Fill and Automatic are sent but not remembered, so the starting
  // #FFFF00 and #C00000 stay. The third case changes the font colour alone, and the fourth changes
  // the fill while #FFC000 stays from the third.
  const Case kCases[] = {
      {"Fill Color menu", "No Fill", "home.fillColor", "none", "#FFFF00", "#C00000"},
      {"Font Color menu", "Automatic", "home.fontColor", "auto", "#FFFF00", "#C00000"},
      {"Font Color menu", "#FFC000", "home.fontColor", "#FFC000", "#FFFF00", "#FFC000"},
      {"Fill Color menu", "#156082", "home.fillColor", "#156082", "#156082", "#FFC000"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.menu) + " " + std::string(c.choice));
    // A click in the grid first, as a user picks the cells to colour.
    const auto a1 = app_.cell_screen_center(0, 0);
    ASSERT_TRUE(a1);
    app_.queue_click(a1->first, a1->second, 0, 1, Modifiers{});
    frames(3);
    // This click bypasses the click helper, so it needs its own long frame; without it the click
    // on the menu button could count as the second half of a double click.
    platform_.frame_step_ms = 400.0;
    frames(1);
    platform_.frame_step_ms = 16.0;
    click("button", c.menu);
    // The heading tells whether the pop-up is open: it must be there before the choice and gone
    // after it.
    ASSERT_NE(control("text", "Theme Colors"), nullptr);
    click("button", c.choice);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].id, c.id);
    EXPECT_EQ(sent_[0].params, (JsonValue{{"color", c.color}}));
    EXPECT_EQ(app_.ribbon.last_fill_color, c.fill_after);
    EXPECT_EQ(app_.ribbon.last_font_color, c.font_after);
    EXPECT_EQ(control("text", "Theme Colors"), nullptr) << "the pop-up closes";
  }
  EXPECT_EQ(a1_style().fill.fg.to_hex(model::Theme{}), "#156082");
}

TEST_F(HomeTabTest, FormatAsTableShowsThreeSectionsSevenToARowAndMakesATable) {
  // The gallery's command carries a style and no range, so the table's extent has to come from the
  // document. These two cells give it something to cover.
  run("cell.set", {{"cell", "A1"}, {"input", "Item"}});
  run("cell.set", {{"cell", "A2"}, {"input", "Pears"}});
  click("button", "Format as Table");
  struct Case {
    std::string_view family;
    std::size_t swatches, rows;
  };
  // Rows are counted as distinct y positions, so swatches in one row must share exactly the same
  // y. At seven to a row, 21 swatches make 3 rows, 28 make 4, and 11 make 2, the second holding 4.
  for (const Case& c : {Case{"Light", 21, 3}, {"Medium", 28, 4}, {"Dark", 11, 2}}) {
    SCOPED_TRACE(c.family);
    const std::string prefix = "TableStyle" + std::string(c.family);
    std::size_t swatches = 0;
    std::set<float> rows;
    for (const ControlDescription& d : app_.widgets.controls) {
      if (d.role != "button" || !d.label.starts_with(prefix)) continue;
      ++swatches;
      rows.insert(d.rect.y);
    }
    EXPECT_EQ(swatches, c.swatches);
    EXPECT_EQ(rows.size(), c.rows);
  }
  click("button", "TableStyleMedium9");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].id, "home.formatAsTable");
  EXPECT_EQ(sent_[0].params, (JsonValue{{"style", "TableStyleMedium9"}}));
  const model::Workbook& book = *(*app_.engine.active_document())->workbook;
  ASSERT_EQ(book.sheets[0]->tables.size(), 1u);
  EXPECT_EQ(control("button", "TableStyleMedium9"), nullptr) << "the gallery closes";
}

TEST_F(HomeTabTest, CellStylesListsTheCatalogueAndSendsTheName) {
  // Adding a style first shows that the gallery lists the workbook's own styles beside the
  // built-in ones.
  run("home.newCellStyle", {{"name", "Mine"}});
  click("button", "Cell Styles");
  ASSERT_NE(control("button", "Mine"), nullptr);
  ASSERT_NE(control("button", "20% - Accent1"), nullptr);
  click("button", "Good");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].params, (JsonValue{{"name", "Good"}}));
  EXPECT_EQ(a1_style().fill.fg, model::Color::rgb(0xC6EFCE));

  const model::Workbook& book = *(*app_.engine.active_document())->workbook;
  // A name that the catalogue lacks must still give a look that can be drawn: Calibri 11 without a
  // fill.
  const model::Style unknown = cell_style_swatch_look(&book, "No Such Style");
  EXPECT_EQ(unknown.font.name, "Calibri");
  EXPECT_EQ(unknown.font.size, 11.0f);
  EXPECT_EQ(unknown.fill.pattern, model::PatternType::None);
  // The label follows the style's size within limits that keep it readable in its swatch: 20
  // points come down to 15, 8 go up to 10, and 11 stay as they are.
  for (auto [points, drawn] : {std::pair{20.0f, 15.0f}, {8.0f, 10.0f}, {11.0f, 11.0f}}) {
    model::Style style;
    style.font.size = points;
    EXPECT_EQ(cell_style_label_size(style), drawn) << points;
  }
}

TEST_F(HomeTabTest, TheBordersMenuSendsAPresetThatTheMainHalfThenRepeats) {
  click("button", "Borders menu");
  std::size_t separators = 0;
  // The comparison adds 1 for a separator and 0 for any other control, so the sum is their count.
  for (const ControlDescription& c : app_.widgets.controls) separators += c.role == "separator";
  EXPECT_EQ(separators, 1u);
  click("menu item", "Thick Outside Borders");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].params, (JsonValue{{"preset", "thickOutside"}}));
  EXPECT_EQ(control("menu item", "No Border"), nullptr) << "the menu closes";
  // This click emptied the list, so the one command checked next is the main half's own. It must
  // repeat thickOutside and not the bottom border that the button starts with.
  click("button", "Borders");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].params, (JsonValue{{"preset", "thickOutside"}}));

  click("button", "Underline menu");
  click("menu item", "Double Underline");
  EXPECT_EQ(a1_style().font.underline, model::Underline::Double);
}

TEST_F(HomeTabTest, PastesHalvesPasteAndOpenPasteSpecial) {
  run("cell.set", {{"cell", "A1"}, {"input", "7"}});
  // Paste needs something copied first. Its check looks at the first command alone, so further
  // commands may follow edit.paste.
  run("edit.copy", JsonValue::object());
  click("button", "Paste");
  ASSERT_FALSE(sent_.empty());
  EXPECT_EQ(sent_[0].id, "edit.paste");
  click("button", "Paste menu");
  ASSERT_NE(control("menu item", "Paste"), nullptr);
  click("menu item", "Paste Special\u2026");
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "pasteSpecial");
}

TEST(ColorPalette, ArrowsMoveTheFocusWrappingColumnsAndStoppingAtTheEnds) {
  using K = PaletteKey;
  struct Case {
    std::optional<PaletteFocus> from;
    PaletteKey key;
    PaletteFocus to;
  };
  // Without a focus, Right and Left step as if from 0,0, giving columns 1 and 9, while Down and Up
  // just enter at 0,0. Columns wrap within their row, so 2,9 goes right to 2,0. Rows do not wrap:
  // Up stays in row 0 and Down stays in row 6.
  const Case kCases[] = {
      {std::nullopt, K::Right, {0, 1}}, {std::nullopt, K::Left, {0, 9}}, {std::nullopt, K::Down, {0, 0}},
      {std::nullopt, K::Up, {0, 0}},    {PaletteFocus{2, 9}, K::Right, {2, 0}}, {PaletteFocus{2, 0}, K::Left, {2, 9}},
      {PaletteFocus{0, 4}, K::Up, {0, 4}}, {PaletteFocus{5, 4}, K::Down, {6, 4}}, {PaletteFocus{6, 4}, K::Down, {6, 4}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.from ? std::to_string(c.from->row) + "," + std::to_string(c.from->col) : "none");
    EXPECT_EQ(step_palette_focus(c.from, c.key), c.to);
  }
}

TEST_F(HomeTabTest, ThePaletteTakesArrowsAndEnter) {
  click("button", "Font Color menu");
  key(Key::Down);   // row 0, column 0
  key(Key::Down);   // the first tint of white
  key(Key::Right);  // the first tint of black
  key(Key::Enter);
  // Keys do not empty the list, so one command here covers the whole walk: the arrows sent nothing
  // and Enter sent the colour, #CCCCCC for row 1, column 1 of this theme.
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].params, (JsonValue{{"color", *theme_swatch(model::Theme{}.colors, 1, 1)}}));
  EXPECT_EQ(app_.ribbon.last_font_color, *theme_swatch(model::Theme{}.colors, 1, 1));
  EXPECT_EQ((*app_.engine.active_document())->selection.active, (core::CellRef{0, 0})) << "the grid took no arrow";
}

TEST(ColorPalette, ThemeSwatchesTintTheirColumnsColour) {
  const std::array<std::uint32_t, 12> colors = model::Theme{}.colors;
  EXPECT_EQ(theme_swatch(colors, 0, 4), "#156082");
  EXPECT_EQ(theme_swatch(colors, 0, 0), "#FFFFFF");
  // Half of 255 is 127.5, which rounds to 128, hex 80. For the next line, 0.8 of the way from 0 to
  // 255 is 204, hex CC.
  EXPECT_EQ(theme_swatch(colors, 5, 0), "#808080");  // white darkened by half
  EXPECT_EQ(theme_swatch(colors, 1, 1), "#CCCCCC");  // black lightened by 0.8
  // Both positions lie one step past the last theme swatch, at row 5 and column 9. The palette's
  // focus can still reach row 6, but this function has no colour for it.
  EXPECT_EQ(theme_swatch(colors, 6, 0), std::nullopt);
  EXPECT_EQ(theme_swatch(colors, 0, 10), std::nullopt);
}

// A swatch's tooltip names what the person picks: a colour by its name, a table style as the
// gallery's sections call it, never by the stored id.
TEST_F(HomeTabTest, SwatchesAreNamedInTheirTooltips) {
  for (const Language language : {Language::English, Language::German}) {
    SCOPED_TRACE(std::string(language_code(language)));
    app_.ui.language = language;
    // The controls must be drawn again before they can be found under their labels in the new
    // language.
    frames(3);
    const struct {
      std::string menu;          // the split button's arrow half
      std::string swatch;        // the swatch's described name
      std::string tooltip;       // what its tooltip reads
    } kCases[] = {
        {std::string(tr(language, "Fill Color")) + " menu", "#C00000", std::string(tr(language, "Dark Red"))},
        {std::string(tr(language, "Font Color")) + " menu", "#7030A0", std::string(tr(language, "Purple"))},
    };
    // The swatch goes by the same hex name in both languages; the menu's label and the tooltip are
    // what change. Escape closes the pop-up, so the next case starts from the bare tab.
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.swatch);
      click("button", c.menu);
      hover("button", c.swatch);
      EXPECT_NE(control("tooltip", c.tooltip), nullptr) << ::testing::PrintToString(labels("tooltip"));
      key(Key::Escape);
    }
    // Opens the gallery by its command id, so no translated button label is needed.
    app_.ribbon.pending_popup = "home.formatAsTable";
    frames(3);
    hover("button", "TableStyleMedium2");
    const std::string medium_2 = language == Language::English ? "Table Style Medium 2" : "Tabellenformat Mittel 2";
    // Comparing the whole list also proves that no second tooltip is showing.
    EXPECT_EQ(labels("tooltip"), std::vector<std::string>{medium_2});
    key(Key::Escape);
  }
  app_.ui.language = Language::English;
}

// The formula bar's buttons and name box are described by what they show, so a client finds
// them; the cancel and enter buttons act only while a cell is being edited.
TEST_F(HomeTabTest, TheFormulaBarsControlsAreDescribedAndAct) {
  for (const Language language : {Language::English, Language::German}) {
    SCOPED_TRACE(std::string(language_code(language)));
    app_.ui.language = language;
    frames(3);
    const std::string cancel(tr(language, "Cancel")), enter(tr(language, "Enter"));
    ASSERT_NE(control("combo box", tr(language, "Name Box")), nullptr);
    // The second language expects A1 as well, so the enter button in the first round must have
    // left the selection where it was.
    EXPECT_NE(control("combo value", "A1"), nullptr);
    EXPECT_NE(control("button", std::string(tr(language, "Name Box")) + " menu"), nullptr);
    ASSERT_NE(control("button", cancel), nullptr);
    EXPECT_FALSE(control("button", cancel)->enabled) << "nothing is being edited";
    type("5");
    ASSERT_TRUE(app_.editing.cell_edit);
    // Looked up afresh, because typing ran frames since the last lookup.
    EXPECT_TRUE(control("button", cancel)->enabled);
    click("button", cancel);
    EXPECT_FALSE(app_.editing.cell_edit);
    type("7");
    click("button", enter);
    EXPECT_FALSE(app_.editing.cell_edit);
    const engine::Document& doc = **app_.engine.active_document();
    // The 5 was dropped by the cancel button and the 7 was stored by the enter button, so 7 is
    // what A1 must hold.
    EXPECT_EQ(engine::display::edit_text(*doc.workbook, *doc.workbook->sheets[0], 0, 0), "7");
    click("button", tr(language, "Insert Function"));
    ASSERT_TRUE(app_.dialog);
    EXPECT_EQ(app_.dialog->name, "insertFunction");
    app_.dialog.reset();
    // Empties A1 so that the second language starts from a blank cell, as the first did.
    run("edit.clearAll", {{"range", "A1"}});
    frames(2);
  }
  app_.ui.language = Language::English;
}

}  // namespace
}  // namespace tabulon::ui
