// Sheet and workbook records made by command (notes and threads, conditional-format rules,
// checkboxes, the theme, named cell styles): what scripts cannot see, and the package round
// trip of everything these commands make.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "tabulon/engine/engine.hpp"
#include "tabulon/jsonbook/json_value.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

using testing::active_doc;
using testing::engine_with_workbook;

// Sends commands to an engine as JSON text and then looks straight into the workbook model, the
// undo list and the saved package for their effects. run_command turns a failed command into a
// test failure with its error text and hands back a default value, so the test goes on to its
// later checks. Each test builds its own engine, and within a test the order of commands matters,
// since later checks rest on the state left by earlier ones. The last two tests also write the
// workbook as a package, read it back and compare the two models.
JsonValue run_command(Engine& engine, std::string_view id, std::string_view params = "{}") {
  auto result = engine.execute(id, JsonValue::parse(params));
  EXPECT_TRUE(result.has_value()) << id << " " << params << ": " << (result ? "" : result.error().text());
  return result ? *result : JsonValue();
}

// Looks the workbook up through the document's pointer at each call. Call it again after a command
// instead of keeping the reference, since the document may then hold another workbook.
const model::Workbook& book(Engine& engine) { return *active_doc(engine).workbook; }
const model::Sheet& first_sheet(Engine& engine) { return *book(engine).sheets[0]; }

// RAND() gives a new number whenever it is calculated, so an unchanged A1 shows that none of the
// record commands set off a recalculation.
TEST(SheetRecords, NotesAndRulesRecalculateNothing) {
  Engine engine = engine_with_workbook();
  run_command(engine, "cell.set", R"j({"cell":"A1","input":"=RAND()"})j");
  const double before = testing::number_at(active_doc(engine), 0, 0, 0);
  run_command(engine, "review.newNote", R"({"cell":"A1","text":"n"})");
  run_command(engine, "review.newComment", R"({"cell":"A2","text":"c"})");
  run_command(engine, "review.replyComment", R"({"cell":"A2","text":"r"})");
  run_command(engine, "review.resolveComment", R"({"cell":"A2"})");
  run_command(engine, "review.showNote", R"({"cell":"A1"})");
  run_command(engine, "home.conditionalFormat", R"({"range":"A1:A9","rule":{}})");
  // One range covers both the note in A1 and the thread in A2, and deleting the two counts as a
  // single undo step.
  run_command(engine, "review.deleteComment", R"({"range":"A1:A2"})");
  EXPECT_EQ(testing::number_at(active_doc(engine), 0, 0, 0), before);
  // The cell edit and the seven record commands make one undo step each, 1 + 7 = 8.
  EXPECT_EQ(active_doc(engine).undo.size(), 8u);
}

// A rule's place in the list and its stored priority are separate things: the checks below follow
// both, since some commands change one without the other.
TEST(SheetRecords, NewRulesGoFirstAndManagingRenumbers) {
  Engine engine = engine_with_workbook();
  for (const char* range : {"A1", "A2", "A3"}) {
    run_command(engine, "home.conditionalFormat", std::string(R"({"rule":{"type":"blanks"},"range":")") + range + "\"}");
  }
  // Reads the sheet afresh at each call, so it can be used again after every command. It names a
  // rule by its first range, which is enough here because each rule has one cell of its own.
  const auto priorities = [&] {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const model::CondFormat& format : first_sheet(engine).cond_formats) {
      out.emplace_back(format.ranges.front().to_a1(), format.priority);
    }
    return out;
  };
  using List = std::vector<std::pair<std::string, std::uint32_t>>;
  // The rules were added for A1, A2 and A3 in turn. Each new one takes priority 1 and pushes the
  // others down, so the oldest, A1, ends at 3.
  EXPECT_EQ(priorities(), (List{{"A3", 1}, {"A2", 2}, {"A1", 3}}));
  run_command(engine, "home.clearRules", R"({"range":"A2"})");
  EXPECT_EQ(priorities(), (List{{"A3", 1}, {"A1", 3}}));  // clearing keeps the priorities
  // The first rule has nowhere to go up, so the order stays, but the command still numbers the
  // list from 1 and closes the gap: A1 goes from 3 to 2.
  run_command(engine, "home.manageRules", R"({"moveUp":0})");
  EXPECT_EQ(priorities(), (List{{"A3", 1}, {"A1", 2}}));
  // The rule at index 0 changes places with the next one, and the priorities follow the new
  // positions instead of moving with the rules.
  run_command(engine, "home.manageRules", R"({"moveDown":0})");
  EXPECT_EQ(priorities(), (List{{"A1", 1}, {"A3", 2}}));
}

TEST(SheetRecords, NamedStylesKeepOneEntryPerNameInAnyCase) {
  Engine engine = engine_with_workbook();
  // Bold is the one difference made between A1 and B1, so the bold flag of a stored style tells
  // which cell it was taken from.
  run_command(engine, "home.bold", R"({"range":"A1"})");
  run_command(engine, "home.newCellStyle", R"({"name":"Highlight","fromCell":"A1"})");
  run_command(engine, "home.newCellStyle", R"({"name":"Other","fromCell":"B1"})");
  run_command(engine, "home.newCellStyle", R"({"name":"Highlight","fromCell":"B1"})");
  // Making Highlight again drops the old entry and adds the new one at the end, so Other moves
  // from index 1 to 0. The size is asserted first because the next lines index into the list.
  ASSERT_EQ(book(engine).cell_styles.size(), 2u);
  EXPECT_EQ(book(engine).cell_styles[0].first, "Other");
  EXPECT_EQ(book(engine).cell_styles[1].first, "Highlight");
  EXPECT_FALSE(book(engine).cell_styles[1].second.font.bold);
  // The name matches the stored entry despite its small h. The entry is replaced, taking the new
  // spelling as well as the bold of A1.
  run_command(engine, "home.newCellStyle", R"({"name":"highlight","fromCell":"A1"})");
  ASSERT_EQ(book(engine).cell_styles.size(), 2u);
  EXPECT_EQ(book(engine).cell_styles[1].first, "highlight");
  EXPECT_TRUE(book(engine).cell_styles[1].second.font.bold);
}

TEST(SheetRecords, ThemeColoursAndFonts) {
  Engine engine = engine_with_workbook();
  // Colours are read as hexadecimal with any leading # signs optional: "00ff00" and "##0000FF"
  // both pass, and "+1" gives 1.
  run_command(engine, "pageLayout.theme",
      R"({"name":"Mine","colors":["#FF0000","00ff00","##0000FF","+1","AABBCCDD","5","6","7","8","9","a","b"],
          "majorFont":"Georgia"})");
  // This reference is used only until the next command; the later checks ask for the workbook
  // again.
  const model::Theme& custom = book(engine).theme;
  EXPECT_EQ(custom.name, "Mine");
  EXPECT_EQ(custom.colors[0], 0xFF0000u);
  EXPECT_EQ(custom.colors[1], 0x00FF00u);
  EXPECT_EQ(custom.colors[2], 0x0000FFu);
  EXPECT_EQ(custom.colors[3], 1u);
  EXPECT_EQ(custom.colors[4], 0xAABBCCDDu);  // eight digits kept whole
  EXPECT_EQ(custom.major_font, "Georgia");
  // The command named only a major font, so the minor font stays at Calibri.
  EXPECT_EQ(custom.minor_font, "Calibri");

  // Twelve colours without a name keep the name; the fonts alone change nothing else.
  run_command(engine, "pageLayout.themeColors",
      R"({"colors":["#010101","#020202","#030303","#040404","#050505","#060606","#070707","#080808","#090909",
                     "#0A0A0A","#0B0B0B","#0C0C0C"]})");
  EXPECT_EQ(book(engine).theme.name, "Mine");
  EXPECT_EQ(book(engine).theme.colors[11], 0x0C0C0Cu);
  // A copy, not a reference, so that the colours from before the font command are what the next
  // check compares with.
  const std::array<std::uint32_t, 12> colors = book(engine).theme.colors;
  run_command(engine, "pageLayout.themeFonts", R"({"minor":"Verdana"})");
  EXPECT_EQ(book(engine).theme.colors, colors);
  EXPECT_EQ(book(engine).theme.major_font, "Georgia");
  EXPECT_EQ(book(engine).theme.minor_font, "Verdana");

  // A built-in theme by name keeps the fonts; effects change nothing, not even the history.
  run_command(engine, "pageLayout.themeColors", R"({"name":"slate"})");
  // Choosing colours by a theme's name also sets the theme's name, unlike the unnamed list of
  // twelve above.
  EXPECT_EQ(book(engine).theme.name, "slate");
  EXPECT_EQ(book(engine).theme.colors[1], 0x1F2328u);
  EXPECT_EQ(book(engine).theme.minor_font, "Verdana");
  // Both are taken after the change to slate, so only the effects command lies between them and
  // the checks.
  const WorkbookPtr before = active_doc(engine).workbook;
  const std::size_t undo = active_doc(engine).undo.size();
  run_command(engine, "pageLayout.themeEffects", R"({"name":"Glow"})");
  EXPECT_TRUE(same_snapshot(before, active_doc(engine).workbook));
  EXPECT_EQ(active_doc(engine).undo.size(), undo);
  // One undo takes a front end back whole.
  run_command(engine, "edit.undo");
  // The effects command left no undo step, so this undo reaches the slate change and brings back
  // the name from before it.
  EXPECT_EQ(book(engine).theme.name, "Mine");
}

// Every record these commands make, through a package and back.
TEST(SheetRecords, SaveAndReopenEqual) {
  Engine engine = engine_with_workbook();
  run_command(engine, "review.newNote", R"({"cell":"B2","text":"A note","author":"Ann"})");
  run_command(engine, "review.showNote", R"({"cell":"B2"})");
  run_command(engine, "review.newComment", R"({"cell":"C3","text":"A thread","author":"Bo"})");
  run_command(engine, "review.replyComment", R"({"cell":"C3","text":"first reply","author":"Cy"})");
  run_command(engine, "review.replyComment", R"({"cell":"C3","text":"second reply","author":"Bo"})");
  run_command(engine, "review.resolveComment", R"({"cell":"C3"})");
  // Run on the thread as well, so that the comparison of comments covers this command on both
  // kinds.
  run_command(engine, "review.showNote", R"({"cell":"C3"})");
  // The order counts: the loop over the reopened rules works back from a rule's position to its
  // text here.
  const char* kRules[] = {
      R"({"operator":"between","value":1,"value2":"=B1*2"})",
      R"({"type":"expression","formula":"=A1>5","preset":"redBorder"})",
      R"({"type":"containsText","text":"ab","preset":"greenFill"})",
      R"({"type":"notContainsText","text":"cd"})",
      R"({"type":"beginsWith","text":"e"})",
      R"({"type":"endsWith","text":"f","style":{"font":{"bold":true}}})",
      R"({"type":"blanks"})",
      R"({"type":"noBlanks"})",
      R"({"type":"errors"})",
      R"({"type":"noErrors"})",
      R"({"type":"duplicate","preset":"yellowFill"})",
      R"({"type":"unique"})",
      R"({"type":"top10","rank":3,"bottom":true,"percent":true})",
      R"({"type":"aboveAverage","below":true})",
      R"({"type":"timePeriod","period":"lastWeek"})",
      R"({"type":"colorScale"})",
      R"({"type":"dataBar","min":{"type":"num","value":2},"max":{"type":"percent","value":90}})",
      R"({"type":"iconSet","set":"3Arrows","reverse":true})",
  };
  for (const char* rule : kRules) {
    run_command(engine, "home.conditionalFormat", std::string(R"({"range":"A1:D20,F1","rule":)") + rule + "}");
  }
  // A boolean, a null and a number are set before the checkboxes go in, so the last loop compares
  // cells with different beginnings.
  run_command(engine, "range.setValues", R"({"range":"E1","values":[[true],[null],[42]]})");
  run_command(engine, "insert.checkbox", R"({"range":"E1:E3"})");
  run_command(engine, "pageLayout.theme", R"({"name":"Ocean","majorFont":"Georgia","minorFont":"Verdana"})");

  const model::Workbook& saved = book(engine);
  auto bytes = xlsx::write_xlsx(saved, xlsx::XlsxVariant{});
  ASSERT_TRUE(bytes.has_value()) << bytes.error().display();
  // The replies and the resolved mark belong to the thread in C3, not to the note in B2, so
  // nothing has to be folded or left out.
  EXPECT_EQ(bytes->warnings, std::vector<std::string>{});
  // Setting this variable to a file path keeps the written package for a look at it outside the
  // test.
  if (const char* path = std::getenv("TABULON_WRITE_RECORDS_BOOK")) {
    std::ofstream(path, std::ios::binary) << bytes->bytes;
  }
  auto reopened = xlsx::read_xlsx(bytes->bytes);
  ASSERT_TRUE(reopened.has_value()) << reopened.error().display();
  const model::Workbook& back = reopened->workbook;
  const model::Sheet& before = *saved.sheets[0];
  const model::Sheet& after = *back.sheets[0];
  EXPECT_EQ(after.comments, before.comments);
  ASSERT_EQ(after.cond_formats.size(), before.cond_formats.size());
  for (std::size_t i = 0; i < before.cond_formats.size(); ++i) {
    // New rules go first, so the sheet holds them in reverse: of the 18 rules, index 0 is
    // kRules[17], the icon set.
    SCOPED_TRACE(kRules[before.cond_formats.size() - 1 - i]);
    // A copy, so the thresholds can be filled in for the comparison without changing the saved
    // workbook.
    model::CondFormat expected = before.cond_formats[i];
    // A package always lists an icon set's thresholds: the defaults the empty list stands for.
    if (auto* icons = std::get_if<model::CfRule::IconSet>(&expected.rule.kind); icons && icons->thresholds.empty()) {
      icons->thresholds = model::CfRule::IconSet::default_thresholds(icons->set);
    }
    EXPECT_EQ(jsonbook::to_json_value(after.cond_formats[i]), jsonbook::to_json_value(expected));
  }
  EXPECT_EQ(back.theme, saved.theme);
  for (std::uint32_t row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    const std::optional<model::Cell> cell = after.cell(row, 4);
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->value, before.cell(row, 4)->value);
    // The style number is looked up in the reopened workbook's own table, because it has a meaning
    // only in the workbook its cell came from.
    EXPECT_EQ(back.styles.get(cell->style).number_format(), "checkbox");
    EXPECT_EQ(back.styles.get(cell->style).align.h, model::HAlign::Center);
  }
}

// A note takes replies and a resolved mark, which only a thread can keep in a package: the
// save says what it folded into the note's text and what it left out.
TEST(SheetRecords, ANoteWithRepliesSavesWithWarnings) {
  Engine engine = engine_with_workbook();
  run_command(engine, "review.newNote", R"({"cell":"B2","text":"A note","author":"Ann"})");
  run_command(engine, "review.replyComment", R"({"cell":"B2","text":"a reply","author":"Bo"})");
  run_command(engine, "review.resolveComment", R"({"cell":"B2"})");
  auto bytes = xlsx::write_xlsx(book(engine), xlsx::XlsxVariant{});
  ASSERT_TRUE(bytes.has_value()) << bytes.error().display();
  // Two losses, two warnings: the replies come first and the resolved mark second, and the checks
  // below rely on that order.
  ASSERT_EQ(bytes->warnings.size(), 2u);
  EXPECT_NE(bytes->warnings[0].find("the replies to the note at B2 were saved as part of its text"), std::string::npos);
  EXPECT_NE(bytes->warnings[1].find("the note at B2 was saved without its resolved mark"), std::string::npos);
  auto reopened = xlsx::read_xlsx(bytes->bytes);
  ASSERT_TRUE(reopened.has_value()) << reopened.error().display();
  // Row 1, column 1 counted from zero is B2. The reply comes back as a second line of text led by
  // its author, while the reply list is empty and the flags are false.
  EXPECT_EQ(reopened->workbook.sheets[0]->comments.at(core::CellRef{1, 1}),
            (model::Comment{"Ann", "A note\nBo: a reply", {}, false, false, false, {}}));
}

}  // namespace
}  // namespace tabulon::engine
