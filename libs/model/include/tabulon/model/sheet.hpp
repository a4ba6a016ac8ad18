// One worksheet: its cells, row and column settings, view settings and every
// sheet-level record, with the queries the engine, the grid and the printer ask.
//
//   Sheet sheet("Data");
//   sheet.put_value(0, 0, core::Value::number(42));
//   core::Value v = sheet.value_at(0, 0);      // 42 (spilled values too)
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/annotations.hpp"
#include "tabulon/model/cell_store.hpp"
#include "tabulon/model/chart.hpp"
#include "tabulon/model/color.hpp"
#include "tabulon/model/cond_format.hpp"
#include "tabulon/model/drawing.hpp"
#include "tabulon/model/lines.hpp"
#include "tabulon/model/pivot.hpp"
#include "tabulon/model/print_settings.hpp"
#include "tabulon/model/protection.hpp"
#include "tabulon/model/table.hpp"
#include "tabulon/model/validation.hpp"

namespace tabulon::model {

enum class Visibility : std::uint8_t { Visible, Hidden, VeryHidden };
/// View mode; the record form names its variants in lower camel case.
enum class ViewMode : std::uint8_t { Normal, PageLayout, PageBreakPreview };

/// Default column width and row height of a new sheet, in pixels at 100 % zoom.
inline constexpr float kDefaultColWidth = 64.0f;
inline constexpr float kDefaultRowHeight = 20.0f;

/// A view split into panes that scroll apart (not frozen): where the split lies, in
/// twentieths of a point from the top-left, the first cell of the lower-right pane and the
/// pane that has the focus ("bottomRight", "bottomLeft", "topRight", "topLeft", or empty).
struct SplitView {
  double x = 0;
  double y = 0;
  core::CellRef top_left{};
  std::string active_pane;
  friend bool operator==(const SplitView&, const SplitView&) = default;
};

/// The parts of a source package the model does not hold, for the workbook or one sheet.
/// Opaque here: the package reader derives its own record from it and the writer reads
/// that back. Shared by every copy, never changed once read.
struct Passthrough {
  virtual ~Passthrough() = default;
};

/// A number no other sheet made in this process has; thread-safe.
[[nodiscard]] std::uint64_t new_sheet_identity() noexcept;

/// A worksheet. Held by the workbook through `CowPtr<Sheet>`; changed only after
/// `sheet_make_mut` gave a private copy.
struct Sheet {
  /// Tells this sheet apart from every other, whatever its name or position: the private
  /// copies an edit makes keep it, a copy that becomes a sheet of its own takes a
  /// `new_sheet_identity()`. Not part of the record form.
  std::uint64_t identity = new_sheet_identity();
  std::string name;
  CellStore cells;
  /// Pictures placed in cells; such a cell holds #VALUE!.
  std::map<core::CellRef, std::shared_ptr<const CellPicture>> cell_pictures;
  LineMap cols;  ///< columns that carry any setting
  LineMap rows;  ///< rows that carry any setting
  float default_col_width = kDefaultColWidth;
  float default_row_height = kDefaultRowHeight;
  std::vector<core::RangeRef> merges;  ///< in the order they were made
  /// Frozen (rows, cols): also the zero-based row and column of the first scrolling cell.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> freeze;
  /// A split view kept from a file; a freeze takes its place.
  std::optional<SplitView> split;
  std::optional<Color> tab_color;
  Visibility visibility = Visibility::Visible;
  bool show_gridlines = true;
  bool show_headings = true;
  bool show_formulas = false;
  bool show_zeros = true;
  bool right_to_left = false;
  std::uint16_t zoom = 100;  ///< percent
  std::vector<CondFormat> cond_formats;
  std::vector<Validation> validations;
  std::vector<Table> tables;
  std::optional<AutoFilter> autofilter;  ///< the sheet's own filter (tables carry theirs)
  std::map<core::CellRef, Comment> comments;
  std::map<core::CellRef, Hyperlink> hyperlinks;
  std::vector<Chart> charts;
  std::vector<Image> images;
  std::vector<Shape> shapes;
  std::vector<Sparkline> sparklines;
  std::vector<Slicer> slicers;
  std::vector<PivotTable> pivots;
  std::optional<SheetProtection> protection;  ///< present while protected
  std::vector<EditRange> edit_ranges;
  PrintSettings print;
  core::CellRef view_active;
  core::CellRef view_top_left;
  ViewMode view = ViewMode::Normal;
  /// Package content of this sheet the model does not hold, kept for saving; not part of
  /// the record form.
  std::shared_ptr<const Passthrough> passthrough;

  // Written only by recalculation; not part of the record form.
  /// Values a dynamic-array result wrote into cells other than its anchor.
  std::map<core::CellRef, core::Value> spilled_values;
  /// Anchor cell of each dynamic-array result -> the range it covers.
  std::map<core::CellRef, core::RangeRef> spill_areas;

  Sheet() = default;
  /// A sheet with this name and the defaults above.
  explicit Sheet(std::string sheet_name) : name(std::move(sheet_name)) {}
  /// Every field alike, the recalculation's spills too.
  friend bool operator==(const Sheet&, const Sheet&) = default;

  // Content.
  /// A copy of the stored cell, or nothing.
  [[nodiscard]] std::optional<Cell> cell(std::uint32_t row, std::uint32_t col) const {
    return cells.get(row, col);
  }
  /// The value shown at the cell: the stored value, else a spilled value, else Empty.
  /// A formula cell never shows a spilled value.
  [[nodiscard]] core::Value value_at(std::uint32_t row, std::uint32_t col) const;
  /// As `value_at`; nothing when the answer is Empty with nothing stored.
  [[nodiscard]] std::optional<core::Value> value_if_any(std::uint32_t row, std::uint32_t col) const;
  /// Removes any picture there, then stores the cell (a blank one removes the cell).
  void set_cell(std::uint32_t row, std::uint32_t col, Cell cell);
  /// Stores a constant with the style in effect there; removes formula and picture.
  void put_value(std::uint32_t row, std::uint32_t col, core::Value value);
  /// Keeps value and formula and sets the style; pictures are not touched.
  void set_style_at(std::uint32_t row, std::uint32_t col, std::uint32_t style);
  /// Removes the picture there and removes and returns the cell.
  std::optional<Cell> remove_cell(std::uint32_t row, std::uint32_t col);
  /// Removes the pictures and cells inside the range; the cells are returned row-major.
  std::vector<PlacedCell> remove_range(core::RangeRef range);
  /// The cell becomes #VALUE! with the style in effect and shows the picture.
  void place_picture_in_cell(std::uint32_t row, std::uint32_t col,
                             std::shared_ptr<const CellPicture> picture);
  /// The editor text: empty for a picture or no cell, else the cell's edit text.
  [[nodiscard]] std::string edit_text_at(std::uint32_t row, std::uint32_t col) const;
  /// The style in effect: the stored cell's (even 0), else the row's, else the column's, else 0.
  [[nodiscard]] std::uint32_t style_index_at(std::uint32_t row, std::uint32_t col) const noexcept;
  /// The stored cells' bounds widened by every spill area; nothing when both are empty.
  [[nodiscard]] std::optional<core::RangeRef> used_range() const noexcept;

  // Rows and columns.
  [[nodiscard]] float row_height(std::uint32_t row) const noexcept;
  [[nodiscard]] float col_width(std::uint32_t col) const noexcept;
  [[nodiscard]] bool row_hidden(std::uint32_t row) const noexcept;
  /// Offset of the row's top edge from the sheet origin.
  [[nodiscard]] double row_offset(std::uint32_t row) const noexcept;
  /// Offset of the column's left edge from the sheet origin.
  [[nodiscard]] double col_offset(std::uint32_t col) const noexcept;
  [[nodiscard]] std::uint32_t row_index_at_offset(double y) const noexcept;
  [[nodiscard]] std::uint32_t col_index_at_offset(double x) const noexcept;

  // Objects at a cell.
  /// The first merge containing the cell.
  [[nodiscard]] std::optional<core::RangeRef> merged_range_at(std::uint32_t row, std::uint32_t col) const noexcept;
  /// The first table whose range contains the cell, or null.
  [[nodiscard]] const Table* table_at(std::uint32_t row, std::uint32_t col) const noexcept;
  /// A filter drop-down sits in the cell (sheet AutoFilter or a table's header row).
  [[nodiscard]] bool filter_button_at(std::uint32_t row, std::uint32_t col) const noexcept;
  /// Width of that drop-down, keeping its on-screen size below 100 % zoom; 0 without one.
  [[nodiscard]] float filter_button_width(std::uint32_t row, std::uint32_t col) const noexcept;
  /// The row is hidden by a filter (as opposed to hidden by hand).
  [[nodiscard]] bool row_filtered_out(std::uint32_t row) const noexcept;

  // Navigation (sheet_navigation.cpp): walks that cost in proportion to stored cells.
  /// The block of content around the cell, corner neighbours included: a position holds
  /// content when a stored cell there has a value or a formula (a style alone does not), or a
  /// spilled value sits there. The cell itself when nothing around it holds content.
  [[nodiscard]] core::RangeRef current_region(std::uint32_t row, std::uint32_t col) const;
  /// Where a jump to the edge of the data (Ctrl+arrow) from the cell lands; the steps are
  /// read by their sign. A position is filled when its value is not Empty (an empty text
  /// is filled, a formula showing Empty is not); beyond the used range the jump goes to
  /// the sheet's edge.
  [[nodiscard]] core::CellRef data_edge_from(std::uint32_t row, std::uint32_t col, std::int64_t row_step,
                                             std::int64_t col_step) const;
};

/// A chart, picture or shape of a sheet: its list and its place in that list.
struct StackedObject {
  enum class Kind : std::uint8_t { Shape, Image, Chart };
  Kind kind = Kind::Shape;
  std::size_t index = 0;
  friend bool operator==(const StackedObject&, const StackedObject&) = default;
};

/// The sheet's shapes, pictures and charts from backmost to frontmost, the one order they are
/// drawn, listed and saved in: objects with a place (`stack` above 0) by their place, then
/// those without (made before any order was kept) above them, shapes, pictures, charts.
[[nodiscard]] std::vector<StackedObject> stacking_order(const Sheet& sheet);
/// Gives every object of `order` (backmost first, as `stacking_order` lists) its place; an
/// order that is shapes, pictures, charts takes every place away.
void set_stacking_order(Sheet& sheet, std::span<const StackedObject> order);
/// Gives the objects without a place one above all others, in `stacking_order`'s order,
/// when any object of the sheet has one; false when nothing changed.
bool place_unstacked_objects(Sheet& sheet);

/// Grows every range, in place, until no merged range of the sheet sticks out of it.
void expand_selection_to_merges(std::vector<core::RangeRef>& ranges, const Sheet& sheet);

}  // namespace tabulon::model
