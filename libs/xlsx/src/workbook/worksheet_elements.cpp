// The worksheet's element table. Each reader and writer here only hands its element to the
// reader or writer of its kind (sheet_layout_reader.cpp, sheet_writer.cpp, sheet_data_writer.cpp,
// records/<kind>_reader.cpp and records/<kind>_writer.cpp).
#include "workbook/worksheet_elements.hpp"

#include <algorithm>
#include <iterator>

#include "tabulon/core/cell_ref.hpp"

namespace tabulon::xlsx {

namespace {

using W = WorksheetWriting;
using R = WorksheetReading;

// The adapters from here to the table share one signature so that their addresses fit its read
// column. Most of the helpers they call return nothing, so success is reported by the empty
// status; an element the helper makes nothing of therefore does not stop the worksheet from being
// read.
XlsxStatus read_properties(const XmlElement& el, R& r) {
  read_sheet_properties(el, r.ctx, r.sheet);
  return {};
}
XlsxStatus read_views(const XmlElement& el, R& r) {
  read_view(el, r.sheet);
  return {};
}
XlsxStatus read_sheet_format(const XmlElement& el, R& r) {
  read_format(el, r.sheet);
  return {};
}
XlsxStatus read_columns(const XmlElement& el, R& r) {
  read_cols(el, r.ctx, r.sheet);
  return {};
}
XlsxStatus read_protection(const XmlElement& el, R& r) {
  // The field is assigned only when the helper returns a protection, so an element that yields
  // none leaves the sheet's current value as it was instead of clearing it.
  if (auto protection = read_sheet_protection(el)) r.sheet.protection = std::move(protection);
  return {};
}
XlsxStatus read_protected_ranges(const XmlElement& el, R& r) {
  read_edit_ranges(el, r.sheet);
  return {};
}
XlsxStatus read_sheet_filter(const XmlElement& el, R& r) {
  // Unlike the protection above, the result is assigned as it comes, replacing whatever filter the
  // sheet held before.
  r.sheet.autofilter = read_autofilter(r.ctx, el);
  return {};
}
XlsxStatus read_merge_cells(const XmlElement& el, R& r) {
  read_merges(el, r.sheet);
  return {};
}
XlsxStatus read_cond_format(const XmlElement& el, R& r) {
  read_conditional_formatting(r.ctx, el, r.sheet, r.records);
  return {};
}
XlsxStatus read_data_validations(const XmlElement& el, R& r) {
  read_validations(el, r.sheet);
  return {};
}
XlsxStatus read_links(const XmlElement& el, R& r) {
  read_hyperlinks(r.ctx, el, r.sheet, r.records);
  return {};
}
XlsxStatus read_options(const XmlElement& el, R& r) {
  read_print_options(el, r.sheet.print);
  return {};
}
XlsxStatus read_page_margins(const XmlElement& el, R& r) {
  read_margins(el, r.sheet.print);
  return {};
}
XlsxStatus read_setup(const XmlElement& el, R& r) {
  read_page_setup(el, r.records, r.sheet.print);
  return {};
}
XlsxStatus read_headers(const XmlElement& el, R& r) {
  read_header_footer(el, r.ctx, r.sheet, r.sheet.print);
  return {};
}
XlsxStatus read_row_breaks(const XmlElement& el, R& r) {
  // Row and column breaks share one helper and differ only in the last index passed to it, so the
  // two bounds must not be swapped: a sheet has far more rows than columns.
  r.sheet.print.row_breaks = read_breaks(el, core::kLastRow);
  return {};
}
XlsxStatus read_col_breaks(const XmlElement& el, R& r) {
  r.sheet.print.col_breaks = read_breaks(el, core::kLastCol);
  return {};
}
// Only the part is named here: its anchors become pixels through the row heights, so it is
// read once they are in place.
XlsxStatus name_drawing(const XmlElement& el, R& r) {
  // The element holds only a relationship id, which is looked up among the worksheet's
  // relationships. With id "rId3", the target of the relationship "rId3" is queued. External
  // targets are passed over because they lie outside the package, and a missing or unmatched id
  // queues nothing and is no error.
  if (auto id = el.attr_raw("id"))
    for (const Relationship& rel : r.records.rels)
      if (rel.id == *id && !rel.external) r.drawings.push_back(rel.target);
  return {};
}
// The one reader here that passes on its helper's status, so a failure while reading tables
// reaches the caller.
XlsxStatus read_tables(const XmlElement& el, R& r) { return read_table_parts(r.ctx, el, r.sheet, r.records); }
XlsxStatus read_extensions(const XmlElement& el, R& r) {
  read_sheet_extensions(r.ctx, el, r.sheet, r.records);
  return {};
}

// The writers mirror the readers: each picks from the shared state what its helper needs and
// appends to the same output string, so the order of the calls is the order of the elements in the
// part.
void write_properties(W& w) { detail::write_sheet_properties(w.sheet, w.out); }
void write_dimension(W& w) { detail::write_dimension(w.sheet, w.prepared, w.out); }
void write_views(W& w) { detail::write_sheet_views(w.sheet, w.is_active, w.out); }
void write_format(W& w) { detail::write_sheet_format(w.sheet, w.out); }
void write_columns(W& w) { detail::write_cols(w.sheet, w.workbook.styles.size(), w.out); }
void write_data(W& w) {
  detail::write_sheet_data(w.workbook, w.sheet_index, w.prepared, w.package, w.out, detail::kCellsPerPiece, w.stream);
}
void write_protection(W& w) { detail::write_sheet_protection(w.sheet, w.out); }
void write_protected_ranges(W& w) { detail::write_protected_ranges(w.sheet, w.out); }
void write_filter(W& w) { detail::write_sheet_filter(w.sheet, w.package, w.out); }
void write_merge_cells(W& w) { detail::write_merges(w.sheet, w.out); }
// The priorities passed here are the same list that the extension writer gets below, so rules
// written in either place are numbered from one source.
void write_cond_formats(W& w) { detail::write_cond_formats(w.sheet, w.priorities, w.package, w.out); }
void write_validations(W& w) { detail::write_validations(w.sheet, w.out); }
void write_links(W& w) { detail::write_hyperlinks(w.sheet, w.rels, w.out); }
void write_options(W& w) { detail::write_print_options(w.sheet.print, w.out); }
void write_margins(W& w) { detail::write_page_margins(w.sheet.print, w.out); }
// In table order this is the first writer to call kept(), which adds the kept relationships.
// Hyperlinks come earlier and take their ids first; drawings, notes, tables and slicers take
// theirs afterwards. Calling kept() from an earlier writer would shift those ids.
void write_setup(W& w) { detail::write_page_setup(w.sheet.print, kept_page_setup_relationship_id(w.kept()), w.out); }
void write_headers(W& w) { detail::write_header_footer(w.sheet.print, w.out); }
void write_row_breaks(W& w) { detail::write_row_breaks(w.sheet.print, w.out); }
void write_col_breaks(W& w) { detail::write_col_breaks(w.sheet.print, w.out); }
void write_drawing(W& w) { detail::write_drawing(w.workbook, w.sheet_index, w.kept(), w.package, w.rels, w.out); }
void write_notes(W& w) { detail::write_notes(w.sheet_index, w.sheet, w.package, w.rels, w.kept(), w.out); }
void write_tables(W& w) { detail::write_table_parts(w.sheet, w.package, w.rels, w.kept(), w.out); }
void write_extensions(W& w) {
  // The slicers go first because their text is handed to the extension list, which is written as
  // one element by the next call.
  const std::string slicers = detail::write_sheet_slicers(w.workbook, w.sheet_index, w.package, w.rels);
  detail::write_sheet_ext_list(w.sheet, w.priorities, slicers, w.out);
}

// Elements without a reader or writer are dropped when read; those kept are written back where
// they stood. The cell data is read while the part is inflated (sheet_rows.hpp), never here;
// notes are read from the worksheet's relationships.
constexpr WorksheetElement kWorksheetElements[] = {
    {"sheetPr", read_properties, write_properties},
    {"dimension", nullptr, write_dimension},
    {"sheetViews", read_views, write_views},
    {"sheetFormatPr", read_sheet_format, write_format},
    {"cols", read_columns, write_columns},
    {"sheetData", nullptr, write_data},
    {"sheetCalcPr"},
    {"sheetProtection", read_protection, write_protection},
    {"protectedRanges", read_protected_ranges, write_protected_ranges},
    {"scenarios"},
    {"autoFilter", read_sheet_filter, write_filter},
    {"sortState"},
    {"dataConsolidate"},
    {"customSheetViews"},
    {"mergeCells", read_merge_cells, write_merge_cells},
    {"phoneticPr"},
    {"conditionalFormatting", read_cond_format, write_cond_formats},
    {"dataValidations", read_data_validations, write_validations},
    {"hyperlinks", read_links, write_links},
    {"printOptions", read_options, write_options},
    {"pageMargins", read_page_margins, write_margins},
    {"pageSetup", read_setup, write_setup},
    {"headerFooter", read_headers, write_headers},
    {"rowBreaks", read_row_breaks, write_row_breaks},
    {"colBreaks", read_col_breaks, write_col_breaks},
    {"customProperties", nullptr, nullptr, true},
    {"cellWatches"},
    {"ignoredErrors"},
    {"smartTags"},
    {"drawing", name_drawing, write_drawing},
    {"legacyDrawing", nullptr, write_notes},
    {"legacyDrawingHF"},
    {"drawingHF"},
    {"picture", nullptr, nullptr, true},
    {"oleObjects", nullptr, nullptr, true},
    {"controls", nullptr, nullptr, true},
    {"webPublishItems"},
    {"tableParts", read_tables, write_tables},
    {"extLst", read_extensions, write_extensions},
};

}  // namespace

// The first call writes parts into the package and adds relationships, so the result is stored and
// later calls only return it; running the write again would repeat those effects. The reference
// points into this object and must not outlive it.
const KeptPartsContext& WorksheetWriting::kept() {
  if (!kept_parts) kept_parts = write_sheet_kept_parts(workbook, sheet, rels, package);
  return *kept_parts;
}

// The table is a constant with static storage, so the span and the pointers handed out below stay
// valid for the whole run.
std::span<const WorksheetElement> worksheet_elements() { return kWorksheetElements; }

// A plain scan in table order with an exact, case-sensitive comparison: "sheetData" is found,
// "SheetData" is not. The name must come without a namespace prefix, as the table holds none.
const WorksheetElement* find_worksheet_element(std::string_view name) {
  const auto it = std::find_if(std::begin(kWorksheetElements), std::end(kWorksheetElements),
                               [&](const WorksheetElement& element) { return element.name == name; });
  return it == std::end(kWorksheetElements) ? nullptr : &*it;
}

// An unknown name answers false, just like a known element whose entry leaves the flag at its
// default: "controls" gives true, "sheetCalcPr" gives false.
bool is_kept_worksheet_element(std::string_view name) {
  const WorksheetElement* element = find_worksheet_element(name);
  return element != nullptr && element->kept;
}

}  // namespace tabulon::xlsx
