// Row heights, column widths, the default column width, and hiding and showing rows and
// columns of the active sheet. Sizes are in screen points (96 to 72 typographic points).
#include <algorithm>
#include <cmath>

#include "format/format_commands.hpp"
#include "format/format_params.hpp"
#include "format/line_spans.hpp"

namespace tabulon::engine::format {
namespace {

/// 409.5 typographic points.
constexpr double kMaxRowHeight = 546.0;
/// 255 characters (255 x 7 + 5), the widest the message allows.
constexpr double kMaxColWidth = 1790.0;
/// The default width is clamped to this, never refused.
constexpr double kMaxDefaultWidth = 1800.0;
/// Lines one span touches at most.
constexpr std::uint64_t kMaxSpanLines = 1'048'576;

constexpr std::string_view kRowHeightRange = "Row height must be between 0 and 409 points.";
constexpr std::string_view kColWidthRange = "Column width must be between 0 and 255 characters.";
constexpr std::string_view kNoSuchSheet = "no such sheet";

// Characters to screen points: 64 points are 8.43 characters; halves round away from zero.
double chars_to_points(double chars) {
  if (chars <= 0) return 0;
  if (chars < 1) return std::round(chars * 12);
  return std::round(chars * 7 + 5);
}

EngineResult<model::Sheet*> active_sheet_of(Txn& txn) {
  const std::size_t index = txn.workbook.active_sheet;
  if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str(kNoSuchSheet));
  return &model::sheet_make_mut(txn.workbook.sheets[index]);
}

// Calls `change` on the record of every line of the span (at most `kMaxSpanLines` of them),
// creating the records that are missing.
template <class Change>
void for_each_line(model::LineMap& lines, LineSpan span, Change&& change) {
  const std::uint64_t end = std::min<std::uint64_t>(span.last, std::uint64_t{span.first} + kMaxSpanLines - 1);
  auto at = lines.lower_bound(span.first);
  for (std::uint64_t index = span.first; index <= end; ++index) {
    const auto line = static_cast<std::uint32_t>(index);
    if (at == lines.end() || at->first != line) at = lines.emplace_hint(at, line, model::LineInfo{});
    change(at->second);
    ++at;
  }
}

EngineResult<JsonValue> set_lines_hidden(Engine& engine, const std::vector<LineSpan>& spans, bool rows, bool hide) {
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet* const sheet, active_sheet_of(txn));
    model::LineMap& lines = rows ? sheet->rows : sheet->cols;
    const std::uint32_t last_line = rows ? core::kLastRow : core::kLastCol;
    for (LineSpan span : spans) {
      // Showing a single line shows its neighbours too, within the sheet.
      if (!hide && span.first == span.last) {
        span = {span.first == 0 ? 0 : span.first - 1, std::min(span.first, last_line - 1) + 1};
      }
      if (span.last < span.first) continue;
      if (hide) {
        for_each_line(lines, span, [](model::LineInfo& info) { info.hidden = true; });
        continue;
      }
      // Only lines that have a record can be hidden; none is created.
      const std::uint64_t end = std::min<std::uint64_t>(span.last, std::uint64_t{span.first} + kMaxSpanLines - 1);
      for (auto it = lines.lower_bound(span.first); it != lines.end() && it->first <= end; ++it) {
        it->second.hidden = false;
        // A line hidden by a size of 0 comes back at the default size.
        if (it->second.size && *it->second.size == 0.0f) it->second.size.reset();
      }
    }
    txn.structural = true;
    return JsonValue(nullptr);
  });
}

EngineResult<JsonValue> hide_lines(Engine& engine, const JsonValue& params, bool rows, bool hide) {
  std::optional<std::string> text;
  if (rows) {
    TB_TRY(RowsParams p, read_params<RowsParams>(params));
    text = std::move(p.rows);
  } else {
    TB_TRY(ColsParams p, read_params<ColsParams>(params));
    text = std::move(p.cols);
  }
  TB_TRY(const std::vector<LineSpan> spans, params_line_spans(engine, text, rows));
  return set_lines_hidden(engine, spans, rows, hide);
}

}  // namespace

EngineResult<JsonValue> run_row_height(Engine& engine, const JsonValue& params) {
  TB_TRY(const RowHeightParams p, read_params<RowHeightParams>(params));
  if (!p.height) return std::unexpected(EngineError::invalid_params_here("missing `height`"));
  const double height = *p.height;
  if (!(height >= 0 && height <= kMaxRowHeight)) return std::unexpected(failed_error_from_str(kRowHeightRange));
  TB_TRY(const std::vector<LineSpan> spans, params_line_spans(engine, p.rows, /*rows=*/true));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet* const sheet, active_sheet_of(txn));
    const auto size = static_cast<float>(height);
    for (const LineSpan span : spans) {
      for_each_line(sheet->rows, span, [size](model::LineInfo& info) {
        info.size = size;
        info.hidden = size == 0.0f;
        info.custom = true;
      });
    }
    // Functions that skip hidden rows see the change through a full recalculation.
    txn.structural = true;
    return JsonValue(nullptr);
  });
}

EngineResult<JsonValue> run_column_width(Engine& engine, const JsonValue& params) {
  TB_TRY(const ColumnWidthParams p, read_params<ColumnWidthParams>(params));
  double width = 0;
  if (p.width) {
    width = *p.width;
  } else if (p.chars) {
    width = chars_to_points(*p.chars);
  } else {
    return std::unexpected(EngineError::invalid_params_here("missing `width`"));
  }
  if (!(width >= 0 && width <= kMaxColWidth)) return std::unexpected(failed_error_from_str(kColWidthRange));
  TB_TRY(const std::vector<LineSpan> spans, params_line_spans(engine, p.cols, /*rows=*/false));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet* const sheet, active_sheet_of(txn));
    const auto size = static_cast<float>(width);
    for (const LineSpan span : spans) {
      for_each_line(sheet->cols, span, [size](model::LineInfo& info) {
        info.size = size;
        info.hidden = size == 0.0f;
      });
    }
    return JsonValue(nullptr);
  });
}

EngineResult<JsonValue> run_default_width(Engine& engine, const JsonValue& params) {
  TB_TRY(const DefaultWidthParams p, read_params<DefaultWidthParams>(params));
  if (!p.width) return std::unexpected(EngineError::invalid_params_here("missing `width`"));
  const auto width = static_cast<float>(std::clamp(*p.width, 0.0, kMaxDefaultWidth));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet* const sheet, active_sheet_of(txn));
    sheet->default_col_width = width;
    return JsonValue(nullptr);
  });
}

EngineResult<JsonValue> run_hide_rows(Engine& engine, const JsonValue& params) {
  return hide_lines(engine, params, true, true);
}
EngineResult<JsonValue> run_hide_columns(Engine& engine, const JsonValue& params) {
  return hide_lines(engine, params, false, true);
}
EngineResult<JsonValue> run_unhide_rows(Engine& engine, const JsonValue& params) {
  return hide_lines(engine, params, true, false);
}
EngineResult<JsonValue> run_unhide_columns(Engine& engine, const JsonValue& params) {
  return hide_lines(engine, params, false, false);
}

}  // namespace tabulon::engine::format
