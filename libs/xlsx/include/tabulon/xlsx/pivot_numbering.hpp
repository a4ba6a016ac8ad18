// A PivotTable's cache numbered by a walk of its source made for another purpose (the walk
// that computes its report), piece by piece, and kept with the table so that the .xlsx save
// writes the cache from it instead of reading the source again. The save uses it only while
// the source sheet, the source's range, the date system and the table's fields are those it
// was made from; otherwise it reads the source as before.
//
//   auto numberer = xlsx::PivotNumberer::make(workbook, pivot, sheet_index, source_range);
//   numberer->start(rows_per_piece);     // once the walk knows how it cuts the rows
//   numberer->add(piece, row_values);   // each data row, the rows of one piece in order
//   numberer->piece_done(piece);
//   pivot.numbering.numbering = numberer->finish();   // null when it cannot be used
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/pivot.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::xlsx {

class PivotNumberer {
 public:
  /// A numberer for `pivot` (on sheet `sheet_index`) whose walk reads `range` (header row
  /// included), each data row a row with a value in the range; nothing when the save would
  /// read that source otherwise (another range, a source too large to keep its records,
  /// spilled values) or the table is on its source's sheet (its report changes that sheet).
  [[nodiscard]] static std::unique_ptr<PivotNumberer> make(const model::Workbook& workbook,
                                                           const model::PivotTable& pivot, std::size_t sheet_index,
                                                           const core::RangeRef& range);
  virtual ~PivotNumberer() = default;

  /// The walk cuts the source's rows below the header into stretches of `rows` rows each,
  /// numbered 0 on in row order. Once.
  virtual void start(std::span<const std::uint64_t> rows) = 0;
  /// Numbers the next data row of `piece` (its values by where they lie, one per source
  /// column). One thread at a time per piece; pieces may be numbered side by side.
  virtual void add(std::size_t piece, std::span<const core::Value* const> row) = 0;
  /// Every row of `piece` was added.
  virtual void piece_done(std::size_t piece) noexcept = 0;
  /// The numbering, once every piece is done; null when the walk did not start or some
  /// piece was not done, or a value the save reads otherwise (an array) was met.
  [[nodiscard]] virtual std::shared_ptr<const model::PivotNumbering> finish() = 0;
};

}  // namespace tabulon::xlsx
