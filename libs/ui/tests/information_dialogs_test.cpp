// The information dialogs, the command palette and About with its credit pages, driven
// headless; the credit tables hold fixture records here, the program ships them empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_body_fixture.hpp"
#include "dialogs/credits.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_open.hpp"
#include "tabulon/engine/command.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Opens each dialog by name in a headless app, then compares the texts, list items, links and tabs
// that the frames described with the results of the functions behind them, such as `journal_line`
// and `palette_matches`. Those functions, and the credit formatting and sorting, are also checked
// directly, without a window. The fixture collects the ids given to the app's command observer in
// `ran_`, so a test clears it after its setup and just before the step it judges. Credit tables
// are installed through a free function rather than through the app, so the fixture empties them
// again when it is destroyed.
class InformationDialogsTest : public DialogBodiesTest {
 protected:
  InformationDialogsTest() {
    // Only the id is kept; the parameters are dropped, so these tests can tell which command ran
    // but not with what.
    app_.command_observer = [this](std::string_view id, const JsonValue&) { ran_.emplace_back(id); };
  }
  // The destructor also runs after a failed ASSERT has left the test body, so the fixture records
  // cannot reach a later test that expects "0 contributors".
  ~InformationDialogsTest() override { use_credits_tables({}); }
  std::vector<std::string> list_items() const { return labels("list item"); }

  // Ids in the order the observer received them.
  std::vector<std::string> ran_;
};

// ---------------------------------------------------------------------------------------
// The viewer, the journal and the result dialogs

TEST(JsonViewText, PrettyPrintsAndShowsNoValueAsNull) {
  // A string is shown as JSON, with its quotes, not as bare text.
  EXPECT_EQ(json_view_text(JsonValue("text")), "\"text\"");
  EXPECT_EQ(json_view_text(JsonValue()), "null");
  EXPECT_EQ(json_view_text(std::nullopt), "null");
  // Two spaces of indent for each level, one array element to a line, and the quote inside the
  // string escaped.
  EXPECT_EQ(json_view_text(JsonValue{{"cells", {1, "a\"b"}}}), "{\n  \"cells\": [\n    1,\n    \"a\\\"b\"\n  ]\n}");
}

TEST_F(InformationDialogsTest, TheJournalListsTheNewest500NewestFirst) {
  app_.engine.action_log.clear();
  // `n` numbers the entries 0 to 749 by age. Row 0 must therefore be n = 749, and the last of the
  // 500 rows n = 749 - 499 = 250; entries 0 to 249 are left out.
  for (int i = 0; i < 750; ++i) app_.engine.action_log.push_back({"cell.set", JsonValue{{"cell", "A1"}, {"n", i}}});
  ASSERT_EQ(journal_rows(app_.engine), 500u);
  EXPECT_EQ(journal_line(app_.engine, 0), R"(cell.set {"cell":"A1","n":749})");
  EXPECT_EQ(journal_line(app_.engine, 499), R"(cell.set {"cell":"A1","n":250})");
  open("journal");
  const std::vector<std::string> shown = texts();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), R"(cell.set {"cell":"A1","n":749})");
}

TEST_F(InformationDialogsTest, AResultDialogShowsWhatItOpenedWithAndNeverRunsAgain) {
  run("cell.set", {{"cell", "A1"}, {"input", "5"}});
  open("statistics");
  ASSERT_TRUE(app_.dialog->payload);
  // A copy, so that the later comparison is with the value at opening and not with the dialog's
  // current one.
  const JsonValue opened_with = *app_.dialog->payload;
  const std::vector<std::string> shown = texts();
  ran_.clear();
  // A second filled cell appears while the dialog is open, and the frames after it give the dialog
  // a chance to refresh. `ran_` stays empty only if neither this edit nor those frames report a
  // command to the observer.
  run("cell.set", {{"cell", "B2"}, {"input", "6"}});
  frames(3);
  EXPECT_EQ(*app_.dialog->payload, opened_with);
  EXPECT_EQ(texts(), shown);
  EXPECT_TRUE(ran_.empty());
  EXPECT_TRUE(app_.dialog->buttons.empty());

  // A command that failed at opening leaves no payload: the viewer shows null, Escape closes.
  open("evaluateFormula");
  EXPECT_FALSE(app_.dialog->payload);
  EXPECT_EQ(texts(), std::vector<std::string>{"null"});
  key(Key::Escape);
  EXPECT_FALSE(app_.dialog);
}

TEST_F(InformationDialogsTest, AgentControlCountsOnlyTheEngineCommands) {
  const JsonValue catalogue = command_catalogue(app_.engine, std::nullopt);
  std::size_t engine_entries = 0;
  // An entry with a "ui" member is a command of the window, so only the entries without one are
  // counted.
  for (const JsonValue& entry : catalogue) engine_entries += entry.contains("ui") ? 0 : 1;
  // At least one window command must be in the catalogue, or a dialog that counted everything
  // would pass too.
  ASSERT_LT(engine_entries, catalogue.size());
  open("agents");
  const std::vector<std::string> shown = texts();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[2], std::to_string(engine_entries) +
                          " engine commands are available. See docs/mcp.md and docs/control-protocol.md.");
}

TEST(EditableRangeLabel, TitleRangeAndThePasswordState) {
  EXPECT_EQ(editable_range_label(JsonValue{{"title", "Budget"}, {"range", "B2:D9"}, {"password", true}}),
            "Budget: B2:D9 (password)");
  EXPECT_EQ(editable_range_label(
                JsonValue{{"title", "Budget"}, {"range", "B2:D9"}, {"password", true}, {"unlocked", true}}),
            "Budget: B2:D9 (password, unlocked)");
  // Only a boolean true counts as a password: "yes" adds nothing, and "unlocked" is then not shown
  // either. The missing title leaves an empty text before the colon.
  EXPECT_EQ(editable_range_label(JsonValue{{"range", "A1"}, {"password", "yes"}, {"unlocked", true}}), ": A1");
  // A value that is not an object has neither title nor range, so the separator is all that
  // remains.
  EXPECT_EQ(editable_range_label(JsonValue("A1")), ": ");
}

// ---------------------------------------------------------------------------------------
// The command palette

std::vector<std::string> first_enabled_labels(const engine::Engine& engine, std::size_t count) {
  // The expected list, built without the palette's own code: commands in the engine's order,
  // disabled ones skipped, and nothing added once `count` labels are held.
  std::vector<std::string> out;
  for (const engine::CommandInfo& info : engine.list_commands())
    if (info.enabled && out.size() < count) out.push_back(info.label);
  return out;
}

TEST_F(InformationDialogsTest, AnEmptyQueryListsTheFirst40EnabledCommands) {
  const std::vector<PaletteEntry> matches = palette_matches(app_.engine.list_commands(), "", 40);
  ASSERT_EQ(matches.size(), 40u);
  std::vector<std::string> got;
  for (const PaletteEntry& m : matches) got.push_back(m.label);
  EXPECT_EQ(got, first_enabled_labels(app_.engine, 40));
  // A disabled command is never offered.
  std::vector<engine::CommandInfo> infos = app_.engine.list_commands();
  // With a limit of 1 the single match must now be a later command.
  infos.front().enabled = false;
  EXPECT_NE(palette_matches(infos, "", 1).front().id, infos.front().id);
  // The menu path is joined with " › ".
  for (const engine::CommandInfo& info : app_.engine.list_commands())
    if (info.menu.size() == 2 && info.enabled) {
      // A list of one command makes the front match this one. The check for `enabled` above
      // matters, because a disabled command would give no match and `front()` needs one.
      EXPECT_EQ(palette_matches({info}, "", 1).front().menu_path, info.menu[0] + " \u203A " + info.menu[1]);
      break;
    }
}

TEST_F(InformationDialogsTest, ThePaletteMatchesCapitalsAndStopsAtTheEnds) {
  open("commandSearch");
  app_.dialog->search = "freeze";
  frames(1);
  const std::vector<std::string> lower = list_items();
  // With fewer than two rows the Down presses below would have nowhere to move.
  ASSERT_GE(lower.size(), 2u);
  app_.dialog->search = "FREEZE";
  frames(1);
  EXPECT_EQ(list_items(), lower);
  // The highlight is already on row 0, and Up must leave it there rather than wrap to the end.
  key(Key::Up);
  EXPECT_EQ(app_.dialog->selected, 0u);
  // Three presses more than are needed to reach the last row: with 4 matches, 3 presses reach row
  // 3 and the other 3 must change nothing.
  for (std::size_t i = 0; i < lower.size() + 2; ++i) key(Key::Down);
  EXPECT_EQ(app_.dialog->selected, lower.size() - 1);
  EXPECT_EQ(labels("list item", true), std::vector<std::string>{lower.back()});
  // Typing more highlights the first match of the new query.
  platform_.inject(TextEvent{" "});
  frames(2);
  EXPECT_EQ(app_.dialog->search, "FREEZE ");
  // The highlight was on the last match before the space was typed, so 0 here shows that it was
  // moved back.
  EXPECT_EQ(app_.dialog->selected, 0u);
}

TEST_F(InformationDialogsTest, EnterRunsTheHighlightedMatchOrCloses) {
  open("commandSearch");
  app_.dialog->search = "no command is called this";
  frames(1);
  EXPECT_TRUE(list_items().empty());
  ran_.clear();
  // With no match there is nothing to run, and Enter just closes the palette.
  key(Key::Enter);
  EXPECT_FALSE(app_.dialog);
  EXPECT_TRUE(ran_.empty());

  open("commandSearch");
  app_.dialog->search = "freeze panes";
  frames(1);
  const std::vector<PaletteEntry> matches = palette_matches(app_.engine.list_commands(), "freeze panes", 40);
  ASSERT_FALSE(matches.empty());
  ran_.clear();
  key(Key::Enter);
  EXPECT_FALSE(app_.dialog);
  // The whole list is compared, so Enter must run the first match once and nothing besides.
  EXPECT_EQ(ran_, std::vector<std::string>{matches.front().id});
}

TEST_F(InformationDialogsTest, AClickOnTheThirdMatchRunsIt) {
  open("commandSearch");
  app_.dialog->search = "sort";
  frames(3);  // the window takes the list's height and is centred again
  const std::vector<std::string> shown = list_items();
  ASSERT_GE(shown.size(), 3u);
  const std::vector<PaletteEntry> matches = palette_matches(app_.engine.list_commands(), "sort", 40);
  ran_.clear();
  // The rows stand in the order of `palette_matches`, so the row at index 2 belongs to
  // `matches[2]`.
  click("list item", shown[2]);
  ASSERT_FALSE(ran_.empty());
  // Only the first id is compared, since the chosen command may lead to others.
  EXPECT_EQ(ran_.front(), matches[2].id);
  // A dialog the command opens stays open in the palette's place.
  if (app_.dialog) {
    EXPECT_NE(app_.dialog->name, "commandSearch");
  }
}

// ---------------------------------------------------------------------------------------
// About and the credits

TEST(CreditTexts, NumbersAndDates) {
  EXPECT_EQ(format_u64(0), "0");
  EXPECT_EQ(format_u64(999), "999");
  EXPECT_EQ(format_u64(1000), "1,000");
  EXPECT_EQ(format_u64(12345678), "12,345,678");
  // The largest value has 20 digits, so the leading group holds two.
  EXPECT_EQ(format_u64(UINT64_MAX), "18,446,744,073,709,551,615");
  // Zero takes a plus sign; negative numbers take U+2212, the minus sign, not a hyphen.
  EXPECT_EQ(format_i64(0), "+0");
  EXPECT_EQ(format_i64(1200), "+1,200");
  EXPECT_EQ(format_i64(-35), "\u221235");
  // The magnitude of INT64_MIN is one more than INT64_MAX, so it cannot be had by negating the
  // value as a signed 64-bit number.
  EXPECT_EQ(format_i64(INT64_MIN), "\u22129,223,372,036,854,775,808");
  EXPECT_EQ(credit_date_text("2024-03-05T10:11:12Z"), "2024-03-05");
  // A text shorter than the ten characters of a full date is shown whole, and an empty one as a
  // dash.
  EXPECT_EQ(credit_date_text("2024-3"), "2024-3");
  EXPECT_EQ(credit_date_text(""), "\u2014");
  // Never cut inside a character: the tenth byte begins a two-byte one.
  EXPECT_EQ(credit_date_text("123456789\u00E9xyz"), "123456789");
}

// An empty `first` stands for an unknown first commit; fields not set here keep their defaults.
ContributorRecord contributor(const char* user, std::uint64_t commits, const char* first = "") {
  ContributorRecord r;
  r.username = user;
  r.commits = commits;
  r.first_commit = first;
  return r;
}

// The sorted list holds pointers, so the records must still be alive while the names are copied
// out.
std::vector<std::string> users(const std::vector<const ContributorRecord*>& rows) {
  std::vector<std::string> out;
  for (const ContributorRecord* r : rows) out.push_back(r->username);
  return out;
}

TEST(CreditsSort, KeysDirectionsAndTies) {
  std::vector<ContributorRecord> records = {contributor("mia", 5, "2023-01-01"), contributor("Bo", 9),
                                            contributor("al", 5, "2022-06-01"), contributor("cy", 1, "2024-01-01")};
  // Bo alone has a display name, which moves him from second place by username to last by display
  // name.
  records[1].display_name = "Zed";
  using K = CreditsKey;
  using N = CreditsName;
  // Ties on commits keep name order both ways.
  EXPECT_EQ(users(credits_sorted_list(records, N::Username, K::Commits, false)),
            (std::vector<std::string>{"Bo", "al", "mia", "cy"}));
  // al and mia both have 5 commits and al leads in both directions, so the direction turns the
  // commit counts but not the tie; reversing the finished list would put mia first.
  EXPECT_EQ(users(credits_sorted_list(records, N::Username, K::Commits, true)),
            (std::vector<std::string>{"cy", "al", "mia", "Bo"}));
  // Names ignore the "@" and letter case; a missing display name sorts by the username.
  EXPECT_EQ(users(credits_sorted_list(records, N::Username, K::Name, true)),
            (std::vector<std::string>{"al", "Bo", "cy", "mia"}));
  EXPECT_EQ(users(credits_sorted_list(records, N::DisplayName, K::Name, true)),
            (std::vector<std::string>{"al", "cy", "mia", "Bo"}));
  // Unknown first commits come last ascending, first descending.
  EXPECT_EQ(users(credits_sorted_list(records, N::Username, K::FirstCommit, true)),
            (std::vector<std::string>{"al", "mia", "cy", "Bo"}));
  EXPECT_EQ(users(credits_sorted_list(records, N::Username, K::FirstCommit, false)),
            (std::vector<std::string>{"Bo", "cy", "mia", "al"}));
  // No real name is set, so the username stands in, marked with "@"; a display name is shown
  // without it.
  EXPECT_EQ(credits_shown_name(records[0], N::RealName), "@mia");
  EXPECT_EQ(credits_shown_name(records[1], N::DisplayName), "Zed");
}

TEST(CreditsView, AColumnChosenTwiceReversesAndAnotherStartsInItsOwnDirection) {
  CreditsView view;
  // True is a choice by column header, where the same key again reverses the order; false is a
  // choice from the sort list. Commits begins descending, LastCommit ascending.
  view.choose(CreditsKey::Commits, true);
  EXPECT_FALSE(view.ascending);
  view.choose(CreditsKey::Commits, true);
  EXPECT_TRUE(view.ascending);
  // The sort list always starts a key in its own direction.
  view.choose(CreditsKey::Commits, false);
  EXPECT_FALSE(view.ascending);
  view.choose(CreditsKey::LastCommit, true);
  EXPECT_TRUE(view.ascending);
}

TEST(CreditsRows, SummarisesTheRecord) {
  ContributorRecord r = contributor("mia", 1234, "2023-01-01T09:00:00Z");
  r.merged_prs = 12;
  r.lines_added = 5000;
  r.lines_deleted = 6200;
  r.binary_added = 3;
  // The difference is 5,000 - 6,200 = −1,200. Line counts are grouped by thousands but the commit
  // count is not, the unset binary deletions show as −0, and the unknown last commit ends the
  // range with a dash.
  EXPECT_EQ(credits_rows(r), "@mia: 12 PRs, 1234 commits, +5,000 / \u22126,200 lines (\u0394 \u22121,200), +3 / \u22120 "
                             "binary assets, 2023-01-01 \u2013 \u2014");
}

TEST_F(InformationDialogsTest, AboutOpensOnItsTabAndShowsTheCredits) {
  open("about");
  EXPECT_EQ(labels("dialog tab", true), std::vector<std::string>{"About"});
  EXPECT_TRUE(std::ranges::count(texts(), "Version 0.8.0"));
  click("dialog tab", "Contributors");
  EXPECT_EQ(app_.dialog->tab, "Contributors");
  EXPECT_TRUE(std::ranges::count(texts(), "No contributor data was built into this copy."));
  EXPECT_TRUE(std::ranges::count(texts(), "0 contributors \u00B7 0 commits"));
  // Closed first, so that the next `open` starts a new dialog with the tab it is given.
  app_.dialog.reset();

  open("about", {{"tab", "Models"}});
  EXPECT_EQ(labels("dialog tab", true), std::vector<std::string>{"Models"});
  EXPECT_TRUE(std::ranges::count(texts(), "% of all commits"));
}

TEST_F(InformationDialogsTest, TheContributorTableSortsByItsHeaders) {
  CreditsTables tables;
  tables.contributors = {contributor("mia", 5), contributor("bo", 9), contributor("al", 5)};
  tables.contributors[0].real_name = "Mia Real";
  // Deliberately not the sum of the contributors' commits (5 + 9 + 5 = 19): the heading must show
  // this total, and the model's share is worked out from it, 617 / 1,234 = 50.0%.
  tables.total_commits = 1234;
  tables.models = {ModelRecord{"Acme", "M", "1", 617, 10, 2}};
  use_credits_tables(tables);
  open("about", {{"tab", "Contributors"}});
  EXPECT_TRUE(std::ranges::count(texts(), "3 contributors \u00B7 1,234 commits"));
  click("list item", "Real name");
  click("list item", "Table");
  // Only mia has a real name, so the other two fall back to their usernames.
  EXPECT_EQ(labels("link"), (std::vector<std::string>{"@al", "@bo", "Mia Real"}));
  // Sorted by the first commit: all unknown, so by name.
  click("button", "Commits");
  // Descending by commits: 9 for bo, then the tie at 5 in name order.
  EXPECT_EQ(labels("link"), (std::vector<std::string>{"@bo", "@al", "Mia Real"}));
  // The sorted column's label carries an arrow for its direction, so the second click must name
  // the button with it.
  click("button", "Commits \u25BC");
  EXPECT_EQ(labels("link"), (std::vector<std::string>{"@al", "Mia Real", "@bo"}));
  EXPECT_TRUE(control("button", "Commits \u25B2"));
  app_.dialog->tab = "Models";
  // The tab was set directly, so a frame has to be drawn before its texts can be read.
  frames(1);
  EXPECT_TRUE(std::ranges::count(texts(), "50.0%"));
  EXPECT_TRUE(std::ranges::count(texts(), "+10 / \u22122"));
}

}  // namespace
}  // namespace tabulon::ui
