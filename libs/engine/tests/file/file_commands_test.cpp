// The file commands against real files in a scratch folder: open, save, dirty state,
// already open, and that failures lose nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "helpers/file_bytes.hpp"
#include "cmd/file/file_commands.hpp"
#include "cmd/file/file_format.hpp"
#include "tabulon/core/kept_pages.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"
#include "tabulon/xlsx/zip_writer.hpp"
#include "scratch_folder.hpp"
#include "slurp.hpp"

namespace tabulon::engine {
namespace {

namespace fs = std::filesystem;

class FileCommands : public testing::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    engine_.new_workbook();
  }
  JsonValue run(std::string_view id, JsonValue params = JsonValue::object()) {
    auto result = engine_.execute(id, std::move(params));
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().text());
    return result ? *result : JsonValue();
  }
  std::string fail(std::string_view id, JsonValue params) {
    auto result = engine_.execute(id, std::move(params));
    EXPECT_FALSE(result.has_value()) << id;
    return result ? std::string() : result.error().text();
  }
  static std::string slurp(const std::string& p) { return testing::slurp(p); }
  Engine engine_;
};

TEST_F(FileCommands, SaveAndReopenAPackageKeepsValuesAndClearsDirt) {
  run("cell.set", {{"cell", "B2"}, {"value", "42"}});
  const std::string book = path("book.xlsx");
  const JsonValue saved = run("file.save", {{"path", book}});
  EXPECT_EQ(saved["path"], book);
  EXPECT_EQ(saved["bytes"], fs::file_size(book));
  EXPECT_EQ(engine_.documents[0].path, book);
  EXPECT_FALSE(engine_.documents[0].is_dirty());

  // Same path: the open document is activated, nothing is read.
  run("file.new");
  EXPECT_EQ(run("file.open", {{"path", book}}), (JsonValue{{"index", 0}, {"alreadyOpen", true}}));
  EXPECT_EQ(engine_.active, 0u);

  // A differently spelled path opens a second document.
  const JsonValue opened = run("file.open", {{"path", (dir_ / "." / "book.xlsx").string()}});
  EXPECT_EQ(opened["index"], 2);
  EXPECT_EQ(opened["title"], "book.xlsx");
  EXPECT_EQ(opened["sheets"], JsonValue::array({"Sheet1"}));
  EXPECT_EQ(engine_.documents[2].workbook->sheets[0]->value_at(1, 1).as_number(), 42);
  EXPECT_EQ(engine_.documents[2].workbook->source_path, dir_ / "book.xlsx");
  EXPECT_FALSE(engine_.documents[2].is_dirty());
}

// A copy is written whole and leaves the workbook at its own file, still unsaved; a copy onto
// that file is a save of it.
TEST_F(FileCommands, SaveAsACopyKeepsTheWorkbooksPathAndDirt) {
  const std::string book = path("book.xlsx");
  run("file.save", {{"path", book}});
  run("cell.set", {{"cell", "A1"}, {"value", "7"}});
  const JsonValue copied = run("file.saveAs", {{"path", path("copy.xlsx")}, {"copy", true}});
  EXPECT_EQ(copied["path"], path("copy.xlsx"));
  EXPECT_EQ(engine_.documents[0].path, book);
  EXPECT_TRUE(engine_.documents[0].is_dirty());
  run("file.open", {{"path", path("copy.xlsx")}});
  EXPECT_EQ(engine_.documents.back().workbook->sheets[0]->value_at(0, 0).as_number(), 7);
  engine_.active = 0;
  run("file.saveAs", {{"path", book}, {"copy", true}});
  EXPECT_FALSE(engine_.documents[0].is_dirty());
  EXPECT_EQ(fail("file.saveAs", {{"path", path("x.xlsx")}, {"copy", "yes"}}),
            "invalid parameters for `file.saveAs`: invalid type: string \"yes\", expected a boolean");
}

// Opening a path already open switches to it without reading; when the file has changed on
// disk since this document read or wrote it, the answer says the open copy was kept.
TEST_F(FileCommands, OpeningAnOpenFileChangedOnDiskSaysTheOpenCopyWasKept) {
  const std::string book = path("book.csv");
  std::ofstream(book) << "1,2\n";
  run("file.open", {{"path", book}});
  run("file.new");
  EXPECT_EQ(run("file.open", {{"path", book}}), (JsonValue{{"index", 0}, {"alreadyOpen", true}}));

  std::ofstream(book) << "10,20,30\n";
  const std::string note = book + " has changed on disk since it was opened; the open copy was kept. "
                                  "Close it and open the file again to read the changes.";
  run("file.new");
  EXPECT_EQ(run("file.open", {{"path", book}}),
            (JsonValue{{"index", 0}, {"alreadyOpen", true}, {"changedOnDisk", true}, {"warnings", {note}}}));
  EXPECT_EQ(engine_.documents[0].workbook->sheets[0]->value_at(0, 0).as_number(), 1);
  ASSERT_FALSE(engine_.ui_requests.empty());
  EXPECT_EQ(std::get<NoticeRequest>(engine_.ui_requests.back()).text, note);

  // Saving from the open copy makes it the file's contents again.
  run("file.save");
  EXPECT_EQ(run("file.open", {{"path", book}}), (JsonValue{{"index", 0}, {"alreadyOpen", true}}));
}

TEST_F(FileCommands, CsvSaveKeepsPathAndDirtAndAnOddNameWritesAPackageAgain) {
  run("cell.set", {{"cell", "A1"}, {"value", "x;y"}});
  const JsonValue csv = run("file.save", {{"path", path("out.csv")}});
  EXPECT_EQ(slurp(path("out.csv")), "x;y\r\n");
  EXPECT_EQ(csv["bytes"], 5);
  EXPECT_FALSE(engine_.documents[0].path);
  EXPECT_TRUE(engine_.documents[0].is_dirty());

  EXPECT_EQ(fail("file.save", {{"path", path("book.bin")}}),
            "book.bin: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html.");
  // A package opened from an oddly named file saves back to it as a package.
  run("file.save", {{"path", path("book.xlsx")}});
  fs::rename(path("book.xlsx"), path("book.bin"));
  run("file.open", {{"path", path("book.bin")}});
  run("cell.set", {{"cell", "A2"}, {"value", "1"}});
  run("file.save");
  EXPECT_EQ(slurp(path("book.bin")).substr(0, 2), "PK");
  EXPECT_FALSE(engine_.documents[engine_.active].is_dirty());
}

TEST_F(FileCommands, ImportedCsvReplacesTheUntouchedBlankAndExportsWithItsDelimiter) {
  std::ofstream(path("semi.csv"), std::ios::binary) << "a;b,c\n1;2\n";
  const JsonValue opened = run("file.open", {{"path", path("semi.csv")}});
  EXPECT_EQ(opened["index"], 0);
  EXPECT_EQ(opened["sheets"], JsonValue::array({"semi"}));
  EXPECT_EQ(engine_.documents.size(), 1u);
  const JsonValue exported = run("file.exportCsv", {{"path", path("again")}});
  EXPECT_EQ(exported["path"], path("again.csv"));
  EXPECT_EQ(slurp(path("again.csv")), "a;b,c\r\n1;2\r\n");
  EXPECT_EQ(run("file.exportCsv", {{"path", path("OUT.CSV")}})["path"], path("OUT.CSV.csv"));
  EXPECT_EQ(run("file.exportHtml", {{"path", path("page")}})["path"], path("page.html"));
  EXPECT_TRUE(slurp(path("page.html")).starts_with("<!doctype html>"));
  EXPECT_FALSE(engine_.documents[0].is_dirty());
}

TEST_F(FileCommands, FailedOpenAndSaveLoseNothing) {
  run("cell.set", {{"cell", "A1"}, {"value", "1"}});
  const std::string book = path("book.xlsx");
  run("file.save", {{"path", book}});
  const std::string before = slurp(book);

  // Damaged package, missing file, bad base64: the engine stays as it was.
  std::ofstream(path("bad.xlsx"), std::ios::binary) << std::string("PK\x03\x04garbage", 11);
  EXPECT_TRUE(fail("file.open", {{"path", path("bad.xlsx")}}).starts_with("We can't open '" + path("bad.xlsx") + "': "));
  EXPECT_EQ(fail("file.open", {{"path", path("none.xlsx")}}), path("none.xlsx") + ": No such file or directory");
  EXPECT_EQ(fail("file.open", {{"base64", "!!"}}), "invalid parameters for `file.open`: invalid base64");
  // What is not a regular file is refused at once: a pipe without a writer, an endless device.
  ASSERT_EQ(::mkfifo(path("pipe.xlsx").c_str(), 0600), 0);
  EXPECT_EQ(fail("file.open", {{"path", path("pipe.xlsx")}}), path("pipe.xlsx") + " is not a file");
  EXPECT_EQ(fail("file.open", {{"path", "/dev/zero"}}), "/dev/zero is not a file");
  EXPECT_EQ(engine_.documents.size(), 1u);

  // A read-only folder: the save fails and the file on disk is untouched.
  run("cell.set", {{"cell", "A1"}, {"value", "2"}});
  if (::geteuid() != 0) {
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(fail("file.save", JsonValue::object()), book + ": Permission denied");
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(slurp(book), before);
    EXPECT_TRUE(engine_.documents[0].is_dirty());
  }
  EXPECT_EQ(fail("file.save", {{"path", path("no/such/dir.xlsx")}}), path("no/such/dir.xlsx") + ": No such file or directory");
  // A link to the pipe: the save refuses and the pipe stays a pipe.
  fs::create_symlink(path("pipe.xlsx"), path("link.xlsx"));
  EXPECT_EQ(fail("file.save", {{"path", path("link.xlsx")}}), path("link.xlsx") + " is not a regular file; nothing was saved");
  EXPECT_TRUE(fs::is_fifo(path("pipe.xlsx")));
  EXPECT_TRUE(engine_.documents[0].is_dirty());
}

// A package the writer hands over in pieces (its sheet part alone is several) goes to the file
// whole, byte for byte the package of the workbook, and reads back with every cell.
TEST_F(FileCommands, APackageWrittenInPiecesIsTheWholePackage) {
  model::Workbook& workbook = workbook_make_mut(engine_.documents[0].workbook);
  model::Sheet& sheet = *workbook.sheet_mut(0);
  constexpr std::uint32_t kRows = 60'000;
  for (std::uint32_t row = 0; row < kRows; ++row) {
    sheet.cells.set(row, 0, model::Cell{core::Value::number(row * 1.25 + 0.1)});
    sheet.cells.set(row, 1, model::Cell{core::Value::text_from_str("item " + std::to_string(row % 977))});
  }
  const auto pieces = xlsx::write_xlsx_pieces(workbook, xlsx::XlsxVariant::Xlsx);
  ASSERT_TRUE(pieces);
  ASSERT_GT(pieces->pieces.size(), 2u);
  const std::string book = path("big.xlsx");
  const JsonValue saved = run("file.save", {{"path", book}});
  const std::string bytes = slurp(book);
  EXPECT_EQ(saved["bytes"], bytes.size());
  EXPECT_TRUE(bytes == xlsx::write_xlsx(*engine_.documents[0].workbook, xlsx::XlsxVariant::Xlsx)->bytes);
  auto read = xlsx::read_xlsx(bytes);
  ASSERT_TRUE(read);
  const model::Sheet& back = *read->workbook.sheet(0);
  EXPECT_EQ(back.cells.size(), 2u * kRows);
  EXPECT_EQ(back.value_at(kRows - 1, 0).as_number(), (kRows - 1) * 1.25 + 0.1);
  EXPECT_EQ(back.value_at(kRows - 1, 1).as_text(), "item " + std::to_string((kRows - 1) % 977));
}

// A sheet long enough for its text to be written in runs side by side is exported whole.
TEST_F(FileCommands, ALongSheetIsExportedWhole) {
  model::Sheet& sheet = *workbook_make_mut(engine_.documents[0].workbook).sheet_mut(0);
  constexpr std::uint32_t kRows = 40'000;
  for (std::uint32_t row = 0; row < kRows; ++row) sheet.cells.set(row, 0, model::Cell{core::Value::number(row)});
  const JsonValue exported = run("file.exportCsv", {{"path", path("long")}});
  const std::string text = slurp(path("long.csv"));
  EXPECT_EQ(exported["bytes"], text.size());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), kRows);
  EXPECT_TRUE(text.ends_with("\r\n39999\r\n"));
}

TEST_F(FileCommands, JsonWorkbooksOpenAndHostileOnesLoseNothing) {
  const std::string fixtures = std::string(TABULON_TEST_DATA_DIR) + "/../jsonbook/tests/data/";
  fs::copy_file(fixtures + "full.json", path("book.qxjson"));
  const JsonValue opened = run("file.open", {{"path", path("book.qxjson")}});
  EXPECT_EQ(opened["sheets"], JsonValue::array({"Data", "Report"}));
  const model::Workbook& book = *engine_.documents.back().workbook;
  EXPECT_EQ(book.sheets[0]->value_at(3, 1), core::Value::number(200.5));  // recalculated on open
  const std::size_t open_count = engine_.documents.size();

  // A file the check refuses (a merge whose start is past its end) opens nothing.
  std::string hostile = slurp(fixtures + "minimal.json");
  hostile.replace(hostile.find("\"merges\": []"), 12,
                  R"("merges": [{"start": {"row": 9, "col": 0}, "end": {"row": 1, "col": 0}}])");
  std::ofstream(path("hostile.json"), std::ios::binary) << hostile;
  EXPECT_EQ(fail("file.open", {{"path", path("hostile.json")}}),
            "not a Merrow Tessel JSON workbook: sheet 1 ('Sheet1'): `merges`: the range from row 9, column 0 to row "
            "1, column 0 starts after its end");
  EXPECT_EQ(engine_.documents.size(), open_count);
}

// Saving the JSON form is a full save: the reopened book holds what was saved, the document
// is clean, and a save that fails leaves the old file byte for byte.
TEST_F(FileCommands, JsonWorkbooksSaveInEitherCaseAndReopenEqual) {
  const std::string fixtures = std::string(TABULON_TEST_DATA_DIR) + "/../jsonbook/tests/data/";
  fs::copy_file(fixtures + "full.json", path("in.json"));
  run("file.open", {{"path", path("in.json")}});
  const std::size_t index = engine_.active;
  for (const std::string name : {"out.JSON", "out.QXJSON", "out.qxjson"}) {
    SCOPED_TRACE(name);
    const JsonValue saved = run("file.saveAs", {{"path", path(name)}});
    EXPECT_EQ(saved["path"], path(name));
    EXPECT_FALSE(engine_.documents[index].is_dirty());
    const std::string bytes = slurp(path(name));
    EXPECT_TRUE(bytes.starts_with("{\n  \"sheets\": ["));
    EXPECT_TRUE(bytes.ends_with("\n}"));
    EXPECT_EQ(bytes, jsonbook::serialize_workbook_json(*engine_.documents[index].workbook));
  }
  const std::string before = slurp(path("out.qxjson"));
  fs::copy_file(path("out.qxjson"), path("again.qxjson"));
  run("file.open", {{"path", path("again.qxjson")}});
  EXPECT_EQ(jsonbook::serialize_workbook_json(*engine_.documents.back().workbook), before);
  EXPECT_FALSE(engine_.documents.back().is_dirty());

  run("cell.set", {{"cell", "A1"}, {"value", "changed"}});
  if (::geteuid() != 0) {
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(fail("file.saveAs", {{"path", path("out.qxjson")}}), path("out.qxjson") + ": Permission denied");
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(slurp(path("out.qxjson")), before);
  }
}

// A file is a JSON workbook by its name unless its bytes are a package; what is not one is
// refused with the reader's own reason and opens nothing.
TEST_F(FileCommands, JsonWorkbookFilesAreKnownByNameAndRefusedWithTheReadersReason) {
  const std::size_t open_count = engine_.documents.size();
  const std::string saved = jsonbook::serialize_workbook_json(model::Workbook());
  struct Case {
    std::string name;
    std::string bytes;
    std::string_view error;
  };
  const Case kCases[] = {
      {"notes.json", R"({"name": "not a book"})", "not a Merrow Tessel JSON workbook: missing field `sheets` at line 1 column 22"},
      {"after.json", saved + " x", "not a Merrow Tessel JSON workbook: trailing characters at line "},
      {"cut.qxjson", saved.substr(0, 40), "not a Merrow Tessel JSON workbook: EOF while parsing "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path(c.name), std::ios::binary) << c.bytes;
    const std::string error = fail("file.open", {{"path", path(c.name)}});
    EXPECT_TRUE(error.starts_with(c.error)) << error;
    EXPECT_EQ(engine_.documents.size(), open_count);
  }

  // No sheets at all: a new workbook, whatever else the file held.
  std::string empty = saved;
  const std::size_t from = empty.find("\"sheets\": [") + 10;
  empty.replace(from, empty.find("\n  ],", from) + 4 - from, "[]");
  std::ofstream(path("empty.json"), std::ios::binary) << empty;
  const JsonValue opened = run("file.open", {{"path", path("empty.json")}});
  EXPECT_EQ(opened["sheets"], JsonValue::array({"Sheet1"}));
  EXPECT_FALSE(engine_.documents.back().is_dirty());

  // Package bytes under a JSON name open as the package they are.
  run("cell.set", {{"cell", "A1"}, {"value", "7"}});
  const JsonValue package = run("file.saveBytes");
  std::ofstream(path("data.json"), std::ios::binary) << file_base64_decode(package["base64"].get<std::string>()).value();
  run("file.open", {{"path", path("data.json")}});
  EXPECT_EQ(engine_.documents.back().workbook->sheets[0]->value_at(0, 0), core::Value::number(7));
}

// The first sheet of a delimited text file is named after the file, less what a sheet name
// may not hold; a name that leaves nothing, names the history sheet or is not UTF-8 keeps the
// default.
TEST_F(FileCommands, DelimitedTextNamesItsSheetAfterTheFile) {
  struct Case {
    std::string file;
    std::string sheet;
  };
  const Case kCases[] = {{"'budget'.csv", "budget"},
                         {"Q1: [final]?.tsv", "Q1 final"},
                         {std::string(30, 'x') + "*:?[\\]" + "yz.csv", std::string(30, 'x') + "y"},
                         {"añb€c.csv", "añb€c"},
                         {"HISTORY.csv", "Sheet1"},
                         {"[]?.csv", "Sheet1"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    std::ofstream(path(c.file), std::ios::binary) << "1,2\n";
    run("file.open", {{"path", path(c.file)}});
    EXPECT_EQ(engine_.documents.back().workbook->sheets[0]->name, c.sheet);
  }
  // Parameters are JSON text, so only a caller below the commands can hand over such a name.
  model::Workbook book;
  name_sheet_after_file(book, "/data/bad\xFFname.csv");
  EXPECT_EQ(book.sheets[0]->name, "Sheet1");
  name_sheet_after_file(book, "/data/\xEF\xBF\xBD.csv");
  EXPECT_EQ(book.sheets[0]->name, "\xEF\xBF\xBD");
}

TEST_F(FileCommands, AFileNameThatIsNotUtf8OpensByItsOwnBytes) {
  const std::string name = path("bad\xFFname.csv");
  std::ofstream(name, std::ios::binary) << "1,2\n";
  const JsonValue opened = run("file.open", {{"path", name}});
  ASSERT_TRUE(opened.is_object()) << opened.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
  const Document& doc = engine_.documents[engine_.active];
  EXPECT_EQ(doc.path, name);
  EXPECT_EQ(doc.workbook->sheets[0]->cells.size(), 2u);
  EXPECT_EQ(doc.display_name(), "bad\xEF\xBF\xBDname.csv");  // shown with a replacement character
  // Opened again, it is the same document, found by the same bytes.
  EXPECT_EQ(run("file.open", {{"path", name}})["alreadyOpen"], true);
  EXPECT_NE(fail("file.open", {{"path", path("bad\xFEname.csv")}}), "");
}

// Saved, saved as and exported under a name that is not UTF-8, each file takes those bytes,
// and none appears under the name shown with replacement characters.
TEST_F(FileCommands, FileNamesThatAreNotUtf8AreWrittenByTheirOwnBytes) {
  const std::string book = path("bad\xFFname.json");
  run("cell.set", {{"cell", "A1"}, {"value", "1"}});
  run("file.saveAs", {{"path", book}});
  EXPECT_EQ(engine_.documents[engine_.active].path, book);
  run("cell.set", {{"cell", "A1"}, {"value", "2"}});
  run("file.save");
  auto reread = jsonbook::parse_workbook_json(testing::slurp(book));
  ASSERT_TRUE(reread) << reread.error().text();
  EXPECT_EQ(reread->sheets[0]->value_at(0, 0).as_number(), 2.0);
  const struct {
    std::string_view command;
    std::string name;
  } kExports[] = {{"file.exportCsv", "out\xFE.csv"}, {"file.exportHtml", "out\xFE.html"},
                  {"file.exportPdf", "out\xFE.pdf"}, {"file.saveAs", "copy\xFE.xlsx"}};
  for (const auto& e : kExports) {
    SCOPED_TRACE(e.command);
    JsonValue params{{"path", path(e.name)}};
    if (e.command == "file.saveAs") params["copy"] = true;
    run(e.command, params);
    EXPECT_TRUE(std::filesystem::is_regular_file(path(e.name)));
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(entry.path().string().find("\xEF\xBF\xBD"), std::string::npos) << entry.path();
}

// A part's text in a package, or "<none>".
std::string part_text(const std::string& package_bytes, std::string_view name) {
  auto package = xlsx::open_package(package_bytes);
  if (!package) return "<not a package>";
  auto text = xlsx::read_part_bytes(*package, name, 1u << 24);
  return text && *text ? **text : std::string("<none>");
}

// Through the commands, a re-save writes a PivotTable's cache parts as its file held them while
// the cells of its source stand as read (after the open's recalculation, beside an edit next to
// them, after an edit undone, a sheet taken away and brought back), and whatever else was done,
// the cache it writes is the one the cells it writes give: the one a save builds anew.
TEST_F(FileCommands, AResavedPivotCacheFollowsItsSourceCells) {
  model::Workbook book;
  (void)book.rename_sheet(0, "Data");
  ASSERT_TRUE(book.insert_sheet(1, "Report"));
  model::Sheet& data = *book.sheet_mut(0);
  data.put_value(0, 0, core::Value::text_from_str("Region"));
  data.put_value(0, 1, core::Value::text_from_str("Amount"));
  for (std::uint32_t row = 1; row <= 3; ++row) {
    data.put_value(row, 0, core::Value::text_from_str(row == 2 ? "South" : "North"));
    data.put_value(row, 1, core::Value::number(row * 10.0 + 45000));
  }
  data.put_value(0, 10, core::Value::number(4));  // K1, read by B5 below
  model::Cell formula = model::Cell::from_formula(model::Formula::parse("K1*2"));
  formula.value = core::Value::number(8);
  data.put_value(4, 0, core::Value::text_from_str("East"));
  data.set_cell(4, 1, formula);
  model::PivotTable pivot;
  pivot.source = "Data!$A$1:$B$5";
  pivot.anchor = {2, 0};
  pivot.rows.push_back({"Region"});
  pivot.values.push_back({"Amount", model::PivotFunc::Sum, "Total"});
  book.sheet_mut(1)->pivots.push_back(pivot);
  auto written = xlsx::write_xlsx(book, xlsx::XlsxVariant::Xlsx);
  ASSERT_TRUE(written);
  constexpr std::string_view kRecords = "xl/pivotCache/pivotCacheRecords1.xml";
  constexpr std::string_view kDefinition = "xl/pivotCache/pivotCacheDefinition1.xml";
  // The file's cache definition says who refreshed it last, as no save of ours does: a save
  // that writes it so wrote the parts as read.
  constexpr std::string_view kOurs = "refreshedBy=\"Merrow Tessel\"", kTheFiles = "refreshedBy=\"A. Reader\"";
  const auto as_ours = [&](std::string definition) {
    if (const std::size_t at = definition.find(kTheFiles); at != std::string::npos)
      definition.replace(at, kTheFiles.size(), kOurs);
    return definition;
  };
  {
    auto package = xlsx::open_package(written->bytes);
    ASSERT_TRUE(package);
    xlsx::ZipWriter zip;
    for (const std::string_view name : package->part_names()) {
      std::string text = part_text(written->bytes, name);
      if (name == kDefinition) {
        const std::size_t at = text.find(kOurs);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, kOurs.size(), kTheFiles);
      }
      ASSERT_TRUE(zip.add(name, text));
    }
    std::ofstream(path("pivot.xlsx"), std::ios::binary) << std::move(zip).finish();
  }
  const std::string file = path("pivot.xlsx");

  using Step = std::pair<std::string_view, JsonValue>;
  const auto set = [](std::string_view cell, std::string_view value) {
    return Step{"cell.set", JsonValue{{"cell", cell}, {"value", value}}};
  };
  const Step undo{"edit.undo", JsonValue::object()};
  struct Case {
    const char* what;
    std::vector<Step> steps;
    bool kept;
  };
  const Case cases[] = {
      {"nothing done", {}, true},
      {"a cell beside the source", {set("C2", "1")}, true},
      {"an edit undone", {set("B2", "11"), undo}, true},
      {"the source's sheet deleted, then brought back", {{"home.deleteSheet", {{"sheet", "Data"}}}, undo}, true},
      {"an amount", {set("B2", "11")}, false},
      {"the edit undone and done again", {set("B2", "11"), undo, {"edit.redo", JsonValue::object()}}, false},
      {"what a formula in the source reads", {set("K1", "5")}, false},
      {"what it reads, calculated by hand only",
       {{"formulas.calculationOptions", {{"mode", "manual"}}}, set("K1", "5")}, true},
      {"a row put above the source", {{"home.insertRows", {{"rows", "1:1"}}}}, false},
      {"a row put inside the source", {{"home.insertRows", {{"rows", "3:3"}}}}, false},
      {"a row of the source deleted", {{"home.deleteRows", {{"rows", "3:3"}}}}, false},
      {"a column put before the source", {{"home.insertColumns", {{"cols", "A:A"}}}}, false},
      {"the source's sheet renamed", {{"sheet.rename", {{"sheet", "Data"}, {"name", "Facts"}}}}, false},
      {"the amounts shown as dates", {{"home.numberFormat", {{"range", "B2:B5"}, {"format", "Short Date"}}}}, false},
      {"the source sorted", {{"data.sort", {{"range", "A1:B5"}, {"header", true},
                                            {"keys", JsonValue::array({JsonValue{{"column", "B"}, {"order", "desc"}}})}}}},
       false},
      {"a field added to the table", {{"pivot.addField", {{"field", "Region"}, {"area", "values"}, {"func", "count"}}}}, false},
      {"the table refreshed", {{"pivot.refresh", JsonValue::object()}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    engine.new_workbook();
    ASSERT_TRUE(engine.execute("file.open", {{"path", file}}));
    ASSERT_TRUE(engine.execute("sheet.activate", {{"sheet", "Data"}}));
    for (const auto& [id, params] : c.steps) {
      if (id.starts_with("pivot.")) {
        ASSERT_TRUE(engine.execute("sheet.activate", {{"sheet", "Report"}}));
      }
      auto done = engine.execute(id, params);
      ASSERT_TRUE(done) << id << ": " << done.error().text();
    }
    auto saved = engine.execute("file.saveBytes", JsonValue::object());
    ASSERT_TRUE(saved);
    const std::string bytes = file_base64_decode((*saved)["base64"].get<std::string>()).value_or("");
    EXPECT_EQ(part_text(bytes, kDefinition).find(kTheFiles) != std::string::npos, c.kept);
    // The cache a save builds from the same cells, the kept parts set aside.
    model::Workbook anew = *engine.documents[engine.active].workbook;
    for (std::size_t i = 0; i < anew.sheet_count(); ++i)
      for (model::PivotTable& table : anew.sheet_mut(i)->pivots) table.file_parts = {};
    auto built = xlsx::write_xlsx(anew, xlsx::XlsxVariant::Xlsx);
    ASSERT_TRUE(built);
    EXPECT_EQ(part_text(bytes, kRecords), part_text(built->bytes, kRecords));
    EXPECT_EQ(as_ours(part_text(bytes, kDefinition)), part_text(built->bytes, kDefinition));
  }
}

TEST_F(FileCommands, OpenFromBase64AndEncodeBack) {
  run("cell.set", {{"cell", "A1"}, {"value", "7"}});
  const JsonValue encoded = run("file.saveBytes", {{"format", "csv"}});
  EXPECT_EQ(encoded["name"], "Book1.csv");
  EXPECT_EQ(file_base64_decode(encoded["base64"].get<std::string>()), "7\r\n");
  const JsonValue package = run("file.saveBytes");
  const JsonValue opened = run("file.open", {{"base64", package["base64"]}});
  EXPECT_EQ(opened["title"], "Book.xlsx");
  EXPECT_FALSE(engine_.documents[opened["index"].get<std::size_t>()].path);
  EXPECT_EQ(fail("file.saveBytes", {{"format", "pdf"}}), "x.pdf: unknown file format. Save as .xlsx, .csv, .tsv, .json or .html.");
}

// What the format cannot carry reaches the caller in the result of every save and export.
TEST_F(FileCommands, SaveAndExportResultsCarryTheWritersWarnings) {
  workbook_make_mut(engine_.documents[0].workbook).vba_project = std::vector<std::uint8_t>{1, 2, 3};
  const JsonValue kMacrosLeftOut = JsonValue::array(
      {"the macros were left out: this file type cannot hold them (save as .xlsm to keep them)"});
  EXPECT_EQ(run("file.save", {{"path", path("book.xlsx")}})["warnings"], kMacrosLeftOut);
  EXPECT_EQ(run("file.saveAs", {{"path", path("copy.xlsx")}})["warnings"], kMacrosLeftOut);
  EXPECT_EQ(run("file.save", {{"path", path("book.xlsm")}})["warnings"], JsonValue::array());
  EXPECT_EQ(run("file.exportCsv", {{"path", path("out")}})["warnings"], JsonValue::array());
  EXPECT_EQ(run("file.exportHtml", {{"path", path("out")}})["warnings"], JsonValue::array());
}

// A kept link to another workbook still names the same file from the folder saved to, as long
// as that file lies in the folder's tree; otherwise its target stays as read and that is said.
TEST_F(FileCommands, SavingElsewhereRebasesKeptLinksWithinTheSavedFolderTree) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string rels_ns = "http://schemas.openxmlformats.org/package/2006/relationships";
  xlsx::ZipWriter zip;
  auto add = [&](std::string_view name, std::string data) { ASSERT_TRUE(zip.add(name, data)); };
  add("[Content_Types].xml",
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/></Types>");
  add("_rels/.rels", "<Relationships xmlns=\"" + rels_ns + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                         "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  add("xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                             "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets><externalReferences>"
                             "<externalReference r:id=\"rId2\"/></externalReferences></workbook>");
  add("xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"" + rels_ns + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                                        "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                                        rel + "/externalLink\" Target=\"externalLinks/externalLink1.xml\"/></Relationships>");
  add("xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + main + "\"><sheetData/></worksheet>");
  add("xl/externalLinks/externalLink1.xml", "<externalLink xmlns=\"" + main + "\"/>");
  add("xl/externalLinks/_rels/externalLink1.xml.rels",
      "<Relationships xmlns=\"" + rels_ns + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
          "/externalLinkPath\" Target=\"data/b.xlsx\" TargetMode=\"External\"/></Relationships>");
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "c");
  std::ofstream(path("a/book.xlsx"), std::ios::binary) << std::move(zip).finish();
  run("file.open", {{"path", path("a/book.xlsx")}});
  auto link_target = [&](const std::string& file) {
    const std::string bytes = slurp(file);
    auto package = xlsx::open_package(bytes);
    auto rels = xlsx::read_part_relationships(*package, "xl/externalLinks/externalLink1.xml");
    return rels && !rels->empty() ? rels->front().target : std::string("<none>");
  };
  EXPECT_EQ(run("file.saveAs", {{"path", path("up.xlsx")}})["warnings"].size(), 0u);
  EXPECT_EQ(link_target(path("up.xlsx")), "a/data/b.xlsx");
  const JsonValue sideways = run("file.saveAs", {{"path", path("c/x.xlsx")}});
  EXPECT_EQ(sideways["warnings"],
            JsonValue::array({"links to workbooks outside the folder saved to keep their paths as read; from the new "
                              "folder they may not find their files"}));
  EXPECT_EQ(link_target(path("c/x.xlsx")), "data/b.xlsx");
}

TEST_F(FileCommands, DroppedFieldsAreReportedAndShown) {
  std::string wide;
  for (int i = 0; i < 16'386; ++i) wide += "x,";
  std::ofstream(path("wide.csv"), std::ios::binary) << wide << "\n";
  const JsonValue opened = run("file.open", {{"path", path("wide.csv")}});
  EXPECT_EQ(opened["warnings"], JsonValue::array({"Fields past column 16,384 were not imported."}));
  ASSERT_FALSE(engine_.ui_requests.empty());
  EXPECT_EQ(std::get<NoticeRequest>(engine_.ui_requests.back()).text, "Fields past column 16,384 were not imported.");
}

// A file of megabytes is held in pages of its own, which the open's recalculation takes for
// its large arrays once the file is read: the values come out as from fresh memory, and no
// page stays kept after the open.
TEST_F(FileCommands, LargeFilesPagesServeTheRecalculationAndGoAfterIt) {
  constexpr std::uint32_t kRows = 150'000;
  std::string sheet =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
  for (std::uint32_t row = 1; row <= kRows; ++row) {
    const std::string r = std::to_string(row);
    sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"B" + r + "\"><f>A" + r +
             "*2+1</f></c></row>";
  }
  sheet += "</sheetData></worksheet>";
  xlsx::ZipWriter zip;
  using Method = xlsx::ZipWriter::Method;
  ASSERT_TRUE(zip.add("[Content_Types].xml",
                      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                      R"(<Default Extension="xml" ContentType="application/xml"/>)"
                      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
                      R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
                      R"(</Types>)"));
  ASSERT_TRUE(zip.add("_rels/.rels",
                      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
                      R"(</Relationships>)"));
  ASSERT_TRUE(zip.add("xl/workbook.xml",
                      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                      R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)"));
  ASSERT_TRUE(zip.add("xl/_rels/workbook.xml.rels",
                      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
                      R"(</Relationships>)"));
  // Stored, so that the file is megabytes as the sheet is.
  ASSERT_TRUE(zip.add("xl/worksheets/sheet1.xml", sheet, Method::Stored));
  std::ofstream(path("large.xlsx"), std::ios::binary) << std::move(zip).finish();
  ASSERT_GE(fs::file_size(path("large.xlsx")), std::uintmax_t{8} << 20);

  run("file.open", {{"path", path("large.xlsx")}});
  EXPECT_EQ(core::kept_page_bytes(), 0U);
  const model::Sheet& opened = *engine_.documents[engine_.active].workbook->sheet(0);
  for (const std::uint32_t row : {0U, 1U, 4'095U, 65'536U, 99'999U, kRows - 1}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(opened.value_at(row, 1), core::Value::number(2.0 * (row + 1) + 1));
  }
}

// A small workbook of formulas without end opens within the recalculation's time limit:
// what was not computed shows #CALC! and a warning counts it. Opened without recalculation,
// nothing is computed and nothing is said.
TEST_F(FileCommands, RunawayWorkbookOpensWithinTheTimeLimit) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  sheet.put_value(0, 0, core::Value::number(1));
  for (std::uint32_t row = 1; row <= 12; ++row) {
    sheet.set_cell(row, 0, model::Cell::from_formula(model::Formula::parse(
                               "=LET(f,LAMBDA(f,n,IF(n=0,1,f(f,n-1)+f(f,n-1))),f(f,60))")));
  }
  auto bytes = xlsx::write_xlsx(book, xlsx::XlsxVariant::Xlsx);
  ASSERT_TRUE(bytes.has_value());
  std::ofstream(path("runaway.xlsx"), std::ios::binary) << bytes->bytes;

  engine_.recalc_budget.max_work = UINT64_MAX;
  engine_.recalc_budget.max_recalc_time = std::chrono::milliseconds(200);
  const JsonValue opened = run("file.open", {{"path", path("runaway.xlsx")}});
  EXPECT_EQ(opened["warnings"],
            JsonValue::array({"Calculation stopped after 0.2 seconds: 12 formulas were not calculated and show #CALC!."}));
  EXPECT_EQ(run("cell.get", {{"cell", "A13"}})["value"], (JsonValue{{"error", "#CALC!"}}));

  Engine structure_only;
  structure_only.recalculate_on_open = false;
  auto reopened = structure_only.execute("file.open", {{"path", path("runaway.xlsx")}});
  ASSERT_TRUE(reopened.has_value());
  EXPECT_EQ((*reopened)["warnings"], JsonValue::array());
  const model::Sheet& read = *structure_only.documents[0].workbook->sheet(0);
  EXPECT_TRUE(read.value_at(12, 0).is_empty());
  EXPECT_EQ(read.value_at(0, 0).as_number(), 1.0);
}

TEST(ImportWarningMessage, FiveShownTheRestCountedPasswordNoteLeftOut) {
  std::vector<std::string> warnings{std::string(kPasswordNote)};
  EXPECT_EQ(import_warning_message(warnings), std::nullopt);
  for (int i = 1; i <= 7; ++i) warnings.push_back("w" + std::to_string(i));
  EXPECT_EQ(import_warning_message(warnings), "w1\n\nw2\n\nw3\n\nw4\n\nw5\n\n2 additional import warnings.");
  warnings.resize(3);
  EXPECT_EQ(import_warning_message(warnings), "w1\n\nw2");
}

// Get data reads delimited text straight into the new sheet; what it writes must be what
// entering the reader's values through range.setValues writes, field for field.
TEST(GetData, DelimitedTextLandsAsItsValuesEnteredOneByOne) {
  const std::string text =
      "\n"
      ",id,name,amount,when,flag,note\n"
      ",1,'123,3.5,2024-03-15,TRUE,\"two\nlines\"\n"
      ",2,',=1+2,-(2),false,#N/A\n"
      ",3,'=5, 12 ,1e999,50%,$4.50\n"
      ",-0,\"x\"\"y\",+A3,  ,,=SUM(A2:A4)\n"
      ",,,,,,,\n"
      ",tail\n";
  // The reader's values as JSON, entered by range.setValues on a new sheet.
  auto imported = import_csv(text, CsvImportOptions{0, 1, ',', 0});
  ASSERT_TRUE(imported.has_value());
  const model::Sheet& read = *imported->workbook.sheets.front();
  const core::RangeRef used = *read.used_range();
  JsonValue values = JsonValue::array();
  for (std::uint32_t r = used.start.row; r <= used.end.row; ++r) {
    JsonValue line = JsonValue::array();
    for (std::uint32_t c = used.start.col; c <= used.end.col; ++c) {
      const core::Value value = read.value_at(r, c);
      if (value.is_number() && std::isfinite(value.as_number())) line.push_back(value.as_number());
      else if (value.is_bool()) line.push_back(value.as_bool());
      else if (value.is_text()) line.push_back(std::string(value.as_text()));
      else if (value.is_error()) line.push_back(value.to_display_text());
      else line.push_back(nullptr);
    }
    values.push_back(std::move(line));
  }
  Engine entered;
  entered.new_workbook();
  ASSERT_TRUE(entered.execute("home.insertSheet", JsonValue::object()).has_value());
  ASSERT_TRUE(entered.execute("range.setValues", JsonValue{{"range", "A1"}, {"values", values}}).has_value());

  Engine engine;
  engine.new_workbook();
  auto result = engine.execute("data.fromTextCsv", JsonValue{{"text", text}});
  ASSERT_TRUE(result.has_value()) << result.error().text();
  EXPECT_EQ(*result, (JsonValue{{"sheet", "Sheet2"}, {"rows", used.row_count()}, {"cols", used.col_count()}}));

  const model::Workbook& want_book = *entered.documents[0].workbook;
  const model::Workbook& got_book = *engine.documents[0].workbook;
  const model::Sheet& want = *want_book.sheets[1];
  const model::Sheet& got = *got_book.sheets[1];
  for (std::uint32_t r = 0; r < used.row_count(); ++r) {
    for (std::uint32_t c = 0; c < used.col_count(); ++c) {
      const std::string at = core::CellRef{r, c}.to_a1();
      const std::optional<model::Cell> w = want.cell(r, c), g = got.cell(r, c);
      ASSERT_EQ(w.has_value(), g.has_value()) << at;
      if (!w) continue;
      EXPECT_EQ(w->value, g->value) << at;
      EXPECT_EQ(w->formula ? w->formula->text : "", g->formula ? g->formula->text : "") << at;
      const model::Style& ws = want_book.styles.get(w->style);
      const model::Style& gs = got_book.styles.get(g->style);
      EXPECT_EQ(ws.number_format(), gs.number_format()) << at;
      EXPECT_EQ(ws.align.wrap, gs.align.wrap) << at;
    }
  }
  // The cases that matter, named: typed twice where the values step types a text again.
  EXPECT_EQ(got.value_at(1, 1).as_number(), 123);      // '123: a text, entered as a number
  EXPECT_EQ(got.cell(2, 2)->formula->text, "1+2");     // =1+2
  EXPECT_EQ(got.value_at(2, 2).as_number(), 3);
  EXPECT_EQ(got.value_at(1, 3).as_number(), 45366);    // a date as its serial, no date format
  EXPECT_TRUE(got_book.styles.get(got.cell(1, 5)->style).align.wrap);  // a line break wraps
  EXPECT_EQ(got.value_at(4, 5).as_number(), 6);        // the formula reads the block
  EXPECT_EQ(got.value_at(6, 0).as_text(), "tail");
}

// What the sheet cannot hold is said, never dropped silently: fields past the last column
// and texts longer than a cell's longest.
TEST(GetData, FieldsAndTextsTheSheetCannotHoldAreSaid) {
  std::string text = "a";
  for (int i = 0; i < 16'384; ++i) text += ",b";
  text += "\n" + std::string(40'000, 'x') + "\n";
  Engine engine;
  engine.new_workbook();
  auto result = engine.execute("data.fromTextCsv", JsonValue{{"text", text}});
  ASSERT_TRUE(result.has_value()) << result.error().text();
  EXPECT_EQ((*result)["warnings"], JsonValue::parse(R"(["Fields past column 16,384 were not imported.",)"
                                                    R"("Texts longer than 32,767 characters were cut to their first 32,767."])"));
  EXPECT_EQ((*result)["cols"], 16'384);
  auto plain = engine.execute("data.fromTextCsv", JsonValue{{"text", "a,b\n1,2"}});
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->contains("warnings"));
}

}  // namespace
}  // namespace tabulon::engine
