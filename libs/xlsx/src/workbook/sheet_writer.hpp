// The worksheet part writer and its cell data, used by the workbook writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/workbook.hpp"
#include "package/package_writer.hpp"
#include "passthrough/passthrough.hpp"

namespace tabulon::xlsx {
struct PivotWriteState;
}  // namespace tabulon::xlsx

namespace tabulon::xlsx::detail {

/// Most positions of one spill area visited when its spilled cells are gathered.
inline constexpr std::size_t kMaxSpillPositions = 1'000'000;

/// Cells written that the store does not hold: table header names and spilled values.
struct PreparedCells {
  std::map<core::CellRef, std::string> header_names;
  std::map<core::CellRef, core::Value> spilled;
};

[[nodiscard]] PreparedCells prepare_sheet_cells(const model::Sheet& sheet, PackageWriter& package);

/// The stored cells a row piece of the cell data holds, about: a sheet of more is written in
/// pieces side by side.
inline constexpr std::size_t kCellsPerPiece = 16'384;

/// Appends the `sheetData` element, in pieces of about `cells_per_piece` stored cells (0: in
/// one); the text does not depend on the pieces. With a `stream`, `out` and the text after it
/// are handed to it as they are made, and `out` keeps only the last few rows.
void write_sheet_data(const model::Workbook& workbook, std::size_t sheet_index,
                      const PreparedCells& prepared, PackageWriter& package, std::string& out,
                      std::size_t cells_per_piece = kCellsPerPiece, EntryDeflater* stream = nullptr);

/// The writers of the worksheet's elements, called in the worksheet's order from its element
/// table (worksheet_elements.cpp); each appends nothing when the sheet has no such element.
/// Those before the cell data are in sheet_writer.cpp, the records after it one file per
/// record kind (records/<kind>_writer.cpp).
void write_sheet_properties(const model::Sheet& sheet, std::string& out);
void write_dimension(const model::Sheet& sheet, const PreparedCells& prepared, std::string& out);
void write_sheet_views(const model::Sheet& sheet, bool is_active, std::string& out);
void write_sheet_format(const model::Sheet& sheet, std::string& out);
void write_cols(const model::Sheet& sheet, std::size_t style_count, std::string& out);
void write_sheet_protection(const model::Sheet& sheet, std::string& out);
void write_protected_ranges(const model::Sheet& sheet, std::string& out);
void write_sheet_filter(const model::Sheet& sheet, PackageWriter& package, std::string& out);
void write_merges(const model::Sheet& sheet, std::string& out);
void write_validations(const model::Sheet& sheet, std::string& out);
void write_hyperlinks(const model::Sheet& sheet, Relationships& rels, std::string& out);
void write_print_options(const model::PrintSettings& print, std::string& out);
void write_page_margins(const model::PrintSettings& print, std::string& out);
/// `printer_settings_id`: the relationship of the kept printer settings.
void write_page_setup(const model::PrintSettings& print, const std::optional<std::string>& printer_settings_id,
                      std::string& out);
void write_header_footer(const model::PrintSettings& print, std::string& out);
void write_row_breaks(const model::PrintSettings& print, std::string& out);
void write_col_breaks(const model::PrintSettings& print, std::string& out);
/// The `ext` element of the sheet's sparklines, or nothing without one.
void write_sparkline_groups(const model::Sheet& sheet, std::string& out);

/// Appends the closing extension list: solid data bars and sparklines.
void write_sheet_ext_list(const model::Sheet& sheet, const std::vector<std::uint32_t>& priorities,
                          std::string_view slicers, std::string& out);

/// The table whose header row and columns hold the sheet's AutoFilter: the file keeps that
/// filter as the table's own.
[[nodiscard]] std::optional<std::size_t> table_holding_sheet_filter(const model::Sheet& sheet);
/// The criteria a table's `autoFilter` is written with: its own, and the sheet's AutoFilter's
/// when that lies inside it, counted from the table's first column.
[[nodiscard]] std::vector<model::ColumnCriterion> table_filter_criteria(const model::Sheet& sheet,
                                                                         std::size_t table_index);
/// The table a slicer's column lies in, when the sheet holds it and it is written; a slicer
/// without one is not written.
[[nodiscard]] const model::Table* slicer_table(const model::Sheet& sheet, const model::Slicer& slicer);
/// Whether a slicer is saved: its table column is (`slicer_table`), or its PivotTable is on
/// the sheet and computed from this workbook.
[[nodiscard]] bool slicer_written(const model::Sheet& sheet, const model::Slicer& slicer);
/// The workbook-wide names of a sheet's slicer (by position) and of its cache, given on first
/// asking.
const std::pair<std::string, std::string>& slicer_names(const model::Workbook& workbook, std::size_t sheet_index,
                                                        std::size_t position, PackageWriter& package);
/// The slicer part and cache parts of a sheet's slicers (after its tables), and the `ext`
/// element that lists them, or nothing without slicers.
[[nodiscard]] std::string write_sheet_slicers(const model::Workbook& workbook, std::size_t sheet_index,
                                              PackageWriter& package, Relationships& rels);
/// The caches of the PivotTable slicers the sheets named, once the PivotTables' caches are
/// numbered; `sheet_ids` gives each sheet's id in the workbook part.
void write_pivot_slicer_caches(const PivotWriteState& pivots, std::span<const std::uint32_t> sheet_ids,
                               const model::Workbook& workbook, PackageWriter& package);
/// The workbook's `ext` elements listing the slicer caches written, or nothing.
[[nodiscard]] std::string slicer_caches_xml(const PackageWriter& package, Relationships& workbook_rels);
/// The defined names the slicer caches written go by.
[[nodiscard]] std::string slicer_cache_names_xml(const PackageWriter& package);
/// The `autoFilter` element of a sheet or a table; colour filters add differential formats.
[[nodiscard]] std::string write_auto_filter(const core::RangeRef& range,
                                            const std::vector<model::ColumnCriterion>& criteria,
                                            PackageWriter& package);
/// Dense priorities 1, 2, ... of the sheet's conditional formats, in stored-priority order.
[[nodiscard]] std::vector<std::uint32_t> cond_format_priorities(const model::Sheet& sheet);
/// One `cfRule` element; differential formats go into the package's list.
[[nodiscard]] std::string write_cf_rule(const model::CondFormat& format, std::uint32_t priority,
                                        PackageWriter& package);
/// The `conditionalFormatting` elements of the formats that have ranges.
void write_cond_formats(const model::Sheet& sheet, const std::vector<std::uint32_t>& priorities,
                        PackageWriter& package, std::string& out);
/// The identifier that ties a solid data bar to its 2010 extension rule.
[[nodiscard]] std::string x14_rule_id(std::uint32_t priority);
/// The `ext` element of the sheet's solid data bars, or nothing without one.
[[nodiscard]] std::string solid_data_bar_extension(const model::Sheet& sheet,
                                                   const std::vector<std::uint32_t>& priorities);

/// False for a table that a file cannot hold: a totals row and no other row.
[[nodiscard]] bool table_written(const model::Table& table);
/// One name per column of the table's range: the stored one when not blank, else
/// "Column{k}", repeats (ignoring case) numbered 2, 3, ...
[[nodiscard]] std::vector<std::string> table_column_names(const model::Table& table);
/// The file extension of a picture: from its media type, else from its first bytes, else png.
[[nodiscard]] std::string_view sniff_image_type(std::string_view mime, std::string_view data);
/// The media type an extension of `sniff_image_type` is registered with.
[[nodiscard]] std::string_view image_mime_for_ext(std::string_view ext);
/// A value as a file stores it: an array by its top-left element, errors other programs do
/// not know as ones they do (#SPILL! and #CALC! as #VALUE!, #CIRC! as 0).
[[nodiscard]] core::Value stored_value_form(const core::Value& value);
/// Writes each floating picture with bytes as a media part, each chart as a chart part (an
/// extended one with its style and colour parts), the drawing part anchoring them and the
/// shapes, then the kept twins of the sheet's controls, and appends the `drawing` element;
/// nothing without any of them. A chart's part relates its kept theme override.
void write_drawing(const model::Workbook& workbook, std::size_t sheet_index, const KeptPartsContext& kept,
                   PackageWriter& package, Relationships& rels, std::string& out);
/// The attribute of a drawing object's `cNvPr` that keeps it hidden; empty for a shown one.
[[nodiscard]] inline const char* hidden_attribute(bool hidden) noexcept { return hidden ? " hidden=\"1\"" : ""; }
/// The pen width of an ink stroke from its fill (red channel; 2 for a fill not RGB); none
/// past 40 pixels.
[[nodiscard]] std::optional<std::uint32_t> ink_pen_width(const model::Color& fill);
/// One `xdr:sp` element holding an ink stroke as a custom path, or nothing when the shape is
/// not a stroke that can be written so (it is then written as a preset shape).
[[nodiscard]] std::string write_ink_shape(const model::Shape& shape, const model::Theme& theme, std::size_t id,
                                          const std::string& xfrm);
/// A colour as `<a:srgbClr>` (theme colours resolved); empty for automatic.
[[nodiscard]] std::string srgb_color_xml(const model::Color& color, const model::Theme& theme);
/// Whether a link's target is an address outside the workbook (a scheme, "mailto:", a share).
[[nodiscard]] bool looks_external(std::string_view target);
/// One `xdr:sp` element: name, click link (`link_id`, its relationship; empty: none), preset
/// geometry, fill, outline and text of a shape; `xfrm` is its size. A shape without a name of
/// its own is named by its kind and its id, which its place in the stack does not change.
[[nodiscard]] std::string write_preset_shape(const model::Shape& shape, const model::Theme& theme,
                                             std::size_t id, const std::string& link_id, const std::string& xfrm);
/// Writes the comments part, the threaded-comments part (when a comment is threaded) and the
/// note drawing of the sheet (merged with its kept drawing), and appends the `legacyDrawing`
/// element; without comments only the kept drawing, if any.
void write_notes(std::size_t sheet_index, const model::Sheet& sheet, PackageWriter& package,
                 Relationships& rels, const KeptPartsContext& kept, std::string& out);
/// The person part of the authors of threaded comments, by index in `persons`.
[[nodiscard]] std::string persons_xml(const std::vector<std::string>& persons);
/// Writes a part per table (relating its kept query table) and appends the `tableParts` element.
void write_table_parts(const model::Sheet& sheet, PackageWriter& package, Relationships& rels,
                       const KeptPartsContext& kept, std::string& out);

/// The ranges of an `sqref`, separated by one space.
[[nodiscard]] std::string reference_list_text(const std::vector<core::RangeRef>& ranges);
/// A validation formula as a file carries it: a quoted list as written, else converted.
[[nodiscard]] std::string validation_formula_text(std::string_view text);
/// The file name of a comparison operator ("greaterThan").
[[nodiscard]] std::string_view comparison_operator_name(model::ValidationOp op);

/// Row heights: pixels to points, two decimals.
[[nodiscard]] double points_from_pixels(double pixels);
/// Column widths: pixels to characters of a 7-pixel digit.
[[nodiscard]] double width_from_pixels(float pixels);

/// The worksheet part, deflated as it is made; dependent parts and relationships go into
/// `package` and `rels`.
[[nodiscard]] XlsxResult<DeflatedEntry> write_sheet_part(const model::Workbook& workbook,
                                           std::size_t sheet_index, bool is_active,
                                           PackageWriter& package, Relationships& rels);

}  // namespace tabulon::xlsx::detail
