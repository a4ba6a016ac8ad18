#include "cmd/data/data_range.hpp"

#include <limits>

#include "tabulon/engine/appearance.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::data {
namespace {

std::optional<std::uint32_t> column_of_letters(std::string_view letters) {
  while (letters.starts_with('$')) letters.remove_prefix(1);
  return core::parse_column(letters);
}

std::optional<std::uint32_t> column_at_offset(std::uint64_t offset, std::uint32_t first_col) {
  const std::uint64_t sum = std::uint64_t{first_col} + offset;
  if (sum < offset || sum > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(sum);
}

bool votes_for_header(const core::Value& top, const core::Value& below) {
  if (!top.is_text()) return false;
  return below.is_number() || below.is_bool() || below.is_error() || below.is_array();
}

}  // namespace

EngineResult<core::RangeRef> data_target_range(const Engine& engine, const std::optional<std::string>& range) {
  TB_TRY(const Document* doc, engine.active_document());
  if (range) {
    TB_TRY(const std::vector<core::RangeRef> areas, resolve_ranges(engine, range));
    if (areas.empty()) return core::RangeRef::single({0, 0});
    return areas.front().normalized();
  }
  const model::Workbook& workbook = *doc->workbook;
  if (workbook.active_sheet >= workbook.sheets.size()) return std::unexpected(EngineError::no_workbook());
  const model::Sheet& sheet = *workbook.sheets[workbook.active_sheet];
  const core::CellRef active = doc->selection.active;
  if (const model::Table* table = sheet.table_at(active.row, active.col)) {
    core::RangeRef out = table->range.normalized();
    const std::uint32_t totals = table->totals_row ? 1 : 0;
    const std::uint32_t headers = table->header_row ? 1 : 0;
    if (out.end.row >= totals && out.end.row - totals >= std::uint64_t{out.start.row} + headers) {
      out.end.row -= totals;
    }
    return out;
  }
  if (!doc->selection.ranges.empty()) {
    const core::RangeRef last = doc->selection.ranges.back().normalized();
    if (last.start != last.end) {
      const std::optional<core::RangeRef> used = sheet.used_range();
      if (!used) return core::RangeRef::single(active);
      return core::RangeRef::intersect(last, *used).value_or(last);
    }
  }
  return sheet.current_region(active.row, active.col);
}

bool detect_header_row(const model::Workbook& workbook, const model::Sheet& sheet, core::RangeRef range) {
  range = range.normalized();
  if (const model::Table* table = sheet.table_at(range.start.row, range.start.col)) return table->header_row;
  if (range.start.row == range.end.row) return false;
  const std::uint32_t top = range.start.row;
  // Only the used columns can vote: a whole-row block stops at the last stored column.
  std::uint32_t last_col = range.end.col;
  if (const std::optional<core::RangeRef> used = sheet.used_range()) last_col = std::min(last_col, used->end.col);
  for (std::uint64_t col = range.start.col; col <= last_col; ++col) {
    const auto c = static_cast<std::uint32_t>(col);
    if (votes_for_header(sheet.value_at(top, c), sheet.value_at(top + 1, c))) return true;
    if (display::cell_style(workbook, sheet, top, c).font.bold !=
        display::cell_style(workbook, sheet, top + 1, c).font.bold) {
      return true;
    }
  }
  return false;
}

std::optional<std::uint32_t> column_param(const ColumnParam& given, std::uint32_t first_col) {
  if (const auto* letters = std::get_if<std::string>(&given.ref)) return column_of_letters(*letters);
  return column_at_offset(std::get<std::uint64_t>(given.ref), first_col);
}

std::optional<std::uint32_t> column_param(const JsonValue& given, std::uint32_t first_col) {
  if (given.is_string()) return column_of_letters(given.get_ref<const std::string&>());
  if (given.is_number_unsigned()) return column_at_offset(given.get<std::uint64_t>(), first_col);
  return std::nullopt;
}

std::vector<std::uint32_t> collect_dedup_columns(std::span<const JsonValue> columns, std::uint32_t first_col) {
  std::vector<std::uint32_t> out;
  for (const JsonValue& entry : columns) {
    if (const std::optional<std::uint32_t> col = column_param(entry, first_col)) out.push_back(*col);
  }
  return out;
}

}  // namespace tabulon::engine::data

namespace tabulon::jsonbook {

ReadStatus Codec<engine::data::ColumnParam>::read(Reader& reader, engine::data::ColumnParam& out) {
  return read_text_or_index(reader, out.ref, "a column letter or index");
}

}  // namespace tabulon::jsonbook
