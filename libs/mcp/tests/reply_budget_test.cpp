// Replies within an agent's budget: pages of ranges and arrays, compact printing, the 1 MiB
// cut, echoes cut short, and the folders a server may open and save in.
#include "reply_budget.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "fake_backend.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "tabulon/mcp/headless.hpp"
#include "tabulon/mcp/tools.hpp"
#include "tool_rows.hpp"

namespace tabulon::mcp {
namespace {

using testing::FakeBackend;

// Exercises the limits on what a tool call sends back, from the bare helpers up to whole calls.
// The first tests feed small tables of input to the page planner, the printer and the text
// cutters. The paged tests then run real tools over a headless engine, write cells and follow the
// page marks in the replies until none is left, so the joined pages can be compared with what was
// written. The folder tests use a recording backend instead, because what matters there is the
// path that would be sent, or that nothing is sent. The last test works on a real file in the
// temporary folder.
TEST(ReplyBudget, PlansPages) {
  struct Case {
    std::string_view areas;
    std::size_t max_cells;
    std::string_view page;
    std::string_view rest;
  };
  // A page is one rectangle, and whole rows are preferred. For A1:C10 with 7 cells, 7 / 3 gives
  // two full rows, so the page is A1:C2 and A3:C10 is left. With 2 cells not even one row fits, so
  // the page is A1:B1, and the rest needs two areas: C1 to finish the row, then A2:C10. In the
  // quoted sheet name the comma is part of the name and does not part two areas; the unread B5
  // comes before D1 so that the reading order is kept.
  const Case kCases[] = {
      {"A1:C10", 2000, "A1:C10", ""},
      {"A1:C10", 7, "A1:C2", "A3:C10"},
      {"A1:C10", 2, "A1:B1", "C1,A2:C10"},  // a row wider than a page
      {"'My, Sheet'!B2:B5,D1", 3, "'My, Sheet'!B2:B4", "'My, Sheet'!B5,D1"},
      {"C3:A1", 3, "A1:C1", "A2:C3"},  // corners in any order
      {"A1:A1", 0, "A1", ""},          // at least one cell
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.areas);
    const auto areas = parse_areas(c.areas);
    // Fatal, because the areas are dereferenced on the next line.
    ASSERT_TRUE(areas.has_value());
    const Page page = plan_page(*areas, c.max_cells);
    EXPECT_EQ(areas_text({page.area}), c.page);
    EXPECT_EQ(areas_text(page.rest), c.rest);
  }
  // Names that are not plain ranges, and broken lists, give no areas at all: a trailing comma, an
  // empty sheet name and a second exclamation mark each spoil the whole text, even where a part of
  // it would parse.
  for (const std::string_view name : {"Sales", "Table1[Amount]", "A1:B2,", "!A1", "A1!B2!C3"}) {
    EXPECT_FALSE(parse_areas(name).has_value()) << name;
  }
}

TEST(ReplyBudget, PrintsCompactly) {
  struct Case {
    std::string_view value;
    std::string_view printed;
  };
  // Nulls go from the end of each row first, then empty rows from the end of the list, which is
  // why rows of nothing but null vanish entirely. A null or an empty row with something after it
  // stays, since dropping it would shift the later cells to wrong places.
  const Case kCases[] = {
      {"[[1.0,null,2.5,null,null],[null],[],[true,null]]", "[[1.0,null,2.5],[],[],[true]]"},
      {"[[null,null],[null]]", "[]"},
      {"[[\"\",null]]", "[[\"\"]]"},  // an empty text is not an empty cell
  };
  for (const Case& c : kCases) {
    JsonValue rows = JsonValue::parse(c.value);
    drop_trailing_empties(rows);
    EXPECT_EQ(jsonbook::json_text(rows), c.printed) << c.value;
  }
  // Whole doubles print as integers to save bytes. Negative zero keeps its form, as an integer
  // would lose the sign, and 1e300 stays in exponent form. The last number is 2^53 + 1, which a
  // double cannot hold, so it is already rounded to 9007199254740992 when parsed.
  EXPECT_EQ(compact_text(JsonValue::parse(
                R"~({"a":[2.0,-0.0,0.1,1e300,-3.0],"b":{"c":9007199254740993.0}})~")),
            R"~({"a":[2,-0.0,0.1,1e+300,-3],"b":{"c":9007199254740992}})~");
}

TEST(ReplyBudget, CutsLongRepliesAndEchoes) {
  const std::string long_text(3 << 20, 'x');
  // The "é" takes two bytes in UTF-8, so the reply holds 3145728 + 2 = 3145730 bytes, the number
  // the note must give: the size before the cut, not after it.
  const std::string fitted = fit_reply("é" + long_text);
  EXPECT_LE(fitted.size(), kMaxReplyBytes);
  EXPECT_TRUE(fitted.starts_with("éxxx"));
  EXPECT_NE(fitted.find("[truncated: this reply holds 3145730 bytes and was cut at 1 MiB"),
            std::string::npos);
  EXPECT_EQ(fit_reply("short"), "short");
  // Never half a character.
  EXPECT_EQ(utf8_prefix("aé", 2), "a");

  // The text between backticks is cut to 200 bytes and its full size is told; the short `ok` and
  // the words around both stay as they are.
  const std::string echoed = cut_echoes("unknown argument `" + long_text + "` and `ok`");
  EXPECT_EQ(echoed,
            "unknown argument `" + std::string(200, 'x') + "…` (cut from 3145728 bytes) and `ok`");
  FakeBackend backend;
  // The oversized text is an argument's name here, so the refusal itself would echo 3 MiB. Under
  // 300 bytes leaves room for the 200 kept and the sentence around them.
  const auto refused = validate_tool_arguments("undo", JsonValue{{long_text, 1}});
  ASSERT_FALSE(refused.has_value());
  EXPECT_LT(refused.error().size(), 300U);
  // The same bound holds for an error that comes from the backend: the fake hands back this queued
  // failure when the tool calls it.
  backend.answers.push_back(std::unexpected("unknown command `" + long_text + "`"));
  const ToolResult failed = mcp_call_tool(backend, "execute_command", JsonValue{{"command", "x"}});
  EXPECT_LT(failed.text.size(), 300U);
}

class PagedReadTest : public ::testing::Test {
 protected:
  // The lambda is called at once, so the backend starts with an engine that already has a blank
  // workbook open.
  PagedReadTest()
      : backend_([] {
          engine::Engine engine;
          engine.new_workbook();
          return engine;
        }()) {}
  // For calls that must succeed. The checks are not fatal, so an error's text still reaches the
  // parser; tests of refusals call mcp_call_tool directly.
  JsonValue tool(std::string_view name, const JsonValue& arguments) {
    const ToolResult result = mcp_call_tool(backend_, name, arguments);
    EXPECT_FALSE(result.is_error) << result.text;
    // The bound is the whole result as it goes out, its structured copy included.
    EXPECT_LE(jsonbook::json_text(result.to_json()).size(), kMaxReplyBytes);
    return JsonValue::parse(result.text);
  }
  // Reads the range page by page, following next_range, and joins the rows; every page's
  // rows are placed by its own "range".
  JsonValue read_all(JsonValue arguments, std::size_t& pages) {
    JsonValue whole = JsonValue::array();
    // The caller's counter is an output: it starts from zero on each call, so one variable can
    // serve several reads.
    pages = 0;
    while (true) {
      const JsonValue page = tool("read_range", arguments);
      ++pages;
      const auto area = parse_areas(page["range"].get<std::string>());
      EXPECT_TRUE(area.has_value());
      // A page covers one area, so the first one is the whole page.
      const core::RangeRef range = area->front().range;
      // The rows given may be fewer than the range is high, because trailing empties are dropped;
      // whatever is absent stays empty in the joined result.
      for (std::size_t i = 0; i < page["values"].size(); ++i) {
        // Rows and columns are placed by their position on the sheet, counted from zero, not by
        // the order of arrival. Pieces of one wide row, read on separate pages, thus meet again in
        // the same line, and a range that starts at B2 leaves an empty first row and a null first
        // column.
        const std::size_t row = range.start.row + i;
        while (whole.size() <= row) whole.push_back(JsonValue::array());
        for (std::size_t j = 0; j < page["values"][i].size(); ++j) {
          const std::size_t col = range.start.col + j;
          while (whole[row].size() <= col) whole[row].push_back(nullptr);
          whole[row][col] = page["values"][i][j];
        }
      }
      if (!page.contains("next_range")) break;
      // Just the range is replaced; max_cells and the other arguments go along to the next page.
      arguments["range"] = page["next_range"];
      // Stops a chain of pages that never ends, so that the test fails on its checks instead of
      // hanging.
      if (pages > 10'000) break;
    }
    // Brings the joined rows to the trimmed form that the expected rows have.
    drop_trailing_empties(whole);
    return whole;
  }
  HeadlessBackend backend_;
};

TEST_F(PagedReadTest, PagesJoinToTheWhole) {
  JsonValue rows = JsonValue::array();
  for (int row = 0; row < 40; ++row) {
    JsonValue line = JsonValue::array();
    for (int col = 0; col < 30; ++col)
      line.push_back(row % 7 == 3 ? JsonValue(nullptr) : JsonValue(row * 100 + col));
    rows.push_back(std::move(line));
  }
  rows[39] = JsonValue::array();  // a last row left empty is not part of the used range
  tool("write_range", {{"range", "A1"}, {"values", rows}});
  // Reading gives a row without values as [], so the expected rows are changed to match. Looking
  // at the first cell is enough, since a row is either all null or all numbers.
  for (JsonValue& line : rows) {
    if (!line.empty() && line[0].is_null()) line = JsonValue::array();
  }
  drop_trailing_empties(rows);  // rows 39 and 40 are empty
  std::size_t pages = 0;
  // Without a range the used range is read, A1:AD38. It is 30 columns wide, so 100 cells allow 100
  // / 30 = 3 whole rows, and 38 rows take 13 pages.
  EXPECT_EQ(read_all({{"max_cells", 100}}, pages), rows);
  EXPECT_EQ(pages, 13U);  // three rows a page over the 38 rows in use
  // Whole columns are held to the rows in use; otherwise the page count below would run far past
  // 38 rows.
  EXPECT_EQ(read_all({{"range", "A:AD"}, {"max_cells", 7}}, pages), rows);
  EXPECT_EQ(pages, 38U * 5);  // rows read in pieces of 7, 7, 7, 7 and 2 cells
  EXPECT_EQ(read_all({{"range", "A1:AD39"}}, pages), rows);
  EXPECT_EQ(pages, 1U);
  // A cell holds its zero-based row times 100 plus its zero-based column: E5 is row 4, column 4,
  // so 404.
  EXPECT_EQ(tool("read_range", {{"range", "Sheet1!E5:F6"}})["values"].dump(),
            "[[404,405],[504,505]]");
  // One area and a thousand more make 1,001, the smallest list that is refused.
  std::string many = "A1";
  for (int i = 0; i < 1000; ++i) many += ",A1";
  EXPECT_EQ(mcp_call_tool(backend_, "read_range", {{"range", many}}).text,
            "read_range: `range` names more than 1,000 areas; read them in fewer calls");
}

TEST_F(PagedReadTest, DatesReadAsShownWithTheSerial) {
  tool("write_range",
       {{"range", "A1"}, {"values", JsonValue::parse(R"~([["1/2/2024", "18:00", "12%", 5]])~")}});
  // Typed text is read as a cell entry. The date is month first, so 45293 is 2 January 2024, and
  // 18:00 is 18 / 24 = 0.75 of a day. A percentage comes back as a plain number, without the
  // object that dates and times get.
  EXPECT_EQ(tool("read_range", {{"range", "A1:D1"}})["values"].dump(),
            R"~([[{"date":"1/2/2024","serial":45293},{"date":"18:00","serial":0.75},0.12,5]])~");
  // Formula text and shown text stay texts.
  EXPECT_EQ(tool("read_range", {{"range", "A1"}, {"formatted", true}})["values"].dump(),
            R"~([["1/2/2024"]])~");
}

TEST_F(PagedReadTest, LongTextsAreCutToTheBudget) {
  // Eight such texts make a row of 240,000 bytes, and a reply carries its values twice, as text
  // and as the structured copy. Two rows take about 960,000 bytes and fit in 1 MiB; a third would
  // not. So the eight rows come in four pages, with each text whole.
  const std::string text(30'000, 'y');
  JsonValue rows = JsonValue::array();
  for (int row = 0; row < 8; ++row)
    rows.push_back(JsonValue::array({text, text, text, text, text, text, text, text}));
  tool("write_range", {{"range", "B2"}, {"values", rows}});
  const JsonValue first = tool("read_range", {{"range", "B2:I9"}});
  EXPECT_EQ(
      first["truncated"],
      "this page was cut to fit 1 MiB; read the rest with next_range (or ask a smaller max_cells)");
  EXPECT_EQ(first["range"], "B2:I3");
  EXPECT_EQ(first["next_range"], "B4:I9");
  std::size_t pages = 0;
  // The data starts at B2 and read_all places cells by sheet position, so an empty row 1 comes
  // first and each later row begins with a null for column A.
  JsonValue expected = JsonValue::array({JsonValue::array()});
  for (const JsonValue& line : rows) {
    JsonValue placed = JsonValue::array({nullptr});
    for (const JsonValue& cell : line) placed.push_back(cell);
    expected.push_back(placed);
  }
  EXPECT_EQ(read_all({{"range", "B2:I9"}}, pages), expected);
  EXPECT_EQ(pages, 4U);
}

TEST_F(PagedReadTest, ArraysFromFormulasComeInPages) {
  const JsonValue first = tool("evaluate_formula", {{"formula", "=SEQUENCE(1000,1000)"}});
  // ALL is the 1000th column, so this page is two full rows of the array. Its addresses count from
  // the array's own top left corner as A1, not from a cell on the sheet.
  EXPECT_EQ(first["result"]["range"], "A1:ALL2");
  EXPECT_EQ(first["result"]["next_range"], "A3:ALL1000");
  EXPECT_EQ(first["result"]["size"].dump(), "[1000,1000]");
  EXPECT_EQ(first["result"]["values"][1][999], 2000);
  // Rows 1001 to 1005 lie past the array's end and are clipped without an error. B999 is 998 *
  // 1000 + 2 = 998002. Nothing of the asked range is left over, hence no next_range.
  const JsonValue part =
      tool("evaluate_formula", {{"formula", "SEQUENCE(1000,1000)"}, {"range", "B999:C1005"}});
  EXPECT_EQ(part["result"]["values"].dump(), "[[998002,998003],[999002,999003]]");
  EXPECT_FALSE(part["result"].contains("next_range"));
  // An array that fits whole is given as bare rows, without the object that carries range and
  // size.
  EXPECT_EQ(tool("evaluate_formula", {{"formula", "SEQUENCE(2,2)"}})["result"].dump(),
            "[[1,2],[3,4]]");
  // Within the cells asked but past the reply budget: a page cut at a row, never a cut text.
  const ToolResult whole = mcp_call_tool(
      backend_, "evaluate_formula", {{"formula", "=SEQUENCE(1000,1000)"}, {"max_cells", 1000000}});
  ASSERT_FALSE(whole.is_error);
  EXPECT_LE(jsonbook::json_text(whole.to_json()).size(), kMaxReplyBytes);
  EXPECT_FALSE(whole.structured.is_null());
  const JsonValue page = JsonValue::parse(whole.text)["result"];
  EXPECT_EQ(
      page["truncated"],
      "this page was cut to fit 1 MiB; read the rest with next_range (or ask a smaller max_cells)");
  // How many rows fit depends on the printed length of the numbers, so the count is taken from the
  // reply, and next_range must go on at the row right after it.
  const std::size_t rows = page["values"].size();
  EXPECT_GT(rows, 50U);
  EXPECT_EQ(page["next_range"], "A" + std::to_string(rows + 1) + ":ALL1000");
}

// A command's reply past the budget is cut between the elements of its list; the rest is
// read page by page, each page whole JSON, and no element is lost or repeated.
TEST_F(PagedReadTest, LongCommandRepliesComeInPages) {
  // Both cells of each row contain the word, so 20,000 rows give 40,000 hits.
  JsonValue rows = JsonValue::array();
  for (int row = 0; row < 20'000; ++row)
    rows.push_back(JsonValue::array({"needle " + std::to_string(row), "needle"}));
  tool("write_range", {{"range", "A1"}, {"values", rows}});
  const JsonValue find = {{"command", "edit.find"},
                          {"params", {{"what", "needle"}, {"all", true}}}};
  JsonValue page = tool("execute_command", find);
  // The count is that of the whole search, though this page lists a part of it.
  EXPECT_EQ(page["count"], 40'000);
  std::set<std::string> cells;
  std::size_t pages = 0;
  while (true) {
    ++pages;
    for (const JsonValue& hit : page["results"]) cells.insert(hit["cell"].get<std::string>());
    if (!page.contains("next_page")) break;
    EXPECT_TRUE(
        page["truncated"].get<std::string>().starts_with("this reply was cut to fit 1 MiB"));
    // A later page is asked for by its mark and the command's name; the search parameters are not
    // sent again.
    page = tool("execute_command", {{"command", "edit.find"}, {"page", page["next_page"]}});
    ASSERT_LT(pages, 100U);
  }
  EXPECT_GT(pages, 1U);
  EXPECT_EQ(cells.size(), 40'000U);
  EXPECT_TRUE(cells.contains("B20000"));
  // A page read once is gone; one of another command is refused.
  page = tool("execute_command", find);
  const std::string next = page["next_page"];
  // A refusal for the wrong command must not use the page up: the read just after this one still
  // succeeds, and the one after that finds it gone.
  EXPECT_EQ(
      mcp_call_tool(backend_, "execute_command", {{"command", "cell.get"}, {"page", next}}).text,
      "execute_command: page `" + next + "` is the rest of a reply of `edit.find`, not `cell.get`");
  tool("execute_command", {{"command", "edit.find"}, {"page", next}});
  EXPECT_TRUE(mcp_call_tool(backend_, "execute_command", {{"command", "edit.find"}, {"page", next}})
                  .text.starts_with("execute_command: page `" + next + "` is not kept"));
}

TEST_F(PagedReadTest, CellsTakeOnlyScalars) {
  // One value holds an object beside a good number, the other an array one level too deep.
  for (const std::string_view values : {R"~([[1,{"a":1}]])~", R"~([[[1]]])~"}) {
    const ToolResult refused = mcp_call_tool(
        backend_, "write_range", {{"range", "A1"}, {"values", JsonValue::parse(values)}});
    EXPECT_TRUE(refused.is_error);
    EXPECT_TRUE(refused.text.starts_with("write_range: `values` row 1, cell ")) << refused.text;
  }
  // The good 1 before the bad cell was not written either: the values are checked as a whole
  // before the sheet is touched.
  EXPECT_EQ(tool("read_range", {{"range", "A1:B1"}})["values"].dump(), "[]");
  // An integral number is an integer: two steps undone.
  tool("set_cell", {{"cell", "A1"}, {"input", 1}});
  tool("set_cell", {{"cell", "A1"}, {"input", 2}});
  tool("undo", JsonValue::parse(R"~({"steps":2.0})~"));
  // Had 2.0 undone a single step, A1 would still hold 1.
  EXPECT_EQ(tool("read_range", {{"range", "A1"}})["values"].dump(), "[]");
}

class RootsTest : public ::testing::Test {
 protected:
  RootsTest() {
    // The test's name is part of the folder, so the tests of this fixture do not share one when
    // run side by side.
    base_ = std::filesystem::temp_directory_path() /
            ("tabulon-roots-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a broken-off run may have left; creating the link fails if it already exists.
    std::filesystem::remove_all(base_);
    std::filesystem::create_directories(base_ / "root" / "inner");
    std::filesystem::create_directories(base_ / "elsewhere");
    std::filesystem::create_symlink(base_ / "elsewhere", base_ / "root" / "link");
    // The root is given in a roundabout form on purpose. The tests expect the plain one in sent
    // paths and in refusals, so it has to be resolved first.
    backend_.set_roots({base_ / "root" / "inner" / ".."});
  }
  ~RootsTest() override { std::filesystem::remove_all(base_); }
  std::filesystem::path base_;
  FakeBackend backend_;
};

TEST_F(RootsTest, OnlyPathsInsideTheFoldersAreUsed) {
  const std::string root = (base_ / "root").string();
  struct Case {
    std::string tool;
    JsonValue arguments;
    std::string sent_path;  // empty: refused
  };
  // Paths are compared after they are resolved: inner/../new.xlsx becomes new.xlsx in the root and
  // is allowed, while ../elsewhere climbs out and is refused. The rule covers the open and save
  // tools as well as a path inside execute_command's own parameters, and the command receives the
  // resolved path, not the one given.
  const Case kCases[] = {
      {"open_workbook", {{"path", root + "/book.xlsx"}}, root + "/book.xlsx"},
      {"save_workbook", {{"path", root + "/inner/../new.xlsx"}}, root + "/new.xlsx"},
      {"open_workbook", {{"path", root + "/../elsewhere/book.xlsx"}}, ""},
      {"save_workbook", {{"path", root + "/link/book.xlsx"}}, ""},  // a link leading out
      {"save_workbook", {{"path", root + "x/book.xlsx"}}, ""},      // a name that only starts alike
      {"execute_command", {{"command", "file.save"}, {"params", {{"path", "/etc/passwd"}}}}, ""},
      {"execute_command",
       {{"command", "file.export"}, {"params", {{"path", root + "/a.pdf"}}}},
       root + "/a.pdf"},
      // A relative name is a file in the root, whatever folder the server was started in.
      {"open_workbook", {{"path", "book.xlsx"}}, root + "/book.xlsx"},
      {"save_workbook", {{"path", "inner/../new.xlsx"}}, root + "/new.xlsx"},
      {"execute_command", {{"command", "file.save"}, {"params", {{"path", "inner/a.csv"}}}}, root + "/inner/a.csv"},
      {"open_workbook", {{"path", "../elsewhere/book.xlsx"}}, ""},
      {"save_workbook", {{"path", "link/book.xlsx"}}, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tool + " " + c.arguments.dump());
    // The backend is shared by all cases, so calls of the case before would spoil the count.
    backend_.calls.clear();
    const ToolResult result = mcp_call_tool(backend_, c.tool, c.arguments);
    if (c.sent_path.empty()) {
      EXPECT_TRUE(result.is_error);
      EXPECT_NE(result.text.find("is outside the folders this server may open and save in (" +
                                 root + ")"),
                std::string::npos)
          << result.text;
      EXPECT_TRUE(backend_.calls.empty());
    } else {
      EXPECT_FALSE(result.is_error) << result.text;
      ASSERT_EQ(backend_.calls.size(), 1U);
      // The outer params belong to engine.execute and hold the command's name; the inner ones are
      // the command's own.
      EXPECT_EQ(backend_.calls[0].params["params"]["path"], c.sent_path);
    }
  }
}

TEST_F(RootsTest, ARelativeNameIsInTheFirstRootAndARefusalNamesThemAll) {
  backend_.set_roots({base_ / "root", base_ / "elsewhere"});
  ASSERT_FALSE(mcp_call_tool(backend_, "open_workbook", {{"path", "book.xlsx"}}).is_error);
  ASSERT_EQ(backend_.calls.size(), 1U);
  EXPECT_EQ(backend_.calls[0].params["params"]["path"], (base_ / "root" / "book.xlsx").string());
  // Two steps up from the first root leave the folder that holds both roots, so neither of them
  // contains the file.
  const ToolResult refused = mcp_call_tool(backend_, "open_workbook", {{"path", "../../book.xlsx"}});
  EXPECT_TRUE(refused.is_error);
  EXPECT_NE(refused.text.find("(" + (base_ / "root").string() + ", " + (base_ / "elsewhere").string() + ")"),
            std::string::npos)
      << refused.text;
}

TEST(ReopenTest, ChangedFileIsSaidAndCanBeReloaded) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "tabulon-reopen-test.csv";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // file is opened.
  std::ofstream(file) << "1\n";
  HeadlessBackend backend([] {
    engine::Engine engine;
    engine.new_workbook();
    return engine;
  }());
  const auto call = [&](const JsonValue& arguments) {
    const ToolResult result = mcp_call_tool(backend, "open_workbook", arguments);
    EXPECT_FALSE(result.is_error) << result.text;
    return JsonValue::parse(result.text);
  };
  call({{"path", file.string()}});
  std::filesystem::last_write_time(file,
                                   std::filesystem::last_write_time(file) - std::chrono::hours(1));
  // The new text is as long as the old one, so the size of the file alone cannot tell the change.
  std::ofstream(file) << "2\n";
  const JsonValue again = call({{"path", file.string()}});
  EXPECT_EQ(again["changedOnDisk"], true);
  EXPECT_TRUE(again["hint"].get<std::string>().starts_with("call open_workbook with reload: true"));
  call({{"path", file.string()}, {"reload", true}});
  // Asks the backend directly, past the tools' compact printing, so the number still shows as 2.0.
  EXPECT_EQ((*backend.call("sheet.read", {{"range", "A1"}}))["values"].dump(), "[[2.0]]");
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace tabulon::mcp
