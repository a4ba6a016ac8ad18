// The interface's pictograms, drawn as vectors on a 16-unit grid scaled into any square.
//
//   paint_icon(*ImGui::GetWindowDrawList(), lo, hi, IconKind::Paste, palette.text);
//   if (auto kind = icon_by_name("pie chart")) paint_icon(draw, lo, hi, *kind, colour);
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tabulon::ui {

enum class IconKind : std::uint8_t {
  Paste, Cut, Copy, FormatPainter, Bold, Italic, Underline, Strikethrough, Borders, FillColor, FontColor, AlignTop, AlignMiddle, AlignBottom, AlignLeft, AlignCenter, AlignRight, Orientation, DecreaseIndent, IncreaseIndent, WrapText, MergeCenter, Accounting, Percent, Comma, IncreaseDecimal, DecreaseDecimal, ConditionalFormatting, FormatAsTable, CellStyles, InsertCells, DeleteCells, FormatCells, Sum, Fill, Clear, SortFilter, FindSelect, Undo, Redo, Save, Home, More, ChevronDown, ChevronUp, Close, Check, Formula, Plus, ChevronLeft, ChevronRight, NormalView, PageLayoutView, PageBreakPreview, Minus, Table, PivotTable, Chart, ColumnChart, LineChart, PieChart, Scatter, Picture, Shapes, Link, Comment, Note, TextBox, Symbol, Sparklines, Checkbox, InsertFunction, DefineName, Trace, Calculator, Filter, SortAscending, SortDescending, RemoveDuplicates, TextToColumns, Validation, Group, Ungroup, Subtotal, Lock, SpellCheck, FreezePanes, Zoom, Theme, Margins, PageOrientation, RightToLeft, PaperSize, PrintArea, Console, Pen, Share, Search, Settings, DarkMode, Sheet, SheetList, Book, Folder, Header, Footer, PageNumber, PageCount, Date, Time, FileName, Back, New, Open, Info, Print
};

inline constexpr std::size_t kIconKindCount = static_cast<std::size_t>(IconKind::Print) + 1;

/// Where a kind is drawn in a rectangle: the centred square's top-left corner and points per unit.
struct IconSquare {
  ImVec2 origin;
  float unit = 0.0f;
};
[[nodiscard]] IconSquare icon_square(ImVec2 lo, ImVec2 hi) noexcept;
/// The width in points of a line of factor `k` at `unit` points per unit: it grows with the
/// icon up to twice its 16-point width and never falls below it.
[[nodiscard]] float icon_line_width(float k, float unit) noexcept;
/// The faint companion of a premultiplied colour: each channel, alpha too, times 0.45.
[[nodiscard]] ImU32 icon_faint(ImU32 color) noexcept;

/// Paints `kind` into the square centred in the rectangle lo..hi, in `color` and the fixed accents.
void paint_icon(ImDrawList& draw, ImVec2 lo, ImVec2 hi, IconKind kind, ImU32 color);

/// The kind of a named icon (icon shapes on sheets, the Insert Icons gallery), ASCII case
/// folded and nothing trimmed; none for any other text.
[[nodiscard]] std::optional<IconKind> icon_by_name(std::string_view name) noexcept;
/// The named icons in gallery order.
struct NamedIcon {
  std::string_view name;
  IconKind kind;
};
[[nodiscard]] std::span<const NamedIcon> named_icons() noexcept;

}  // namespace tabulon::ui
