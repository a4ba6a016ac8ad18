// The cell editor: its rules on the text, Spanish formulas, suggestions and the column's
// proposal, and the keys of its text box driven frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blank_book.hpp"
#include "editor/autocomplete.hpp"
#include "editor/caret_layout.hpp"
#include "editor/formula_text.hpp"
#include "formula_bar/formula_bar.hpp"
#include "grid/collect_lists.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/panels.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

Editor editor_of(std::string text, std::string_view cell = "A1") {
  return Editor::make(0, *core::CellRef::parse_a1(cell), std::move(text), true, false);
}

// ---- Rules on the text ---------------------------------------------------------------------

TEST(EditorRules, FormulaTextAndPointing) {
  const struct {
    const char* text;
    bool formula;
  } kCases[] = {{"+1", true}, {"-1", false}, {"-", false}, {"=", true}, {"-a", true}, {"+", false}, {"", false}};
  for (const auto& c : kCases) EXPECT_EQ(editor_of(c.text).is_formula_text(), c.formula) << c.text;

  Editor e = editor_of("=SUM(");
  EXPECT_TRUE(e.can_point());
  e = editor_of("=SUM(A1");  // typed by hand
  EXPECT_FALSE(e.can_point());
  e = editor_of("=SUM(");
  e.insert_reference("A1");
  EXPECT_TRUE(e.can_point());  // right after the pointed reference
  e.insert_reference("A2");    // a further pointing replaces it
  EXPECT_EQ(e.text, "=SUM(A2");
  e.caret = 0;
  EXPECT_FALSE(e.can_point());
}

TEST(EditorRules, ArrowPointingBuildsRangesAndStopsAtTheEdges) {
  Editor e = editor_of("=", "C3");
  e.point_move(0, 1, false);
  EXPECT_EQ(e.text, "=D3");
  e.point_move(0, 1, false);
  EXPECT_EQ(e.text, "=E3");
  e.point_move(1, 0, true);
  EXPECT_EQ(e.text, "=E3:E4");
  e.text += "+";
  e.caret += 1;
  e.pointed.reset();
  e.point_move(1, 0, false);
  EXPECT_EQ(e.text, "=E3:E4+E5");

  Editor edge = editor_of("=", "A1");
  edge.point_move(0, -1, false);
  edge.point_move(-1, 0, false);
  EXPECT_EQ(edge.text, "=A1");
}

TEST(EditorRules, HighlightColoursFollowTheReference) {
  const auto colours = [](std::string_view text) {
    std::vector<int> out;
    for (const HighlightRef& h : highlight_references(text)) out.push_back(h.color);
    return out;
  };
  EXPECT_EQ(colours("=A1+a1+$A$1"), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(colours("=A1+B2"), (std::vector<int>{0, 1}));
  EXPECT_EQ(colours("=A1+A2+A3+A4+A5+A6+A7+A8+A9"), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
  const std::vector<HighlightRef> sheet = highlight_references("=1+'My Sheet'!B2:C3");
  ASSERT_EQ(sheet.size(), 1u);
  EXPECT_EQ(sheet[0].start, 3u);  // the sheet part belongs to the reference
  EXPECT_EQ(sheet[0].end, 19u);
  EXPECT_EQ(sheet[0].range.to_a1(), "B2:C3");
  EXPECT_TRUE(highlight_references("=\"open").empty());  // does not lex
  EXPECT_TRUE(highlight_references("=A:A+1:1+Name").empty());
}

TEST(EditorRules, F4CyclesTheReferenceAtTheCaret) {
  Editor e = editor_of("=SUM(B2:C3)");
  e.caret = 6;  // inside B2
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(e.cycle_reference_at_caret());
    seen.push_back(e.text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"=SUM($B$2:$C$3)", "=SUM(B$2:C$3)", "=SUM($B2:$C3)", "=SUM(B2:C3)"}));
  EXPECT_EQ(e.caret, 10u);  // after the rewritten reference
  e.text = "=Data!A1+1";
  e.caret = 10;
  EXPECT_FALSE(e.cycle_reference_at_caret());  // the caret holds no reference
  EXPECT_EQ(collect_toggled_reference_parts("'a!b'!A1"), (std::vector<std::string>{"'a!b'!$A$1"}));
}

// ---- Suggestions and hints -----------------------------------------------------------------

TEST(EditorSuggestions, FunctionNamesForTheWordBeforeTheCaret) {
  const std::vector<std::string>& names = function_names();
  Editor e = editor_of("=su");
  e.refresh_suggestions(names);
  ASSERT_FALSE(e.suggestions.empty());
  EXPECT_LE(e.suggestions.size(), 12u);
  std::vector<std::string> in_order;
  for (const std::string& name : names)
    if (name.starts_with("SU") && in_order.size() < 12) in_order.push_back(name);
  EXPECT_EQ(e.suggestions, in_order);
  for (const char* none : {"=VLOOKUP", "=2", "=A1+", "su"}) {
    Editor n = editor_of(none);
    n.refresh_suggestions(names);
    EXPECT_TRUE(n.suggestions.empty()) << none;
  }
  // Spanish words stand in the English names' places; the rest stay English.
  model::Workbook book;
  const std::vector<std::string> spanish = candidate_function_names(&book, 0, true);
  Editor es = editor_of("=sum");
  es.refresh_suggestions(spanish);
  std::vector<std::string> expected;
  for (const std::string& name : names)
    if (name.starts_with("SUM") && expected.size() < 12)
      expected.push_back(name == "SUM" ? "SUMA" : name == "SUMIF" ? "SUMAR.SI" : name);
  EXPECT_EQ(es.suggestions, expected);

  Editor vlo = editor_of("=VLO");
  vlo.refresh_suggestions(names);
  ASSERT_FALSE(vlo.suggestions.empty());
  vlo.accept_suggestion();
  EXPECT_EQ(vlo.text, "=VLOOKUP(");
  EXPECT_EQ(vlo.caret, 9u);
}

TEST(EditorSuggestions, CallContextAndTheBoldParameter) {
  Editor e = editor_of("=IF(A1=\",\",MAX(1,2),");
  const auto context = e.call_context();
  ASSERT_TRUE(context);
  EXPECT_EQ(context->name, "IF");
  EXPECT_EQ(context->argument, 2u);
  EXPECT_FALSE(editor_of("={1,").call_context());  // inside an array constant

  const auto bold = [](std::string_view signature, std::size_t argument, bool spanish) {
    std::vector<std::string> out;
    for (const HintPart& part : signature_hint(signature, argument, spanish))
      if (part.bold) out.push_back(part.text);
    return out;
  };
  const std::optional<std::string> sum = function_signature("SUM", false);
  ASSERT_TRUE(sum);
  EXPECT_EQ(bold(*sum, 0, false).size(), 1u);
  EXPECT_EQ(bold(*sum, 0, false).front().rfind("number1", 0), 0u);
  EXPECT_EQ(bold("IF(logical_test, value_if_true, [value_if_false])", 2, false),
            (std::vector<std::string>{"[value_if_false]"}));
  EXPECT_EQ(bold("SI(prueba_lógica; valor_si_verdadero; [valor_si_falso])", 0, true),
            (std::vector<std::string>{"prueba_lógica; "}));
  EXPECT_EQ(function_signature("SI", true), "SI(prueba_lógica; valor_si_verdadero; [valor_si_falso])");
}

TEST(EditorSuggestions, ColumnProposal) {
  model::Sheet sheet("S");
  sheet.put_value(0, 0, core::Value::text_from_str("Apple"));
  sheet.put_value(1, 0, core::Value::text_from_str("apricot"));
  sheet.put_value(2, 0, core::Value::number(7));  // a number neither stops nor is proposed
  // row 3 is the edited cell
  EXPECT_EQ(autocomplete_from_column(sheet, 3, 0, "a"), std::nullopt);  // ambiguous
  EXPECT_EQ(autocomplete_from_column(sheet, 3, 0, "app"), "Apple");
  EXPECT_EQ(autocomplete_from_column(sheet, 3, 0, "APPLE"), std::nullopt);  // no longer
  EXPECT_EQ(autocomplete_from_column(sheet, 3, 0, "1-."), std::nullopt);
  sheet.put_value(6, 0, core::Value::text_from_str("Banana"));
  EXPECT_EQ(autocomplete_from_column(sheet, 3, 0, "b"), std::nullopt);  // the empty row 4 stops the scan
  sheet.put_value(4, 0, core::Value::text_from_str("x"));
  sheet.put_value(5, 0, core::Value::text_from_str("y"));
  EXPECT_EQ(autocomplete_from_column(sheet, 3, 0, "b"), "Banana");
  EXPECT_EQ(completion_suffix("Apple", "app"), "le");
  EXPECT_EQ(completion_suffix("Apple", "apple"), std::nullopt);
}

// ---- Spanish formulas ----------------------------------------------------------------------

TEST(FormulaLocalisation, ShownAndStoredForms) {
  model::Workbook book;
  const struct {
    const char* stored;
    const char* shown;
  } kShown[] = {
      {"=SUM(A1,B1)", "=SUMA(A1;B1)"},
      {"=1.5+2", "=1,5+2"},
      {"={1,2;3,4}", "={1\\2;3\\4}"},
      {"=IF(TRUE,B1,1)", "=SI(VERDADERO;B1;1)"},
      {"=CONCAT(\"a,b\",1)", "=CONCAT(\"a,b\";1)"},
      {"=LET(si,1,si+1)", "=LET(si;1;si+1)"},
  };
  for (const auto& c : kShown) EXPECT_EQ(localize_formula_text(c.stored, true, &book, 0), c.shown) << c.stored;
  EXPECT_EQ(localize_formula_text("=SUM(A1,B1)", false, &book, 0), "=SUM(A1,B1)");

  const struct {
    const char* typed;
    const char* stored;
  } kStored[] = {
      {"=SUMA(1;2", "=SUM(1,2)"}, {"=suma(1;2)", "=SUM(1,2)"}, {"3,5", "3.5"},     {"12,5%", "12.5%"},
      {"1.234,5", "1.234,5"},     {"   ", "   "},              {"=SI(VERDADERO;1;2)", "=IF(TRUE,1,2)"},
  };
  for (const auto& c : kStored) EXPECT_EQ(delocalize_input(c.typed, true, &book, 0, 0, 0), c.stored) << c.typed;
  // What the user typed says what is wrong, not the last of the added parentheses.
  const auto bad = delocalize_input("=1+", true, &book, 0, 0, 0);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), formula::formula_parse("=1+", formula::ParseOptions::Localized).error().message);
  EXPECT_NE(bad.error(), "unexpected `)`");
}

TEST(FormulaLocalisation, NamesScopesAndLimits) {
  model::Workbook book;
  book.names.push_back(model::DefinedName{"SUMA", std::nullopt, "Sheet1!$A$1"});
  EXPECT_EQ(localize_formula_text("=SUM(1)", true, &book, 0), "=SUM(1)");  // SUMA is the workbook's name
  EXPECT_EQ(localize_formula_for_edit("=VLOOKUP(", true, &book, 0), "=BUSCARV(");
  book.names.push_back(model::DefinedName{"BUSCARV", std::nullopt, "Sheet1!$A$1"});
  EXPECT_EQ(localize_formula_for_edit("=VLOOKUP(", true, &book, 0), "=VLOOKUP(");

  // A call named like a LET-bound name stays as written in both directions.
  EXPECT_EQ(delocalize_input("=LET(si;1;si+1)", true, &book, 0, 0, 0), "=LET(si,1,si+1)");

  // An untouched user-defined function keeps its prefix; the display drops it.
  model::Sheet& sheet = *book.sheet_mut(0);
  sheet.set_cell(0, 0, model::Cell::from_formula(model::Formula::parse("=_xludf.MYFUNC(1)")));
  const std::string stored = sheet.cell(0, 0)->edit_text();
  ASSERT_TRUE(contains_xludf(stored));
  for (bool spanish : {false, true}) {
    const std::string shown = localize_formula_text(stored, spanish, &book, 0);
    EXPECT_EQ(shown, "=MYFUNC(1)");
    EXPECT_EQ(delocalize_input(shown, spanish, &book, 0, 0, 0), stored);
  }

  // Deeper than the walk goes: shown as stored, refused on entry.
  std::string deep = "=1";
  for (int i = 0; i < 300; ++i) deep += "+1";
  EXPECT_EQ(localize_formula_text(deep, true, &book, 0), deep);
  const auto refused = delocalize_input(deep, true, &book, 0, 1, 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "formula is nested too deeply");

  // A cell formatted as text takes the entry as it is.
  model::Style text_format;
  text_format.num_fmt = model::make_format_code("@");
  sheet.set_cell(2, 2, model::Cell{core::Value(), nullptr, book.styles.intern(text_format)});
  EXPECT_EQ(delocalize_input("3,5", true, &book, 0, 2, 2), "3,5");
}

// ---- The text box, frame by frame ----------------------------------------------------------

class EditBoxTest : public ::testing::Test {
 protected:
  EditBoxTest() : app_(engine_with_blank_book(), HostCallbacks{}) {
    app_.ui.animations = false;
    frames(2);
  }
  void frames(int count = 1) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  void select(std::string_view range, std::string_view active) {
    ASSERT_TRUE(app_.engine.run("selection.set", JsonValue{{"range", range}, {"active", active}}));
  }
  void key(Key k, Modifiers mods = {}) {
    platform_.inject(KeyEvent{k, 0, true, mods, false, k});
    platform_.inject(KeyEvent{k, 0, false, mods, false, k});
    frames(2);
  }
  void type(std::string text) {
    platform_.inject(TextEvent{std::move(text)});
    frames();
  }
  JsonValue cell(std::string_view a1, std::string_view member = "value") {
    auto got = app_.engine.run("cell.get", JsonValue{{"cell", a1}});
    return got ? got->value(member, JsonValue()) : JsonValue("error");
  }
  std::string text() { return app_.editing.cell_edit ? app_.editing.cell_edit->text : "<none>"; }
  std::string active() { return (**app_.engine.active_document()).selection.active.to_a1(); }

  HeadlessPlatform platform_;
  App app_;
};

constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true, .command = true};
constexpr Modifiers kCtrlShift{.ctrl = true, .shift = true, .command = true};

TEST_F(EditBoxTest, PointingWithArrowsInEnterMode) {
  select("C3", "C3");
  type("=");
  key(Key::Right);
  EXPECT_EQ(text(), "=D3");
  key(Key::Right);
  key(Key::Down, kShift);
  EXPECT_EQ(text(), "=E3:E4");
  EXPECT_EQ(app_.editing.entry_mode, EntryMode::Point);
  type("+");
  key(Key::Down);
  EXPECT_EQ(text(), "=E3:E4+E5");
  key(Key::Enter);
  EXPECT_FALSE(app_.editing.cell_edit);
  EXPECT_EQ(cell("C3", "formula"), "=E3:E4+E5");
  EXPECT_EQ(active(), "C4");
}

TEST_F(EditBoxTest, ArrowsCommitOnlyInEnterMode) {
  type("abc");
  key(Key::Right);  // Enter mode, no pointing: commits and moves
  EXPECT_FALSE(app_.editing.cell_edit);
  EXPECT_EQ(active(), "B1");
  key(Key::F2);  // Edit mode: the arrows move the caret
  ASSERT_TRUE(app_.editing.cell_edit);
  key(Key::Left);
  key(Key::Down);
  EXPECT_TRUE(app_.editing.cell_edit);
  app_.cancel_cell_edit();
  type("=");
  app_.editing.cell_edit->in_formula_bar = true;  // the formula bar holds the edit
  key(Key::Right);
  key(Key::Down);
  EXPECT_EQ(text(), "=");
  type("1");
  key(Key::Enter);  // the bar's Enter moves the selection once, not again in the grid
  EXPECT_FALSE(app_.editing.cell_edit);
  EXPECT_EQ(active(), "B2");
}

TEST_F(EditBoxTest, SuggestionListKeysAndEscape) {
  type("=VLO");
  ASSERT_TRUE(app_.editing.cell_edit);
  ASSERT_FALSE(app_.editing.cell_edit->suggestions.empty());
  key(Key::Tab);  // inserts the suggestion, keeps editing
  EXPECT_EQ(text(), "=VLOOKUP(");
  EXPECT_EQ(app_.editing.cell_edit->caret, 9u);
  app_.cancel_cell_edit();
  type("=su");
  key(Key::Escape);  // closes the list
  EXPECT_EQ(text(), "=su");
  EXPECT_TRUE(app_.editing.cell_edit->suggestions.empty());
  key(Key::Escape);  // cancels
  EXPECT_FALSE(app_.editing.cell_edit);
  type("=ab");
  ASSERT_FALSE(app_.editing.cell_edit->suggestions.empty());
  key(Key::Enter);  // commits even with the list open
  EXPECT_FALSE(app_.editing.cell_edit);
}

TEST_F(EditBoxTest, CtrlEnterFillsAndCtrlShiftEnterEntersAnArray) {
  select("B2:C3", "B2");
  type("5");
  key(Key::Enter, kCtrl);
  for (const char* a1 : {"B2", "C2", "B3", "C3"}) EXPECT_EQ(cell(a1), JsonValue(5)) << a1;
  EXPECT_EQ(active(), "B2");
  select("E1", "E1");
  type("=1+1");
  key(Key::Enter, kCtrlShift);
  EXPECT_EQ(active(), "E1");
  EXPECT_EQ(active_cell_display_text(app_), "{=1+1}");
}

TEST_F(EditBoxTest, F4AndTypingEditTheText) {
  key(Key::F2);
  type("=SUM(B2:C3)");
  for (int i = 0; i < 5; ++i) key(Key::Left);  // into B2
  key(Key::F4);
  EXPECT_EQ(text(), "=SUM($B$2:$C$3)");
  key(Key::Escape);
  EXPECT_FALSE(app_.editing.cell_edit);
}

// "abc שלום 123" is drawn "abc 123 םולש": the digits after the Hebrew word join its run. Every
// character one unit wide, a caret is drawn at an edge of a character beside it, each in a
// place of its own: before the word at its leading edge, on the right.
TEST(CaretLayout, MixedTextCaretsSelectionsAndClicksWhereTheCharactersAreDrawn) {
  const std::u32string text = U"abc \u05E9\u05DC\u05D5\u05DD 123";
  const CaretLayout layout(text, [](char32_t) { return 1.0f; });
  constexpr float kCaretX[] = {0, 1, 2, 3, 12, 11, 10, 9, 8, 4, 5, 6, 7};
  for (std::size_t index = 0; index <= text.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(layout.caret_at(index).x, kCaretX[index]);
  }
  using Segment = CaretLayout::Segment;
  EXPECT_EQ(layout.selection(4, 8), (std::vector<Segment>{{0, 8, 12}}));  // the Hebrew word
  EXPECT_EQ(layout.selection(3, 10), (std::vector<Segment>{{0, 3, 5}, {0, 7, 12}}));
  EXPECT_TRUE(layout.selection(5, 5).empty());
  struct Click {
    float x;
    std::size_t index;
  };
  constexpr Click kClicks[] = {{-3, 0}, {0.4f, 0}, {2.6f, 3}, {11.8f, 4}, {11.2f, 5}, {8.2f, 8}, {4.2f, 9}, {30, 12}};
  for (const Click& c : kClicks) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(layout.index_at(c.x, 0), c.index);
  }

  // Lines after a line feed start again at the left; a text without right-to-left characters
  // is drawn as stored.
  const CaretLayout lines(U"ab\ncd", [](char32_t) { return 2.0f; });
  EXPECT_EQ(lines.line_count(), 2u);
  EXPECT_EQ(lines.caret_at(5).line, 1u);
  EXPECT_EQ(lines.caret_at(5).x, 4.0f);
  EXPECT_EQ(lines.selection(1, 4), (std::vector<Segment>{{0, 2, 4}, {1, 0, 2}}));
  EXPECT_EQ(lines.index_at(2.5f, 1), 4u);

  // Beside a right-to-left line: its end on the left, its start on the right.
  const CaretLayout hebrew(U"\u05E9\u05DC\u05D5\u05DD 12", [](char32_t) { return 1.0f; });
  EXPECT_EQ(hebrew.index_at(-1, 0), 7u);
  EXPECT_EQ(hebrew.index_at(9, 0), 0u);
  EXPECT_EQ(hebrew.caret_at(0).x, 7.0f);  // at the right edge, where the line begins
}

// Typed for real into the in-cell box: each stored position's caret is drawn where its
// character is, Left and Right step through the positions as they are drawn, and Shift+Right
// selects towards the right, in the pieces its characters are drawn in.
TEST_F(EditBoxTest, CaretAndSelectionInARightToLeftRunMoveAsTheTextIsDrawn) {
  key(Key::F2);
  type("abc \u05E9\u05DC\u05D5\u05DD 123");
  const auto caret_to = [&](std::size_t i) {
    app_.editing.cell_edit->caret = i;
    app_.editing.cell_edit->caret_dirty = true;
    frames(1);
  };
  std::vector<float> xs;
  for (std::size_t i = 0; i <= 12; ++i) {
    caret_to(i);
    ASSERT_TRUE(app_.editing.drawn_caret);
    xs.push_back(app_.editing.drawn_caret->x);
  }
  for (int i = 0; i < 4; ++i) EXPECT_LT(xs[i], xs[i + 1]) << i;  // "abc " left to right
  EXPECT_GT(xs[5], xs[12]);                                       // the word is drawn last
  for (int i = 5; i < 8; ++i) EXPECT_GT(xs[i], xs[i + 1]) << i;  // and read right to left
  EXPECT_LT(xs[10], xs[11]);                                      // its digits left to right
  std::vector<float> distinct = xs;
  std::ranges::sort(distinct);
  EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end()) << "each place is one position's";

  // Right from the start visits every drawn place from left to right, one a press, and stays
  // at the right end; Left from there visits them back.
  std::vector<float> places = xs;
  std::ranges::sort(places);
  places.erase(std::unique(places.begin(), places.end()), places.end());
  const auto walk = [&](Key k) {
    std::vector<float> seen{app_.editing.drawn_caret->x};
    for (std::size_t i = 1; i < places.size(); ++i) {
      key(k);
      seen.push_back(app_.editing.drawn_caret->x);
    }
    return seen;
  };
  key(Key::Home);
  EXPECT_EQ(walk(Key::Right), places);
  key(Key::Right);
  EXPECT_EQ(app_.editing.drawn_caret->x, places.back());
  std::ranges::reverse(places);
  EXPECT_EQ(walk(Key::Left), places);

  caret_to(3);
  for (int i = 0; i < 4; ++i) key(Key::Right, kShift);
  ASSERT_FALSE(app_.editing.drawn_caret->selection.empty());
  for (const auto& piece : app_.editing.drawn_caret->selection) EXPECT_GE(piece[0], xs[3] - 0.01f);
  key(Key::Escape);
}

// "שלום עולם 123" reads right to left and ends in digits, drawn at its left. In the cell and in
// the formula bar, Left from the end of the typing reaches the place before "1", at the text's
// left edge, and Right from there crosses every place to the start, at the right edge.
TEST_F(EditBoxTest, TheCaretCrossesRightToLeftTextEndingInDigits) {
  const std::string text = "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD 123";
  for (const bool in_bar : {false, true}) {
    SCOPED_TRACE(in_bar ? "formula bar" : "cell");
    if (in_bar) {
      type(text);
      app_.editing.cell_edit->in_formula_bar = true;
    } else {
      key(Key::F2);
      type(text);
    }
    frames(1);
    ASSERT_TRUE(app_.editing.cell_edit);
    std::vector<std::size_t> lefts;
    for (int i = 0; i < 16; ++i) {
      key(Key::Left);
      lefts.push_back(app_.editing.cell_edit->caret);
    }
    EXPECT_EQ(lefts.back(), 10u) << "the caret stops before the 1";
    std::vector<std::size_t> rights{app_.editing.cell_edit->caret};
    for (int i = 0; i < 13; ++i) {
      key(Key::Right);
      rights.push_back(app_.editing.cell_edit->caret);
    }
    EXPECT_EQ(rights, (std::vector<std::size_t>{10, 11, 12, 13, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    key(Key::Escape);
    ASSERT_FALSE(app_.editing.cell_edit);
  }
}

TEST_F(EditBoxTest, ValueProposalAndItsOption) {
  ASSERT_TRUE(app_.engine.run("cell.set", JsonValue{{"cell", "A1"}, {"input", "Apple"}}));
  select("A2", "A2");
  type("ap");
  ASSERT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ(app_.editing.cell_edit->completion, "Apple");
  key(Key::Enter);
  EXPECT_EQ(cell("A2"), "Apple");
  app_.ui.autocomplete = false;
  select("A3", "A3");
  type("ap");
  EXPECT_FALSE(app_.editing.cell_edit->completion);
  app_.cancel_cell_edit();
  type("=su");
  EXPECT_FALSE(app_.editing.cell_edit->suggestions.empty());  // function suggestions stay
}

TEST_F(EditBoxTest, SpanishEntryIsStoredInEnglish) {
  app_.ui.language = Language::Spanish;
  type("=SUMA(1;2");
  key(Key::Enter);
  EXPECT_EQ(cell("A1", "formula"), "=SUM(1,2)");
  select("A1", "A1");
  key(Key::F2);
  EXPECT_EQ(text(), "=SUMA(1;2)");
  app_.cancel_cell_edit();
  select("A2", "A2");
  type("3,5");
  key(Key::Enter);
  EXPECT_EQ(cell("A2"), JsonValue(3.5));
  // A refused entry stays open with its text.
  select("A3", "A3");
  type("=1+");
  key(Key::Enter);
  ASSERT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ(text(), "=1+");
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Merrow Tessel");
}

// ---- The formula bar and the name box ------------------------------------------------------

TEST(FormulaBarText, HiddenFormulaOnAProtectedSheetShowsNothing) {
  model::Workbook book;
  model::Style hidden;
  hidden.protection.hidden = true;
  const std::uint32_t style = book.styles.intern(hidden);
  model::Sheet& sheet = *book.sheet_mut(0);
  model::Cell formula = model::Cell::from_formula(model::Formula::parse("=1+2"));
  formula.style = style;
  sheet.set_cell(0, 0, std::move(formula));
  sheet.set_cell(0, 1, model::Cell::from_formula(model::Formula::parse("=1+2")));
  sheet.protection = model::SheetProtection{};
  engine::Engine engine;
  engine.add_document(engine::Document(std::move(book), std::nullopt, "Book1"));
  App app(std::move(engine), HostCallbacks{});
  EXPECT_EQ(active_cell_display_text(app), "");
  ASSERT_TRUE(app.engine.run("selection.set", JsonValue{{"cell", "B1"}}));
  EXPECT_EQ(active_cell_display_text(app), "=1+2");
}

TEST_F(EditBoxTest, FormulaBarShowsWhatTheCellHolds) {
  ASSERT_TRUE(app_.engine.run("cell.set", JsonValue{{"cell", "A1"}, {"input", "=SEQUENCE(3)"}}));
  select("A3", "A3");
  EXPECT_EQ(active_cell_display_text(app_), "=SEQUENCE(3)");  // a spill cell shows its anchor's
  app_.ui.formula_bar_expanded = true;
  frames();
  ASSERT_TRUE(app_.formula_bar.edit_box_rect);
  EXPECT_EQ(app_.formula_bar.edit_box_rect->height, 66.0f);  // room for four rows
}

TEST_F(EditBoxTest, NameBoxJumpsAndDefines) {
  ASSERT_TRUE(app_.engine.run("home.insertSheet", JsonValue{{"name", "Sheet2"}}));
  ASSERT_TRUE(app_.engine.run("sheet.activate", JsonValue{{"sheet", 0}}));
  frames();
  const auto enter_in_name_box = [&](std::string typed) {
    ASSERT_TRUE(app_.formula_bar.name_box_rect);
    const Rect r = *app_.formula_bar.name_box_rect;
    platform_.inject(PointerMoved{r.x + 20.0f, r.y + 10.0f});
    platform_.inject(PointerButton{0, true, {}});
    frames();
    platform_.inject(PointerButton{0, false, {}});
    frames();
    type(std::move(typed));  // the click selected the whole address
    key(Key::Enter);
    frames();
  };
  enter_in_name_box("B7");
  EXPECT_EQ(active(), "B7");
  enter_in_name_box("Sheet2!C4");
  EXPECT_EQ((**app_.engine.active_document()).workbook->active_sheet, 1u);
  EXPECT_EQ(active(), "C4");
  enter_in_name_box("Total");
  const model::Workbook& book = *(**app_.engine.active_document()).workbook;
  ASSERT_EQ(book.names.size(), 1u);
  EXPECT_EQ(book.names[0].name, "Total");
  select("A1", "A1");
  enter_in_name_box("Total");  // an existing name jumps to it
  EXPECT_EQ(active(), "C4");
  // Leaving without Enter shows the address again.
  const Rect r = *app_.formula_bar.name_box_rect;
  platform_.inject(PointerMoved{r.x + 20.0f, r.y + 10.0f});
  platform_.inject(PointerButton{0, true, {}});
  frames();
  platform_.inject(PointerButton{0, false, {}});
  type("Z99");
  platform_.inject(PointerMoved{600.0f, 500.0f});
  platform_.inject(PointerButton{0, true, {}});
  frames();
  platform_.inject(PointerButton{0, false, {}});
  frames(2);
  EXPECT_FALSE(app_.formula_bar.name_box);
  EXPECT_NE(std::string(app_.formula_bar.field.data()), "Z99");
}

// ---- Panels -------------------------------------------------------------------------------

TEST(Panels, TaskPaneWidthStaysWithinItsBounds) {
  EXPECT_EQ(task_pane_width(40.0f, 1400.0f), 96.0f);
  EXPECT_EQ(task_pane_width(900.0f, 1400.0f), 700.0f);  // half the window
  EXPECT_EQ(task_pane_width(500.0f, 400.0f), 300.0f);   // 300 when half is less
  EXPECT_EQ(task_pane_width(250.0f, 1400.0f), 250.0f);
}

TEST_F(EditBoxTest, ActivatingASheetWhilePointingKeepsTheFormulaOpen) {
  ASSERT_TRUE(app_.engine.run("home.insertSheet", JsonValue{{"name", "Data"}}));
  ASSERT_TRUE(app_.engine.run("sheet.activate", JsonValue{{"sheet", 0}}));
  frames();
  type("=SUM(");
  activate_sheet(app_, 1);
  ASSERT_TRUE(app_.editing.cell_edit);
  EXPECT_EQ((**app_.engine.active_document()).workbook->active_sheet, 1u);
  key(Key::Down);
  key(Key::Down, kShift);
  EXPECT_EQ(text(), "=SUM(Data!A2:A3");
  type(")");
  key(Key::Enter);
  EXPECT_FALSE(app_.editing.cell_edit);
  EXPECT_EQ((**app_.engine.active_document()).workbook->active_sheet, 0u);  // back on the edit's sheet
  EXPECT_EQ(cell("A1", "formula"), "=SUM(Data!A2:A3)");
  // Any other edit is committed first.
  select("B1", "B1");
  type("7");
  activate_sheet(app_, 1);
  EXPECT_FALSE(app_.editing.cell_edit);
  ASSERT_TRUE(app_.engine.run("sheet.activate", JsonValue{{"sheet", 0}}));
  EXPECT_EQ(cell("B1"), JsonValue(7));
}

}  // namespace
}  // namespace tabulon::ui
