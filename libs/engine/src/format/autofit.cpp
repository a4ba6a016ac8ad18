// AutoFit: columns take the width of the longest line their cells show; rows go back to the
// automatic height that the edit's row fitting gives them.
#include <cmath>
#include <string_view>
#include <vector>

#include "core/row_fit.hpp"
#include "format/format_commands.hpp"
#include "format/format_params.hpp"
#include "format/line_spans.hpp"
#include "tabulon/engine/appearance.hpp"

namespace tabulon::engine::format {
namespace {

constexpr float kLineMargin = 6.0f;
constexpr float kIndentWidth = 9.0f;
constexpr float kMinFitWidth = 8.0f;
constexpr float kMaxFitWidth = 1785.0f;
/// Columns one span fits at most, and rows one span queues at most.
constexpr std::uint64_t kMaxFitColumns = 16'384;
constexpr std::uint64_t kMaxFitRows = 100'001;

// The widest line of the text, each line with the margin and the extras of the cell; 0
// when the text has no line. A line feed ends a line (and a carriage return before it is
// dropped); a final line feed opens no further line.
float widest_line(std::string_view text, float size, bool bold, float indent, float allowance) {
  float widest = 0.0f;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    const float measure = estimate_text_width(line, size, bold) + kLineMargin + indent + allowance;
    if (measure > widest) widest = measure;  // a measure that is not a number is passed over
    if (feed == std::string_view::npos) break;
    text.remove_prefix(feed + 1);
  }
  return widest;
}

// Merged areas of more than one cell hide their cells from the fit; a cell's first merge
// decides.
bool in_multi_cell_merge(const std::vector<core::RangeRef>& merges, std::uint32_t row, std::uint32_t col) {
  for (const core::RangeRef& merge : merges) {
    if (merge.contains({row, col})) return merge.start != merge.end;
  }
  return false;
}

struct FittedColumn {
  std::uint32_t col = 0;
  float width = 0;
};

// Measures on the sheet as it was before anything is written.
std::vector<FittedColumn> measure_columns(const model::Workbook& workbook, const model::Sheet& sheet,
                                          const std::vector<LineSpan>& spans) {
  std::vector<FittedColumn> out;
  const std::optional<core::RangeRef> used = sheet.cells.used_range();
  if (!used) return out;
  std::vector<float> fit;
  for (const LineSpan span : spans) {
    if (span.last < span.first) continue;
    const auto last = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(span.last, std::uint64_t{span.first} + kMaxFitColumns - 1));
    // Merges that reach into the span's columns are the only ones a cell can be in.
    std::vector<core::RangeRef> merges;
    for (const core::RangeRef& merge : sheet.merges) {
      if (merge.start.col <= last && merge.end.col >= span.first) merges.push_back(merge);
    }
    fit.assign(std::size_t{last} - span.first + 1, 0.0f);
    const core::RangeRef area{{used->start.row, span.first}, {used->end.row, last}};
    for (const model::CellEntry& entry : sheet.cells.iter_range(area)) {
      if (!merges.empty() && in_multi_cell_merge(merges, entry.row, entry.col)) continue;
      const model::Style& style = workbook.styles.get(entry.cell.style);
      const float indent = kIndentWidth * static_cast<float>(style.align.indent);
      const float allowance = sheet.filter_button_width(entry.row, entry.col);
      const std::string text = display::shown_text(workbook, sheet, entry.row, entry.col);
      float& widest = fit[entry.col - span.first];
      widest = std::max(widest, widest_line(text, style.font.size, style.font.bold, indent, allowance));
    }
    for (std::uint32_t col = span.first; col <= last; ++col) {
      const float width = fit[col - span.first];
      if (width > 0.0f) out.push_back({col, std::clamp(width, kMinFitWidth, kMaxFitWidth)});
    }
  }
  return out;
}

}  // namespace

EngineResult<JsonValue> run_autofit_column_width(Engine& engine, const JsonValue& params) {
  TB_TRY(const ColsParams p, read_params<ColsParams>(params));
  TB_TRY(const std::vector<LineSpan> spans, params_line_spans(engine, p.cols, /*rows=*/false));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    std::vector<FittedColumn> widths;
    if (const model::Sheet* sheet = txn.workbook.sheet(txn.workbook.active_sheet)) {
      widths = measure_columns(txn.workbook, *sheet, spans);
    }
    const std::size_t index = txn.workbook.active_sheet;
    if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[index]);
    for (const FittedColumn& fitted : widths) {
      model::LineInfo& info = sheet.cols[fitted.col];
      info.size = std::ceil(fitted.width);
      info.hidden = false;
    }
    return JsonValue(nullptr);
  });
}

EngineResult<JsonValue> run_autofit_row_height(Engine& engine, const JsonValue& params) {
  TB_TRY(const RowsParams p, read_params<RowsParams>(params));
  TB_TRY(const std::vector<LineSpan> spans, params_line_spans(engine, p.rows, /*rows=*/true));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    const std::size_t index = txn.workbook.active_sheet;
    const auto end_of = [](LineSpan span) {
      return std::min<std::uint64_t>(span.last, std::uint64_t{span.first} + kMaxFitRows - 1);
    };
    if (index < txn.workbook.sheets.size()) {
      model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[index]);
      // The row fitting leaves custom heights alone: these rows are handed back to it.
      for (const LineSpan span : spans) {
        const std::uint64_t end = end_of(span);
        for (auto it = sheet.rows.lower_bound(span.first); it != sheet.rows.end() && it->first <= end; ++it) {
          it->second.custom = false;
          it->second.hidden = false;
        }
      }
    }
    for (const LineSpan span : spans) {
      const std::uint64_t end = end_of(span);
      for (std::uint64_t row = span.first; row <= end; ++row) txn.rows.push_back({index, static_cast<std::uint32_t>(row)});
    }
    txn.structural = true;
    return JsonValue(nullptr);
  });
}

}  // namespace tabulon::engine::format
