// What a cell shows: its text under the number format, the grid's text, the editor's start
// text and the tab-separated copy text; its effective style with table formatting and
// conditional formats laid over it; and what the conditional formats draw. One header for
// the grid, the exports and the print view; the engine's row fitting reads it too.
//
//   std::string shown = display::cell_text(workbook, sheet, 0, 0);          // "15-Mar-23"
//   CondFormatCache cache;                                                  // one per sheet and snapshot
//   CellLook look = effective_style_with_conditional(workbook, 0, sheet, 4, 1, &cache);
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

// ---------------------------------------------------------------------------------------
// Text.

namespace display {

/// Copy text stops growing past this many cells (after clipping to the used range).
inline constexpr std::uint64_t kCopyCellLimit = 2'000'000;
inline constexpr std::uint32_t kCopyBlockRows = 2'000;
inline constexpr std::uint32_t kCopyBlockCols = 1'000;

/// The effective style of a cell: its own (even 0), else its row's, else its column's,
/// else style 0; an index past the style table gives the first style.
[[nodiscard]] const model::Style& cell_style(const model::Workbook& workbook, const model::Sheet& sheet,
                                             std::uint32_t row, std::uint32_t col) noexcept;

/// The value rendered under the code in the workbook's date system, without a cell width:
/// a repeat fill becomes one blank, the colour is dropped. Codes are parsed through the
/// number-format library's cache.
[[nodiscard]] std::string format_value(const model::Workbook& workbook, const core::Value& value,
                                       std::string_view code);

/// The value shown at the cell (spilled values included) under its effective number format.
[[nodiscard]] std::string cell_text(const model::Workbook& workbook, const model::Sheet& sheet,
                                    std::uint32_t row, std::uint32_t col);

/// Whether the formula behind the cell (or behind the spill area covering it) must not be
/// shown: the sheet is protected and the source's effective style hides formulas.
[[nodiscard]] bool formula_hidden(const model::Workbook& workbook, const model::Sheet& sheet,
                                  std::uint32_t row, std::uint32_t col) noexcept;

/// The grid's text: "=" and the formula when the sheet shows formulas and the formula is
/// not hidden, else `cell_text`.
[[nodiscard]] std::string shown_text(const model::Workbook& workbook, const model::Sheet& sheet,
                                     std::uint32_t row, std::uint32_t col);

/// The text the formula bar and the in-cell editor start from. Dates keep their shown form
/// when it reads back to the same serial, else they read as "yyyy-mm-dd hh:mm:ss".
[[nodiscard]] std::string edit_text(const model::Workbook& workbook, const model::Sheet& sheet,
                                    std::uint32_t row, std::uint32_t col);

/// The part of the rectangle the copy text shows: cut to the used range, then to the capped
/// corner; `capped` (when given) tells whether the cap applied.
[[nodiscard]] core::RangeRef copy_text_extent(const model::Sheet& sheet, core::RangeRef range, bool* capped);

/// Tab-separated copy text of a rectangle: hidden rows left out, fields holding a tab, line
/// feed or double quote quoted, every line ending in a line feed. The rectangle is first cut
/// at the bottom and right to the sheet's used range; what is still over `kCopyCellLimit`
/// keeps its top-left `kCopyBlockRows` x `kCopyBlockCols` corner.
[[nodiscard]] std::string range_text_tsv(const model::Workbook& workbook, std::size_t sheet_index,
                                         core::RangeRef range);

/// A named number format the Number Format list offers, and its code.
struct NumberFormatPreset {
  std::string_view name;
  std::string_view code;
};
/// The named formats "home.numberFormat" takes by name, in the list's order.
[[nodiscard]] std::span<const NumberFormatPreset> number_format_presets() noexcept;

/// The cell styles the Cell Styles gallery lists: the workbook's own named styles, then the
/// built-in ones it does not name, in the built-in order (the accents with their 20% to 60%
/// lighter forms last).
[[nodiscard]] std::vector<std::string> cell_style_names(const model::Workbook& workbook);
/// The style "home.cellStyle" applies for a name: the workbook's own (letter case aside), else
/// the built-in one; none for a name neither knows.
[[nodiscard]] std::optional<model::Style> named_cell_style(const model::Workbook& workbook, std::string_view name);

}  // namespace display

// ---------------------------------------------------------------------------------------
// Conditional formats.

/// Statistics of one conditional format over all its ranges (used part only).
struct CfStats {
  std::vector<double> numbers;  ///< ascending
  /// Lower-cased text of every non-empty value -> occurrences (the number 1 and "1" share).
  std::unordered_map<std::string, std::uint64_t> text_counts;
  double mean = 0;
  double std_dev = 0;  ///< population standard deviation
};

/// Hashes texts and text views alike, so lookups by view build no string.
struct CfTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

/// What evaluation keeps for one sheet of one snapshot: statistics by the format's
/// position in the sheet's list, and each rule or threshold formula parsed once, as written
/// (none: it does not parse). Filled on first need.
struct CondFormatCache {
  std::unordered_map<std::size_t, CfStats> stats;
  std::unordered_map<std::string, std::optional<formula::Expr>, CfTextHash, std::equal_to<>> formulas;
};

struct CfIcon {
  std::string set;
  std::uint32_t index = 0;  ///< 0 to n - 1
  friend bool operator==(const CfIcon&, const CfIcon&) = default;
};

/// How an icon is drawn, on screen and on paper alike: a figure in a square of `kCfIconSide`
/// units, `kCfIconInset` in from the cell's left edge and centred on its height; the cell's
/// text starts `kCfIconTextShift` units further right.
struct CfIconLook {
  enum class Shape { ArrowUp, ArrowDown, ArrowSide, Level, Dot };
  Shape shape = Shape::Dot;
  model::Rgb8 color;  ///< the figure's fill; Level: the ring's colour
  float level = 0;    ///< Level: the filled fraction of the ring's height, 0 to 1
};
inline constexpr float kCfIconSide = 12, kCfIconInset = 2, kCfIconTextShift = 15;
inline constexpr model::Rgb8 kCfIconLevelFill{43, 124, 211};
/// The colour of icon `index` of a set of `count`: red, amber and green for three, shades
/// from red to green for more, grey past the set's end.
[[nodiscard]] model::Rgb8 cf_icon_color(std::uint32_t count, std::uint64_t index) noexcept;
[[nodiscard]] CfIconLook cf_icon_look(const CfIcon& icon);

struct CfDataBar {
  float length = 0;  ///< fraction of the cell width, 0 to 1
  model::Rgb8 color;
  bool gradient = true;
  friend bool operator==(const CfDataBar&, const CfDataBar&) = default;
};

/// What the conditional formats contribute to one cell.
struct CondFormatResult {
  std::optional<model::Style> style;
  std::optional<CfIcon> icon;
  std::optional<CfDataBar> data_bar;
  std::optional<model::Rgb8> fill;  ///< colour-scale colour
  bool hide_value = false;
};

namespace condfmt {
/// The combined contribution of the formats covering the cell, lowest priority first;
/// nothing when none contributes.
[[nodiscard]] std::optional<CondFormatResult> evaluate(CondFormatCache& cache, const model::Workbook& workbook,
                                                       std::size_t sheet_index, std::uint32_t row,
                                                       std::uint32_t col);
}  // namespace condfmt

/// A colour as RGB: theme colours through the workbook theme with their tint (black past
/// index 11), Auto as `automatic`.
[[nodiscard]] model::Rgb8 resolve_color(const model::Theme& theme, const model::Color& color,
                                        model::Rgb8 automatic);

// ---------------------------------------------------------------------------------------
// Effective style.

/// The colour scheme of a built-in table style.
struct TableStyleSpec {
  std::optional<model::Color> header_font_color;  ///< for header cells with Auto font colour
  std::optional<model::Color> header_fill;
  std::optional<model::Color> band_fill;      ///< first band: even data rows or even columns
  std::optional<model::Color> band_fill_alt;  ///< second band, and unbanded data cells
  std::optional<model::Color> header_border;  ///< thin bottom border of the header row
  std::optional<model::Color> totals_border;  ///< double top border of the totals row
  bool header_bold = true;
  friend bool operator==(const TableStyleSpec&, const TableStyleSpec&) = default;
};

/// The family ("Light", "Medium", "Dark") and number of a table style name, with an
/// optional "TableStyle" prefix; unreadable names give ("Medium", 2).
struct TableStyleName {
  std::string_view family;
  std::uint32_t number = 2;
};
[[nodiscard]] TableStyleName table_style_from_name(std::string_view name) noexcept;

/// The family at the start of a style name without its prefix and the number after it
/// ("+" allowed; none when absent or unreadable); nothing when no family starts the name.
/// Table and PivotTable style names are both read through it.
struct StyleNameParts {
  std::string_view family;
  std::optional<std::uint32_t> number;
};
[[nodiscard]] std::optional<StyleNameParts> read_style_family(std::string_view name) noexcept;

/// The scheme of a table style by name; computed, never looked up.
[[nodiscard]] TableStyleSpec table_style_spec(std::string_view name) noexcept;

/// A cell's look for drawing and exports.
struct CellLook {
  model::Style style;
  std::optional<CondFormatResult> conditional;  ///< none when not asked for
  std::optional<model::Rgb8> display_fill;      ///< the background the grid paints
};

namespace style {
/// The style of a cell inside `table`: the cell's effective style with the table style's
/// header, band, totals and column emphasis laid over it.
[[nodiscard]] model::Style effective_style(const model::Workbook& workbook, std::size_t sheet_index,
                                           const model::Table& table, std::uint32_t row, std::uint32_t col);
}  // namespace style

/// The cell's style with the first covering table's formatting and, given a cache, the
/// conditional formats laid over it; plus the display fill.
[[nodiscard]] CellLook effective_style_with_conditional(const model::Workbook& workbook, std::size_t sheet_index,
                                                        const model::Sheet& sheet, std::uint32_t row,
                                                        std::uint32_t col, CondFormatCache* cache);

}  // namespace tabulon::engine
