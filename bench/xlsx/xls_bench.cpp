// Opening a legacy .xls workbook: 62,500 rows of sixteen cells (numbers in MULRK and NUMBER
// records, shared strings, and two columns of one shared formula), 1,000,000 cells in all,
// read and stored. Reports wall time, the peak heap the open adds, and that the 125,000
// formula cells hold one formula object. Then the formula decoder alone, in formulas a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <string>

#include "../support/alloc_counter.hpp"
#include "../support/check.hpp"
#include "../support/timed_opens.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xls_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"
#include "xls/biff_formula.hpp"

namespace {

using namespace tabulon;

// Rows are written as 16-bit numbers, so this has to stay at or below 65,536. The formula texts
// checked below contain 62500 and change with it.
constexpr std::uint32_t kRows = 62'500;
constexpr std::uint32_t kStrings = 1'000;

// Little-endian, low byte first: 0x0600 becomes 00 06. Bits above the sixteenth are dropped
// silently, so callers keep their values in range.
void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void put_f64(std::string& out, double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  put32(out, static_cast<std::uint32_t>(bits));
  put32(out, static_cast<std::uint32_t>(bits >> 32));
}
// The length field has 16 bits and a BIFF8 record holds at most 8,224 bytes of payload; nothing
// here splits a longer one, so the caller must.
void record(std::string& out, std::uint16_t number, const std::string& payload) {
  put16(out, number);
  put16(out, static_cast<std::uint32_t>(payload.size()));
  out += payload;
}
// The six bytes that number, string and formula cells all start with: row, column and a cell
// format index of 0.
std::string cell(std::uint32_t row, std::uint32_t col) {
  std::string out;
  put16(out, row);
  put16(out, col);
  put16(out, 0);
  return out;
}

std::string workbook_stream() {
  std::string sst_head, strings;
  std::string globals;
  std::string bof;
  put16(bof, 0x0600);
  put16(bof, 5);
  bof += std::string(12, '\0');
  record(globals, 0x0809, bof);
  record(globals, 0x00E0, std::string(20, '\0'));
  // The shared strings, split between entries into CONTINUE records.
  std::string sst;
  // The table starts with two counts: the cells that refer to strings, four a row or 250,000, then
  // the distinct strings.
  put32(sst, kRows * 4);
  put32(sst, kStrings);
  std::string pieces;
  for (std::uint32_t i = 0; i < kStrings; ++i) {
    const std::string text = "text " + std::to_string(i);
    std::string entry;
    // An entry is a 16-bit character count, a flag byte of 0 for one byte a character, and the
    // text: "text 7" takes 2 + 1 + 6 = 9 bytes.
    put16(entry, static_cast<std::uint32_t>(text.size()));
    entry += '\0';
    entry += text;
    // Splitting before an entry that would not fit means no string crosses a record boundary,
    // where the format would want its flag byte repeated. The table is 10,898 bytes in all, so it
    // becomes two records.
    if (sst.size() + entry.size() > 8'000) {
      record(pieces, pieces.empty() ? 0x00FC : 0x003C, sst);
      sst.clear();
    }
    sst += entry;
  }
  record(pieces, pieces.empty() ? 0x00FC : 0x003C, sst);
  std::string sheet_entry;
  const std::size_t entry_size = 4 + 4 + 1 + 1 + 1 + 1 + 4;  // BOUNDSHEET8 with the name "Data"
  // The sheet's offset is stored ahead of the records it depends on, so it is computed from sizes:
  // 44 bytes so far, 16 for this entry, 10,906 of strings and 4 for the empty closing record give
  // 10,970. A record added to the globals after this point must be counted here.
  const std::size_t sheet_at = globals.size() + entry_size + pieces.size() + 4;
  put32(sheet_entry, static_cast<std::uint32_t>(sheet_at));
  sheet_entry += '\0';
  sheet_entry += '\0';
  sheet_entry += '\4';
  sheet_entry += '\0';
  sheet_entry += "Data";
  record(globals, 0x0085, sheet_entry);
  globals += pieces;
  record(globals, 0x000A, "");

  std::string sheet;
  std::string sheet_bof;
  put16(sheet_bof, 0x0600);
  put16(sheet_bof, 0x10);
  sheet_bof += std::string(12, '\0');
  record(sheet, 0x0809, sheet_bof);
  // A1*2+B1 written for the cell, as offsets: columns -14 and -13 of the formula's own.
  std::string shared;
  shared += '\x4C';
  put16(shared, 0);
  // The low byte is a signed column offset, 0xF2 being -14, and the two top bits mark row and
  // column as relative. From column 14 it reads A, from column 15 it reads B.
  put16(shared, 0xC000 | 0xF2);
  shared += '\x1E';
  put16(shared, 2);
  shared += '\x05';
  shared += '\x4C';
  put16(shared, 0);
  put16(shared, 0xC000 | 0xF3);
  shared += '\x03';
  for (std::uint32_t row = 0; row < kRows; ++row) {
    // One record for columns 0 to 4: the row, the first column, five pairs of format and value,
    // then the last column, which has to agree with the loop's bound.
    std::string mulrk;
    put16(mulrk, row);
    put16(mulrk, 0);
    for (std::uint32_t col = 0; col < 5; ++col) {
      put16(mulrk, 0);
      // An RK integer: the value sits above two flag bits, and bit 1 says it is an integer. Row 1,
      // column 2 stores 3 as 3 * 4 + 2 = 14.
      put32(mulrk, ((row + col) << 2) | 2);
    }
    put16(mulrk, 4);
    record(sheet, 0x00BD, mulrk);
    for (std::uint32_t col = 5; col < 10; ++col) {
      std::string number = cell(row, col);
      put_f64(number, row * 0.5 + col);
      record(sheet, 0x0203, number);
    }
    for (std::uint32_t col = 10; col < 14; ++col) {
      std::string label = cell(row, col);
      // Four string cells a row walk the table in order: row 0 takes strings 10 to 13, row 1 takes
      // 14 to 17. The modulo keeps the index inside the table.
      put32(label, (row * 4 + col) % kStrings);
      record(sheet, 0x00FD, label);
    }
    for (std::uint32_t col = 14; col < 16; ++col) {
      std::string formula = cell(row, col);
      put_f64(formula, 3.0 * row + col);
      put16(formula, 0x0008);
      put32(formula, 0);
      // The cell's own formula is five bytes that point to row 0, column 14, the cell where the
      // shared formula is stored. Both columns of each row carry the same pointer.
      put16(formula, 5);
      formula += '\x01';
      put16(formula, 0);
      put16(formula, 14);
      record(sheet, 0x0006, formula);
      // The shared formula's record comes directly after the formula record of the first cell that
      // uses it, so it is written once, here.
      if (row == 0 && col == 14) {
        std::string shrfmla(8, '\0');
        put16(shrfmla, static_cast<std::uint32_t>(shared.size()));
        shrfmla += shared;
        record(sheet, 0x04BC, shrfmla);
      }
    }
  }
  record(sheet, 0x000A, "");
  // Compares the offset computed in advance with where the sheet really begins, since a wrong one
  // would send the reader into the middle of another record.
  bench::abort_if(globals.size() != sheet_at, "sheet position");
  return globals + sheet;
}

// A compound file of 4096-byte sectors: the directory in sector 0, the FAT after it, then the
// stream.
std::string compound_file(const std::string& stream) {
  constexpr std::uint32_t kSector = 4096, kPerFat = kSector / 4;
  const std::uint32_t stream_sectors = static_cast<std::uint32_t>((stream.size() + kSector - 1) / kSector);
  // The FAT has an entry for the directory sector and for its own sectors as well as the stream's,
  // so its size depends on itself and is found by counting up. This stream fills 3,787 sectors,
  // and four FAT sectors give 4,096 entries for 1 + 4 + 3,787.
  std::uint32_t fat_sectors = 1;
  while (fat_sectors * kPerFat < 1 + fat_sectors + stream_sectors) ++fat_sectors;
  bench::abort_if(fat_sectors > 109, "the header holds the FAT sectors");
  std::string header;
  header += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(16, '\0');
  put16(header, 0x3E);
  put16(header, 4);
  put16(header, 0xFFFE);
  // Sector sizes are stored as powers of two: 12 for 4,096 bytes, and 6 for the 64-byte mini
  // sectors.
  put16(header, 12);
  put16(header, 6);
  header += std::string(6, '\0');
  put32(header, 1);
  put32(header, fat_sectors);
  put32(header, 0);
  put32(header, 0);
  // Streams shorter than this would belong in the mini stream. The workbook is far longer, so the
  // mini FAT fields that follow say there is none.
  put32(header, 4096);
  put32(header, 0xFFFFFFFE);
  put32(header, 0);
  put32(header, 0xFFFFFFFE);
  put32(header, 0);
  for (std::uint32_t i = 0; i < 109; ++i) put32(header, i < fat_sectors ? 1 + i : 0xFFFFFFFF);
  // With 4,096-byte sectors the header takes up a whole one, and sector 0 begins after it.
  header.resize(kSector, '\0');
  // Builds one 128-byte directory entry. Names must be ASCII, since each character is widened to
  // UTF-16 by adding a zero byte, and at most 31 characters long to leave room for the terminator.
  auto entry = [](std::string_view name, std::uint8_t type, std::uint32_t child, std::uint32_t start,
                  std::uint64_t size) {
    std::string out;
    for (char c : name) {
      out += c;
      out += '\0';
    }
    out.resize(64, '\0');
    // The length is in bytes and counts the terminator: "Workbook" gives 8 * 2 + 2 = 18.
    put16(out, static_cast<std::uint32_t>(name.size() * 2 + 2));
    out += static_cast<char>(type);
    out += '\1';
    put32(out, 0xFFFFFFFF);
    put32(out, 0xFFFFFFFF);
    put32(out, child);
    out.resize(116, '\0');
    put32(out, start);
    put32(out, static_cast<std::uint32_t>(size));
    put32(out, static_cast<std::uint32_t>(size >> 32));
    return out;
  };
  // The root's child is entry 1, the workbook stream, whose data begins after the directory and
  // the FAT sectors.
  std::string directory = entry("Root Entry", 5, 1, 0xFFFFFFFE, 0) +
                          entry("Workbook", 2, 0xFFFFFFFF, 1 + fat_sectors, stream.size());
  directory.resize(kSector, '\0');
  std::string fat;
  put32(fat, 0xFFFFFFFE);
  for (std::uint32_t i = 0; i < fat_sectors; ++i) put32(fat, 0xFFFFFFFD);
  // Stream sector i lies at 1 + fat_sectors + i, so its entry names the sector after that; with
  // four FAT sectors, sector 5 points to 6. The last one ends the chain.
  for (std::uint32_t i = 0; i < stream_sectors; ++i)
    put32(fat, i + 1 < stream_sectors ? 2 + fat_sectors + i : 0xFFFFFFFE);
  while (fat.size() < std::size_t{fat_sectors} * kSector) put32(fat, 0xFFFFFFFF);
  std::string body = stream;
  // Pads the last sector with zeros; the reader learns the true length from the directory entry.
  body.resize(std::size_t{stream_sectors} * kSector, '\0');
  return header + directory + fat + body;
}

void BM_ReadXls_MillionCells(benchmark::State& state) {
  const std::string file = compound_file(workbook_stream());
  bench::time_opens(
      state, [&] { return xlsx::read_xls(file); },
      [&](const model::Workbook& workbook) {
        const model::Sheet& sheet = *workbook.sheets[0];
        bench::abort_if(sheet.cells.size() != std::size_t{kRows} * 16, "cell count");
        const auto last = sheet.cells.get(kRows - 1, 15);
        // Column 15 looks 14 and 13 columns back, to B and C, which shows that the shared formula
        // was shifted for its cell.
        bench::abort_if(!last || !last->formula || last->formula->text != "B62500*2+C62500", "last formula");
        // Every formula cell holds the one shared formula.
        const model::FormulaPtr first = sheet.cells.formula_at(0, 14).formula;
        // Cells that all lacked a formula would also compare equal; the check of the last formula
        // above rules that out.
        for (std::uint32_t row = 0; row < kRows; ++row)
          for (std::uint32_t col = 14; col < 16; ++col)
            bench::abort_if(sheet.cells.formula_at(row, col).formula != first, "one formula object");
      });
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows * 16);
  state.counters["file_MB"] = static_cast<double>(file.size()) / 1e6;
  // Worked out from the row count, not measured: the loop above aborts if a formula cell holds
  // another object.
  state.counters["formula_cells_one_object"] = 2.0 * kRows;
}
BENCHMARK(BM_ReadXls_MillionCells)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick for the one above: the cells it read, saved as .xlsx and opened the same way.
void BM_ReadXlsx_SameCellsAsXls(benchmark::State& state) {
  auto source = xlsx::read_xls(compound_file(workbook_stream()));
  bench::abort_if(!source, "xls read");
  auto saved = xlsx::write_xlsx(source->workbook, xlsx::XlsxVariant::Xlsx);
  bench::abort_if(!saved, "saved");
  const std::string package = std::move(saved->bytes);
  bench::time_opens(
      state, [&] { return xlsx::read_xlsx(package); },
      [&](const model::Workbook& workbook) {
        const model::Sheet& sheet = *workbook.sheets[0];
        bench::abort_if(sheet.cells.size() != std::size_t{kRows} * 16, "cell count");
        const auto last = sheet.cells.get(kRows - 1, 15);
        // The same text as in the .xls benchmark, so the formula has to survive both the save and
        // the second read.
        bench::abort_if(!last || !last->formula || last->formula->text != "B62500*2+C62500", "last formula");
      });
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows * 16);
  state.counters["file_MB"] = static_cast<double>(package.size()) / 1e6;
}
BENCHMARK(BM_ReadXlsx_SameCellsAsXls)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg 0: A1*2+B1 (the shape of most cell formulas); 1: ROUND(SUM(A1:B10),2)*Data!C3+"x"&D4.
void BM_DecodeBiffFormula(benchmark::State& state) {
  std::string tokens;
  std::string expected;
  if (state.range(0) == 0) {
    tokens += '\x44';
    put16(tokens, 0);
    // Here the position is absolute, unlike in the shared formula above: row 0 and column 0 with
    // both relative bits set print as A1.
    put16(tokens, 0xC000);
    tokens += '\x1E';
    put16(tokens, 2);
    tokens += '\x05';
    tokens += '\x44';
    put16(tokens, 0);
    put16(tokens, 0xC001);
    tokens += '\x03';
    expected = "A1*2+B1";
  } else {
    tokens += '\x25';
    put16(tokens, 0);
    put16(tokens, 9);
    put16(tokens, 0xC000);
    put16(tokens, 0xC001);
    // The length is passed because the bytes contain zeros, which would end a plain literal early.
    // This token sums the area before it without a separate function call.
    tokens += std::string("\x19\x10\x00\x00", 4);
    tokens += '\x1E';
    put16(tokens, 2);
    tokens += '\x41';
    put16(tokens, 27);
    tokens += '\x3A';
    put16(tokens, 0);
    put16(tokens, 2);
    put16(tokens, 0xC002);
    tokens += '\x05';
    tokens += std::string("\x17\x01\x00x", 4);
    tokens += '\x03';
    tokens += '\x44';
    put16(tokens, 3);
    put16(tokens, 0xC003);
    tokens += '\x08';
    expected = "ROUND(SUM(A1:B10),2)*Data!C3+\"x\"&D4";
  }
  xlsx::XlsGlobals globals;
  globals.sheet_names = {"Data"};
  globals.supbooks = {xlsx::SupBook{{}, true, false}};
  // The sheet reference in the second formula uses index 0, which leads through this entry to the
  // first sheet name and prints as Data!C3.
  globals.xti = {{0, 0, 0}};
  // The result is checked once, ahead of the loop, so that turning it back into text is not timed.
  auto check = xlsx::decode_biff8_formula(tokens, {}, 0, 0, xlsx::XlsFormulaKind::Cell, globals);
  bench::abort_if(!check || check->to_text() != expected, "decoded formula");
  for (auto _ : state) {
    auto decoded = xlsx::decode_biff8_formula(tokens, {}, 0, 0, xlsx::XlsFormulaKind::Cell, globals);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeBiffFormula)->Arg(0)->Arg(1);

}  // namespace
