// The Cells ▸ Format line commands of the active sheet: row heights, column widths, AutoFit,
// the default column width, and hiding and showing rows and columns. Sizes are in screen
// points (96 to 72 typographic points). AutoFit gives columns the width of the longest line
// their cells show, and hands rows back to the automatic height the edit's row fitting gives.
#include <algorithm>
#include <cmath>

#include <string_view>
#include <unordered_map>
#include <vector>

#include "cmd/format/format_commands.hpp"
#include "cmd/format/format_params.hpp"
#include "cmd/format/line_spans.hpp"
#include "core/row_fit.hpp"
#include "helpers/pieces.hpp"
#include "tabulon/engine/appearance.hpp"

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
constexpr std::string_view kMissingSheet = "no such sheet";

// Characters to screen points: 64 points are 8.43 characters; halves round away from zero.
double chars_to_points(double chars) {
  if (chars <= 0) return 0;
  if (chars < 1) return std::round(chars * 12);
  return std::round(chars * 7 + 5);
}

EngineResult<model::Sheet*> active_sheet_of(Txn& txn) {
  const std::size_t index = txn.workbook.active_sheet;
  if (index >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str(kMissingSheet));
  return &model::sheet_make_mut(txn.workbook.sheets[index]);
}

// The lines an edit hid or showed, in runs. Functions that skip hidden rows, and a column's
// width as a formula reads it, see only that of a line: the readers of these lines
// recalculate, not the whole workbook.
class FlippedLines {
 public:
  FlippedLines(std::size_t sheet, bool rows) : sheet_(sheet), rows_(rows) {}
  void note(std::uint32_t line, bool was_hidden, bool hidden) {
    if (was_hidden == hidden) return;
    if (!runs_.empty() && runs_.back().second + 1 == line) {
      runs_.back().second = line;
    } else {
      runs_.push_back({line, line});
    }
  }
  /// Nothing to recalculate when no line was hidden or shown.
  void commit(Txn& txn) const {
    if (runs_.empty()) return;
    txn.structural = true;
    GridChange change;
    for (const auto& [first, last] : runs_) {
      change.read_after.push_back({sheet_, rows_ ? core::RangeRef{{first, 0}, {last, core::kLastCol}}
                                                 : core::RangeRef{{0, first}, {core::kLastRow, last}}});
    }
    txn.grid_change = std::move(change);
  }

 private:
  std::size_t sheet_;
  bool rows_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> runs_;
};

// Calls `change` on the record of every line of the span (at most `kMaxSpanLines` of them),
// creating the records that are missing; the lines it hides or shows go to `flipped`.
template <class Change>
void for_each_line(model::LineMap& lines, LineSpan span, FlippedLines& flipped, Change&& change) {
  const std::uint64_t end = std::min<std::uint64_t>(span.last, std::uint64_t{span.first} + kMaxSpanLines - 1);
  auto at = lines.lower_bound(span.first);
  for (std::uint64_t index = span.first; index <= end; ++index) {
    const auto line = static_cast<std::uint32_t>(index);
    if (at == lines.end() || at->first != line) at = lines.emplace_hint(at, line, model::LineInfo{});
    const bool was_hidden = at->second.hidden;
    change(at->second);
    flipped.note(line, was_hidden, at->second.hidden);
    ++at;
  }
}

EngineResult<JsonValue> set_lines_hidden(Engine& engine, const std::vector<LineSpan>& spans, bool rows, bool hide) {
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet* const sheet, active_sheet_of(txn));
    model::LineMap& lines = rows ? sheet->rows : sheet->cols;
    const std::uint32_t last_line = rows ? core::kLastRow : core::kLastCol;
    FlippedLines flipped(txn.workbook.active_sheet, rows);
    for (LineSpan span : spans) {
      // Showing a single line shows its neighbours too, within the sheet.
      if (!hide && span.first == span.last) {
        span = {span.first == 0 ? 0 : span.first - 1, std::min(span.first, last_line - 1) + 1};
      }
      if (span.last < span.first) continue;
      if (hide) {
        for_each_line(lines, span, flipped, [](model::LineInfo& info) { info.hidden = true; });
        continue;
      }
      // Only lines that have a record can be hidden; none is created.
      const std::uint64_t end = std::min<std::uint64_t>(span.last, std::uint64_t{span.first} + kMaxSpanLines - 1);
      for (auto it = lines.lower_bound(span.first); it != lines.end() && it->first <= end; ++it) {
        flipped.note(it->first, it->second.hidden, false);
        it->second.hidden = false;
        // A line hidden by a size of 0 comes back at the default size.
        if (it->second.size && *it->second.size == 0.0f) it->second.size.reset();
      }
    }
    flipped.commit(txn);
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
// `scale`: `column_text_scale`, so the fit is the width the grid draws the text at.
float widest_line(std::string_view text, float size, bool bold, float indent, float allowance, float scale) {
  float widest = 0.0f;
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    const float measure = estimate_text_width(line, size, bold) * scale + kLineMargin + indent + allowance;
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
// A stored text (no formula) shows the same wherever its style and filter button are the
// same, and texts repeat down a column: each is measured once. Bounded, so a column of unique
// texts costs only the lookups.
class TextWidths {
 public:
  template <class Measure>
  float width(const model::Cell& cell, float allowance, Measure&& measure) {
    if (cell.formula || !cell.value.is_text()) return measure();
    const Key key{cell.value.as_text().data(), cell.style, allowance};
    if (const auto found = widths_.find(key); found != widths_.end()) return found->second;
    const float width = measure();
    if (widths_.size() < kMaxKept) widths_.emplace(key, width);
    return width;
  }

 private:
  static constexpr std::size_t kMaxKept = 65'536;
  struct Key {
    const char* text;  // the shared text's bytes: one per stored copy
    std::uint32_t style;
    float allowance;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    std::size_t operator()(const Key& key) const noexcept {
      return std::hash<const void*>{}(key.text) ^ (std::size_t{key.style} * 0x9E3779B97F4A7C15ULL) ^
             std::hash<float>{}(key.allowance);
    }
  };
  std::unordered_map<Key, float, Hash> widths_;
};

// Rows measured by one thread at least: below it a column is read on the calling thread.
constexpr std::uint64_t kFitRowsPerThread = 65'536;

std::vector<FittedColumn> measure_columns(const model::Workbook& workbook, const model::Sheet& sheet,
                                          const std::vector<LineSpan>& spans) {
  std::vector<FittedColumn> out;
  const std::optional<core::RangeRef> used = sheet.cells.used_range();
  if (!used) return out;
  const float scale = column_text_scale(workbook);
  for (const LineSpan span : spans) {
    if (span.last < span.first) continue;
    const auto last = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(span.last, std::uint64_t{span.first} + kMaxFitColumns - 1));
    // Merges that reach into the span's columns are the only ones a cell can be in.
    std::vector<core::RangeRef> merges;
    for (const core::RangeRef& merge : sheet.merges) {
      if (merge.start.col <= last && merge.end.col >= span.first) merges.push_back(merge);
    }
    const std::size_t cols = std::size_t{last} - span.first + 1;
    // Long columns are read in stretches of rows side by side; the widest of each is kept.
    const std::uint64_t rows = std::uint64_t{used->end.row} - used->start.row + 1;
    const unsigned pieces = pieces_for(rows, kFitRowsPerThread);
    std::vector<std::vector<float>> fits(pieces, std::vector<float>(cols, 0.0f));
    run_in_pieces(pieces, rows, [&](unsigned piece, std::uint64_t from, std::uint64_t to) {
      TextWidths texts;
      std::vector<float>& fit = fits[piece];
      const auto top = static_cast<std::uint32_t>(used->start.row + from);
      const auto bottom = static_cast<std::uint32_t>(used->start.row + to - 1);
      const core::RangeRef area{{top, span.first}, {bottom, last}};
      for (const model::CellEntry& entry : sheet.cells.iter_range(area)) {
        if (!merges.empty() && in_multi_cell_merge(merges, entry.row, entry.col)) continue;
        const model::Style& style = workbook.styles.get(entry.cell.style);
        const float indent = kIndentWidth * static_cast<float>(style.align.indent);
        const float allowance = sheet.filter_button_width(entry.row, entry.col);
        const float width = texts.width(entry.cell, allowance, [&] {
          // A stored value shows in its cell's own format; only formulas shown as formulas
          // and cells without content (a spilled value may show there) need the full lookup.
          const bool own_value = entry.cell.has_content() && !(sheet.show_formulas && entry.cell.formula);
          const std::string text = own_value
                                       ? display::format_value(workbook, entry.cell.value, style.number_format())
                                       : display::shown_text(workbook, sheet, entry.row, entry.col);
          return widest_line(text, style.font.size, style.font.bold, indent, allowance, scale);
        });
        float& widest = fit[entry.col - span.first];
        widest = std::max(widest, width);
      }
    });
    for (std::size_t c = 0; c < cols; ++c) {
      float width = 0.0f;
      for (const std::vector<float>& fit : fits) width = std::max(width, fit[c]);
      const auto col = static_cast<std::uint32_t>(span.first + c);
      if (width > 0.0f) out.push_back({col, std::clamp(width, kMinFitWidth, kMaxFitWidth)});
    }
  }
  return out;
}

EngineResult<JsonValue> run_row_height(Engine& engine, const JsonValue& params) {
  TB_TRY(const RowHeightParams p, read_params<RowHeightParams>(params));
  if (!p.height) return std::unexpected(EngineError::invalid_params_here("missing `height`"));
  const double height = *p.height;
  if (!(height >= 0 && height <= kMaxRowHeight)) return std::unexpected(failed_error_from_str(kRowHeightRange));
  TB_TRY(const std::vector<LineSpan> spans, params_line_spans(engine, p.rows, /*rows=*/true));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    TB_TRY(model::Sheet* const sheet, active_sheet_of(txn));
    const auto size = static_cast<float>(height);
    FlippedLines flipped(txn.workbook.active_sheet, true);
    for (const LineSpan span : spans) {
      for_each_line(sheet->rows, span, flipped, [size](model::LineInfo& info) {
        info.size = size;
        info.hidden = size == 0.0f;
        info.custom = true;
      });
    }
    flipped.commit(txn);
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
    FlippedLines flipped(txn.workbook.active_sheet, false);
    for (const LineSpan span : spans) {
      for_each_line(sheet->cols, span, flipped, [size](model::LineInfo& info) {
        info.size = size;
        info.hidden = size == 0.0f;
      });
    }
    flipped.commit(txn);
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
    // A width changes no value; a hidden column the fit shows changes its readers' widths.
    FlippedLines flipped(index, false);
    for (const FittedColumn& fitted : widths) {
      model::LineInfo& info = sheet.cols[fitted.col];
      info.size = std::ceil(fitted.width);
      flipped.note(fitted.col, info.hidden, false);
      info.hidden = false;
    }
    flipped.commit(txn);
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
    FlippedLines flipped(index, true);
    if (index < txn.workbook.sheets.size()) {
      model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[index]);
      // The row fitting leaves custom heights alone: these rows are handed back to it.
      for (const LineSpan span : spans) {
        const std::uint64_t end = end_of(span);
        for (auto it = sheet.rows.lower_bound(span.first); it != sheet.rows.end() && it->first <= end; ++it) {
          flipped.note(it->first, it->second.hidden, false);
          it->second.custom = false;
          it->second.hidden = false;
        }
      }
    }
    for (const LineSpan span : spans) {
      const std::uint64_t end = end_of(span);
      for (std::uint64_t row = span.first; row <= end; ++row) txn.rows.push_back({index, static_cast<std::uint32_t>(row)});
    }
    flipped.commit(txn);
    return JsonValue(nullptr);
  });
}

}  // namespace

std::vector<CommandSpec> line_rows() {
  const std::vector<std::string_view> cells_format = {"Home", "Cells", "Format"};
  const std::vector<std::string_view> hide_unhide = {"Home", "Cells", "Format", "Hide & Unhide"};
  return {
      {.id = "home.rowHeight", .label = "Row Height…", .menu = cells_format,
       .params = R"({rows?: "2:5" | "2:2,4:5", height: 20 (points on screen)})",
       .enabled = enabled_when_workbook_open, .run = run_row_height, .params_spec = &RowHeightParams::record_spec},
      {.id = "home.columnWidth", .label = "Column Width…", .menu = cells_format,
       .params = R"({cols?: "B:D" | "B:B,D:F", width: 64 (points) | chars: 8.43})",
       .enabled = enabled_when_workbook_open, .run = run_column_width,
       .params_spec = &ColumnWidthParams::record_spec},
      {.id = "home.autofitRowHeight", .label = "AutoFit Row Height", .menu = cells_format, .params = "{rows?}",
       .enabled = enabled_when_workbook_open, .run = run_autofit_row_height, .params_spec = &RowsParams::record_spec},
      {.id = "home.autofitColumnWidth", .label = "AutoFit Column Width", .menu = cells_format, .params = "{cols?}",
       .enabled = enabled_when_workbook_open, .run = run_autofit_column_width,
       .params_spec = &ColsParams::record_spec},
      {.id = "home.defaultWidth", .label = "Default Width…", .menu = cells_format, .params = "{width: 64}",
       .enabled = enabled_when_workbook_open, .run = run_default_width,
       .params_spec = &DefaultWidthParams::record_spec},
      {.id = "home.hideRows", .label = "Hide Rows", .menu = hide_unhide, .params = "{rows?}",
       .enabled = enabled_when_workbook_open, .run = with<hide_lines, /*rows=*/true, /*hide=*/true>,
       .params_spec = &RowsParams::record_spec},
      {.id = "home.hideColumns", .label = "Hide Columns", .menu = hide_unhide,
       .params = "{cols?}", .enabled = enabled_when_workbook_open,
       .run = with<hide_lines, /*rows=*/false, /*hide=*/true>, .params_spec = &ColsParams::record_spec},
      {.id = "home.unhideRows", .label = "Unhide Rows", .menu = hide_unhide,
       .params = "{rows?}", .enabled = enabled_when_workbook_open,
       .run = with<hide_lines, /*rows=*/true, /*hide=*/false>, .params_spec = &RowsParams::record_spec},
      {.id = "home.unhideColumns", .label = "Unhide Columns", .menu = hide_unhide,
       .params = "{cols?}", .enabled = enabled_when_workbook_open,
       .run = with<hide_lines, /*rows=*/false, /*hide=*/false>, .params_spec = &ColsParams::record_spec},
  };
}

}  // namespace tabulon::engine::format
