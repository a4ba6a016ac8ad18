// The one place the sheet reader stores cells: rows arrive in order, so cells are appended.
#pragma once

#include <cstdint>

#include "tabulon/model/cell.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::xlsx {

class CellSink {
 public:
  // The sheet outlives the sink: both live in one read_worksheet call.
  explicit CellSink(model::Sheet& sheet) : sheet_(sheet) {}

  /// Stores a cell read from the file; a blank cell stores nothing.
  void put(std::uint32_t row, std::uint32_t col, model::Cell&& cell) {
    if (cell.is_blank()) return;
    sheet_.cells.append(row, col, std::move(cell));
  }

 private:
  model::Sheet& sheet_;
};

}  // namespace tabulon::xlsx
