#include "core/row_fit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "tabulon/core/pieces.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

constexpr float kBaseFontSize = 11.0f;
constexpr float kPointsToPixels = 96.0f / 72.0f;
constexpr float kLineSpacing = 1.22f;
constexpr float kCellPadding = 5.0f;
constexpr float kWrapMargin = 6.0f;

bool all_default(const model::LineInfo& info) noexcept {
  return !info.hidden && !info.collapsed && !info.custom && info.outline == 0 && !info.size && !info.style;
}

// Turned text (not the stacked form, 255) stands up in its row.
bool turned(const model::Style& style) noexcept {
  return style.align.rotation != 0 && style.align.rotation != 255;
}

bool tall_style(const model::Style& style) noexcept {
  return style.font.size > kBaseFontSize || style.align.wrap || turned(style);
}

// Runs drawn larger than the base size need a taller row even in a plain style.
bool tall_runs(const model::RichText& rich) noexcept {
  return std::ranges::any_of(rich.runs, [](const model::TextRun& run) { return run.font && run.font->size > kBaseFontSize; });
}

// The largest size a cell's text is drawn at: its style's, or a larger run's.
float text_size(const model::Style& style, const model::RichText* rich) noexcept {
  float size = style.font.size;
  if (rich != nullptr)
    for (const model::TextRun& run : rich->runs)
      if (run.font && run.font->size > size) size = run.font->size;
  return size;
}

bool has_line_break(const core::Value& value) noexcept {
  return value.is_text() && value.as_text().find('\n') != std::string_view::npos;
}

// As has_line_break, for a walk over many texts that repeat (a file's shared strings are one
// text object each): the last texts found without a break, by where their characters lie,
// are not searched again. The workbook does not change during the walk.
// Bands (of 64 rows) a thread searches at least: a sheet of a few thousand rows starts none.
constexpr std::uint64_t kSlotsPerPiece = 128;

class BreakFinder {
 public:
  bool has_line_break(const core::Value& value) noexcept {
    if (!value.is_text()) return false;
    const std::string_view text = value.as_text();
    const char*& known = plain_[(reinterpret_cast<std::uintptr_t>(text.data()) >> 4) % plain_.size()];
    if (known == text.data() && known != nullptr) return false;
    if (text.find('\n') != std::string_view::npos) return true;
    known = text.data();
    return false;
  }

 private:
  std::array<const char*, 64> plain_{};
};

// Read straight from the row's band, without making cells: edits that restyle many rows
// ask this of every one of them.
bool needs_measuring(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row) {
  const model::Band* band = sheet.cells.band_of(row);
  if (band == nullptr) return false;
  const std::uint32_t offset = row % model::kBandRows;
  for (const model::BandColumn& column : band->columns()) {
    const model::ColumnInputs& in = *column.inputs;
    if (((in.stored() >> offset) & 1) == 0) continue;
    if (tall_style(workbook.styles.get(in.style_at(offset)))) return true;
    if (((in.rich >> offset) & 1) != 0 && tall_runs(*in.rich_data[model::rank(in.rich, offset)])) return true;
    // Only texts, kept or a formula's result, can hold a line break.
    if ((((in.others | in.formulas) >> offset) & 1) != 0 && has_line_break(column.value_at(offset))) return true;
  }
  return false;
}

// Lines of a text: its line breaks, plus one for a non-empty tail, at least 1.
float line_count(std::string_view text) noexcept {
  const auto breaks = static_cast<float>(std::ranges::count(text, '\n'));
  const std::size_t last = text.rfind('\n');
  const bool tail = last == std::string_view::npos ? !text.empty() : last + 1 < text.size();
  return std::max(breaks + (tail ? 1.0f : 0.0f), 1.0f);
}

// Wrapped lines: each line break's segment takes ceil(width / usable) lines, at least one.
float wrapped_line_count(std::string_view text, float usable, float size, bool bold) noexcept {
  float lines = 0.0f;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const bool has_break = end != std::string_view::npos;
    if (!has_break) end = text.size();
    std::string_view segment = text.substr(start, end - start);
    if (has_break && segment.ends_with('\r')) segment.remove_suffix(1);
    const float width = estimate_text_width(segment, size, bold);
    lines += std::max(std::ceil(width / usable), 1.0f);
    start = end + 1;
  }
  return std::max(lines, 1.0f);
}

// The height of a turned text's laid-out box (its widest line by its lines) turned by the angle.
float turned_height(std::string_view text, const model::Style& style, float size) noexcept {
  float width = 0.0f;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    width = std::max(width, estimate_text_width(text.substr(start, end - start), size, style.font.bold));
    start = end + 1;
  }
  const float angle = static_cast<float>(std::abs(style.align.rotation)) * 3.14159265f / 180.0f;
  const float lines = size * kPointsToPixels * kLineSpacing * line_count(text);
  return std::ceil(width * std::sin(angle) + lines * std::cos(angle) + kCellPadding);
}

float measured_height(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row) {
  float height = sheet.default_row_height;
  for (auto entry : sheet.cells.iter_row_span(row, 0, core::kLastCol)) {
    const model::Cell& cell = entry.cell;
    const model::Style& style = workbook.styles.get(cell.style);
    const float size = text_size(style, cell.rich.get());
    const float rounded = std::round(size * 1.8f);
    const float scaled = sheet.default_row_height * size / kBaseFontSize;
    const float line_height = std::isnan(scaled) ? rounded : std::max(rounded, scaled);
    float cell_height = 0.0f;
    if (cell.value.is_empty() && !cell.formula) {
      if (size <= kBaseFontSize) continue;
      cell_height = line_height;
    } else {
      std::string text = sheet.show_formulas && cell.formula &&
                                 !display::formula_hidden(workbook, sheet, entry.row, entry.col)
                             ? "=" + cell.formula->text
                             : display::cell_text(workbook, sheet, entry.row, entry.col);
      float lines = line_count(text);
      if (style.align.wrap) {
        auto col = sheet.cols.find(entry.col);
        float width = sheet.default_col_width;
        if (col != sheet.cols.end()) {
          if (col->second.hidden) {
            width = 0.0f;
          } else if (col->second.size) {
            width = *col->second.size;
          }
        }
        const float usable = std::max(std::max(width, 1.0f) - kWrapMargin, 1.0f);
        lines = wrapped_line_count(text, usable, size, style.font.bold);
      }
      cell_height = lines > 1.0f ? std::ceil(size * kPointsToPixels * kLineSpacing * lines + kCellPadding)
                                 : line_height;
      if (turned(style)) cell_height = std::max(cell_height, turned_height(text, style, size));
    }
    height = std::max(height, std::min(cell_height, kMaxAutoRowHeight));
  }
  return height;
}

// The blocks of a large sheet lie all over the heap, and a walk that reads one word of each
// waits on memory at every column: each is asked for a few bands ahead, a step at a time
// (the band, its list of columns, each column's blocks), so that the waits overlap. Inlined
// by force: a function that only asks ahead has no effect the compiler keeps a call for.
[[gnu::always_inline]] inline void ask_ahead(std::span<const model::BandSlot> slots, std::size_t at) {
  if (at + 12 < slots.size()) __builtin_prefetch(slots[at + 12].band.get());
  if (at + 8 < slots.size()) {
    const std::span<const model::BandColumn> columns = slots[at + 8].band->columns();
    const auto* first = reinterpret_cast<const char*>(columns.data());
    for (std::size_t offset = 0; offset < columns.size_bytes(); offset += 64) __builtin_prefetch(first + offset);
  }
  if (at + 4 < slots.size()) {
    for (const model::BandColumn& column : slots[at + 4].band->columns()) {
      __builtin_prefetch(&column.inputs->others);
      __builtin_prefetch(&column.inputs->rich);
      if (column.results) __builtin_prefetch(column.results.get());
    }
  }
}

}  // namespace

std::vector<std::uint32_t> rows_needing_fit(const model::Workbook& workbook, const model::Sheet& sheet) {
  std::vector<std::uint32_t> rows;
  const auto add = [&rows](std::uint32_t row) {
    if (rows.empty() || rows.back() != row) rows.push_back(row);
  };
  const auto styles = workbook.styles.styles();
  const bool any_tall = styles.empty() ? tall_style(workbook.styles.get(0)) : std::ranges::any_of(styles, tall_style);
  if (!any_tall) {
    // Only a text can need a height here: a kept one, a formula's text result or a text in
    // larger runs. They are read straight from the blocks that hold texts, so the numbers and
    // formulas of a large sheet cost nothing.
    const std::span<const model::BandSlot> slots = sheet.cells.bands();
    // A sheet of a million texts takes tens of milliseconds to search for line breaks, all
    // of it waited for at the open: long sheets are searched in slices side by side.
    const unsigned pieces = core::pieces_for(slots.size(), kSlotsPerPiece);
    std::vector<std::vector<std::uint32_t>> found(pieces);
    core::run_in_pieces(pieces, slots.size(), [&](unsigned piece, std::uint64_t from, std::uint64_t to) {
      std::vector<std::uint32_t>& out = found[piece];
      BreakFinder breaks;
      for (std::size_t slot_idx = from; slot_idx < to; ++slot_idx) {
        ask_ahead(slots.first(to), slot_idx);
        const model::BandSlot& slot = slots[slot_idx];
        const std::uint32_t base = slot.index * model::kBandRows;
        for (const model::BandColumn& column : slot.band->columns()) {
          const model::ColumnInputs& in = *column.inputs;
          std::size_t at = 0;
          for (model::RowMask left = in.others; left != 0; left &= left - 1, ++at) {
            const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
            if (breaks.has_line_break(in.other_data[at]) ||
                (((in.rich >> offset) & 1) != 0 && tall_runs(*in.rich_data[model::rank(in.rich, offset)])))
              out.push_back(base + offset);
          }
          if (!column.results) continue;
          at = 0;
          for (model::RowMask left = column.results->others; left != 0; left &= left - 1, ++at) {
            if (breaks.has_line_break(column.results->other_values[at]))
              out.push_back(base + static_cast<std::uint32_t>(std::countr_zero(left)));
          }
        }
      }
    });
    for (std::vector<std::uint32_t>& piece : found) rows.insert(rows.end(), piece.begin(), piece.end());
    std::ranges::sort(rows);
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
  }
  for (const auto& entry : sheet.cells.iter_range_stored(core::RangeRef::whole_sheet())) {
    if (tall_style(workbook.styles.get(entry.cell.style)) || has_line_break(entry.cell.value) ||
        (entry.cell.rich && tall_runs(*entry.cell.rich)))
      add(entry.row);
  }
  return rows;
}

// GCC 12 reports the disengaged std::optional<float> inside a copied LineInfo as possibly
// uninitialised; the copy never reads it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
void autofit_row_after_edit(model::Workbook& workbook, std::size_t sheet_index, std::uint32_t row) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return;
  auto existing = sheet->rows.find(row);
  const bool has_entry = existing != sheet->rows.end();
  if (has_entry && existing->second.custom) return;

  std::optional<model::LineInfo> target;  // none: no entry
  if (!needs_measuring(workbook, *sheet, row)) {
    if (!has_entry || !existing->second.size) return;
    model::LineInfo info = existing->second;
    info.size.reset();
    if (!all_default(info)) target.emplace(std::move(info));
  } else {
    const float height = measured_height(workbook, *sheet, row);
    model::LineInfo info = has_entry ? existing->second : model::LineInfo{};
    if (std::fabs(height - sheet->default_row_height) >= 0.5f) {
      info.size = height;
    } else {
      info.size.reset();
    }
    if (!all_default(info)) target.emplace(std::move(info));
  }

  // Write only what differs, so an unchanged row never copies a shared sheet.
  if (target ? has_entry && existing->second == *target : !has_entry) return;
  model::Sheet& writable = model::sheet_make_mut(workbook.sheets[sheet_index]);
  if (target) {
    writable.rows[row] = *target;
  } else {
    writable.rows.erase(row);
  }
}
#pragma GCC diagnostic pop

float column_text_scale(const model::Workbook& workbook) noexcept {
  constexpr float kDigitPixels = 7.0f;
  const float digit = estimate_text_width("0", workbook.styles.get(0).font.size, false);
  return digit > 0.0f && std::isfinite(digit) ? kDigitPixels / digit : 1.0f;
}

void widen_column_for_entry(model::Workbook& workbook, std::size_t sheet_index, std::uint32_t row,
                            std::uint32_t col) {
  constexpr float kEntryMargin = 6.0f;  // the grid's padding on both sides, and a pixel
  constexpr float kIndentPixels = 9.0f;
  constexpr float kMaxEntryWidth = 1790.0f;
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return;
  if (const auto line = sheet->cols.find(col); line != sheet->cols.end() && (line->second.size || line->second.hidden))
    return;
  const std::optional<model::Cell> cell = sheet->cell(row, col);
  if (!cell || cell->formula || !cell->value.is_number() || sheet->merged_range_at(row, col)) return;
  const model::Style& style = workbook.styles.get(cell->style);
  if (style.align.wrap || style.align.shrink || turned(style)) return;
  const std::string text = display::format_value(workbook, cell->value, style.number_format());
  const float needed = estimate_text_width(text, style.font.size, style.font.bold) * column_text_scale(workbook) +
                       kEntryMargin + kIndentPixels * static_cast<float>(style.align.indent) +
                       sheet->filter_button_width(row, col);
  if (!(needed > sheet->col_width(col))) return;
  model::Sheet& writable = model::sheet_make_mut(workbook.sheets[sheet_index]);
  writable.cols[col].size = std::min(std::ceil(needed), kMaxEntryWidth);
}

}  // namespace tabulon::engine
