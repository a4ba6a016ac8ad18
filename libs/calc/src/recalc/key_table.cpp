// Building the position index of a context's formula cells.
#include <algorithm>
#include <numeric>

#include "recalc_internal.hpp"

namespace tabulon::calc {

namespace {

// Cells of a block the list starts with, at the least, for the block to be made apart.
constexpr std::size_t kLeadingBlock = 1024;

}  // namespace

RecalcContext::KeyTable::KeyTable(std::span<const CellKey> formulas, FormulaList::Layout layout) {
  // Visit the cells in key order (a wave hands them over sorted already), so the rows of
  // each column arrive ascending; for a repeated cell the first slot wins.
  // A list in key order already is visited as it stands, without an order of its own.
  const bool in_order = layout.ascending || std::is_sorted(formulas.begin(), formulas.end());
  in_order_ = in_order;
  if (layout.ascending && layout.block_width != 0 && formulas.size() % layout.block_width == 0) {
    fill_block(formulas.front(), layout.block_width, formulas.size() / layout.block_width);
    return;
  }
  // A list starting with a block (a file's columns of fills, then a summary elsewhere) has
  // the block's columns made at once and the rest looked at cell by cell; a cell of the rest
  // in a column of the block has every cell looked at.
  const std::size_t block = in_order ? leading_block(formulas) : 0;
  if (block == formulas.size()) return;
  if (block != 0 && fill_columns(formulas, true, static_cast<std::uint32_t>(block))) return;
  sheets_.clear();
  columns_.clear();
  (void)fill_columns(formulas, in_order, 0);
}

bool RecalcContext::KeyTable::fill_columns(std::span<const CellKey> formulas, bool in_order, std::uint32_t from) {
  std::vector<std::uint32_t> order(in_order ? 0 : formulas.size());
  if (!in_order) {
    std::iota(order.begin(), order.end(), 0u);
    const auto by_key = [&formulas](std::uint32_t a, std::uint32_t b) {
      return formulas[a] < formulas[b] || (formulas[a] == formulas[b] && a < b);
    };
    std::sort(order.begin(), order.end(), by_key);
  }
  const auto each = [&](auto&& visit) {
    if (in_order) {
      for (std::uint32_t idx = from; idx < formulas.size(); ++idx) {
        if (!visit(idx)) return false;
      }
    } else {
      for (const std::uint32_t idx : order) {
        if (!visit(idx)) return false;
      }
    }
    return true;
  };

  // First pass: which columns, how many cells and which rows they span, and whether the
  // rows follow one another with slots one step apart. The columns made before (`base` of
  // them) are not met again.
  struct Extent {
    std::uint32_t first = 0, last = 0;
    std::size_t count = 0;
    std::uint32_t first_slot = 0, last_slot = 0, stride = 0;
    bool even = true;
  };
  const auto base = static_cast<std::uint32_t>(columns_.size());
  std::vector<Extent> extents;
  const bool apart = each([&](std::uint32_t idx) {
    const CellKey& k = formulas[idx];
    if (sheets_.size() <= k.sheet) sheets_.resize(k.sheet + 1);
    auto& cols = sheets_[k.sheet];
    if (cols.size() <= k.col) cols.resize(k.col + 1, kNone);
    if (cols[k.col] == kNone) {
      cols[k.col] = base + static_cast<std::uint32_t>(extents.size());
      extents.push_back({k.row, k.row, 0, idx, idx, 0, true});
    } else if (cols[k.col] < base) {
      return false;
    }
    Extent& e = extents[cols[k.col] - base];
    if (e.count > 0) {
      const bool next = in_order && k.row == e.last + 1 && idx > e.last_slot &&
                        (e.count == 1 || idx - e.last_slot == e.stride);
      if (next && e.count == 1) e.stride = idx - e.last_slot;
      e.even = e.even && next;
    }
    e.first = std::min(e.first, k.row);
    e.last = std::max(e.last, k.row);
    e.last_slot = idx;
    ++e.count;
    return true;
  });
  if (!apart) return false;
  // Dense when at least one row in four holds a formula.
  columns_.resize(base + extents.size());
  bool tables = false;
  for (std::size_t i = 0; i < extents.size(); ++i) {
    Column& column = columns_[base + i];
    const Extent& e = extents[i];
    column.first_row = e.first;
    if (e.even && e.count > 1) {
      column.stride = e.stride;
      column.first_slot = e.first_slot;
      column.count = static_cast<std::uint32_t>(e.count);
      continue;
    }
    tables = true;
    const std::uint64_t span = std::uint64_t{e.last} - e.first + 1;
    column.dense = span <= 4 * e.count;
    if (column.dense) {
      column.slots.assign(span, kNone);
    } else {
      column.rows.reserve(e.count);
      column.slots.reserve(e.count);
    }
  }
  if (!tables) return true;
  (void)each([&](std::uint32_t idx) {
    const CellKey& k = formulas[idx];
    Column& column = columns_[sheets_[k.sheet][k.col]];
    if (column.stride != 0) return true;
    if (column.dense) {
      std::uint32_t& slot = column.slots[k.row - column.first_row];
      if (slot == kNone) slot = idx;
    } else if (column.rows.empty() || column.rows.back() != k.row) {
      column.rows.push_back(k.row);
      column.slots.push_back(idx);
    }
    return true;
  });
  return true;
}

std::size_t RecalcContext::KeyTable::leading_block(std::span<const CellKey> cells) {
  // A block of formulas listed row by row, as a fill's wave is, is one stepping column per
  // column of the block: told by one look at each cell, without the general passes.
  if (cells.size() < 2) return 0;
  const CellKey first = cells.front();
  std::uint32_t width = 1;
  while (width < cells.size() && cells[width].sheet == first.sheet && cells[width].row == first.row &&
         cells[width].col == first.col + width) {
    ++width;
  }
  std::size_t end = width;
  for (; end < cells.size(); ++end) {
    const CellKey& k = cells[end];
    const CellKey& above = cells[end - width];
    if (k.sheet != first.sheet || k.col != above.col || k.row != above.row + 1) break;
  }
  end -= end % width;
  // A short block is no faster than the general passes.
  if (end != cells.size() && end < kLeadingBlock) return 0;
  fill_block(first, width, end / width);
  return end;
}

void RecalcContext::KeyTable::fill_block(const CellKey& first, std::uint32_t width, std::size_t height) {
  sheets_.resize(first.sheet + 1);
  std::vector<std::uint32_t>& cols = sheets_[first.sheet];
  cols.resize(std::size_t{first.col} + width, kNone);
  columns_.resize(width);
  for (std::uint32_t c = 0; c < width; ++c) {
    cols[first.col + c] = c;
    Column& column = columns_[c];
    column.first_row = first.row;
    column.first_slot = c;
    column.count = static_cast<std::uint32_t>(height);
    // One row: a single slot, found by the dense table of one entry.
    if (height > 1) {
      column.stride = width;
    } else {
      column.dense = true;
      column.slots.assign(1, c);
    }
  }
}

bool RecalcContext::KeyTable::any_in(std::size_t sheet, const core::RangeRef& rect) const noexcept {
  if (sheet >= sheets_.size()) return false;
  const std::vector<std::uint32_t>& cols = sheets_[sheet];
  for (std::size_t col = rect.start.col; col <= rect.end.col && col < cols.size(); ++col) {
    if (cols[col] == kNone) continue;
    const Column& column = columns_[cols[col]];
    if (column.stride != 0) {
      if (rect.start.row < column.first_row + column.count && rect.end.row >= column.first_row) return true;
      continue;
    }
    if (!column.dense) {
      const auto it = std::lower_bound(column.rows.begin(), column.rows.end(), rect.start.row);
      if (it != column.rows.end() && *it <= rect.end.row) return true;
      continue;
    }
    const std::uint64_t first = std::max(rect.start.row, column.first_row);
    const std::uint64_t last = std::min<std::uint64_t>(rect.end.row, column.first_row + column.slots.size() - 1);
    for (std::uint64_t row = first; row <= last; ++row) {
      if (column.slots[row - column.first_row] != kNone) return true;
    }
  }
  return false;
}

}  // namespace tabulon::calc
