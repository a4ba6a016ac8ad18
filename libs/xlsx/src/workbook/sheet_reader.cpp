// A worksheet part: its rows read ahead (sheet_rows.hpp), then its other elements, each by
// the reader the worksheet's element table names for it, its notes and its drawings.
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "workbook/read_context.hpp"
#include "workbook/sheet_rows.hpp"
#include "workbook/worksheet_elements.hpp"

namespace tabulon::xlsx {

XlsxResult<model::Sheet> finish_worksheet(WorkbookReadContext& ctx, std::string_view part, WorksheetRows& read) {
  if (read.failure) std::rethrow_exception(read.failure);
  if (read.own_warnings) {
    for (std::string& warning : read.warnings) ctx.warn(std::move(warning));
    read.reader->warn_into(ctx.warnings);
  }
  model::Sheet& sheet = read.sheet;
  std::optional<SheetReader>& reader = read.reader;
  auto& rows = *read.rows;
  if (!rows) return std::unexpected(rows.error());
  XlsxResult<XmlElement>& root = rows->root;
  const std::optional<XlsxError>& zip_damage = rows->zip_damage;
  const std::string& sheet_name = sheet.name;
  if (zip_damage && root) root = std::unexpected(*zip_damage);  // whole-looking XML is still cut
  if (!root) {
    const XlsxError& fault = zip_damage ? *zip_damage : root.error();
    ctx.warn("sheet \"" + sheet_name + "\" is damaged (" + fault.display() + "); kept " +
             std::to_string(reader->rows_seen()) + " rows");
  } else if (rows->cut_short) {
    // What was read stays, but a save would drop the rest: the user has to know.
    ctx.warn("sheet \"" + sheet_name + "\" is damaged (its text ends early); kept " +
             std::to_string(reader->rows_seen()) + " rows");
  }
  if (reader->dropped() != 0) {
    ctx.warn("sheet \"" + sheet_name + "\": " + std::to_string(reader->dropped()) +
             " cells or rows outside the 1,048,576 × 16,384 grid were dropped");
  }
  if (!root) {
    reader->apply_row_heights();
    return std::move(sheet);
  }
  auto rels = read_part_relationships(ctx.package, part);
  if (!rels) return std::unexpected(rels.error());
  SheetRecordState records{*rels, &*root};
  WorksheetReading reading{ctx, sheet, records, {}};
  // In the file's order, which a damaged file may not keep: each element is read where it stands.
  for (const XmlElement& el : root->children) {
    const WorksheetElement* element = find_worksheet_element(el.name);
    if (element == nullptr || element->read == nullptr) continue;
    if (auto done = element->read(el, reading); !done) return std::unexpected(done.error());
  }
  if (auto notes = read_notes(ctx, sheet, *rels); !notes) return std::unexpected(notes.error());
  ctx.value_links = reader->take_value_links();
  reader->apply_row_heights();
  // Anchors become pixels through the row heights, so drawings come after them.
  for (const std::string& drawing : reading.drawings)
    if (auto drawn = read_drawing(ctx, drawing, sheet); !drawn) return std::unexpected(drawn.error());
  return std::move(sheet);
}

XlsxResult<model::Sheet> read_worksheet(WorkbookReadContext& ctx, std::string_view part, std::string name) {
  auto rows = read_worksheet_rows(ctx, part, std::move(name), false);
  return finish_worksheet(ctx, part, *rows);
}

}  // namespace tabulon::xlsx
