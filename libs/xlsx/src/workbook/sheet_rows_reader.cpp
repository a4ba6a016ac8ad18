// A worksheet's rows read in one pass, streamed while the part is inflated (or whole, for
// text that is not UTF-8 as it stands), after a reading in pieces where that pays; and the rows
// of every sheet read at once on the pool.
#include "workbook/sheet_rows.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "workbook/read_pool.hpp"
#include "xml/xml_input.hpp"
#include "xml/xml_stream.hpp"

namespace tabulon::xlsx {

namespace {

// The end of the last whole row element in a sheet cut off part-way, so a half row (a number
// missing its last digits) never reads as a whole one; 0 when no row ended.
std::size_t end_of_last_row(std::string_view xml) {
  for (std::size_t at = xml.rfind("row>"); at != std::string_view::npos && at > 0;
       at = xml.rfind("row>", at - 1)) {
    std::size_t i = at;
    if (xml[i - 1] == ':') {  // a prefixed end tag, </x:row>
      --i;
      while (i > 0 && xml[i - 1] != '/' && xml[i - 1] != '<' && xml[i - 1] != '>') --i;
    }
    if (i >= 2 && xml[i - 1] == '/' && xml[i - 2] == '<') return at + 4;
  }
  return 0;
}

// The part inflated whole (or the short part already read), then parsed: for text that is
// not UTF-8 as it stands.
XlsxResult<SheetRead> read_rows_whole(WorkbookReadContext& ctx, std::string_view part, SheetReader& reader,
                                      std::optional<std::string> short_part) {
  // Compressed data cut off or damaged part-way still gives the rows inflated before the fault.
  std::string salvaged;
  SheetRead out;
  if (!short_part) {
    auto bytes = read_part_bytes(ctx.package, part, kMaxPartBytes, &salvaged);
    if (!bytes) {
      if (bytes.error().kind != XlsxErrorKind::Zip || salvaged.empty()) return std::unexpected(bytes.error());
      out.zip_damage = bytes.error();
      salvaged.resize(end_of_last_row(salvaged));
    } else if (!*bytes) {
      return std::unexpected(XlsxError::spreadsheet("missing part " + std::string(part)));
    } else {
      short_part = std::move(**bytes);
    }
  }
  out.root = parse_xml(
      out.zip_damage ? salvaged : *short_part, kRowElement, [&](XmlElement&& row) { return reader.read_row(row); },
      [&](const XmlElement& child) { return reader.keep_row_child(child); }, &out.cut_short);
  return out;
}

// One pass over the part while it is inflated: only the construct being read is held, never
// the whole text. `counted_before` are bytes an abandoned reading of the part counted.
XlsxResult<SheetRead> read_rows_streamed(WorkbookReadContext& ctx, std::string_view part, SheetReader& reader,
                                         std::uint64_t counted_before) {
  XmlStreamParser parser(
      kRowElement, [&](XmlElement&& row) { return reader.read_row(row); },
      [&](const XmlElement& child) { return reader.keep_row_child(child); });
  StreamedPart streamed =
      stream_part_xml(ctx.package, part, kMaxPartBytes, parser, counted_before, ctx.options.stream_bytes);
  if (streamed.not_utf8) return read_rows_whole(ctx, part, reader, std::move(streamed.whole_bytes));
  SheetRead out;
  if (!streamed.read) {
    // The rows inflated before damage are kept; damage before any byte loses the part.
    if (streamed.read.error().kind != XlsxErrorKind::Zip || streamed.inflated == 0)
      return std::unexpected(streamed.read.error());
    out.zip_damage = streamed.read.error();
    return out;
  }
  if (!*streamed.read) return std::unexpected(XlsxError::spreadsheet("missing part " + std::string(part)));
  out.root = streamed.parse_fault ? XlsxResult<XmlElement>(std::unexpected(*streamed.parse_fault)) : parser.finish();
  out.cut_short = !streamed.parse_fault && parser.cut_short();
  return out;
}

}  // namespace

std::shared_ptr<WorksheetRows> read_worksheet_rows(WorkbookReadContext& ctx, std::string_view part, std::string name,
                                                   bool own_warnings) {
  auto out = std::make_shared<WorksheetRows>();
  out->own_warnings = own_warnings;
  out->sheet = model::Sheet(std::move(name));
  model::Sheet& sheet = out->sheet;
  std::optional<SheetReader>& reader = out->reader;
  reader.emplace(ctx, sheet);
  if (own_warnings) reader->warn_into(out->warnings);
  std::uint64_t counted = 0;
  auto& rows = out->rows;
  rows = read_rows_in_pieces(ctx, part, sheet, *reader, counted);
  if (!rows || !*rows) {
    // Anything the pieces left is thrown away; one pass reads the part from its start.
    const std::string sheet_name = sheet.name;
    sheet = model::Sheet(sheet_name);
    reader.emplace(ctx, sheet);
    if (own_warnings) reader->warn_into(out->warnings);
    rows = read_rows_streamed(ctx, part, *reader, counted);
  }
  return out;
}

std::vector<std::shared_ptr<WorksheetRows>> read_worksheets_rows(WorkbookReadContext& ctx,
                                                                 std::span<const WorksheetToRead> sheets) {
  std::vector<std::shared_ptr<WorksheetRows>> out(sheets.size());
  std::atomic<std::size_t> done = 0;
  ctx.worksheet_bytes = 0;
  for (const WorksheetToRead& sheet : sheets) ctx.worksheet_bytes += part_declared_size(ctx.package, sheet.part).value_or(0);
  // Below this the cells grow each heap by less than its growing in large steps costs (about
  // 2 ms of a small book's open).
  constexpr std::uint64_t kHeapsGrownFrom = std::uint64_t{32} << 20;
  // From this on the heaps ask for 2 MiB pages too. Below it a worker's share of the cells
  // fills few of them, each cleared whole: opens of 35 and 70 MB of sheet text took 3-4%
  // longer, and one of 365 MB 2-3% less.
  constexpr std::uint64_t kLargePagesFrom = std::uint64_t{160} << 20;
  if (ctx.worksheet_bytes >= kHeapsGrownFrom)
    ctx.pool->grow_heaps(ctx.worksheet_bytes >= kLargePagesFrom ? ReadPool::HeapPages::Large : ReadPool::HeapPages::Small);
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    ctx.pool->add_task([&, i] {
      // An exception must not escape a worker; it is thrown where the sheet is finished.
      try {
        out[i] = read_worksheet_rows(ctx, sheets[i].part, sheets[i].name, true);
      } catch (...) {
        out[i] = std::make_shared<WorksheetRows>();
        out[i]->failure = std::current_exception();
      }
      ++done;
    });
  }
  ctx.pool->work_until([&] { return done == sheets.size(); });
  return out;
}

}  // namespace tabulon::xlsx
