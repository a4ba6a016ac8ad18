// Spelling, Macros, Start, Save Changes, Save a Copy, Place Picture and Pick From List, driven
// headless as a user clicks them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog_body_fixture.hpp"
#include "dialogs/dialog_bodies.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Owns copies of the id and the parameters. The observer is handed a string_view, which can't be
// kept past the call.
struct Ran {
  std::string id;
  JsonValue params;
};

// Records the commands the observer reports in ran_, in the order they came, so that a test can
// compare what a click sent with the exact parameters it expects.
class FileAndReviewDialogsTest : public DialogBodiesTest {
 protected:
  FileAndReviewDialogsTest() {
    app_.command_observer = [this](std::string_view id, const JsonValue& params) {
      ran_.push_back(Ran{std::string(id), params});
    };
  }
  std::vector<std::string> buttons() const {
    std::vector<std::string> out;
    for (const DialogButton& b : app_.dialog->buttons) out.push_back(b.label);
    return out;
  }
  // Gives the first command with this id, or null when none was sent. The pointer leads into ran_,
  // so it is good only until the next command is recorded or the list is cleared: read it before
  // the next click.
  const Ran* ran(std::string_view id) const {
    for (const Ran& r : ran_)
      if (r.id == id) return &r;
    return nullptr;
  }
  // The spelling dialog over a payload of its own: the machine's dictionary is no fixture.
  void spelling(JsonValue payload) {
    // Opening comes first because the payload belongs to the open dialog. Whatever opening put
    // there is replaced by the next line.
    open("spelling");
    app_.dialog->payload = std::move(payload);
    // The index of the issue being shown. It goes up by one as an issue is dealt with, and reaches
    // the number of issues when all are done.
    app_.dialog->selected = 0;
    frames(2);  // the dialog takes the size of what it now holds
  }

  std::vector<Ran> ran_;
};

// One entry of the payload's "issues" array. An empty list of suggestions is allowed; the dialog
// then writes "(No suggestions)" in their place.
JsonValue issue(const char* cell, const char* word, std::vector<std::string> suggestions) {
  return JsonValue{{"cell", cell}, {"word", word}, {"suggestions", suggestions}};
}

// ---------------------------------------------------------------------------------------
// Spelling

TEST_F(FileAndReviewDialogsTest, SpellingShowsCompletionOrOnlyTheReason) {
  spelling(JsonValue{{"issues", JsonValue::array()}, {"done", true}});
  EXPECT_EQ(texts(), std::vector<std::string>{"The spelling check is complete for the entire sheet."});
  click("button", "OK");
  EXPECT_FALSE(app_.dialog);

  spelling(JsonValue{{"error", "review.spelling: no dictionary is installed"}});
  EXPECT_EQ(texts(), std::vector<std::string>{error_detail("review.spelling: no dictionary is installed")});
  // An error takes the place of everything else: no completion text, no word and not even the OK
  // button.
  EXPECT_TRUE(buttons().empty());
  EXPECT_FALSE(control("list item", "no"));
}

TEST_F(FileAndReviewDialogsTest, SpellingOffersChangeOnlyOnceASuggestionIsPicked) {
  // The first word has no suggestions and the second has two, so one run sees the button row both
  // without and with something to pick.
  spelling(JsonValue{{"issues", {issue("B2", "wrold", {}), issue("C4", "teh", {"the", "ten"})}}});
  EXPECT_EQ(texts(), (std::vector<std::string>{"Not in Dictionary (B2):", "wrold", "Suggestions:", "(No suggestions)"}));
  EXPECT_EQ(buttons(), (std::vector<std::string>{"Ignore Once", "Add to Dictionary"}));
  // The grid follows the word, and stays there without a selection every frame.
  EXPECT_EQ(run("cell.get", JsonValue::object())["cell"], "B2");
  // Measured after the jump to B2 has been made, so only entries added by the idle frames below
  // would show.
  const std::size_t logged = app_.engine.action_log.size();
  frames(5);
  EXPECT_EQ(app_.engine.action_log.size(), logged);

  click("button", "Ignore Once");
  ASSERT_TRUE(app_.dialog);
  // Ignoring only steps the index from 0 to 1; the grid then follows to the second issue's cell.
  EXPECT_EQ(app_.dialog->selected, 1u);
  EXPECT_EQ(run("cell.get", JsonValue::object())["cell"], "C4");
  frames(3);  // the window grows by the second suggestion and is centred again
  // The row is drawn after the suggestions: the click's own frame offers Change.
  click("list item", "the", 1);
  // The two Change buttons are added behind the others, which keep their places.
  EXPECT_EQ(buttons(), (std::vector<std::string>{"Ignore Once", "Add to Dictionary", "Change", "Change All"}));
  EXPECT_EQ(labels("list item", true), std::vector<std::string>{"the"});

  // The cell gets more text than the misspelled word, to show that the word alone is replaced:
  // "teh cat" becomes "the cat".
  run("cell.set", {{"cell", "C4"}, {"input", "teh cat"}});
  click("button", "Change All");
  const Ran* change = ran("review.changeSpelling");
  ASSERT_TRUE(change);
  // Change All names no cell and sets "all". The plain Change of the next test does the reverse:
  // it names its cell and has no "all".
  EXPECT_EQ(change->params, (JsonValue{{"word", "teh"}, {"to", "the"}, {"all", true}}));
  EXPECT_EQ(run("cell.get", {{"cell", "C4"}})["value"], "the cat");
  // The second of two issues was the last one, so the completion text appears although this
  // payload was built without a "done" entry.
  EXPECT_EQ(texts(), std::vector<std::string>{"The spelling check is complete for the entire sheet."});
}

TEST_F(FileAndReviewDialogsTest, SpellingPickBelongsToItsWord) {
  const std::vector<std::string> no_change = {"Ignore Once", "Add to Dictionary"};
  // The first two words share the suggestion "color" and the third has none. A pick that wrongly
  // outlived its word would show at A2, and one that isn't checked against the list at A3.
  spelling(JsonValue{{"issues", {issue("A1", "colr", {"color"}), issue("A2", "colur", {"color"}),
                                 issue("A3", "zzq", {})}}});
  frames(3);  // the window is sized and centred
  click("list item", "color");
  click("button", "Change");
  const Ran* change = ran("review.changeSpelling");
  ASSERT_TRUE(change);
  EXPECT_EQ(change->params, (JsonValue{{"cell", "A1"}, {"word", "colr"}, {"to", "color"}}));
  // The next word offers the same suggestion, not yet picked for it: no Change.
  EXPECT_EQ(app_.dialog->selected, 1u);
  EXPECT_TRUE(labels("list item", true).empty());
  EXPECT_EQ(buttons(), no_change);
  // A pick that is none of the word's suggestions (here: set from outside) offers nothing.
  click("button", "Ignore Once");
  // The dialog now stands at "zzq", whose list of suggestions is empty, so no pick can match.
  app_.dialog->fields["pick"] = "color";
  frames(1);
  EXPECT_EQ(buttons(), no_change);
  click("button", "Add to Dictionary");
  EXPECT_TRUE(std::ranges::count(app_.engine.prefs.user_dictionary, "zzq"));
  // One past the last index of three issues: adding to the dictionary moves on just as ignoring
  // does.
  EXPECT_EQ(app_.dialog->selected, 3u);
}

// ---------------------------------------------------------------------------------------
// Macros

TEST_F(FileAndReviewDialogsTest, MacrosNamesEachScriptAndCountsItsSteps) {
  struct Case {
    // No value means a dialog without any payload, which must read the same as an empty array.
    std::optional<JsonValue> payload;
    std::vector<std::string> after_notice;
  };
  // Only a whole, positive "steps" shows its count: 1 gives "1 step", while 2.5, -3 and a missing
  // number all give "0 steps". An entry that isn't an object, such as "bare", still gets a line,
  // as an unnamed script. A "vba" entry has a fixed text and no count.
  const Case cases[] = {
      {std::nullopt, {"This workbook has no scripts or macros."}},
      {JsonValue::array(), {"This workbook has no scripts or macros."}},
      {JsonValue::array({{{"kind", "vba"}}}), {"(unnamed)", "\u2014 VBA project (preserved, not run)"}},
      {JsonValue::array({{{"name", "Tidy"}, {"steps", 1}}, {{"name", "Sum"}, {"steps", 2.5}}}),
       {"Tidy", "\u2014 1 step", "Sum", "\u2014 0 steps"}},
      {JsonValue::array({"bare", {{"name", "Neg"}, {"steps", -3}}}), {"(unnamed)", "\u2014 0 steps", "Neg", "\u2014 0 steps"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload ? c.payload->dump() : "none");
    open("macros");
    app_.dialog->payload = c.payload;
    frames(2);  // the dialog takes the size of what it now holds
    std::vector<std::string> shown = texts();
    // Fatal, because front() and erase() below need at least one element.
    ASSERT_FALSE(shown.empty());
    // The notice is checked by its opening words only, then taken off so that the table lists just
    // the lines that differ between cases.
    EXPECT_TRUE(shown.front().starts_with("Automation in this workbook."));
    shown.erase(shown.begin());
    EXPECT_EQ(shown, c.after_notice);
    app_.dialog.reset();
  }
}

// ---------------------------------------------------------------------------------------
// Start and Save Changes

TEST_F(FileAndReviewDialogsTest, StartOffersTheSamplesAndAnEmptyRecentListGoesStraightToOpen) {
  open("start");
  const std::vector<std::string> order = roles_and_labels();
  const auto recent = std::ranges::find(order, "text:Recent");
  ASSERT_NE(recent, order.end());
  // The element after the match is read next, so it has to exist.
  ASSERT_NE(recent + 1, order.end());
  // Nothing stands between the heading and the button when there are no recent files, neither a
  // link nor a note.
  EXPECT_EQ(*(recent + 1), "button:Open\u2026");
  EXPECT_EQ(buttons(), (std::vector<std::string>{"Blank workbook", "Household Budget", "Quarterly Sales Dashboard",
                                                 "Gradebook", "Open\u2026"}));
  click("button", "Quarterly Sales Dashboard");
  EXPECT_FALSE(app_.dialog);
  const Ran* made = ran("file.new");
  ASSERT_TRUE(made);
  // The button's label isn't sent; the command gets the sample's short id instead.
  EXPECT_EQ(made->params, (JsonValue{{"sample", "sales"}}));

  open("start");
  click("button", "Blank workbook");
  // Reads the latest command, since ran("file.new") would find the earlier one that made the sales
  // sample.
  EXPECT_EQ(ran_.back().params, JsonValue::object());
}

TEST_F(FileAndReviewDialogsTest, StartClosesOnAMissingRecentFileAndTheFailureIsShown) {
  // A path in the temporary folder that this test never creates, so opening it has to fail.
  const std::string gone = (std::filesystem::temp_directory_path() / "tabulon-never-there.xlsx").string();
  app_.ui.recent = {gone};
  open("start");
  click("link", gone);
  EXPECT_FALSE(app_.dialog);
  ASSERT_TRUE(app_.widgets.message_box);
  // Only that some reason is given is checked, not its wording.
  EXPECT_NE(app_.widgets.message_box->text, "");
}

// ---------------------------------------------------------------------------------------
// Save a Copy

class SaveCopyTest : public FileAndReviewDialogsTest {
 protected:
  // The process id keeps test programs running side by side out of each other's folder. The
  // constructor then makes this the working folder, so that a bare name such as "out.csv" is
  // written here.
  SaveCopyTest() : folder_(std::filesystem::temp_directory_path() / ("tabulon-save-copy-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
  }
  ~SaveCopyTest() override {
    // The working folder is put back before the temporary one is removed; otherwise the process
    // would be left standing in a folder that is gone.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_, old_;
};

TEST_F(SaveCopyTest, TheFormatChoosesTheCommand) {
  struct Case {
    const char* format;
    const char* path;
    const char* command;
    bool copy;  // the save is told to keep the workbook where it is
  };
  // The csv and html rows have export commands of their own, which take only a path. The two
  // workbook formats share file.saveAs, which needs "copy" to leave the open workbook's path
  // alone.
  const Case cases[] = {{"csv", "out.csv", "file.exportCsv", false},
                        {"xlsm", "out.xlsm", "file.saveAs", true},
                        {"xlsx", "out.xlsx", "file.saveAs", true},
                        {"html", "out.html", "file.exportHtml", false}};
  // Taken before the first save and compared after each round, so it also catches a change made by
  // an earlier format.
  const std::optional<std::string> own_path = (*app_.engine.active_document())->path;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Needed because xlsm and xlsx send the same command: without clearing, ran() would return the
    // xlsm save in the xlsx round.
    ran_.clear();
    open("saveCopy", {{"format", c.format}});
    EXPECT_EQ(texts(), std::vector<std::string>{std::string("Save a copy as .") + c.format});
    app_.dialog->fields["path"] = c.path;
    frames(1);
    click("button", kOkLabel);
    EXPECT_FALSE(app_.dialog);
    const Ran* sent = ran(c.command);
    ASSERT_TRUE(sent);
    JsonValue expected{{"path", c.path}};
    // Added only where it is expected; the comparison below is exact, so an export that carried
    // the flag would fail.
    if (c.copy) expected["copy"] = true;
    EXPECT_EQ(sent->params, expected);
    EXPECT_TRUE(std::filesystem::exists(folder_ / c.path));
    // A copy never moves the workbook to the copy's file.
    EXPECT_EQ((*app_.engine.active_document())->path, own_path);
  }
  // A format that isn't text falls back to xlsx.
  open("saveCopy", {{"format", 3}});
  EXPECT_EQ(texts(), std::vector<std::string>{"Save a copy as .xlsx"});
  // A number set in the field from outside is its text.
  app_.dialog->fields["path"] = 7;
  frames(1);
  EXPECT_EQ(app_.dialog->fields["path"], "7");
}

TEST_F(SaveCopyTest, WithoutAPathOkKeepsTheDialogAndWritesNothing) {
  open("saveCopy", {{"format", "csv"}});
  click("button", kOkLabel);
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->name, "saveCopy");
  EXPECT_TRUE(ran_.empty());
  // A picker that is cancelled keeps it too; it was offered the copy's name.
  std::vector<std::string> suggested;
  // Returning no value is how a picker reports that it was cancelled. The lambda refers to the
  // local list, so it must not be called after this test ends.
  app_.host.pick_save_path = [&](const std::string& name) -> std::optional<std::string> {
    suggested.push_back(name);
    return std::nullopt;
  };
  click("button", kOkLabel);
  EXPECT_TRUE(app_.dialog);
  // One click asks once, and the extension in the suggested name comes from the dialog's format.
  EXPECT_EQ(suggested, std::vector<std::string>{"Copy.csv"});
  EXPECT_TRUE(ran_.empty());
  // A picked path is written.
  app_.host.pick_save_path = [&](const std::string&) -> std::optional<std::string> {
    // An absolute path, so the result doesn't depend on the working folder.
    return (folder_ / "picked.csv").string();
  };
  click("button", kOkLabel);
  EXPECT_FALSE(app_.dialog);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "picked.csv"));
}

// ---------------------------------------------------------------------------------------
// Place Picture

TEST(PictureFileName, IsThePathsLastName) {
  // Both kinds of slash separate names, on every platform. A path ending in a slash has no last
  // name and gives an empty text, and so does a name with the byte 0xFF, which can't occur in
  // UTF-8.
  EXPECT_EQ(picture_file_name("C:/pics/photo.png"), "photo.png");
  EXPECT_EQ(picture_file_name("C:\\pics\\x.jpg"), "x.jpg");
  EXPECT_EQ(picture_file_name("/pics/"), "");
  EXPECT_EQ(picture_file_name("/pics/\xFF.png"), "");
}

TEST_F(FileAndReviewDialogsTest, APathTypedOrPickedWinsOverHandedOverBytes) {
  open("insertPicture", {{"placement", "cell"}});
  EXPECT_TRUE(std::ranges::count(texts(), "Fits inside the selected cell and moves with its content."));
  // Without a picker there is no Browse button.
  EXPECT_FALSE(control("button", "Browse\u2026"));
  // The picture comes either from a path or from these bytes. Entering a path has to remove the
  // bytes, or it would be unclear which one is inserted.
  app_.dialog->fields["base64"] = "iVBORw0K";
  app_.dialog->fields["alt"] = "old words";
  click("text field", "path");
  // Typed text goes to the field with the keyboard, which is why the click on "path" comes first.
  platform_.inject(TextEvent{"a.png"});
  frames(2);
  EXPECT_EQ(app_.dialog->fields["path"], "a.png");
  EXPECT_FALSE(app_.dialog->fields.contains("base64"));

  app_.dialog->fields["base64"] = "iVBORw0K";
  app_.host.pick_picture = [] { return std::optional<std::string>("C:/pics/photo.png"); };
  frames(3);  // the window grows by the new button and is centred again
  click("button", "Browse\u2026");
  EXPECT_EQ(app_.dialog->fields["path"], "C:/pics/photo.png");
  // Picking a file also writes its name over the old alternative text.
  EXPECT_EQ(app_.dialog->fields["alt"], "photo.png");
  EXPECT_FALSE(app_.dialog->fields.contains("base64"));
  // A cancelled pick changes nothing.
  app_.host.pick_picture = [] { return std::optional<std::string>(); };
  click("button", "Browse\u2026");
  EXPECT_EQ(app_.dialog->fields["alt"], "photo.png");
}

// ---------------------------------------------------------------------------------------
// Pick From List

TEST_F(FileAndReviewDialogsTest, PickFromListOffersTheDistinctValuesAboveInByteOrder) {
  // Column A gets an error, a number and three texts with "b" twice. Column C gets a single value
  // with empty cells below it.
  run("cell.set", {{"cell", "A1"}, {"input", "=NA()"}});
  run("cell.set", {{"cell", "A2"}, {"input", "3"}});
  run("cell.set", {{"cell", "A3"}, {"input", "b"}});
  run("cell.set", {{"cell", "A4"}, {"input", "a"}});
  run("cell.set", {{"cell", "A5"}, {"input", "b"}});
  run("cell.set", {{"cell", "C2"}, {"input", "x"}});
  struct Case {
    const char* cell;
    std::vector<std::string> offered;
  };
  // From A6 all of A1 to A5 counts, with "b" offered once, and "#" sorts before "3" and "3" before
  // the letters. A4 leaves out its own "a" and everything below it. C3 sees "x" directly above,
  // but C4 has the empty C3 above it, and the search ends there.
  const Case cases[] = {{"A6", {"#N/A", "3", "a", "b"}}, {"A4", {"#N/A", "3", "b"}}, {"A1", {}}, {"C4", {}}, {"C3", {"x"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    // The values are found from the selected cell, so it has to be set before each call.
    run("selection.set", {{"cell", c.cell}});
    EXPECT_EQ(pick_list_values(**app_.engine.active_document()), c.offered);
  }
  run("selection.set", {{"cell", "A6"}});
  open("pickList");
  EXPECT_EQ(buttons(), (std::vector<std::string>{"#N/A", "3", "a", "b"}));
  click("button", "a");
  EXPECT_FALSE(app_.dialog);
  // The chosen value is written into the selected cell, A6.
  EXPECT_EQ(run("cell.get", {{"cell", "A6"}})["value"], "a");
}

}  // namespace
}  // namespace tabulon::ui
