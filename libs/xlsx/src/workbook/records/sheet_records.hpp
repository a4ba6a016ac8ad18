// Readers of the worksheet's elements other than the cell data: those before it
// (sheet_layout_reader.cpp) and the records after it, one file per record kind
// (records/<kind>_reader.cpp). They fill one sheet under construction; the worksheet's
// element table (workbook/worksheet_elements.cpp) calls each under its element's name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/read_context.hpp"
#include "xml/text_numbers.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

/// Most hyperlink cells stored from one worksheet, over all of its `hyperlinks` elements: a
/// link in every cell of a full column. The count of links a file holds is bounded by its
/// bytes; this bounds what one link over a large range expands to.
inline constexpr std::uint64_t kMaxHyperlinkCells = 1'048'576;


/// What the record readers of one worksheet share.
struct SheetRecordState {
  std::span<const Relationship> rels;  ///< the worksheet's relationships
  const XmlElement* root = nullptr;    ///< the worksheet element (for `sheetPr` read late)
  /// (extension id, index in `cond_formats`) of rules that a 2010 extension may complete.
  std::vector<std::pair<std::string, std::size_t>> cf_extension_ids;
  std::uint64_t hyperlink_cells = 0;
  bool hyperlinks_capped = false;
};

/// Whether a boolean attribute is present and true.
inline bool is_true(const XmlElement& el, std::string_view key) {
  return el.attr_bool(key) == std::optional<bool>(true);
}
/// Whether a boolean attribute is present and false.
inline bool is_false(const XmlElement& el, std::string_view key) {
  return el.attr_bool(key) == std::optional<bool>(false);
}
/// A number attribute, when it reads as a finite number.
inline std::optional<double> attr_f64_first(const XmlElement& el, std::string_view key) {
  auto raw = el.attr_raw(key);
  return raw ? read_finite(*raw) : std::nullopt;
}
/// An attribute's raw text, empty when absent.
inline std::string text_attr(const XmlElement& el, std::string_view key) {
  return std::string(el.attr_raw(key).value_or(""));
}

/// The ranges among the white-space separated references of an `sqref` text.
[[nodiscard]] std::vector<core::RangeRef> collect_ranges(std::string_view text);
/// A comparison operator name; a missing or unknown one is Between.
[[nodiscard]] model::ValidationOp parse_comparison_operator(std::optional<std::string_view> text);
/// The stored password verifier of a protection element; `prefix` starts the attribute names
/// ("workbook" gives `workbookHashValue`).
[[nodiscard]] std::optional<model::PasswordHash> read_password_hash(const XmlElement& el,
                                                                    std::string_view prefix);
/// None when the element does not protect the sheet.
[[nodiscard]] std::optional<model::SheetProtection> read_sheet_protection(const XmlElement& el);
/// None without a readable `ref`; date filters are dropped with a warning.
[[nodiscard]] std::optional<model::AutoFilter> read_autofilter(WorkbookReadContext& ctx,
                                                               const XmlElement& el);
/// None without a readable range.
[[nodiscard]] std::optional<model::Validation> read_data_validation(const XmlElement& el);

/// The tab colour of `sheetPr`.
void read_sheet_properties(const XmlElement& el, WorkbookReadContext& ctx, model::Sheet& sheet);
/// The first `sheetView` of `sheetViews`: display flags, zoom, frozen or split panes, the
/// active cell.
void read_view(const XmlElement& views, model::Sheet& sheet);
/// The default row height and column width of `sheetFormatPr`.
void read_format(const XmlElement& fmt, model::Sheet& sheet);
/// The column settings of `cols`, kept only for columns that differ from the default.
void read_cols(const XmlElement& cols, WorkbookReadContext& ctx, model::Sheet& sheet);

/// Merged ranges of a `mergeCells` element.
void read_merges(const XmlElement& el, model::Sheet& sheet);
/// Hyperlinks of a `hyperlinks` element, at most kMaxHyperlinkCells cells per sheet.
void read_hyperlinks(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet,
                     SheetRecordState& state);
/// `printOptions`.
void read_print_options(const XmlElement& el, model::PrintSettings& print);
/// `pageMargins`.
void read_margins(const XmlElement& el, model::PrintSettings& print);
/// `pageSetup`; a printer settings part is named through the worksheet's relationships.
void read_page_setup(const XmlElement& el, const SheetRecordState& state, model::PrintSettings& print);
/// `headerFooter`.
void read_header_footer(const XmlElement& el, WorkbookReadContext& ctx, const model::Sheet& sheet,
                        model::PrintSettings& print);
/// The break positions of `rowBreaks` or `colBreaks`, each at most `last`.
[[nodiscard]] std::vector<std::uint32_t> read_breaks(const XmlElement& el, std::uint32_t last);
/// The editable ranges of a `protectedRanges` element.
void read_edit_ranges(const XmlElement& el, model::Sheet& sheet);
/// The rules of a `dataValidations` element.
void read_validations(const XmlElement& el, model::Sheet& sheet);
/// The sparklines of a 2010 `sparklineGroups` extension.
void read_sparkline_groups(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet);

/// Appends the rules of a `conditionalFormatting` element.
void read_conditional_formatting(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet,
                                 SheetRecordState& state);
/// Completes data bars from a 2010 `conditionalFormattings` extension: their solid fill.
void merge_conditional_format_extensions(WorkbookReadContext& ctx, const XmlElement& el,
                                         model::Sheet& sheet, const SheetRecordState& state);

/// Reads the tables a `tableParts` element names. Errors: a table part over a size limit.
[[nodiscard]] XlsxStatus read_table_parts(WorkbookReadContext& ctx, const XmlElement& el,
                                          model::Sheet& sheet, const SheetRecordState& state);

/// The sheet's notes from its comments parts, then which of them stay shown. Errors: a
/// part over a size limit.
/// A DrawingML colour choice (`srgbClr`, `sysClr`, `schemeClr`) among the element's children.
[[nodiscard]] std::optional<model::Color> drawing_color(const XmlElement& el);
/// A shape element as an ink stroke with the given anchor, when it is in the exact form
/// strokes are written in; nothing otherwise.
[[nodiscard]] std::optional<model::Shape> read_ink_shape(const XmlElement& el, const model::Anchor& anchor);
/// A shape element (with `spPr`) as a model shape; anchor and id are the caller's.
[[nodiscard]] model::Shape read_preset_shape(const XmlElement& el);
/// The floating pictures and shapes of a drawing part, anchored through the sheet's row and column
/// sizes (in place by then). A picture that cannot be read, or past the workbook's picture
/// budget, is skipped with a warning; only a failing drawing part fails.
[[nodiscard]] XlsxStatus read_drawing(WorkbookReadContext& ctx, std::string_view part, model::Sheet& sheet);
[[nodiscard]] XlsxStatus read_notes(WorkbookReadContext& ctx, model::Sheet& sheet,
                                    std::span<const Relationship> rels);

/// The extensions of the worksheet's `extLst`: validations, data-bar fills, sparklines.
void read_sheet_extensions(WorkbookReadContext& ctx, const XmlElement& el, model::Sheet& sheet,
                           const SheetRecordState& state);

/// The slicers of a sheet's slicer list, with their captions and button columns; their table
/// columns wait for `finish_slicers`, their places for the drawing (`place_slicer`).
void read_slicer_list(WorkbookReadContext& ctx, const XmlElement& list, model::Sheet& sheet,
                      const SheetRecordState& state);
/// Places the slicer a drawing frame's graphic names; false when it names none.
bool place_slicer(WorkbookReadContext& ctx, const XmlElement& graphic_data, const model::Anchor& anchor,
                  model::Sheet& sheet);
/// Gives each slicer read the table column its cache names and the selection the table's
/// filter holds there; one whose cache serves no table of its sheet is dropped with a
/// warning. Answers the caches' names, which are no defined names of the workbook.
[[nodiscard]] std::vector<std::string> finish_slicers(WorkbookReadContext& ctx, const XmlElement& book,
                                                      std::span<const Relationship> rels, model::Workbook& workbook);

}  // namespace tabulon::xlsx
