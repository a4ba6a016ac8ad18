/*
 * Turns stored cell values into the text that is shown, edited or copied. cell_text joins a cell's
 * value with its style's number format through format_value; shown_text puts the formula in its
 * place when the sheet shows formulas and the cell does not hide it. edit_text works the other way
 * round, looking for a text that gives the same number when typed again. range_text_tsv first
 * limits the range with copy_text_extent and then writes the shown text of each cell. The
 * functions keep no state of their own and read the workbook passed in.
 */
#include "tabulon/engine/appearance.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/numfmt/format_value.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::engine::display {
namespace {

bool uses_1904(const model::Workbook& workbook) noexcept { return workbook.date_system == core::DateSystem::D1904; }

// One date section is enough, even if the section that applies to the value at hand is a different
// one.
bool has_date_time_section(const numfmt::NumberFormat& format) noexcept {
  return std::any_of(format.sections.begin(), format.sections.end(),
                     [](const numfmt::FormatSection& s) { return s.kind == numfmt::SectionKind::DateTime; });
}

// A text "reads back" when typing it again gives the same serial.
bool reads_back(std::string_view text, double value, bool date1904) {
  // The text goes through the parser for typed input, so the check covers what typing would do.
  // The tolerance of 1e-9 days is under a tenth of a millisecond.
  core::CellInput input = core::parse_cell_input(text, date1904);
  return input.value.is_number() && std::fabs(input.value.as_number() - value) < 1e-9;
}

std::string two_digits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// Leaves out the part that carries nothing: 0.5 gives 12:00:00, a whole serial of 1 or more gives
// the date alone, and others give both. Fractions of a second are not written, so such values fail
// the read-back check in edit_text.
std::string date_time_candidate(const core::DateParts& parts, double value) {
  std::string time = two_digits(parts.hour) + ":" + two_digits(parts.minute) + ":" + two_digits(parts.second);
  if (value < 1.0) return time;
  char date[32];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
  if (value == std::floor(value)) return date;
  return std::string(date) + " " + time;
}

// A field holding a tab, line feed or quote is wrapped in quotes with inner quotes doubled, so
// that it does not split into more cells: a"b becomes "a""b".
void append_tsv_field(std::string& out, std::string_view text) {
  if (text.find_first_of("\t\n\"") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
}

}  // namespace

const model::Style& cell_style(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                               std::uint32_t col) noexcept {
  // The style is returned by reference, so it must not be kept across changes to the workbook's
  // styles.
  return workbook.styles.get(sheet.style_index_at(row, col));
}

std::string format_value(const model::Workbook& workbook, const core::Value& value, std::string_view code) {
  if (value.is_empty()) return {};
  const numfmt::NumberFormatPtr format = numfmt::cached_number_format(code);
  return numfmt::text_without_width(numfmt::format_value(value, *format, uses_1904(workbook)));
}

std::string cell_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                      std::uint32_t col) {
  const std::optional<core::Value> value = sheet.value_if_any(row, col);
  if (!value || value->is_empty()) return {};
  return format_value(workbook, *value, cell_style(workbook, sheet, row, col).number_format());
}

bool formula_hidden(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                    std::uint32_t col) noexcept {
  // The hidden flag counts only while the sheet is protected.
  if (!sheet.protection) return false;
  core::CellRef source{row, col};
  const std::optional<model::Cell> cell = sheet.cell(row, col);
  // A cell without a formula of its own may show part of a spilled result. The anchor's style then
  // decides, because the formula is stored there.
  if (!cell || !cell->formula) {
    // spill_areas is keyed by anchor, so the walk is in anchor order.
    auto area = std::find_if(sheet.spill_areas.begin(), sheet.spill_areas.end(),
                             [&](const auto& entry) { return entry.second.contains({row, col}); });
    if (area == sheet.spill_areas.end()) return false;
    source = area->first;
  }
  return cell_style(workbook, sheet, source.row, source.col).protection.hidden;
}

std::string shown_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                       std::uint32_t col) {
  if (sheet.show_formulas) {
    const std::optional<model::Cell> cell = sheet.cell(row, col);
    // A hidden formula falls through to the cell's value, so formula view does not reveal it.
    if (cell.has_value() && cell->formula && !formula_hidden(workbook, sheet, row, col)) {
      return "=" + cell->formula->text;
    }
  }
  return cell_text(workbook, sheet, row, col);
}

std::string edit_text(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                      std::uint32_t col) {
  if (sheet.cell_pictures.contains({row, col})) return {};
  const std::optional<model::Cell> cell = sheet.cell(row, col);
  if (!cell) return {};
  std::string fallback = cell->edit_text();
  // Formulas and values that are not numbers are edited as the cell gives them; the steps below
  // concern typed dates and times.
  if (!cell->value.is_number() || cell->formula) return fallback;
  // Only the cell's own format counts: a date format inherited from the row or column
  // does not make the number a date in the editor.
  const std::string_view code = workbook.styles.get(cell->style).number_format();
  const numfmt::NumberFormatPtr format = numfmt::cached_number_format(code);
  if (!has_date_time_section(*format)) return fallback;

  const double value = cell->value.as_number();
  const bool date1904 = uses_1904(workbook);
  std::string rendered = format_value(workbook, cell->value, code);
  // The cell's own format is preferred when it loses nothing. One that shows only month and year
  // drops the day, so it usually fails here and the full date is tried next.
  if (reads_back(rendered, value, date1904)) return rendered;
  std::optional<core::DateParts> parts = core::serial_to_date(date1904, value);
  if (!parts) return fallback;
  std::string candidate = date_time_candidate(*parts, value);
  if (reads_back(candidate, value, date1904)) return candidate;
  // If neither text gives the number back, the plain edit text is used, so that opening and
  // confirming the cell does not change its value.
  return fallback;
}

// Shrinks a selection to what is worth copying and reports through capped, which may be null,
// whether the result was still too large.
core::RangeRef copy_text_extent(const model::Sheet& sheet, core::RangeRef range, bool* capped) {
  range = range.normalized();
  // Cut at the used range's bottom and right, keeping the selection's top-left corner so
  // that pasting lines up; copying whole columns then yields just the rows in use.
  const std::optional<core::RangeRef> used = sheet.used_range();
  // On a sheet with nothing in use, the selection shrinks to its top-left cell. The max below does
  // the same for a selection starting past the used range, so the end does not fall before the
  // start.
  const core::CellRef used_end = used ? used->end : range.start;
  range.end.row = std::max(range.start.row, std::min(range.end.row, used_end.row));
  range.end.col = std::max(range.start.col, std::min(range.end.col, used_end.col));
  // The size is tested after cutting to the used range, so selecting whole columns of a small
  // sheet does not count as too large.
  const bool over = range.cell_count() > kCopyCellLimit;
  if (capped != nullptr) *capped = over;
  if (over) {
    // The sum is formed in 64 bits so that a start near the top of the 32-bit range cannot wrap.
    range.end.row = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(range.end.row, std::uint64_t{range.start.row} + kCopyBlockRows - 1));
    range.end.col = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(range.end.col, std::uint64_t{range.start.col} + kCopyBlockCols - 1));
  }
  return range;
}

std::string range_text_tsv(const model::Workbook& workbook, std::size_t sheet_index, core::RangeRef range) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return {};
  range = copy_text_extent(*sheet, range, nullptr);
  std::string out;
  for (std::uint32_t row = range.start.row; row <= range.end.row; ++row) {
    // Hidden rows are left out entirely, without an empty line; columns are not tested, so each
    // line has the same number of fields.
    if (sheet->row_hidden(row)) continue;
    for (std::uint32_t col = range.start.col; col <= range.end.col; ++col) {
      if (col != range.start.col) out += '\t';
      append_tsv_field(out, shown_text(workbook, *sheet, row, col));
    }
    // The last row also ends with a line feed.
    out += '\n';
  }
  return out;
}

}  // namespace tabulon::engine::display
