// The parameters of the formatting commands, each set described once for the record
// engine. Every command takes `range` (else `cell`, else the selection) and `sheet`.
#pragma once

#include <optional>
#include <string>

#include "helpers/color_param.hpp"
#include "tabulon/engine/command_params.hpp"

namespace tabulon::engine::format {

/// Only where the command works.
struct TargetParams : CellTarget {
  static const jsonbook::RecordSpec& record_spec();
};

/// A flag or an alignment: `on` set or cleared; absent, the opposite of the active cell.
struct ToggleParams : CellTarget {
  std::optional<bool> on;
  static const jsonbook::RecordSpec& record_spec();
};

/// "home.underline": the kind ("single", "double", "singleAccounting", "doubleAccounting",
/// "none"; anything else single) and `on`.
struct UnderlineParams : CellTarget {
  std::optional<bool> on;
  std::optional<std::string> style;
  static const jsonbook::RecordSpec& record_spec();
};

/// A colour in any form a colour parameter takes, read by `parse_color_param`.
struct ColorParams : CellTarget {
  std::optional<ColorParam> color;
  static const jsonbook::RecordSpec& record_spec();
};

/// A name: of a font, or of a cell style.
struct NameParams : CellTarget {
  std::optional<std::string> name;
  static const jsonbook::RecordSpec& record_spec();
};

struct FontSizeParams : CellTarget {
  std::optional<double> size;
  static const jsonbook::RecordSpec& record_spec();
};

/// "home.orientation": degrees, or a direction word.
struct OrientationParams : CellTarget {
  AnyParam angle;
  static const jsonbook::RecordSpec& record_spec();
};

/// "home.formatCells": a partial style in the workbook form; absent, the dialog opens.
struct FormatCellsParams : CellTarget {
  AnyParam style;
  static const jsonbook::RecordSpec& record_spec();
};

/// "home.numberFormat": a literal `code`, else a preset or code named by `format`.
struct NumberFormatParams : CellTarget {
  std::optional<std::string> code;
  std::optional<std::string> format;
  static const jsonbook::RecordSpec& record_spec();
};

/// "home.accounting": the currency symbol, "$" when left out.
struct AccountingParams : CellTarget {
  std::optional<std::string> symbol;
  static const jsonbook::RecordSpec& record_spec();
};

/// "home.borders": the preset word ("bottom" when left out), the line style word ("thin")
/// and a colour in any form a colour parameter takes (automatic when unreadable).
struct BorderParams : CellTarget {
  std::optional<std::string> preset;
  std::optional<std::string> style;
  std::optional<ColorParam> color;
  static const jsonbook::RecordSpec& record_spec();
};

/// The rows a row command works on ("2:5", "2:2,4:5"); absent, the selection's rows.
struct RowsParams {
  std::optional<std::string> rows;
  static const jsonbook::RecordSpec& record_spec();
};

/// The columns a column command works on ("B:D", "B:B,D:F"); absent, the selection's.
struct ColsParams {
  std::optional<std::string> cols;
  static const jsonbook::RecordSpec& record_spec();
};

/// "home.rowHeight": the height in screen points.
struct RowHeightParams {
  std::optional<std::string> rows;
  std::optional<double> height;
  static const jsonbook::RecordSpec& record_spec();
};

/// "home.columnWidth": the width in screen points, else in characters.
struct ColumnWidthParams {
  std::optional<std::string> cols;
  std::optional<double> width;
  std::optional<double> chars;
  static const jsonbook::RecordSpec& record_spec();
};

/// "home.defaultWidth": the sheet's default column width in screen points.
struct DefaultWidthParams {
  std::optional<double> width;
  static const jsonbook::RecordSpec& record_spec();
};

}  // namespace tabulon::engine::format
