// Every record of the JSON workbook form: cell references, the style records, the sheet's
// records (page setup, protection, tables, pivots, charts, objects, notes, links, rules) and
// the workbook's small records. Each description is one table of keys and the members they
// fill; `read_json<T>` and `read_parsed<T>` read any of them, `show_value` shows them. The
// cell value, the cell store, the sheet and the workbook have readers of their own
// (cell_value.hpp, workbook_json.hpp).
//
//   auto fill = read_json<model::Fill>(R"({"pattern": "Solid", "fg": {"Rgb": 255}, "bg": "Auto"})");
//   read_json<model::Style>("{}").error().text();   // "missing field `font` at line 1 column 2"
#pragma once

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/jsonbook/data_enums.hpp"
#include "tabulon/jsonbook/record.hpp"
#include "tabulon/model/annotations.hpp"
#include "tabulon/model/chart.hpp"
#include "tabulon/model/cond_format.hpp"
#include "tabulon/model/drawing.hpp"
#include "tabulon/model/lines.hpp"
#include "tabulon/model/pivot.hpp"
#include "tabulon/model/print_settings.hpp"
#include "tabulon/model/protection.hpp"
#include "tabulon/model/style.hpp"
#include "tabulon/model/table.hpp"
#include "tabulon/model/validation.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::jsonbook {

#define TB_JSONBOOK_RECORD(Type)  \
  template <>                     \
  struct RecordOf<Type> {         \
    static const RecordSpec spec; \
  }
TB_JSONBOOK_RECORD(core::CellRef);
TB_JSONBOOK_RECORD(core::RangeRef);
TB_JSONBOOK_RECORD(model::AutoFilter);
TB_JSONBOOK_RECORD(model::Style);
TB_JSONBOOK_RECORD(model::Font);
TB_JSONBOOK_RECORD(model::Fill);
TB_JSONBOOK_RECORD(model::BorderLine);
TB_JSONBOOK_RECORD(model::Borders);
TB_JSONBOOK_RECORD(model::Alignment);
TB_JSONBOOK_RECORD(model::Protection);
TB_JSONBOOK_RECORD(model::Theme);
TB_JSONBOOK_RECORD(model::LineInfo);
TB_JSONBOOK_RECORD(model::CellPicture);
TB_JSONBOOK_RECORD(model::PrintSettings);
TB_JSONBOOK_RECORD(model::SheetProtection);
TB_JSONBOOK_RECORD(model::EditRange);
TB_JSONBOOK_RECORD(model::Table);
TB_JSONBOOK_RECORD(model::TableColumn);
TB_JSONBOOK_RECORD(model::XmlColumnPr);
TB_JSONBOOK_RECORD(model::Slicer);
TB_JSONBOOK_RECORD(model::PivotTable);
TB_JSONBOOK_RECORD(model::PivotField);
TB_JSONBOOK_RECORD(model::PivotValue);
TB_JSONBOOK_RECORD(model::PivotFilter);
TB_JSONBOOK_RECORD(model::PivotCalcField);
TB_JSONBOOK_RECORD(model::Chart);
TB_JSONBOOK_RECORD(model::Series);
TB_JSONBOOK_RECORD(model::Trendline);
TB_JSONBOOK_RECORD(model::ChartTextSizes);
TB_JSONBOOK_RECORD(model::ChartTextLook);
TB_JSONBOOK_RECORD(model::PointExplosion);
TB_JSONBOOK_RECORD(model::Sparkline);
TB_JSONBOOK_RECORD(model::Anchor);
TB_JSONBOOK_RECORD(model::Image);
TB_JSONBOOK_RECORD(model::Shape);
TB_JSONBOOK_RECORD(model::ShapeFormat);
TB_JSONBOOK_RECORD(model::Comment);
TB_JSONBOOK_RECORD(model::Hyperlink);
TB_JSONBOOK_RECORD(model::CondFormat);
TB_JSONBOOK_RECORD(model::Validation);
TB_JSONBOOK_RECORD(model::CalcSettings);
TB_JSONBOOK_RECORD(model::DefinedName);
TB_JSONBOOK_RECORD(model::DocProps);
#undef TB_JSONBOOK_RECORD

/// A conditional-format rule: a one-key object naming one of the eighteen kinds, whose value
/// is the kind's payload record ("struct variant CfRule::CellIs").
template <>
struct Codec<model::CfRule> {
  static ReadStatus read(Reader& reader, model::CfRule& out);
  static void write(JsonWriter& writer, const model::CfRule& value);
  /// The kind as a record of its name: "CellIs { op: Between, … }".
  static void show(ValueVisitor& visitor, const model::CfRule& value);
};

/// A sheet, held shared from the start.
template <>
struct Codec<model::CowPtr<model::Sheet>> {
  static ReadStatus read(Reader& reader, model::CowPtr<model::Sheet>& out);
  static void write(JsonWriter& writer, const model::CowPtr<model::Sheet>& value);
};

/// Bytes written as base64 text: white space and "=" anywhere are passed over, any other
/// character outside the standard alphabet gives "invalid base64".
[[nodiscard]] ReadStatus read_base64(Reader& reader, std::vector<std::uint8_t>& out);
/// Bytes as base64 text.
void write_base64(JsonWriter& writer, const std::vector<std::uint8_t>& bytes);
/// `null`, or bytes as base64 text.
void write_optional_base64(JsonWriter& writer, const std::optional<std::vector<std::uint8_t>>& bytes);
/// `null`, or bytes as `read_base64`.
[[nodiscard]] ReadStatus read_optional_base64(Reader& reader, std::optional<std::vector<std::uint8_t>>& out);
/// A platform-size count ("usize"), with `null` for none.
[[nodiscard]] ReadStatus read_optional_usize(Reader& reader, std::optional<std::size_t>& out);

}  // namespace tabulon::jsonbook
