// A PivotTable's source: the source text (a range with or without a sheet, a table name or a
// defined name) resolved to a sheet and a rectangle, read into unique field names, formats,
// numeric and date flags and records, and the distinct items of one field.
//
//   auto source = read_source(workbook, "Data!A1:D500", 0);     // or an error message
//   source->names;                                               // {"Region", "Amount", ...}
//   auto firsts = distinct_field_items(workbook, *source, 0, DateGroup::None, 5);
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/pivot.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine::pivot {

/// The largest source, in cells (header row included).
inline constexpr std::uint64_t kMaxSourceCells = 10'000'000;
/// Distinct items collected before sorting.
inline constexpr std::size_t kMaxDistinctItems = 100'000;

inline constexpr std::string_view kBadReference = "The reference isn't valid.";
inline constexpr std::string_view kTableWithoutHeader =
    "The table needs a header row to be used as a PivotTable source.";
inline constexpr std::string_view kSourceTooLarge = "The source range is too large for a PivotTable.";
inline constexpr std::string_view kBadFieldName =
    "The PivotTable field name is not valid. To create a PivotTable, you must use data that is organized as a "
    "list with labeled columns.";

/// A source as read. Records are the non-blank rows below the header, in sheet order; they
/// are held row by row in one block, `width()` values each.
struct PivotSource {
  std::vector<std::string> names;    ///< field names, unique ignoring ASCII case
  std::vector<std::string> formats;  ///< number-format code of each column's first record cell
  std::vector<bool> numeric;         ///< every non-empty value is a number, and one exists
  std::vector<bool> dates;           ///< numeric and formatted as a date or time
  std::vector<core::Value> cells;    ///< the records, row by row
  std::size_t sheet = 0;
  core::RangeRef range;  ///< header row included

  [[nodiscard]] std::size_t width() const noexcept { return names.size(); }
  [[nodiscard]] std::size_t record_count() const noexcept { return width() == 0 ? 0 : cells.size() / width(); }
  [[nodiscard]] std::span<const core::Value> record(std::size_t index) const noexcept {
    return {cells.data() + index * width(), width()};
  }
};

/// Whether a number-format code shows dates or times: a column of numbers in it holds dates.
[[nodiscard]] bool has_date_section(std::string_view code);

/// The sheet and rectangle a source text names; `depth` counts the defined names followed.
[[nodiscard]] core::Result<std::pair<std::size_t, core::RangeRef>> resolve_source(
    const model::Workbook& workbook, std::string_view text, std::size_t current_sheet, int depth = 0);

/// Reads the source a text names without its records: names, formats, sheet and range
/// (`numeric`, `dates` and `cells` stay empty). The size limit and the header rules apply.
[[nodiscard]] core::Result<PivotSource> read_source_fields(const model::Workbook& workbook, std::string_view text,
                                                           std::size_t current_sheet);

/// Calls `visit(record, ordinal)` for each record of a source read by `read_source_fields`,
/// in sheet order, without keeping them; the record's span lives until the call returns, and
/// a visit that returns false ends the walk. Columns `wanted` leaves out (none when it is
/// empty) are Empty in the records, though a row holding a value only there is still one.
void for_each_record(const model::Workbook& workbook, const PivotSource& fields,
                     const std::function<bool(std::span<const core::Value>, std::uint32_t)>& visit,
                     const std::vector<bool>& wanted = {});

/// As `for_each_record`, the record's values handed over by where they lie (each lives until
/// the call returns): a text the sheet keeps is not copied.
void for_each_record_at(const model::Workbook& workbook, const PivotSource& fields,
                        const std::function<bool(std::span<const core::Value* const>, std::uint32_t)>& visit,
                        const std::vector<bool>& wanted = {});

/// What a keyed walk hands on beside a record: for each keyed column, the number of the
/// record's value among the distinct values met in that column by the record's piece of the
/// walk (by identity: a text by where its bytes lie, a number by its bits, every blank one
/// number), or `kUnkeyed` (another kind, or a walk not cut into pieces); and `combination`,
/// the number of the record's ids taken together among those its piece met (`kUnkeyed` when
/// one of them is), so that records alike in every keyed column are known as one. The
/// numbering starts afresh with each `piece`.
struct RecordKeys {
  static constexpr std::uint32_t kUnkeyed = 0xFFFFFFFFu;
  std::span<const std::uint32_t> ids;
  std::uint32_t piece = 0;
  std::uint32_t combination = kUnkeyed;
};

/// As `for_each_record_at`, each record with the ids of its values in the `keyed` columns.
void for_each_keyed_record(
    const model::Workbook& workbook, const PivotSource& fields, std::span<const std::size_t> keyed,
    const std::function<bool(std::span<const core::Value* const>, std::uint32_t, const RecordKeys&)>& visit,
    const std::vector<bool>& wanted = {});

/// Reads the source a text names; unqualified ranges are on `current_sheet`.
[[nodiscard]] core::Result<PivotSource> read_source(const model::Workbook& workbook, std::string_view text,
                                                    std::size_t current_sheet);

/// Labels of at most `count` distinct items of a field, the first ones in ascending order.
[[nodiscard]] std::vector<std::string> distinct_field_items(const model::Workbook& workbook,
                                                            const PivotSource& source, std::size_t field,
                                                            model::DateGroup group, std::size_t count);

}  // namespace tabulon::engine::pivot
