// The dialog host, the form rows and the opening of dialogs by id, driven headless as a user
// and a control client drive them.
#include <gtest/gtest.h>

#include <algorithm>

#include "blank_book.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_open.hpp"
#include "dialogs/dialog_rows.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/control.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Unlike the fixture for dialog bodies, this one leaves the ribbon as the App starts with it. A
// label shared by a ribbon button and a dialog button would therefore be found wherever it is
// listed first.
class DialogsTest : public ::testing::Test {
 protected:
  DialogsTest() : app_(engine_with_blank_book(), HostCallbacks{}) { frames(2); }

  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  // A failed ASSERT leaves this helper but not the test calling it, so the test goes on after the
  // failure has been recorded.
  void run(std::string_view id, JsonValue params) { ASSERT_TRUE(app_.engine.run(id, std::move(params))) << id; }
  DialogState& open(const std::string& id, JsonValue params = JsonValue::object()) {
    app_.open_dialog(id, std::move(params));
    EXPECT_TRUE(app_.dialog) << id;
    if (!app_.dialog) app_.dialog = DialogState::make("none", "none", JsonValue::object());
    frames(2);  // the first frame lays the window out, the second where it stays
    return *app_.dialog;
  }
  // Gives the first control with this role and label, or null. The pointer leads into the list of
  // the last frame, so copy what is needed from it before running another one.
  const ControlDescription* control(std::string_view role, std::string_view label) const {
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role && c.label == label) return &c;
    return nullptr;
  }
  // The rectangle may belong to a listed control, as when click() passes it. It is read in full
  // before the first frame here replaces that list. Moving, pressing and releasing each get a
  // frame, so that the button is hovered before it is pressed.
  void click_at(const Rect& r) {
    platform_.inject(PointerMoved{r.x + r.width / 2, r.y + r.height / 2});
    frames(1);
    platform_.inject(PointerButton{0, true});
    frames(1);
    platform_.inject(PointerButton{0, false});
    frames(2);
  }
  void click(std::string_view role, std::string_view label) {
    const ControlDescription* c = control(role, label);
    ASSERT_TRUE(c) << role << " " << label;
    click_at(c->rect);
  }
  // The outcome holds a JsonValue when the request succeeded and a text with the reason when it
  // was refused.
  ControlOutcome method(std::string_view name, const JsonValue& params = JsonValue::object()) {
    return control_handle_request(app_, platform_, name, params);
  }

  // Frames are run by the platform on the App, so both must exist before the constructor's body
  // calls frames().
  HeadlessPlatform platform_;
  App app_;
};

const std::string kOk = "OK";
const std::string kCancel = "Cancel";

// ---------------------------------------------------------------------------------------
// The host

TEST_F(DialogsTest, ADialogWithoutCommandClosesOnOkAndConfirmSaysToUseItsOwnCommands) {
  std::vector<std::string> ran;
  app_.command_observer = [&](std::string_view id, const JsonValue&) { ran.emplace_back(id); };
  // A record no row draws: the generic form with nothing to run.
  app_.dialog = DialogState::make("noRow", "No Row", JsonValue::object());
  frames(2);
  // The control channel and the OK button differ here: confirm refuses and leaves the dialog open,
  // whereas the click below closes it. Neither runs a command, which the empty list at the end
  // checks for both.
  const ControlOutcome refused = method("ui.dialog.confirm");
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_EQ(std::get<std::string>(refused), "this dialog has no OK command; drive it with its own commands");
  ASSERT_TRUE(app_.dialog);
  // Only OK and Cancel: the form is empty.
  std::vector<std::string> labels;
  for (const DialogButton& b : app_.dialog->buttons) labels.push_back(b.label);
  EXPECT_EQ(labels, (std::vector<std::string>{kOk, kCancel}));
  click("button", kOk);
  EXPECT_FALSE(app_.dialog);
  EXPECT_TRUE(ran.empty());
}

TEST_F(DialogsTest, ADialogsControlsAreListedOnlyWhereTheyAreDrawn) {
  // Its first frame measures the window unseen, at a place it then leaves: a client clicking
  // what that frame listed would miss the button.
  app_.open_dialog("protectSheet", JsonValue::object());
  // open_dialog() is called directly because the open() helper runs two frames, and the first one
  // alone is what matters here.
  frames(1);
  const ControlDescription* first = control("button", kOk);
  // Either outcome is accepted: the button is not listed yet, or it is listed where it will stay.
  // Its rectangle is copied before the next frame lists the controls again.
  const std::optional<Rect> early = first ? std::optional<Rect>(first->rect) : std::nullopt;
  frames(1);
  const ControlDescription* shown = control("button", kOk);
  ASSERT_TRUE(shown);
  if (early) {
    EXPECT_EQ(early->x, shown->rect.x);
    EXPECT_EQ(early->y, shown->rect.y);
  }
  click("button", kOk);
  EXPECT_FALSE(app_.dialog);
  // The click at the listed place really reached OK, since the sheet is now protected.
  EXPECT_TRUE((*app_.engine.active_document())->workbook->sheets[0]->protection.has_value());
}

TEST_F(DialogsTest, ZoomPresetSetsPercentOnlyWhenNumeric) {
  DialogState zoom = DialogState::make("zoom", "Zoom", JsonValue::object());
  // In the zoom dialog setting "preset" also sets "percent", turning the text "75" into the number
  // 75. A preset that is no number, such as "big" below, leaves the percentage at its 130.
  zoom.set_field("preset", "75");
  EXPECT_EQ(zoom.fields, (JsonValue{{"percent", 75.0}, {"preset", "75"}}));
  zoom.set_field("percent", 130);
  zoom.set_field("preset", "big");
  EXPECT_EQ(zoom.fields["percent"], 130);
  // Elsewhere "preset" is only a field.
  DialogState other = DialogState::make("series", "Series", JsonValue::object());
  other.set_field("preset", "75");
  EXPECT_FALSE(other.fields.contains("percent"));
  // OK sends the percentage alone, which view.zoom takes: 100 without a percent and with a
  // preset that is no number.
  DialogState bare = DialogState::make("zoom", "Zoom", {{"preset", "big"}});
  EXPECT_EQ(dialog_command_params(bare), (JsonValue{{"percent", 100}}));
  EXPECT_EQ(dialog_command_params(zoom), (JsonValue{{"percent", 130}}));
}

// Texts are converted by dialog. Column lists are split at commas, trimmed and upper-cased, an
// empty part staying: "c,,d" gives C, "" and D, while a blank text sends no columns. A text that
// is no number stays as it is in solver's "value" but drops out of series' "stop". Only the exact
// spelling "Workbook" is left out as a scope.
TEST(DialogParams, OkReshapesTheFieldsOfTheDialogsThatNeedIt) {
  // One dialog id with the fields its record holds, and the parameters its OK must send for them.
  struct Case {
    const char* id;
    JsonValue fields;
    JsonValue sent;
  };
  // Data validation sends what its type and operator use. A list needs no operator and no second
  // formula, "greater" takes one bound, and "between" takes both. "dropdown" goes with a list but
  // not with "whole", and "any" keeps neither operator nor formulas.
  const Case cases[] = {
      {"dataValidation",
       {{"type", "list"}, {"operator", "between"}, {"formula1", "a,b"}, {"formula2", "x"}, {"dropdown", true}},
       {{"type", "list"}, {"formula1", "a,b"}, {"dropdown", true}}},
      {"dataValidation",
       {{"type", "whole"}, {"operator", "greater"}, {"formula1", "1"}, {"formula2", "9"}, {"dropdown", true}},
       {{"type", "whole"}, {"operator", "greater"}, {"formula1", "1"}}},
      {"dataValidation",
       {{"type", "whole"}, {"operator", "between"}, {"formula1", "1"}, {"formula2", "9"}},
       {{"type", "whole"}, {"operator", "between"}, {"formula1", "1"}, {"formula2", "9"}}},
      {"dataValidation",
       {{"type", "any"}, {"operator", "between"}, {"formula1", "1"}, {"formula2", "9"}, {"ignoreBlank", true}},
       {{"type", "any"}, {"ignoreBlank", true}}},
      {"subtotal", {{"columnsText", " a, b "}}, {{"columns", {"A", "B"}}}},
      {"removeDuplicates", {{"columnsText", "c,,d"}}, {{"columns", {"C", "", "D"}}}},
      {"subtotal", {{"columnsText", "   "}}, JsonValue::object()},
      {"defineName", {{"scope", "Workbook"}, {"oldScope", "Sheet1"}}, {{"oldScope", "Sheet1"}}},
      {"defineName", {{"scope", "workbook"}}, {{"scope", "workbook"}}},
      {"textToColumns",
       {{"tab", true}, {"comma", true}, {"space", false}},
       {{"delimiters", {"\t", ","}}}},
      {"solver", {{"objective", "A1"}, {"value", "12.5"}, {"newOp", "<="}}, {{"objective", "A1"}, {"value", 12.5}}},
      {"solver", {{"value", "soon"}}, {{"value", "soon"}}},
      {"analysisToolPak", {{"tool", "histogram"}, {"pick", "histogram"}, {"askOverwrite", true}}, {{"tool", "histogram"}}},
      {"allowEditRanges",
       {{"action", "modify"}, {"title", "Budget"}, {"newTitle", " "}, {"removePassword", true}},
       {{"action", "modify"}, {"title", "Budget"}, {"password", ""}}},
      {"series", {{"stop", "12.5"}, {"step", 1}}, {{"stop", 12.5}, {"step", 1}}},
      {"series", {{"stop", "soon"}, {"step", 1}}, {{"step", 1}}},
      {"cfQuick", {{"type", "cellIs"}, {"value", "5"}}, {{"rule", {{"type", "cellIs"}, {"value", "5"}}}}},
      {"pageSetup", {{"left", 0.7}}, {{"left", 0.7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.fields.dump());
    // The id alone picks the reshaping. It serves as the title as well, since a title plays no
    // part in the parameters.
    const DialogState dialog = DialogState::make(c.id, c.id, c.fields);
    EXPECT_EQ(dialog_command_params(dialog), c.sent);
    EXPECT_EQ(dialog.fields, c.fields);  // shaping never touches the fields
  }
}

TEST_F(DialogsTest, AFailingOkKeepsTheDialogAndItsFieldsAndShowsOnlyTheReason) {
  open("rowHeight");
  // Setting the field does not check the range: 1000 is accepted here and refused by the command
  // at OK, as it is above 409.
  ASSERT_TRUE(std::holds_alternative<JsonValue>(method("ui.dialog.set", {{"field", "height"}, {"value", 1000}})));
  click("button", kOk);
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->fields["height"], 1000);
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Row Height");
  EXPECT_EQ(app_.widgets.message_box->text, "Row height must be between 0 and 409 points.");
  // The control channel's confirm also puts the record back.
  app_.widgets.message_box.reset();
  // With nothing changed the second attempt must fail too, now reported as a text in the outcome.
  // Only after the height is set to 30, which is within the range, does the confirm close the
  // dialog.
  EXPECT_TRUE(std::holds_alternative<std::string>(method("ui.dialog.confirm")));
  EXPECT_TRUE(app_.dialog);
  method("ui.dialog.set", {{"field", "height"}, {"value", 30}});
  const ControlOutcome confirmed = method("ui.dialog.confirm");
  EXPECT_TRUE(std::holds_alternative<JsonValue>(confirmed))
      << (std::holds_alternative<std::string>(confirmed) ? std::get<std::string>(confirmed) : "");
  EXPECT_FALSE(app_.dialog);
  EXPECT_EQ(app_.engine.active_document().value()->workbook->sheets[0]->row_height(0), 30.0f);
}

TEST_F(DialogsTest, AFailedPasswordOpenClearsThePassword) {
  // The path names no file, so opening must fail whatever the password is.
  open("openPassword", {{"path", "/nonexistent/Budget.xlsx"}});
  method("ui.dialog.set", {{"field", "password"}, {"value", "secret"}});
  click("button", kOk);
  ASSERT_TRUE(app_.dialog);
  // Only the password is emptied. The path stays, so the user can type another password and try
  // the same file again.
  EXPECT_EQ(app_.dialog->fields["password"], "");
  EXPECT_EQ(app_.dialog->fields["path"], "/nonexistent/Budget.xlsx");
  EXPECT_TRUE(app_.widgets.message_box);
}

// With nothing copied Paste Special says so at once instead of opening a dialog whose OK can
// only fail; once cells are copied it opens.
TEST_F(DialogsTest, PasteSpecialWithNothingCopiedSaysSoBeforeOpening) {
  // open_dialog() is used directly, since the open() helper would count the missing dialog as a
  // failure.
  app_.open_dialog("pasteSpecial", JsonValue::object());
  EXPECT_FALSE(app_.dialog);
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->text,
            "Nothing has been copied. Copy or cut cells first, then choose Paste Special.");
  app_.widgets.message_box.reset();
  ASSERT_TRUE(app_.engine.run("edit.copy", JsonValue::object()));
  open("pasteSpecial");
  EXPECT_TRUE(app_.dialog);
}

TEST_F(DialogsTest, PasteSpecialLettersChooseWhatToPaste) {
  // Without this copy the dialog would not open at all. The selection of the blank workbook will
  // do, as cells need no content to be copied.
  ASSERT_TRUE(app_.engine.run("edit.copy", JsonValue::object()));
  open("pasteSpecial");
  // Sends a letter as a keyboard does, as a key and as the text it types. The letter comes from
  // the key's distance to A: V is 21 keys on, and 'a' + 21 is 'v'. This needs the letter keys to
  // be numbered in alphabetical order without gaps.
  const auto press = [&](Key key, Modifiers mods = {}) {
    platform_.inject(KeyEvent{key, 0, true, mods, false, key});
    platform_.inject(TextEvent{std::string(1, static_cast<char>('a' + (static_cast<int>(key) - static_cast<int>(Key::A))))});
    frames(1);
    platform_.inject(KeyEvent{key, 0, false, mods, false, key});
    frames(1);
  };
  press(Key::V);
  EXPECT_EQ(app_.dialog->fields["what"], "values");
  press(Key::F, Modifiers{.ctrl = true});
  EXPECT_EQ(app_.dialog->fields["what"], "values");  // a chord is no choice
  // E works as a switch: the first press turns "transpose" on and the second turns it off again,
  // without changing "what".
  press(Key::E);
  EXPECT_EQ(app_.dialog->fields["transpose"], true);
  press(Key::E);
  EXPECT_EQ(app_.dialog->fields["transpose"], false);
  // The letters reached nothing else: no cell was typed into.
  EXPECT_FALSE(app_.editing.cell_edit);
}

TEST_F(DialogsTest, InsertPictureRefusesOnceTheUserMovedToAnotherSheet) {
  std::vector<std::string> ran;
  app_.command_observer = [&](std::string_view id, const JsonValue&) { ran.emplace_back(id); };
  open("insertPicture", {{"placement", "cell"}});
  // The record remembers where it was opened. OK compares that place with the sheet now active
  // before it does anything else.
  ASSERT_TRUE(app_.dialog->origin);
  // The inserted sheet becomes active, which is the move away from the sheet the dialog was opened
  // on.
  run("home.insertSheet", JsonValue::object());
  frames(1);
  click("button", kOk);
  ASSERT_TRUE(app_.dialog);
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Place Picture in Cell");
  EXPECT_EQ(app_.widgets.message_box->text,
            "Return to the original worksheet to insert this picture, or cancel and choose another cell.");
  // The refusal comes from the dialog itself: insert.picture was never run. The dialog stays open,
  // so going back to the first sheet is still possible.
  EXPECT_TRUE(std::find(ran.begin(), ran.end(), "insert.picture") == ran.end());
}

TEST_F(DialogsTest, ClosingAChildDialogBringsItsParentBackAsItWas) {
  DialogState& zoom = open("zoom");
  // An edit that no OK has sent yet. It lives in the record alone and must still be there when the
  // parent returns.
  zoom.set_field("percent", 150);
  // A dialog opened while another stays open takes it as its parent.
  DialogState current = std::move(*app_.dialog);
  app_.dialog.reset();
  app_.open_dialog("goTo", JsonValue::object());
  // The record was taken out of the App and Go To was opened in the meantime. Settling it with
  // true, meaning it stays open, cannot put it back in front, so it is stored behind Go To.
  settle_dialog(app_, std::move(current), true);
  ASSERT_TRUE(app_.dialog && app_.dialog->parent);
  frames(2);
  click("button", kCancel);
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "zoom");
  EXPECT_EQ(app_.dialog->fields["percent"], 150);
  EXPECT_FALSE(app_.dialog->parent);
}

TEST(DialogSettle, TheRecordGoesBackIsDroppedOrBecomesTheParent) {
  App app(engine_with_blank_book(), HostCallbacks{});
  // Builds a record that owns a parent called "grand", so that the checks can tell whether the
  // record itself or its parent was passed on.
  const auto record = [](const char* id) {
    DialogState d = DialogState::make(id, id, JsonValue::object());
    d.parent = std::make_unique<DialogState>(DialogState::make("grand", "grand", JsonValue::object()));
    return d;
  };
  // Nothing opened meanwhile: kept, or replaced by its parent.
  settle_dialog(app, record("zoom"), true);
  EXPECT_EQ(app.dialog->name, "zoom");
  app.dialog.reset();
  // With false the record is finished. As nothing else is open, its own parent takes its place.
  settle_dialog(app, record("zoom"), false);
  EXPECT_EQ(app.dialog->name, "grand");
  // Opened meanwhile: the closing one hands over its parent; Go To never comes back.
  for (const auto& [id, open, parent] : {std::tuple{"zoom", false, "grand"}, std::tuple{"goTo", true, "grand"},
                                         std::tuple{"zoom", true, "zoom"}}) {
    SCOPED_TRACE(std::string(id) + (open ? " open" : " closed"));
    app.dialog = DialogState::make("child", "child", JsonValue::object());
    // A child is already open in all three cases. A closing zoom gives the child its parent
    // "grand". Go To does the same even though it is said to stay open. A zoom that stays open
    // becomes the parent itself.
    settle_dialog(app, record(id), open);
    ASSERT_TRUE(app.dialog->parent);
    EXPECT_EQ(app.dialog->name, "child");
    EXPECT_EQ(app.dialog->parent->name, parent);
  }
}

// ---------------------------------------------------------------------------------------
// The form rows

TEST_F(DialogsTest, TextRowShowsAnyValueAndStoresText) {
  DialogState& d = open("renameSheet");
  // A number where the row expects a text: it is shown as "5", and typing 7 after it gives the
  // text "57", not the number 57.
  d.set_field("name", 5);
  frames(1);
  click("text field", "name");
  platform_.inject(TextEvent{"7"});
  frames(2);
  EXPECT_EQ(app_.dialog->fields["name"], "57");
}

TEST_F(DialogsTest, ChoiceRowSelectsOnlyAKnownValue) {
  DialogState& d = open("insertCells");
  frames(1);
  ASSERT_TRUE(control("radio button", "Shift cells down"));
  EXPECT_EQ(control("radio button", "Shift cells down")->checked, true);
  // No caption stands for "sideways", so no button is ticked, rather than one standing in as a
  // default. The value stays until the user picks, and what is stored then is the choice's value
  // "row", not its caption.
  d.set_field("shift", "sideways");
  frames(1);
  for (const char* caption : {"Shift cells right", "Shift cells down", "Entire row", "Entire column"})
    EXPECT_EQ(control("radio button", caption)->checked, false) << caption;
  click("radio button", "Entire row");
  EXPECT_EQ(app_.dialog->fields["shift"], "row");
}

TEST_F(DialogsTest, ShowPasswordUnmasksEveryPasswordRowAndNewDialogsStartMasked) {
  open("allowEditRanges");
  EXPECT_FALSE(app_.dialog->show_password);
  click("checkbox", "Show password");
  // The switch is a member of the record, not one of its fields. A newly opened dialog gets a new
  // record and with it masked passwords.
  EXPECT_TRUE(app_.dialog->show_password);
  open("protectSheet");
  EXPECT_FALSE(app_.dialog->show_password);
}

TEST_F(DialogsTest, CheckboxRowTicksOnlyForTrueAndStoresALogical) {
  DialogState& d = open("moveSheet");
  // The text "true" is not the logical true, so the box is drawn unticked and the click ticks it.
  // Had the text counted as ticked, the same click would have stored false.
  d.set_field("copy", "true");
  frames(1);
  EXPECT_EQ(control("checkbox", "Create a copy")->checked, false);
  click("checkbox", "Create a copy");
  EXPECT_EQ(app_.dialog->fields["copy"], true);
}

// Move or Copy offers the workbook's sheets and the end as the places to go before; OK sends the
// place as the command's position.
TEST_F(DialogsTest, MoveOrCopyListsTheSheetsAndSendsThePlaceChosen) {
  // sheet.rename without a sheet names the active one, which is the sheet just inserted. The order
  // is therefore Sheet1, Two, Three, and Sheet1 is made active again because it is the one to be
  // moved.
  run("home.insertSheet", JsonValue::object());
  run("sheet.rename", {{"name", "Two"}});
  run("home.insertSheet", JsonValue::object());
  run("sheet.rename", {{"name", "Three"}});
  run("sheet.activate", {{"sheet", "Sheet1"}});
  DialogState& d = open("moveSheet");
  frames(1);
  std::vector<std::string> places;
  for (const ControlDescription& c : app_.widgets.controls)
    if (c.role == "radio button") places.push_back(c.label);
  EXPECT_EQ(places, (std::vector<std::string>{"Sheet1", "Two", "Three", "(move to end)"}));
  (void)d;
  click("radio button", "(move to end)");
  click("button", "OK");
  const model::Workbook& book = *(*app_.engine.active_document())->workbook;
  // There are still three sheets because "Create a copy" was left unticked: Sheet1 moved from the
  // first place to the last and was not duplicated.
  ASSERT_EQ(book.sheets.size(), 3u);
  EXPECT_EQ(book.sheets.back()->name, "Sheet1");
}

TEST_F(DialogsTest, NumberRowReadsOnlyNumbersAndStoresANumber) {
  DialogState& d = open("rowHeight");
  frames(1);  // the field has taken the keyboard; a value set from outside makes it let go
  d.set_field("height", "5");
  frames(1);
  const ControlDescription* field = control("number field", "height");
  ASSERT_TRUE(field);
  const Rect r = field->rect;
  // Presses in the middle of the field, moves 20 pixels to the right and releases, with a frame
  // after each step so that the movement counts as a drag.
  platform_.inject(PointerMoved{r.x + r.width / 2, r.y + r.height / 2});
  frames(1);
  platform_.inject(PointerButton{0, true});
  frames(1);
  platform_.inject(PointerMoved{r.x + r.width / 2 + 20, r.y + r.height / 2});
  frames(1);
  platform_.inject(PointerButton{0, false});
  frames(1);
  ASSERT_TRUE(app_.dialog->fields["height"].is_number()) << app_.dialog->fields.dump();
  // Dragged from 0, not from 5: a text is no number.
  EXPECT_LT(app_.dialog->fields["height"].get<double>(), 15.0);
  EXPECT_GT(app_.dialog->fields["height"].get<double>(), 0.0);
}

TEST_F(DialogsTest, TheSolveRowNeedsAnObjectiveAndTheCloseRowNeverConfirms) {
  std::vector<std::string> ran;
  app_.command_observer = [&](std::string_view id, const JsonValue&) { ran.emplace_back(id); };
  DialogState& solver = open("solver");
  // Blanks count as no objective. Solve then neither runs a command nor closes the dialog.
  solver.set_field("objective", "   ");
  frames(1);
  click("button", "Solve");
  EXPECT_TRUE(app_.dialog);
  EXPECT_TRUE(ran.empty());
  open("nameManager");
  app_.dialog->command = "formulas.defineName";  // even with a command, Close runs nothing
  click("button", "Close");
  EXPECT_FALSE(app_.dialog);
  EXPECT_TRUE(ran.empty());
}

// ---------------------------------------------------------------------------------------
// Opening by id

TEST_F(DialogsTest, OpeningTakesTheParametersItKnows) {
  struct Case {
    const char* id;
    JsonValue params;
    const char* name;
    const char* title;
    const char* command;  // "" for none
    const char* tab;
    // "command" and "tab" are given as texts even where a dialog has none, so that one comparison
    // serves all cases.
    JsonValue fields;  // members that must be there with these values
  };
  // Parameters of the wrong kind are passed over, not converted. "replace" must be the logical
  // true, so "yes" opens the Find tab. Only the logical false makes a comment a note, 0 does not.
  // An "oldName" of 5 is no name, so a new one is defined. "Histogram" in capitals is no known
  // tool and is merely kept as the pick. A password given to openPassword is not filled in.
  const Case cases[] = {
      {"find", {{"replace", true}}, "find", "Find and Replace", "", "Replace", {{"within", "sheet"}}},
      {"find", {{"replace", "yes"}}, "find", "Find and Replace", "", "Find", JsonValue::object()},
      {"comment", {{"threaded", false}}, "note", "New Note", "review.newNote", "", {{"text", ""}}},
      {"comment", {{"threaded", 0}}, "comment", "New Comment", "review.newComment", "", {{"text", ""}}},
      {"cfQuick",
       {{"operator", "between"}},
       "cfQuick",
       "Conditional Formatting",
       "home.conditionalFormat",
       "",
       {{"type", "cellIs"}, {"operator", "between"}, {"preset", "lightRedFillDarkRedText"}, {"period", "today"}}},
      {"cfQuick", {{"type", "top10"}, {"title", "Top 10"}}, "cfQuick", "Top 10", "home.conditionalFormat", "",
       {{"type", "top10"}, {"operator", nullptr}}},
      {"openLink", JsonValue::object(), "openLink", "Open Hyperlink", "link.open", "", {{"url", ""}}},
      {"defineName", {{"oldName", 5}}, "defineName", "New Name", "formulas.defineName", "", {{"scope", "Workbook"}}},
      {"defineName", {{"oldName", "Tax"}, {"oldScope", "Sheet1"}}, "defineName", "Edit Name", "formulas.defineName",
       "", {{"oldName", "Tax"}, {"oldScope", "Sheet1"}}},
      {"analysisToolPak", {{"tool", "Histogram"}}, "analysisToolPak", "Data Analysis", "data.analysisToolPak", "",
       {{"tool", ""}, {"pick", "Histogram"}}},
      {"insertPicture", {{"placement", "cell"}}, "insertPicture", "Place Picture in Cell", "insert.picture", "",
       {{"placement", "cell"}, {"path", ""}, {"at", "A1"}}},
      {"insertPicture", {{"placement", "floating"}}, "insertPicture", "Place Picture over Cells", "insert.picture", "",
       {{"placement", "floating"}}},
      {"unhideSheet", {{"sheets", {"Hidden1", 3, "Hidden2"}}}, "unhideSheet", "Unhide", "sheet.unhide", "",
       {{"sheet", "Hidden1"}}},
      {"openPassword", {{"path", "/work/Budget.xlsx"}, {"password", "given"}}, "openPassword", "Password", "file.open",
       "", {{"password", ""}, {"path", "/work/Budget.xlsx"}}},
      {"about", {{"tab", "Models"}}, "about", "About Merrow Tessel", "", "Models", JsonValue::object()},
      {"about", {{"tab", "models"}}, "about", "About Merrow Tessel", "", "About", JsonValue::object()},
      {"formatCells", {{"tab", "Font"}}, "formatCells", "Format Cells", "home.formatCells", "Font", JsonValue::object()},
      {"goalSeek", JsonValue::object(), "goalSeek", "Goal Seek", "", "", {{"set", "A1"}, {"to", "0"}}},
      {"solver", JsonValue::object(), "solver", "Solver Parameters", "data.solver", "",
       {{"objective", "A1"}, {"method", "grg"}, {"newOp", "<="}}},
      {"saveChanges", {{"title", "Book2"}}, "saveChanges", "Save Changes?", "", "", {{"title", "Book2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + c.params.dump());
    // The record is built without being shown: no frame runs, and the App's own dialog is not
    // needed for the checks.
    auto d = DialogState::open(app_, c.id, c.params);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, c.name);
    EXPECT_EQ(d->title, c.title);
    EXPECT_EQ(d->command.value_or(""), c.command);
    EXPECT_EQ(d->tab, c.tab);
    // A missing member reads as "absent", so it cannot pass for one that is there. The case
    // expecting null for "operator" therefore requires a member that is present and null.
    for (auto it = c.fields.begin(); it != c.fields.end(); ++it) EXPECT_EQ(d->fields.value(it.key(), JsonValue("absent")), *it) << it.key();
  }
}

std::vector<std::string> row_fields(const DialogState& d) {
  std::vector<std::string> fields;
  // A note has no field to name it by, so it is listed by its text with "note:" in front. The
  // tests can then compare notes and input rows in a single list.
  for (const FormRow& row : d.form) fields.push_back(row.kind == FormRowKind::Note ? "note:" + form_row_text(row) : row.field);
  return fields;
}

TEST_F(DialogsTest, OpeningBuildsTheRowsTheParametersAsk) {
  using Rows = std::vector<std::string>;
  // "between" is the operator that needs a second value. With "equal" one value is enough, and
  // leaving out the type gives the same rows as "cellIs".
  EXPECT_EQ(row_fields(*DialogState::open(app_, "cfQuick", {{"type", "cellIs"}, {"operator", "between"}})),
            (Rows{"value", "value2", "preset"}));
  EXPECT_EQ(row_fields(*DialogState::open(app_, "cfQuick", {{"operator", "equal"}})), (Rows{"value", "preset"}));
  EXPECT_EQ(row_fields(*DialogState::open(app_, "cfQuick", {{"type", "expression"}})), (Rows{"formula", "preset"}));
  const std::string warning =
      "note:This workbook asks to open the address below. Links can lead to harmful sites or start other programs: "
      "open it only if you trust the workbook.\n\n";
  // A url of 7 is no text, so no address follows the warning and the note ends in its empty line.
  EXPECT_EQ(row_fields(*DialogState::open(app_, "openLink", {{"url", 7}})), (Rows{warning}));
  EXPECT_EQ(row_fields(*DialogState::open(app_, "unhideSheet", {{"sheets", {"Hidden1", 3, "Hidden2"}}})),
            (Rows{"sheet", "note:Hidden: Hidden1, Hidden2"}));
  // Only the file's name is shown, not its folder. A path that is no text, as below, gives "This
  // workbook" in its place.
  EXPECT_EQ(row_fields(*DialogState::open(app_, "openPassword", {{"path", "/work/Budget.xlsx"}})),
            (Rows{"note:'Budget.xlsx' is protected.", "password"}));
  EXPECT_EQ(row_fields(*DialogState::open(app_, "openPassword", {{"path", 4}})),
            (Rows{"note:'This workbook' is protected.", "password"}));
  EXPECT_EQ(row_fields(*DialogState::open(app_, "moveSheet", JsonValue::object())), (Rows{"to", "copy"}));
  EXPECT_EQ(row_fields(*DialogState::open(app_, "allowEditRanges", JsonValue::object())).front(),
            "note:Ranges that stay editable when the sheet is protected:\nNo ranges yet.");
}

TEST_F(DialogsTest, OpeningReadsTheActiveSheet) {
  // The blank in the name matters: a reference to such a sheet needs quotes, as in 'My Data'!$B$2.
  run("sheet.rename", {{"name", "My Data"}});
  run("home.columnWidth", {{"cols", "A:A"}, {"width", 100}});
  run("selection.set", {{"range", "B2:D5"}});
  const auto define = DialogState::open(app_, "defineName", JsonValue::object());
  EXPECT_EQ(define->fields["refersTo"], "='My Data'!$B$2:$D$5");
  EXPECT_EQ(define->fields["scope"], "Workbook");
  // A single cell is written once, as $C$3, not as a range from C3 to C3. The sparkline's location
  // below uses the plain C3 without the sheet and the dollar signs.
  run("selection.set", {{"range", "C3"}});
  EXPECT_EQ(DialogState::open(app_, "defineName", JsonValue::object())->fields["refersTo"], "='My Data'!$C$3");
  EXPECT_EQ(DialogState::open(app_, "renameSheet", JsonValue::object())->fields["name"], "My Data");
  EXPECT_EQ(DialogState::open(app_, "sparkline", JsonValue::object())->fields["location"], "C3");
  run("view.zoom", {{"percent", 85}});
  const auto zoom = DialogState::open(app_, "zoom", JsonValue::object());
  EXPECT_EQ(zoom->fields, (JsonValue{{"percent", 85}}));
  const auto margins = DialogState::open(app_, "pageSetup", JsonValue::object());
  EXPECT_EQ(margins->fields["left"], 0.7);
  EXPECT_EQ(margins->fields["top"], 0.75);
}

TEST(ColumnWidthChars, PixelsBecomeCharacters) {
  // The wider pairs fit (pixels - 5) / 7 rounded to two places: (100 - 5) / 7 = 13.57, (64 - 5) /
  // 7 = 8.43 and (12 - 5) / 7 = 1. Below one character they fit pixels / 12: 10 / 12 = 0.83.
  for (const auto& [pixels, chars] : {std::pair{100.0, 13.57}, {64.0, 8.43}, {12.0, 1.0}, {10.0, 0.83}, {0.0, 0.0}})
    EXPECT_DOUBLE_EQ(column_width_chars(pixels), chars) << pixels;
  // 0.7f widened to a double is about 0.69999999, which would show up in the margin's field. The
  // result has to be the double nearest to 0.7.
  EXPECT_DOUBLE_EQ(margin_inches(0.7f), 0.7);
}

TEST_F(DialogsTest, ColumnWidthOpensOnTheActiveColumn) {
  run("home.columnWidth", {{"cols", "A:A"}, {"width", 100}});
  EXPECT_EQ(DialogState::open(app_, "columnWidth", JsonValue::object())->fields["chars"], 13.57);
  // A hidden column opens with 0 characters instead of the width it had before.
  run("home.hideColumns", {{"cols", "A:A"}});
  EXPECT_EQ(DialogState::open(app_, "columnWidth", JsonValue::object())->fields["chars"], 0.0);
}

TEST_F(DialogsTest, AnalysisToolDefaultsFollowTheTool) {
  run("selection.set", {{"range", "A1:A50"}});
  const auto histogram = DialogState::open(app_, "analysisToolPak", {{"tool", "histogram"}});
  // The selection goes into the input fields the tool uses. For the histogram those are "range"
  // and "range1" while "inputY" stays empty. For regression below "inputY" is filled as well.
  EXPECT_EQ(histogram->fields["range"], "A1:A50");
  EXPECT_EQ(histogram->fields["range1"], "A1:A50");
  EXPECT_EQ(histogram->fields["inputY"], "");
  EXPECT_EQ(histogram->fields["outputTo"], "newSheet");
  EXPECT_FALSE(histogram->fields.contains("pick"));
  // The number of fields is fixed here, so adding a default for one of the tools has to be matched
  // in this test.
  EXPECT_EQ(histogram->fields.size(), 20u);
  const JsonValue regression = analysis_tool_fields("B2:B40", "regression");
  EXPECT_EQ(regression["inputY"], "B2:B40");
  EXPECT_EQ(regression["confidence"], "95");
  EXPECT_EQ(regression["range"], "B2:B40");
}

TEST_F(DialogsTest, SomeIdsOpenNoDialog) {
  // A dialog and a task pane are both open beforehand, so that the checks show "comments" closing
  // the two of them and running its command instead.
  open("zoom");
  app_.panes.task_pane = "watch";
  std::vector<std::pair<std::string, JsonValue>> ran;
  app_.command_observer = [&](std::string_view id, const JsonValue& p) { ran.emplace_back(std::string(id), p); };
  app_.open_dialog("comments", JsonValue::object());
  EXPECT_FALSE(app_.dialog);
  EXPECT_FALSE(app_.panes.task_pane);
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_EQ(ran[0].first, "review.showComments");
  EXPECT_EQ(ran[0].second, (JsonValue{{"on", true}}));
  app_.open_dialog("selectionPane", JsonValue::object());
  EXPECT_EQ(app_.panes.task_pane, "selection");
  EXPECT_FALSE(app_.dialog);
  // Ids are compared exactly.
  for (const char* id : {"FIND", "noSuchDialog"}) {
    // Zoom is opened again for each id, so an empty dialog afterwards means that the unknown id
    // closed it, not that none was there.
    open("zoom");
    app_.open_dialog(id, JsonValue::object());
    EXPECT_FALSE(app_.dialog) << id;
  }
  EXPECT_FALSE(find_dialog_row("GoalSeek"));
}

TEST_F(DialogsTest, SelectDataRefusesWithoutTheChart) {
  // No parameter, a text where a number belongs, and a number for a chart that the blank sheet
  // does not have.
  for (const JsonValue& params : {JsonValue::object(), JsonValue{{"chart", "1"}}, JsonValue{{"chart", 3}}}) {
    // Cleared so that the message checked below is the one this case raised.
    app_.widgets.message_box.reset();
    app_.open_dialog("selectData", params);
    EXPECT_FALSE(app_.dialog) << params.dump();
    ASSERT_TRUE(app_.widgets.message_box);
    EXPECT_EQ(app_.widgets.message_box->title, "Select Data");
    EXPECT_EQ(app_.widgets.message_box->text, "Select a chart first.");
  }
}

TEST_F(DialogsTest, DataValidationOpensFromTheRuleAndRebuildsItsRows) {
  auto plain = DialogState::open(app_, "dataValidation", JsonValue::object());
  // The whole record is compared: a cell without a rule gets these defaults and no "formula1" or
  // messages yet.
  EXPECT_EQ(plain->fields, (JsonValue{{"type", "list"}, {"operator", "between"}, {"ignoreBlank", true},
                                      {"dropdown", true}, {"errorStyle", "stop"}}));
  using Rows = std::vector<std::string>;
  const auto rows = [](std::string_view type, std::string_view op) {
    Rows out;
    for (const FormRow& row : data_validation_dialog(type, op)) out.push_back(row.field + "=" + form_row_text(row));
    return out;
  };
  // "less" has one bound, the upper one, so a date asks for its end. The "dropdown" row is
  // missing, as the type is not a list.
  EXPECT_EQ(rows("date", "less"), (Rows{"type=Allow", "operator=Data", "formula1=End date:", "ignoreBlank=Ignore blank",
                                        "inputMessage=Input message:", "errorStyle=Error style",
                                        "errorMessage=Error message:"}));
  // For "between" the second formula comes right after the first: type, operator and formula1 are
  // rows 0 to 2.
  EXPECT_EQ(rows("textLength", "between")[3], "formula2=Maximum:");
  EXPECT_EQ(rows("any", "between").size(), 4u);
  // The body follows the fields from the next frame on.
  open("dataValidation");
  method("ui.dialog.set", {{"field", "type"}, {"value", "whole"}});
  // The rows are rebuilt while drawing, so a frame must pass before the form is read. "whole" with
  // the default "between" has the seven rows seen for a date with "less", plus formula2, which
  // makes 8.
  frames(1);
  EXPECT_EQ(app_.dialog->form.size(), 8u);
  ASSERT_TRUE(control("combo box", "Allow"));
}

}  // namespace
}  // namespace tabulon::ui
