// Opening binary (.xlsb) and OpenDocument (.ods) workbooks of 1,000,000 cells (62,500 rows
// of sixteen: numbers, shared or inline texts, logicals), each beside the .xlsx package of
// the very cells it read, and refusing a document whose repeated rows would fill the grid.
// Reports wall time, the peak heap an open adds and the rate at which .ods content is read.
#include <benchmark/benchmark.h>

#include <string>

#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"
#include "../support/timed_opens.hpp"
#include "tabulon/xlsx/ods_reader.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"
#include "tabulon/xlsx/xlsb_reader.hpp"
#include "xlsb_bytes.hpp"

namespace foreign_bench {
namespace {

using namespace tabulon;
using namespace tabulon::xlsx::testing;

// Generates an .xlsb and an .ods package in memory and times opening them, then saves what was
// read as .xlsx and times opening that. These opens go through bench::time_opens, which is given
// one callable that reads and one that checks the workbook. The generators, checks and item counts
// all depend on kRows and kCols, so a change of either carries through. The refusal case runs its
// own loop, because there an error is the expected result.
constexpr std::uint32_t kRows = 62'500;
constexpr std::uint32_t kCols = 16;

std::string million_cell_xlsb(std::vector<std::string>& strings) {
  // The cells refer to these texts by position, so the vector must be empty on entry, and the same
  // vector has to go into the package with the sheet.
  for (int i = 0; i < 1000; ++i) strings.push_back("text " + std::to_string(i));
  std::string data;
  data.reserve(std::size_t{kRows} * kCols * 16);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    data += xlsb_row(row);
    for (std::uint32_t col = 0; col < kCols; ++col) {
      // The column alone picks the kind of cell, so each row has four packed integers, four
      // doubles, four shared texts, three inline texts and one logical.
      switch (col % 4) {
        // The integer sits above two flag bits: row 1, column 4 is cell 20 and is stored as 20 <<
        // 2 | 2 = 82. The largest value, 999,996, stays far below the 30-bit limit.
        case 0: data += xlsb_cell(2, col, le32((row * kCols + col) << 2 | 2)); break;
        // Eighths are exact in binary, so the check after reading can compare for equality.
        case 1: data += xlsb_cell(5, col, le_f64(row + col / 8.0)); break;
        // The remainder keeps the index within the 1,000 texts added above.
        case 2: data += xlsb_cell(7, col, le32((row + col) % 1000)); break;
        // Columns 3, 7 and 11 hold inline text; column 15 holds a logical that alternates from row
        // to row.
        default: data += xlsb_cell(col == 15 ? 4 : 6, col, col == 15 ? byte(row & 1) : xlsb_wstr("inline")); break;
      }
    }
  }
  return xlsb_sheet(data);
}

void BM_ReadXlsb_MillionCells(benchmark::State& state) {
  std::vector<std::string> strings;
  // The strings are filled while the first argument is built, and the second merely takes their
  // address. The list is therefore complete when the call starts, whichever argument is evaluated
  // first.
  const std::string file = xlsb_package({{"Data", million_cell_xlsb(strings)}}, &strings);
  bench::time_opens(
      state, [&] { return xlsx::read_xlsb(file); },
      [&](const model::Workbook& workbook) {
        const model::Sheet& sheet = *workbook.sheets[0];
        bench::abort_if(sheet.cells.size() != std::size_t{kRows} * kCols, "cell count");
        // Column 1 of the last row holds 62,499 + 1 / 8.0 = 62,499.125, so a match shows that
        // reading got to the end with rows in their places.
        bench::abort_if(sheet.cells.get(kRows - 1, 1)->value != core::Value::number(kRows - 1 + 0.125), "last number");
      });
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows * kCols);
  state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
}
BENCHMARK(BM_ReadXlsb_MillionCells)->Unit(benchmark::kMillisecond)->UseRealTime();

// Leaves the table, spreadsheet, body and document elements open; kOdsTail closes them in reverse.
// Whatever goes between the two must be complete table rows.
constexpr std::string_view kOdsHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\" office:version=\"1.3\">"
    "<office:body><office:spreadsheet><table:table table:name=\"Data\" table:style-name=\"ta1\">";
constexpr std::string_view kOdsTail = "</table:table></office:spreadsheet></office:body></office:document-content>";

std::string ods_file(const std::string& content) {
  // The mimetype entry is listed first, where OpenDocument packages carry it.
  return make_zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

// Cells written the way a desktop program writes them: a typed value, its shown text.
std::string million_cell_content() {
  std::string out(kOdsHead);
  out.reserve(std::size_t{kRows} * kCols * 110);
  for (std::uint32_t row = 0; row < kRows; ++row) {
    out += "<table:table-row table:style-name=\"ro1\">";
    for (std::uint32_t col = 0; col < kCols; ++col) {
      // Even columns hold numbers and odd ones text. The text depends on the column alone, so
      // eight different strings repeat down the sheet.
      if (col % 2 == 0) {
        // Numbers run on across rows: row 62,499, column 0 gives 62,499 * 16 = 999,984, written as
        // "999984.5". The check after reading expects just that.
        const std::string number = std::to_string(row * kCols + col) + ".5";
        out += "<table:table-cell office:value-type=\"float\" office:value=\"" + number +
               "\" calcext:value-type=\"float\"><text:p>" + number + "</text:p></table:table-cell>";
      } else {
        out += "<table:table-cell office:value-type=\"string\" calcext:value-type=\"string\"><text:p>item " +
               std::to_string(col) + " of row</text:p></table:table-cell>";
      }
    }
    out += "</table:table-row>";
  }
  return out += kOdsTail;
}

void BM_ReadOds_MillionCells(benchmark::State& state) {
  const std::string content = million_cell_content();
  const std::string file = ods_file(content);
  bench::time_opens(
      state, [&] { return xlsx::read_ods(file); },
      [&](const model::Workbook& workbook) {
        const model::Sheet& sheet = *workbook.sheets[0];
        bench::abort_if(sheet.cells.size() != std::size_t{kRows} * kCols, "cell count");
        bench::abort_if(sheet.cells.get(kRows - 1, 0)->value != core::Value::number((kRows - 1) * kCols + 0.5),
                        "last number");
      });
  // Counts the XML before zipping, not the package, so the rate tells how fast content is parsed.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(content.size()));
  state.counters["content_MB"] = static_cast<double>(content.size()) / 1e6;
  // Bytes / 1e3 / ms equals 10^6 bytes per second: 100,000,000 bytes in 500 ms give 200. This has
  // to follow time_opens, since nothing here sets read_ms and looking up an absent counter would
  // insert a zero to divide by.
  state.counters["content_MB_per_s"] = static_cast<double>(content.size()) / 1e3 / state.counters["read_ms"];
}
BENCHMARK(BM_ReadOds_MillionCells)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick for the two above: the cells one of them read (0 .xlsb, 1 .ods), saved as
// .xlsx and opened the same way.
void BM_ReadXlsx_SameCellsAs(benchmark::State& state) {
  std::string foreign;
  if (state.range(0) == 0) {
    std::vector<std::string> strings;
    foreign = xlsb_package({{"Data", million_cell_xlsb(strings)}}, &strings);
  } else {
    foreign = ods_file(million_cell_content());
  }
  auto source = state.range(0) == 0 ? xlsx::read_xlsb(foreign) : xlsx::read_ods(foreign);
  bench::abort_if(!source, "foreign read");
  auto saved = xlsx::write_xlsx(source->workbook, xlsx::XlsxVariant::Xlsx);
  bench::abort_if(!saved, "saved");
  const std::string package = std::move(saved->bytes);
  // A reference into source, which therefore has to live until the timed opens are done. Its cells
  // stay on the heap meanwhile.
  const model::Sheet& expected = *source->workbook.sheets[0];
  bench::time_opens(
      state, [&] { return xlsx::read_xlsx(package); },
      [&](const model::Workbook& workbook) {
        const model::Sheet& sheet = *workbook.sheets[0];
        bench::abort_if(sheet.cells.size() != expected.cells.size(), "cell count");
        // Compares with the source cell instead of a constant, because column 1 is a number in the
        // .xlsb cells and text in the .ods ones.
        bench::abort_if(sheet.cells.get(kRows - 1, 1)->value != expected.cells.get(kRows - 1, 1)->value, "last row");
      });
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows * kCols);
  state.counters["file_MB"] = static_cast<double>(package.size()) / 1e6;
}
BENCHMARK(BM_ReadXlsx_SameCellsAs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Rows of text repeated down the whole grid: refused from the counts, before any copy.
void BM_RefuseOds_GridFillingRepeats(benchmark::State& state) {
  // One short row element stands for 1,048,576 * 16,384 = 17,179,869,184 text cells, so the file
  // is tiny while its expansion would be enormous.
  const std::string file = ods_file(std::string(kOdsHead) +
                                    "<table:table-row table:number-rows-repeated=\"1048576\">"
                                    "<table:table-cell office:value-type=\"string\" table:number-columns-repeated="
                                    "\"16384\"><text:p>fill</text:p></table:table-cell></table:table-row>" +
                                    std::string(kOdsTail));
  for (auto _ : state) {
    auto imported = xlsx::read_ods(file);
    // A successful read fails the benchmark, and so does an error of another kind, which would
    // mean the repeat counts were not what stopped it.
    bench::abort_if(imported || imported.error().kind != xlsx::XlsxErrorKind::TooLarge, "refused");
  }
}
BENCHMARK(BM_RefuseOds_GridFillingRepeats)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace foreign_bench
