// The print pipeline through its commands, the page renderer on built workbooks (read back
// from the drawn operators), printed cell text, and objects on pages.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "cmd/print/page_render.hpp"
#include "helpers/file_bytes.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/pdf_export.hpp"
#include "tabulon/page/pagination.hpp"
#include "tabulon/page/paper_layout.hpp"

namespace tabulon::engine::print {
namespace {

// A failed command is recorded as a test failure and the test goes on with a null value. Where a
// command is expected to fail, call `engine.execute` directly instead.
JsonValue run(Engine& engine, std::string_view id, JsonValue params = JsonValue::object()) {
  auto result = engine.execute(id, std::move(params));
  EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().text());
  return result ? *result : JsonValue();
}

std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches count: "aa" is found
  // twice in "aaa".
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Pagination and rendering are called directly, without an engine or a command, so a test can
// build a workbook by hand and read the drawn operators of its pages.
pdf::PdfDocument draw(const model::Workbook& book, bool all = false) {
  page::PrintOptions options;
  options.all_sheets = all;
  const page::PrintJob job = page::paginate_workbook(book, options);
  return render_pages(book, job.layouts, "Book1", "");
}

// The edit starts from a default style. The returned index points into this workbook's own style
// table, so it may be used only with this book or with a copy made after the call.
std::uint32_t intern(model::Workbook& book, const std::function<void(model::Style&)>& edit) {
  model::Style style;
  edit(style);
  return book.styles.intern(style);
}

void put(model::Workbook& book, std::uint32_t row, std::uint32_t col, core::Value value, std::uint32_t style = 0,
         std::size_t sheet = 0) {
  // The whole cell is replaced, with no formula, so an earlier value or style at that place is
  // lost.
  book.sheet_mut(sheet)->set_cell(row, col, model::Cell{std::move(value), nullptr, style});
}

// A page visits only the stored cells when nothing else could draw on its empty ones; a styled
// column, a conditional format or a table over the empty cells still shows.
TEST(PageRender, EmptyCellsDrawWhatTheirLinesAndRulesGiveThem) {
  const auto fills_on_page = [](const model::Workbook& book) {
    const pdf::PdfDocument doc = draw(book);
    // Filled rectangles are counted by their operator. A document without pages counts as 0, so
    // the lambda never reads a first page that is not there.
    return doc.pages.empty() ? std::size_t{0} : count(doc.pages[0].content, " re f");
  };
  model::Workbook book;
  put(book, 0, 0, core::Value::number(1));
  // A1 and D6 are the only stored cells and make the printed area A1:D6, which is six rows by four
  // columns. The fills expected below are counted from that area.
  put(book, 5, 3, core::Value::number(2));
  const std::size_t plain = fills_on_page(book);
  // The style is interned before the workbook is copied, so its index is valid in both copies.
  const std::uint32_t yellow = intern(book, [](model::Style& s) {
    s.fill.pattern = model::PatternType::Solid;
    s.fill.fg = model::Color::rgb(0xFFFF00);
  });
  model::Workbook column = book;
  column.sheet_mut(0)->cols[2].style = yellow;
  EXPECT_EQ(fills_on_page(column), plain + 6);  // C1:C6, the rows printed
  model::Workbook row = book;
  row.sheet_mut(0)->rows[3].style = yellow;
  EXPECT_EQ(fills_on_page(row), plain + 4);  // A4:D4
}

// --- the commands ---

TEST(PrintCommands, ExportAndPrintResults) {
  Engine engine;
  engine.new_workbook();
  const JsonValue plain = run(engine, "file.exportPdf");
  EXPECT_EQ(plain["pages"], 1);
  EXPECT_GT(plain["bytes"].get<std::uint64_t>(), 100u);
  const auto bytes = file_base64_decode(plain["base64"].get<std::string>());
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->starts_with("%PDF-"));
  // `bytes` is the length of the PDF itself, not of its longer base64 text.
  EXPECT_EQ(bytes->size(), plain["bytes"].get<std::uint64_t>());
  EXPECT_EQ(plain["warnings"], JsonValue::array());
  // An empty path counts as no path: the bytes come back in the reply.
  EXPECT_TRUE(run(engine, "file.exportPdf", {{"path", ""}}).contains("base64"));

  const auto dir = std::filesystem::temp_directory_path() / "tabulon_print_test";
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "out.pdf").string();
  // Printing to a path both writes the file and returns the bytes, and the reported size has to
  // equal the file's.
  const JsonValue printed = run(engine, "file.print", {{"path", target}});
  EXPECT_EQ(printed["path"], target);
  EXPECT_TRUE(printed.contains("base64"));
  EXPECT_EQ(std::filesystem::file_size(target), printed["bytes"].get<std::uint64_t>());

  // The parent folder does not exist. The command has to fail without creating it, which the check
  // on `missing` below confirms.
  const std::string unwritable = (dir / "missing" / "out.pdf").string();
  auto failed = engine.execute("file.print", {{"path", unwritable}});
  EXPECT_FALSE(failed.has_value());
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  std::filesystem::remove_all(dir);
}

TEST(PrintCommands, SavingUnderPdfNameExportsAndKeepsThePath) {
  Engine engine;
  engine.new_workbook();
  run(engine, "cell.set", {{"cell", "A1"}, {"value", "Total"}});
  const auto dir = std::filesystem::temp_directory_path() / "tabulon_print_save";
  std::filesystem::create_directories(dir);
  // The extension is in capitals on purpose: the choice of PDF ignores letter case.
  const std::string target = (dir / "Book.PDF").string();
  const JsonValue saved = run(engine, "file.save", {{"path", target}});
  EXPECT_EQ(saved["pages"], 1);
  std::ifstream in(target, std::ios::binary);
  std::string head(5, '\0');
  in.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  // An export is not a save of the workbook, so the document must not take the PDF's path as its
  // own.
  EXPECT_FALSE((*engine.active_document())->path.has_value());
  std::filesystem::remove_all(dir);
}

// An export taken to run on another thread draws the snapshot it was taken from, whatever
// is edited meanwhile, and a raised stop writes nothing.
TEST(PrintCommands, AnExportTakenDrawsItsSnapshotAndStopsWhenAsked) {
  Engine engine;
  engine.new_workbook();
  run(engine, "cell.set", {{"cell", "A1"}, {"value", "Total"}});
  // The process number in the folder name keeps test runs going on at the same time out of each
  // other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("tabulon_print_taken_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "out.pdf").string();
  auto job = take_pdf_export(engine, {{"path", target}});
  ASSERT_TRUE(job) << job.error().text();
  run(engine, "cell.set", {{"cell", "Z300"}, {"value", "later"}});  // many pages, were it drawn
  // Exporting the live workbook gives more than one page, which shows that the edit does change
  // the print. Without this, the single page of the taken job would prove nothing.
  EXPECT_GT(run(engine, "file.exportPdf", {{"path", (dir / "now.pdf").string()}})["pages"].get<int>(), 1);
  auto done = run_pdf_export(*job);
  ASSERT_TRUE(done) << done.error().text();
  EXPECT_EQ((*done)["pages"], 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(target));

  // The flag is raised before the run begins, so the job has to notice it without any help from
  // timing.
  const std::atomic<bool> stop{true};
  const std::string stopped = (dir / "stopped.pdf").string();
  auto cancelled = take_pdf_export(engine, {{"path", stopped}});
  ASSERT_TRUE(cancelled);
  auto refused = run_pdf_export(*cancelled, &stop);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "The PDF export was cancelled; nothing was written.");
  EXPECT_FALSE(std::filesystem::exists(stopped));
  // The two entries are `out.pdf` and `now.pdf`. A temporary file left behind by the stopped run
  // would make a third.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
  EXPECT_FALSE(take_pdf_export(engine, {{"sheets", "all"}}));  // no path
  std::filesystem::remove_all(dir);
}

// The peak resident size since it was last reset, and now, in bytes (Linux's own counters).
std::uint64_t resident(std::string_view field) {
  // A status line reads like `VmRSS:`, a tab, and a figure in kB. The field has to be passed with
  // its colon; the name and one separator are skipped, `stoull` passes over further blanks and
  // stops at the unit, and the result is turned into bytes. Without such a line the answer is 0.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::stoull(line.substr(field.size() + 1)) * 1024;
  return 0;
}

// A disk that fills part way through an export (here a file size limit: each write past it
// fails as on a full disk) stops the drawing: the pages are not drawn on into memory for a
// file that will not be written, the error names the cause and no temporary file is left.
TEST(PrintCommands, AnExportOntoAFullDiskStopsDrawingAndLeavesNothing) {
  Engine engine;
  engine.new_workbook();
  // Sixteen amounts in A1:P1, filled down to row 30000, make 480,000 cells: enough for a file far
  // larger than the limit set below.
  for (int c = 0; c < 16; ++c)
    run(engine, "cell.set", {{"cell", core::column_letters(static_cast<std::uint32_t>(c)) + "1"},
                             {"value", 1234567.25 + c}});
  run(engine, "edit.fillDown", {{"range", "A1:P30000"}});
  const auto dir = std::filesystem::temp_directory_path() / ("tabulon_print_full_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto job = take_pdf_export(engine, {{"path", (dir / "whole.pdf").string()}});
  ASSERT_TRUE(job);
  // The full export runs first, without a limit. Its size is the measure for the memory check, and
  // it shows that the job itself can succeed.
  auto whole = run_pdf_export(*job);
  ASSERT_TRUE(whole) << whole.error().text();
  const std::uint64_t size = (*whole)["bytes"].get<std::uint64_t>();
  // 24 MiB is eight times the 3 MiB limit below, so the second run hits its limit in an early part
  // of the file.
  ASSERT_GT(size, std::uint64_t{24} << 20);  // many times what drawing a page holds

  // The same job runs again under another path, so both runs draw the same snapshot and differ
  // only in the limit.
  job->path = (dir / "full.pdf").string();
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write return an error, which is what a full disk gives.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
  // soft limit again afterwards.
  small.rlim_cur = rlim_t{3} << 20;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The peak starts again from now, where the system lets it.
  const bool peak_reset = static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5" << std::flush);
  // Current use is read after the reset and the peak directly after the run, so their difference
  // is the memory this export added.
  const std::uint64_t before = resident("VmRSS:");
  auto full = run_pdf_export(*job);
  const std::uint64_t peak = resident("VmHWM:");
  // Limit and handler are put back before the checks that may leave the test early, since they
  // hold for the whole process and would change the tests that follow.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(full);
  // The text after the path is the system's message for a write past the file size limit.
  EXPECT_EQ(full.error().text(), job->path + ": File too large");
  if (peak_reset) {
    // `min` keeps the unsigned difference from wrapping when the peak is below the earlier
    // reading. Drawing on into memory would add about the size of the file; a 40 MB file allows
    // less than 10 MB.
    EXPECT_LT(peak - std::min(peak, before), size / 4) << "of " << size;
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  // The finished file from the first run is still there, and neither `full.pdf` nor a temporary
  // file may stand beside it.
  EXPECT_EQ(left, std::vector<std::string>{"whole.pdf"});
  std::filesystem::remove_all(dir);
}

// A caller's cancel (another control connection's `engine.cancel`) stops an export into a
// file: the reply says it was cancelled, and then no file is written.
TEST(PrintCommands, ACancelledExportWritesNoFile) {
  Engine engine;
  engine.new_workbook();
  run(engine, "cell.set", {{"cell", "A1"}, {"value", "Total"}});
  const auto dir = std::filesystem::temp_directory_path() / ("tabulon_print_cancel_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::atomic<bool> cancel{true};
  // The engine keeps a plain pointer to the flag. It is cleared straight after the command,
  // because the engine is declared first and so outlives the flag.
  engine.recalc_budget.cancel = &cancel;
  const auto cancelled = engine.execute("file.exportPdf", {{"path", (dir / "out.pdf").string()}});
  engine.recalc_budget.cancel = nullptr;
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().text(), "The PDF export was cancelled; nothing was written.");
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  // A cancel that comes once the file is in place is too late: the reply, also that of a
  // command that ran the export, says it was written.
  static std::atomic<bool> late{false};
  // The handler captures nothing, so the flag it raises has to have static storage. It raises the
  // flag after the inner export has returned and before the outer command does, which is exactly
  // the late moment to be checked.
  register_extra_commands({{"test.exportThenCancel", "Export Then Cancel", {}, "{path}", always_enabled,
                            [](Engine& e, const JsonValue& params) {
                              auto done = e.execute("file.exportPdf", params);
                              late = true;
                              return done;
                            },
                            false, false}});
  // A static keeps its value when the test is repeated in one process, so it is lowered again
  // before the engine gets to see it.
  late = false;
  engine.recalc_budget.cancel = &late;
  const auto finished = engine.execute("test.exportThenCancel", {{"path", (dir / "out.pdf").string()}});
  engine.recalc_budget.cancel = nullptr;
  ASSERT_TRUE(finished) << finished.error().text();
  EXPECT_EQ((*finished)["pages"], 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "out.pdf"));
  std::filesystem::remove_all(dir);
}

TEST(PrintCommands, PreviewPagesAndErrors) {
  Engine engine;
  engine.new_workbook();
  // Row 120 gives Sheet1 three pages of 45 rows. The later A1 value goes onto the inserted sheet,
  // so all sheets together have more pages than the active one.
  run(engine, "cell.set", {{"cell", "A120"}, {"value", 1}});
  run(engine, "cell.set", {{"cell", "A1"}, {"value", 1}});
  run(engine, "home.insertSheet");
  run(engine, "cell.set", {{"cell", "A1"}, {"value", 2}});
  // The inserted sheet had become the active one. Going back to Sheet1 puts it in the previews
  // without a `sheets` option.
  run(engine, "sheet.activate", {{"sheet", "Sheet1"}});
  const JsonValue all = run(engine, "file.printPreview", {{"sheets", "all"}});
  const std::uint64_t total = all["pages"].get<std::uint64_t>();
  ASSERT_EQ(all["pageList"].size(), total);
  ASSERT_GE(total, 3u);
  for (std::size_t i = 0; i < total; ++i) EXPECT_EQ(all["pageList"][i]["page"], i + 1);
  // The last page has to come from another sheet than the first, or `all` would have listed only
  // the active sheet.
  EXPECT_NE(all["pageList"][total - 1]["sheet"], all["pageList"][0]["sheet"]);
  EXPECT_EQ(all["pageList"][0]["rows"].get<std::string>().substr(0, 2), "1:");
  EXPECT_EQ(all["pageList"][0]["columns"].get<std::string>().substr(0, 2), "A:");
  // 612 points are 8.5 inches at 72 points an inch.
  EXPECT_EQ(all["pageList"][0]["width"], 612.0);

  const std::uint64_t active = run(engine, "file.printPreview")["pages"].get<std::uint64_t>();
  // Page numbers start at 1, and 0 is taken as page 1.
  EXPECT_EQ(run(engine, "file.printPreview", {{"page", 0}}), run(engine, "file.printPreview", {{"page", 1}}));
  auto beyond = engine.execute("file.printPreview", {{"page", 99}});
  ASSERT_FALSE(beyond.has_value());
  EXPECT_NE(beyond.error().text().find("there are only " + std::to_string(active) + " pages"), std::string::npos);
  // A page given as a text or as a negative number is not used as a page choice: the reply is the
  // full list, not an error.
  EXPECT_TRUE(run(engine, "file.printPreview", {{"page", "2"}}).contains("pageList"));
  EXPECT_TRUE(run(engine, "file.printPreview", {{"page", -1}}).contains("pageList"));

  run(engine, "pageLayout.pageSetup", {{"paper", "A4"}, {"orientation", "landscape"}});
  const JsonValue first = run(engine, "file.printPreview", {{"page", 1}})["page"];
  // The expected values have so many digits because the size is held as a float and then widened
  // to a double: 841.89 becomes 841.8900146484375. In landscape the longer side is the width.
  EXPECT_EQ(first["width"].get<double>(), 841.8900146484375);
  EXPECT_EQ(first["height"].get<double>(), 595.280029296875);
  EXPECT_EQ(first["orientation"], "landscape");
  // An unknown word for the sheets and a range with one corner missing are refused, not replaced
  // by a default.
  EXPECT_FALSE(engine.execute("file.exportPdf", {{"sheets", "some"}}).has_value());
  EXPECT_FALSE(engine.execute("file.exportPdf", {{"range", "A1:"}}).has_value());
}

// The preview lists at most 2,000 pages and says which sheet's last pages it does not list;
// an export writes every page, into a file as they are drawn.
TEST(PrintCommands, PagesPastTheLimitAreNamed) {
  Engine engine;
  engine.new_workbook();
  run(engine, "cell.set", {{"cell", "A1"}, {"value", 1}});
  run(engine, "cell.set", {{"cell", "A100000"}, {"value", 1}});  // 2,223 pages of 45 rows
  const JsonValue said = JsonValue::array(
      {"The last pages of sheet `Sheet1` were left out: a print job holds at most 2,000 pages."});
  const JsonValue preview = run(engine, "file.printPreview");
  EXPECT_EQ(preview["pages"], 2000);
  EXPECT_EQ(preview["warnings"], said);
  // The warning comes with a single page as well as with the list, so a caller who looks at one
  // page also learns of the cut.
  EXPECT_EQ(run(engine, "file.printPreview", {{"page", 2000}})["warnings"], said);
  // Exports are not held to the preview's 2,000 pages, with a range or without: 100,000 rows at 45
  // a page are 2,222 full pages and one partly filled.
  const JsonValue exported = run(engine, "file.exportPdf", {{"range", "A1:A100000"}});
  EXPECT_EQ(exported["pages"], 2223);
  EXPECT_EQ(exported["warnings"], JsonValue::array());
  const std::string path = (std::filesystem::temp_directory_path() / ("tabulon-pages-" + std::to_string(::getpid()) + ".pdf")).string();
  const JsonValue written = run(engine, "file.exportPdf", {{"path", path}});
  EXPECT_EQ(written["pages"], 2223);
  std::string file;
  {
    // The inner block closes the stream before the file is removed.
    std::ifstream in(path, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(path);
  EXPECT_EQ(written["bytes"], file.size());
  // The page count inside the PDF and its end marker show that the file was written to the end,
  // not just that the reply named the right numbers.
  EXPECT_NE(file.find("/Count 2223 >>"), std::string::npos);
  EXPECT_TRUE(file.ends_with("%%EOF\n"));

  // With the far cell cleared the sheet fits on one page again, and the warning has to go with it.
  run(engine, "cell.set", {{"cell", "A100000"}, {"value", nullptr}});
  EXPECT_EQ(run(engine, "file.printPreview")["warnings"], JsonValue::array());
}

// The Page Layout view's content pages are the printed pages, page by page: the same cells in
// the same order, whatever the margins, scale, breaks, print area, titles or headings.
TEST(PrintCommands, PageLayoutViewPagesAreThePrintedPages) {
  struct Case {
    std::string_view name;
    std::string_view sample;  ///< empty: a blank book with values in B3 and K80
    std::vector<std::pair<std::string_view, JsonValue>> steps;
    std::vector<std::string_view> first_pages;  ///< the ranges of the first pages, when checked
  };
  // Where ranges are given, they also show the page order and where breaks fall. Row breaks 10 and
  // 20 start a page at that row, giving A1:D9, A10:D19 and A20:D32, and the pages run down before
  // they go across. Cases with an empty list only compare the view with the preview.
  const std::vector<Case> cases = {
      {"template, left margin 1.19 in", "sales", {{"pageLayout.margins", {{"left", 1.19}}}}, {"A1:G32", "H1:P32"}},
      {"template as made", "sales", {}, {}},
      {"template at 70 %", "sales", {{"pageLayout.pageSetup", {{"scale", 70}}}}, {}},
      {"template at 250 %", "sales", {{"pageLayout.pageSetup", {{"scale", 250}}}}, {}},
      {"template, wide margins, landscape A4",
       "sales",
       {{"pageLayout.pageSetup", {{"paper", "A4"}, {"orientation", "landscape"}}},
        {"pageLayout.margins", {{"preset", "wide"}}}},
       {}},
      {"template, manual breaks",
       "sales",
       {{"pageLayout.pageSetup", {{"rowBreaks", JsonValue::array({10, 20})}, {"colBreaks", JsonValue::array({"E"})}}}},
       {"A1:D9", "A10:D19", "A20:D32"}},
      {"template, print area", "sales", {{"pageLayout.printArea", {{"range", "C5:F40"}}}}, {"C5:F40"}},
      {"template, titles and headings",
       "sales",
       {{"pageLayout.pageSetup", {{"titleRows", "1:3"}, {"titleCols", "A:B"}, {"headings", true}}}},
       {}},
      {"template fitted one page wide", "sales", {{"pageLayout.pageSetup", {{"fitWidth", 1}, {"fitHeight", 0}}}}, {}},
      {"blank book, narrow margins",
       "",
       {{"cell.set", {{"cell", "B3"}, {"value", 1}}},
        {"cell.set", {{"cell", "K80"}, {"value", 2}}},
        {"pageLayout.margins", {{"preset", "narrow"}}}},
       {"A1:K45", "A46:K80"}},
      {"blank book, print area far down",
       "",
       {{"cell.set", {{"cell", "B3"}, {"value", 1}}}, {"pageLayout.printArea", {{"range", "D70:E130"}}}},
       {"D70:E114", "D115:E130"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    if (c.sample.empty()) {
      engine.new_workbook();
    } else {
      run(engine, "file.new", {{"sample", c.sample}});
    }
    // The steps run in their listed order on a fresh engine, so no case sees the settings of
    // another.
    for (const auto& [id, params] : c.steps) run(engine, id, params);
    const JsonValue preview = run(engine, "file.printPreview");
    std::vector<std::string> printed;
    for (const JsonValue& page : preview["pageList"]) printed.push_back(page["range"].get<std::string>());

    const Document* doc = *engine.active_document();
    const model::Workbook& book = *doc->workbook;
    const std::optional<page::PaperLayout> paper = page::PaperLayout::build(book, book.active_sheet, 0, 0);
    ASSERT_TRUE(paper.has_value());
    const core::RangeRef printed_range =
        page::print_layout_sheet(book, book.active_sheet, page::PrintOptions{}, std::nullopt)->range;
    // There is one slot for each printed page. A slot the view never fills stays empty and makes
    // the comparison below fail.
    std::vector<std::string> shown(printed.size());
    std::size_t pages = 0;
    // The walk goes row page by row page, but each range is stored under the number the layout
    // gives it, so the loops need not follow the print order.
    for (std::uint64_t r = paper->first_row_page; r <= paper->last_row_page; ++r) {
      for (std::uint64_t c2 = paper->first_col_page; c2 <= paper->last_col_page; ++c2) {
        const auto number = paper->page_number(r, c2);
        ASSERT_TRUE(number.has_value());
        pages = number->count;
        // Numbers past the last slot are skipped to keep the index in range. The mismatch is not
        // lost, since `pages` is compared with the printed count afterwards.
        if (number->number > shown.size()) continue;
        // A page's cells past the print range are shown but not printed.
        const page::Band rows = paper->row_pages[r];
        const page::Band cols = paper->col_pages[c2];
        const core::RangeRef on_page{{rows.first, cols.first}, {rows.second, cols.second}};
        // The part inside the print range is compared: rows 46 to 90 with a range that ends at row
        // 80 become A46:K80. A page wholly outside keeps its full range, so it shows up as a
        // difference.
        shown[number->number - 1] = core::RangeRef::intersect(on_page, printed_range).value_or(on_page).to_a1();
      }
    }
    EXPECT_EQ(pages, printed.size());
    EXPECT_EQ(shown, printed);
    EXPECT_EQ(run(engine, "file.exportPdf")["pages"], printed.size());
    for (std::size_t i = 0; i < c.first_pages.size(); ++i) {
      // Fewer pages than expected ends the test here, before the index runs past the list.
      ASSERT_LT(i, printed.size());
      EXPECT_EQ(printed[i], c.first_pages[i]) << "page " << i + 1;
    }
  }
}

// Header and footer texts keep 255 characters, and a command that cuts one says so.
TEST(PrintCommands, LongHeaderOrFooterIsCutWithAWarning) {
  Engine engine;
  engine.new_workbook();
  // 300 characters are 45 over the limit, so each of the cases has to be cut.
  const std::string long_text(300, 'h');
  struct Case {
    std::string_view command;
    JsonValue params;
    std::string_view field;
  };
  const Case kCases[] = {
      {"pageLayout.pageSetup", {{"header", long_text}}, "header"},
      {"pageLayout.headerFooter", {{"footer", long_text}}, "footer"},
      {"pageLayout.headerFooter", {{"part", "header"}, {"section", "left"}, {"text", long_text}}, "header"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params.dump());
    const JsonValue result = run(engine, c.command, c.params);
    // The length is that of the whole header or footer in the reply, also in the case that sets
    // just the left section.
    EXPECT_EQ(result[std::string(c.field)].get<std::string>().size(), 255u);
    ASSERT_TRUE(result.contains("warnings"));
    EXPECT_EQ(result["warnings"], JsonValue::array({"The " + std::string(c.field) +
                                                    " was cut to its first 255 characters."}));
  }
  // A text that fits gives no `warnings` member at all, not an empty list.
  EXPECT_FALSE(run(engine, "pageLayout.headerFooter", {{"header", "&CPage &P"}}).contains("warnings"));
}

TEST(PrintCommands, FittedScaleReadsInTenths) {
  Engine engine;
  engine.new_workbook();
  run(engine, "cell.set", {{"cell", "A1"}, {"value", 1}});
  run(engine, "cell.set", {{"cell", "J1"}, {"value", 1}});
  run(engine, "pageLayout.pageSetup", {{"fitToPage", true}, {"fitWidth", 1}, {"fitHeight", 1}});
  // Ten columns of width 80 are far wider than a page, so fitting them on one needs a scale well
  // below 100.
  run(engine, "home.columnWidth", {{"cols", "A:J"}, {"width", 80}});
  const JsonValue page = run(engine, "file.printPreview", {{"page", 1}})["page"];
  const double scale = page["scale"].get<double>();
  EXPECT_LT(scale, 100.0);
  // Rounding the scale to tenths once more must change nothing, which holds only if it already was
  // a whole number of tenths. The cast to float is needed because the scale is held as one: 13.4
  // as a float, widened, is not the double 13.4.
  EXPECT_EQ(scale, static_cast<double>(static_cast<float>(std::round(scale * 10) / 10)));
}

// --- the renderer ---

TEST(PageRenderer, PagesNumberAcrossSheetsAndFirstHeaders) {
  model::Workbook book;
  // A new workbook already has Sheet1, so the added sheet gets index 1.
  book.sheets.push_back(model::CowPtr<model::Sheet>(model::Sheet("Two")));
  put(book, 0, 0, core::Value::number(1));
  put(book, 100, 0, core::Value::number(1));  // three pages of rows
  put(book, 0, 0, core::Value::number(1), 0, 1);
  put(book, 50, 0, core::Value::number(1), 0, 1);  // two
  for (std::size_t s = 0; s < 2; ++s) {
    model::PrintSettings& print = book.sheet_mut(s)->print;
    // `&P` is the page number, `&N` the page count and `&A` the sheet's name. Both sheets share
    // one count, so `&N` has to read 5 on either.
    print.footer = "Page &P of &N";
    print.different_first = true;
    print.first_header = "First &A";
  }
  const pdf::PdfDocument doc = draw(book, true);
  ASSERT_EQ(doc.pages.size(), 5u);
  // A sheet's first page takes the first-page footer, here empty.
  for (std::size_t i : {1, 2, 4}) {
    // The indexes start at 0 and stand for pages 2, 3 and 5, the ones that are not the first of
    // their sheet. Page 5 shows that numbering goes on from one sheet to the next.
    EXPECT_NE(doc.pages[i].content.find("(Page " + std::to_string(i + 1) + " of 5)"), std::string::npos) << i;
  }
  EXPECT_NE(doc.pages[0].content.find("(First Sheet1)"), std::string::npos);
  EXPECT_EQ(doc.pages[1].content.find("(First"), std::string::npos);
  EXPECT_NE(doc.pages[3].content.find("(First Two)"), std::string::npos);
  // Page 4 is the first of `Two`, so it has the first-page header but no page number, although it
  // is the fourth page overall.
  EXPECT_EQ(doc.pages[3].content.find("(Page"), std::string::npos);
}

TEST(PageRenderer, TitleRowsRepeatOnLaterPagesOnly) {
  model::Workbook book;
  put(book, 0, 0, core::Value::text_from_str("Heading"));
  for (std::uint32_t r = 1; r < 120; ++r) put(book, r, 0, core::Value::number(r));
  // Both ends of the pair are included, so rows 1 and 2 repeat.
  book.sheet_mut(0)->print.title_rows = std::pair{0u, 1u};
  const pdf::PdfDocument doc = draw(book);
  ASSERT_GE(doc.pages.size(), 2u);
  // On the first page the title rows print as ordinary rows. A count of 2 would mean they were
  // added above themselves.
  EXPECT_EQ(count(doc.pages[0].content, "(Heading)"), 1u);
  EXPECT_EQ(count(doc.pages[1].content, "(Heading)"), 1u);
}

TEST(PageRenderer, BorderWidthsByStyleAndScale) {
  struct Case {
    model::BorderStyle style;
    std::uint16_t scale;
    std::vector<std::string> widths;
  };
  // A thin line is 0.75 points wide and a medium one twice that. The dash pattern follows the
  // line's width: 3 and 1.5 are four and two times 0.75.
  const Case cases[] = {
      {model::BorderStyle::Thin, 100, {"0.75 w [] 0 d"}},
      {model::BorderStyle::Thick, 300, {"6 w [] 0 d"}},
      {model::BorderStyle::Medium, 100, {"1.5 w [] 0 d"}},
      {model::BorderStyle::Dashed, 100, {"0.75 w [3 1.5] 0 d"}},
  };
  for (const Case& c : cases) {
    model::Workbook book;
    const std::uint32_t style = intern(book, [&](model::Style& s) { s.borders.bottom.style = c.style; });
    put(book, 1, 1, core::Value::number(1), style);
    book.sheet_mut(0)->print.scale = c.scale;
    const std::string content = draw(book).pages.at(0).content;
    for (const std::string& w : c.widths) EXPECT_NE(content.find(w), std::string::npos) << w << "\n" << content;
  }
  // A double bottom line: two lines 0.75 points above and below the edge at 100 %.
  model::Workbook book;
  const std::uint32_t style = intern(book, [](model::Style& s) { s.borders.bottom.style = model::BorderStyle::Double; });
  put(book, 0, 0, core::Value::number(1), style);
  const pdf::PdfPage page = draw(book).pages.at(0);
  // Row 1 ends 15 points below the top margin (54 points): the edge is at y = 69.
  const float edge = page.height - (54 + 15);
  EXPECT_NE(page.content.find(pdf::number_text(edge + 0.75f) + " m"), std::string::npos) << page.content;
  EXPECT_NE(page.content.find(pdf::number_text(edge - 0.75f) + " m"), std::string::npos);
}

TEST(PageRenderer, MergedAreasHideInnerGridlinesAndHiddenColumnsCollapse) {
  model::Workbook book;
  book.sheet_mut(0)->print.gridlines = true;
  book.sheet_mut(0)->merges.push_back(core::RangeRef{{0, 0}, {1, 1}});
  put(book, 0, 0, core::Value::text_from_str("Title"));
  put(book, 3, 3, core::Value::number(1));
  const std::string merged = draw(book).pages.at(0).content;
  // White over the merged cells, then the area's outline in the gridline grey.
  EXPECT_NE(merged.find("1 1 1 rg\n50.4 708 96 30 re f"), std::string::npos) << merged;

  model::Workbook hidden;
  put(hidden, 0, 0, core::Value::text_from_str("seen"));
  put(hidden, 0, 1, core::Value::text_from_str("hidden"));
  put(hidden, 0, 2, core::Value::text_from_str("after"));
  // Column B is hidden between two visible ones, so the check covers both that its text is gone
  // and that the column after it still prints.
  hidden.sheet_mut(0)->cols[1].hidden = true;
  const std::string content = draw(hidden).pages.at(0).content;
  EXPECT_EQ(content.find("(hidden)"), std::string::npos);
  EXPECT_NE(content.find("(after)"), std::string::npos);
}

// The x at which a text is drawn, from its text matrix.
float text_x(std::string_view content, std::string_view text) {
  // From the shown text the search goes back to the nearest text matrix and then to the start of
  // that line, where the fifth number is x. The text has to be the complete string drawn; if it or
  // its matrix is not found the result is -1.
  const auto shown = content.find("(" + std::string(text) + ") Tj");
  if (shown == std::string_view::npos) return -1;
  const auto tm = content.rfind(" Tm\n", shown);
  if (tm == std::string_view::npos) return -1;
  std::istringstream matrix(std::string(content.substr(content.rfind('\n', tm) + 1)));
  float a, b, c, d, x;
  matrix >> a >> b >> c >> d >> x;
  return x;
}

// Icons print as the grid shows them: each icon's colour, and the text right of the icon.
TEST(PageRenderer, IconSetsPrintTheirIcons) {
  const auto book_of = [](std::optional<std::string_view> set) {
    model::Workbook book;
    // Left alignment fixes where the text starts, so the distance between the page with icons and
    // the one without is the icon's shift alone.
    const std::uint32_t left = intern(book, [](model::Style& s) { s.align.h = model::HAlign::Left; });
    for (std::uint32_t row = 0; row < 3; ++row) put(book, row, 0, core::Value::number(row + 1), left);
    if (set) {
      model::CondFormat format;
      format.ranges = {*core::RangeRef::parse_a1("A1:A3")};
      format.rule.kind = model::CfRule::IconSet{std::string(*set), {}, false, true};
      book.sheet_mut(0)->cond_formats.push_back(format);
    }
    // Without a set the same three cells are drawn with no rule. That page serves as the baseline
    // for position and colour.
    return draw(book).pages.at(0).content;
  };
  const std::string plain = book_of(std::nullopt);
  for (std::string_view set : {"3Arrows", "3TrafficLights1", "4Rating"}) {
    SCOPED_TRACE(set);
    const std::string content = book_of(set);
    const std::uint32_t n = model::CfRule::IconSet::icon_count(set);
    const bool level = set == "4Rating";
    // The lowest and highest of the three values take the first and last icon of a set, so those
    // two are certain to be drawn even in a set of four.
    for (std::uint32_t index : {0u, n - 1}) {
      SCOPED_TRACE(index);
      const CfIconLook look = cf_icon_look({std::string(set), index});
      EXPECT_NE(content.find(pdf::color_text(pdf_color(look.color), level)), std::string::npos) << content;
    }
    if (level) {
      EXPECT_NE(content.find(pdf::color_text(pdf_color(kCfIconLevelFill), false)), std::string::npos);
    }
    // The shift is given in sheet units, and 0.75 turns them into points.
    EXPECT_FLOAT_EQ(text_x(content, "1"), text_x(plain, "1") + kCfIconTextShift * 0.75f);
  }
  // The first icon's colour must be absent from the plain page; otherwise finding it on the others
  // would prove nothing.
  EXPECT_EQ(plain.find(pdf::color_text(pdf_color(cf_icon_color(3, 0)), false)), std::string::npos);
}

TEST(PageRenderer, HeadingsScaleWithTheSheet) {
  model::Workbook book;
  put(book, 0, 0, core::Value::number(1));
  book.sheet_mut(0)->print.headings = true;
  const pdf::PdfDocument doc = draw(book);
  EXPECT_NE(doc.pages[0].content.find("/F1 9 Tf"), std::string::npos);
  EXPECT_NE(doc.pages[0].content.find("(A) Tj"), std::string::npos);
  page::PrintOptions options;
  page::PrintJob job = page::paginate_workbook(book, options);
  // The scale is set on the finished layout, after pagination. Nine points at 0.05 would be 0.45,
  // but 0.9 is expected, which is 9 × 0.1: the renderer does not go below a tenth.
  job.layouts[0].scale = 0.05f;
  const pdf::PdfDocument small = render_pages(book, job.layouts, "Book1", "");
  EXPECT_NE(small.pages[0].content.find("/F1 0.9 Tf"), std::string::npos);
}

// A heading wider than its column is cut at the column's edges, not printed over its
// neighbours' headings.
TEST(PageRenderer, HeadingsAreClippedToTheirColumns) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  // Indexes 26 to 30 are columns AA to AE. At 6 units each they are narrower than their two-letter
  // headings.
  for (std::uint32_t col = 26; col <= 30; ++col) {
    put(book, 0, col, core::Value::number(col));
    sheet.cols[col].size = 6;
  }
  sheet.print.headings = true;
  sheet.print.print_area = core::RangeRef{{0, 26}, {0, 30}};  // the narrow columns on the first page
  const std::string content = draw(book).pages.at(0).content;
  for (const std::string letters : {"AA", "AB", "AE"}) {
    SCOPED_TRACE(letters);
    const std::size_t text = content.find("(" + letters + ") Tj");
    ASSERT_NE(text, std::string::npos);
    // The nearest saved graphics state before the heading must be followed by a clip rectangle
    // ahead of the text. The restore looked for below ends that clip, so it does not cut what is
    // drawn next.
    const std::size_t saved = content.rfind("q\n", text);
    ASSERT_NE(saved, std::string::npos);
    EXPECT_NE(content.substr(saved, text - saved).find(" re W n"), std::string::npos) << content.substr(saved, text - saved);
    EXPECT_NE(content.find("Q\n", text), std::string::npos);
  }
}

// --- cell text ---

TEST(PrintedCellText, WrapCases) {
  const int font = 0;
  const float size = 10;
  // The width is measured with the same font and size, so four letters fit exactly and a fifth
  // does not.
  const float narrow = pdf::text_width(font, size, "abcd");
  struct Case {
    std::string text;
    float width;
    std::vector<std::string> lines;
  };
  // Empty lines are kept, and both a carriage return with line feed and a lone carriage return
  // make one break. A word too long for its line is cut between letters, and the blank at a wrap
  // is dropped. Even when nothing fits, a line takes one character: "W" in a width of 1 still
  // gives a line.
  const Case cases[] = {
      {"a\n\nb", 100, {"a", "", "b"}},
      {"a\r\nb\rc", 100, {"a", "b", "c"}},
      {"abcdefgh", narrow, {"abcd", "efgh"}},
      {"one two three", pdf::text_width(font, size, "one two"), {"one two", "three"}},
      {"W", 1, {"W"}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_cell_text(c.text, font, size, c.width), c.lines) << c.text;
}

TEST(PrintedCellText, NumbersFitOrFillTextRunsOver) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  // Six "0" widths of Calibri 11 (drawn sans-serif) inside the 1.5-point pads hold "1E+13";
  // four do not, and the number prints as "#" signs filling the width.
  const float zero = pdf::text_width(0, 11, "0");
  // This turns the wanted inner width back into a column size: six zeros plus two pads of 1.5
  // points, divided by the 0.75 points of a sheet unit.
  sheet.cols[0].size = (6 * zero + 3.0f) / 0.75f;
  sheet.cols[4].size = (4 * zero + 3.0f) / 0.75f;
  put(book, 0, 0, core::Value::number(12345678901234.0));
  put(book, 0, 4, core::Value::number(12345678901234.0));
  // B2 is empty, so the text may run on past column A, and it is drawn as one string. The 7 in C2
  // is the next filled cell in its way.
  put(book, 1, 0, core::Value::text_from_str("a long text that runs on"));
  put(book, 1, 2, core::Value::number(7));
  // A3 holds the number 0 and A4 the text "0". Hiding zeros applies to numbers only, so one of the
  // two prints.
  put(book, 2, 0, core::Value::number(0));
  put(book, 3, 0, core::Value::text_from_str("0"));
  sheet.show_zeros = false;
  const std::string content = draw(book).pages.at(0).content;
  EXPECT_NE(content.find("(1E+13) Tj"), std::string::npos) << content;
  EXPECT_NE(content.find("(####"), std::string::npos);
  EXPECT_NE(content.find("(a long text that runs on)"), std::string::npos);
  EXPECT_NE(content.find("(0) Tj"), std::string::npos);
  EXPECT_EQ(count(content, "(0) Tj"), 1u);  // the number zero is hidden, the text prints
}

// A sheet of tight columns as a budget is laid out on screen: amounts and day numbers each
// in a column a few digits wide. Columns count digits of the normal font (7 sheet units a
// digit), so every value that fits its column there prints whole, never as "#".
TEST(PrintedCellText, ValuesThatFitTheirColumnOnScreenPrintWhole) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  const std::uint32_t money = intern(book, [](model::Style& s) { s.num_fmt = model::make_format_code("\\$#,##0"); });
  const std::uint32_t day = intern(book, [](model::Style& s) { s.num_fmt = model::make_format_code("d"); });
  struct Column {
    float width;  // sheet units: the digits shown plus the cell's 2-unit pads
    core::Value value;
    std::uint32_t style;
    std::string_view shown;
  };
  // Each width allows 7 units for a character shown and 5 more: `$33` gets 3 × 7 + 5 = 26 and
  // `$1,205` gets 6 × 7 + 5 = 47. The day numbers are date serials whose format `d` leaves 5 and
  // 16.
  const Column kColumns[] = {
      {3 * 7 + 5, core::Value::number(33), money, "$33"},       {3 * 7 + 5, core::Value::number(81), money, "$81"},
      {4 * 7 + 5, core::Value::number(2005), 0, "2005"},        {6 * 7 + 5, core::Value::number(1205), money, "$1,205"},
      {1 * 7 + 5, core::Value::number(45296), day, "5"},        {2 * 7 + 5, core::Value::number(45307), day, "16"},
  };
  for (std::uint32_t col = 0; col < std::size(kColumns); ++col) {
    sheet.cols[col].size = kColumns[col].width;
    put(book, 0, col, kColumns[col].value, kColumns[col].style);
  }
  const std::string content = draw(book).pages.at(0).content;
  for (const Column& c : kColumns) EXPECT_NE(content.find("(" + std::string(c.shown) + ") Tj"), std::string::npos) << c.shown;
  EXPECT_EQ(content.find("(#"), std::string::npos) << content;
  // A digit less and the value no longer fits, on screen as on paper.
  sheet.cols[0].size = 2 * 7 + 5;
  // Room for two digits is too little for `$33`, and the fill is as many signs as fit, here two.
  EXPECT_NE(draw(book).pages.at(0).content.find("(##) Tj"), std::string::npos);
}

// --- objects ---

TEST(PageObjects, WedgeSegmentsAndArrowDirection) {
  pdf::PdfDocument doc;
  pdf::PdfPage& page = pdf::add_page(doc, 200, 200);
  chart::Wedge wedge;
  // The centre lies in the middle of a 200-point page, so it is at 100 100 whether y is counted
  // from the top or the bottom.
  wedge.cx = 100;
  wedge.cy = 100;
  wedge.outer_radius = 50;
  wedge.start_angle = 0;
  wedge.end_angle = 47 * std::numbers::pi_v<float> / 180;
  wedge.fill = chart::rgb(0xFF0000);
  draw_scene(page, {wedge}, {0, 0, 1});
  // 11 outer points and the centre: one move and 11 lines before the close.
  EXPECT_EQ(count(page.content, " l "), 11u) << page.content;
  EXPECT_NE(page.content.find("100 100 l h"), std::string::npos);
}

// A chart's texts print in their own face, bold and colour: a stored serif face in the serif
// family, none in the sans one.
TEST(PageObjects, ChartTextsPrintInTheirFaceAndColour) {
  struct Case { std::string_view name, font; bool bold; pdf::FontFamily family; };
  const Case cases[] = {{"no face", "", false, pdf::FontFamily::Helvetica},
                        {"a serif face, bold", "Georgia", true, pdf::FontFamily::Times},
                        {"a fixed face", "Courier New", false, pdf::FontFamily::Courier}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf::PdfDocument doc;
    pdf::PdfPage& page = pdf::add_page(doc, 200, 200);
    chart::Text text{.text = "Sales", .x = 10, .y = 10, .size = 12, .color = chart::rgb(0xC00000), .bold = c.bold};
    text.font = std::string(c.font);
    draw_scene(page, {text}, {0, 0, 1});
    // Font resources are numbered from 1 and font indexes from 0, hence the added one in the text
    // searched for.
    const int font = pdf::font_index(c.family, c.bold, false);
    EXPECT_NE(page.content.find("/F" + std::to_string(font + 1) + " 12 Tf"), std::string::npos) << page.content;
    // The red part 0xC0 is 192, and 192 / 255 rounds to 0.753.
    EXPECT_NE(page.content.find("0.753 0 0 rg"), std::string::npos) << page.content;
  }
}

// An uncompressed 24-bit BMP of one colour (0xRRGGBB).
std::vector<std::uint8_t> bmp_of(std::uint32_t w, std::uint32_t h, std::uint32_t rgb) {
  // Bitmap rows are padded to a multiple of four bytes: 30 pixels need 90 bytes and take 92, while
  // 3,000 pixels need 9,000 and get no padding.
  const std::uint32_t row = (w * 3 + 3) / 4 * 4;
  const std::uint32_t size = 54 + row * h;
  std::vector<std::uint8_t> out(size, 0);
  // Bitmap numbers are stored lowest byte first, whatever order the machine itself uses.
  const auto le32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  le32(2, size);
  le32(10, 54);
  le32(14, 40);
  le32(18, w);
  le32(22, h);
  out[26] = 1;
  out[28] = 24;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      // Pixels are stored in the order blue, green, red. Rows run from the bottom up in this
      // format, which makes no difference for a picture of one colour.
      std::uint8_t* p = out.data() + 54 + y * row + x * 3;
      p[0] = static_cast<std::uint8_t>(rgb);
      p[1] = static_cast<std::uint8_t>(rgb >> 8);
      p[2] = static_cast<std::uint8_t>(rgb >> 16);
    }
  }
  return out;
}

TEST(PageObjects, PicturesAreReducedClippedOrLeftOut) {
  model::Workbook book;
  put(book, 40, 8, core::Value::number(1));
  model::Image shown;
  shown.anchor.cell = {1, 1};
  shown.anchor.width = 300;
  shown.anchor.height = 200;
  shown.data = bmp_of(3000, 2000, 0xFF0000);
  // The copy differs only in its anchor, at row 501, far below the print area that ends at row 41.
  // That it is missing from the page is therefore due to its place.
  model::Image outside = shown;
  outside.anchor.cell = {500, 1};
  book.sheet_mut(0)->images = {shown, outside};
  book.sheet_mut(0)->print.print_area = core::RangeRef{{0, 0}, {40, 8}};
  const pdf::PdfDocument doc = draw(book);
  ASSERT_EQ(doc.pages.size(), 1u);
  ASSERT_EQ(doc.pages[0].images.size(), 1u);
  // 300 × 200 sheet units are 225 × 150 points, and the 3,000 × 2,000 picture is reduced to one
  // pixel a point, not embedded at full size.
  EXPECT_EQ(doc.pages[0].images[0].width, 225u);
  EXPECT_EQ(doc.pages[0].images[0].height, 150u);
  EXPECT_EQ(doc.pages[0].images[0].rgb[0], 255);
}

// A hidden picture or shape prints nothing, and the print extent does not reach for it.
TEST(PageObjects, HiddenObjectsPrintNothing) {
  model::Workbook book;
  put(book, 10, 4, core::Value::number(1));
  model::Image picture;
  picture.anchor = {{1, 1}, 0, 0, 300, 200};
  picture.data = bmp_of(30, 20, 0xFF0000);
  model::Shape box;
  box.kind = model::ShapeKind::TextBox;
  // The box is anchored at row 61, well below the last value in row 11, so while it is visible it
  // stretches the print by at least a page.
  box.anchor = {{60, 1}, 0, 0, 200, 100};
  box.text = "Far";
  book.sheet_mut(0)->images = {picture};
  book.sheet_mut(0)->shapes = {box};
  const pdf::PdfDocument shown = draw(book);
  ASSERT_EQ(shown.pages.at(0).images.size(), 1u);
  const auto printed_text = [](const pdf::PdfDocument& doc) {
    // The text is looked for on all pages, since the far box does not print on the first one.
    return std::ranges::any_of(doc.pages, [](const pdf::PdfPage& p) { return p.content.find("(Far)") != std::string::npos; });
  };
  EXPECT_TRUE(printed_text(shown));
  book.sheet_mut(0)->images[0].hidden = true;
  book.sheet_mut(0)->shapes[0].hidden = true;
  const pdf::PdfDocument hidden = draw(book);
  ASSERT_FALSE(hidden.pages.empty());
  EXPECT_TRUE(hidden.pages[0].images.empty());
  EXPECT_FALSE(printed_text(hidden));
  // Fewer pages than before shows that the hidden box no longer stretches the printed area, which
  // the missing text alone would not prove.
  EXPECT_LT(hidden.pages.size(), shown.pages.size());
}

TEST(PageObjects, ShapesPlaceTextAndArrowsPointAlong) {
  model::Workbook book;
  put(book, 30, 6, core::Value::number(1));
  model::Shape box;
  box.kind = model::ShapeKind::TextBox;
  box.anchor = {{1, 1}, 0, 0, 200, 100};
  box.text = "Note";
  // The rectangle is a copy of the text box with its size kept, so the different place of the text
  // comes from the kind alone.
  model::Shape rect = box;
  rect.kind = model::ShapeKind::Rectangle;
  rect.anchor.cell = {10, 1};
  rect.text = "Mid";
  model::Shape arrow;
  arrow.kind = model::ShapeKind::Arrow;
  arrow.anchor = {{20, 1}, 0, 0, 100, 0};
  book.sheet_mut(0)->shapes = {box, arrow};
  // The rectangle goes between the other two, which makes the drawing order box, rectangle, arrow.
  book.sheet_mut(0)->shapes.insert(book.sheet_mut(0)->shapes.begin() + 1, rect);
  book.sheet_mut(0)->print.print_area = core::RangeRef{{0, 0}, {30, 6}};
  const pdf::PdfPage page = draw(book).pages.at(0);
  const float px = 0.75f;
  // Text box: top-left, at the pad, baseline 0.8 × size below it.
  const float left = 50.4f + 64 * px;
  // Row 2 starts 20 units down. With the pad of 2 units and 0.8 × 11 for the baseline, y is 792 -
  // (54 + 15 + 1.5 + 8.8) = 712.7.
  const std::string note_at = pdf::number_text(left + 2 * px) + " " +
                              pdf::number_text(page.height - (54 + 20 * px + 2 * px + 0.8f * 11)) + " Tm\n(Note)";
  EXPECT_NE(page.content.find(note_at), std::string::npos) << page.content;
  // Rectangle: centred both ways.
  const float mid_w = pdf::text_width(0, 11, "Mid");
  // A small tolerance is needed because the position is read back from decimal text in the page,
  // which is rounded.
  EXPECT_NEAR(text_x(page.content, "Mid"), left + (200 * px - mid_w) / 2, 0.002f) << page.content;
  // Arrow of height 0: the head's corners lie behind the tip, one above and one below.
  const float tip_x = left + 100 * px, tip_y = page.height - (54 + 400 * px);
  // The head's sides are 8 units, or 6 points, long and stand 0.4 radians off the shaft. Each
  // corner is thus about 5.53 points behind the tip and 2.34 points to the side.
  const float back = 8 * px * std::cos(0.4f), side = 8 * px * std::sin(0.4f);
  const std::string head = pdf::number_text(tip_x) + " " + pdf::number_text(tip_y) + " m " +
                           pdf::number_text(tip_x - back) + " " + pdf::number_text(tip_y - side) + " l";
  EXPECT_NE(page.content.find(head), std::string::npos) << page.content;
}

}  // namespace
}  // namespace tabulon::engine::print
