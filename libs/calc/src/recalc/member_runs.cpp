// A group's members computed in a loop. A run of the wave's formula list is consecutive cells
// sharing one formula object: a group's members, each at its offset from the anchor. When the
// tree is a small operator tree over single cells (MemberProgram) and every reference of it,
// moved over the offsets of a block of members, misses every formula of the wave, the block's
// members are pure functions of stored cells. They are then computed from the program without
// the evaluator, the slot bookkeeping or a key lookup per read, on several threads when there
// are many, and stored straight into their slots.
//
// Nothing such a member reads is computed in the wave, so neither the order nor the thread
// count can change its answer. Spills of the wave could: the loop starts only while the wave
// holds none, at the place where the walk of the wave reaches the members, and the members
// make none. Past the first block that fails the check (or the first member whose program
// meets an array) nothing counts: the members computed beyond it are put back, and the walk
// takes them on the general road in order.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "eval/compiled_tree.hpp"
#include "eval/member_program.hpp"
#include "profile.hpp"
#include "recalc_internal.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/worker_pool.hpp"

namespace tabulon::calc {

using core::CellError;
using core::Value;

namespace {

// Runs shorter than this are left to the general road: the check costs more than it saves.
constexpr std::uint32_t kMinMembers = 256;
// Members checked and computed together at the most.
constexpr std::uint32_t kBlock = 4096;
// Groups side by side computed a column at a time, at the most.
constexpr std::uint32_t kMaxBlockColumns = 64;
// Fewer members than this are computed on the calling thread alone.
constexpr std::uint32_t kMinParallelMembers = 32 * 1024;
// A budget this small stops formulas part way through their steps: the general road counts them.
constexpr std::uint64_t kMinWork = 2 * EvalMeter::kCheckInterval;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Stored values as the context reads them (a cell's content, else a value spilled there),
// one thread's own: the band column of each column read is looked up once per band, and a
// stored number is read without making a value.
class StoredReader {
 public:
  explicit StoredReader(const model::Workbook& workbook) : workbook_(workbook) {}

  void operator()(std::size_t sheet, std::uint32_t row, std::uint32_t col, MemberProgram::Operand& out) {
    if (sheet != sheet_index_ || sheet_ == nullptr) {
      sheet_ = workbook_.sheet(sheet);
      sheet_index_ = sheet;
      lines_ = {};
      if (sheet_ == nullptr) {
        out.set(Value());
        return;
      }
    }
    const std::uint32_t band = row / model::kBandRows;
    Line& line = lines_[col % kLines];
    if (!line.known || line.band != band || line.col != col) {
      const model::Band* b = sheet_->cells.band_of(row);
      line = {band, col, b != nullptr ? b->find_column(col) : nullptr, true};
    }
    const std::uint32_t offset = row % model::kBandRows;
    const model::RowMask bit = model::RowMask{1} << offset;
    if (line.column != nullptr) {
      const model::ColumnInputs& in = *line.column->inputs;
      if ((in.numbers & bit) != 0) {
        out.is_number = true;
        out.number = in.number_data[model::rank(in.numbers, offset)];
        return;
      }
      if (((in.stored() & ~in.styled) & bit) != 0) {
        out.set(line.column->value_at(offset));
        return;
      }
    }
    if (sheet_->spilled_values.empty()) {
      out.set(Value());
      return;
    }
    const auto spilled = sheet_->spilled_values.find({row, col});
    out.set(spilled == sheet_->spilled_values.end() ? Value() : spilled->second);
  }

 private:
  static constexpr std::size_t kLines = 8;
  struct Line {
    std::uint32_t band = 0;
    std::uint32_t col = 0;
    const model::BandColumn* column = nullptr;
    bool known = false;
  };
  const model::Workbook& workbook_;
  const model::Sheet* sheet_ = nullptr;
  std::size_t sheet_index_ = 0;
  std::array<Line, kLines> lines_{};
};

// Whether none of the references, moved over the offsets of members between the rows and
// columns of `first` and `last` (a group's anchored at the corner given), meets a formula
// of the wave.
bool reads_no_formula(const RecalcContext::KeyTable& keys, std::span<const MemberProgram::CellRead> reads,
                      const CellKey& first, const CellKey& last, std::int64_t anchor_row, std::int64_t anchor_col) {
  if (first.sheet != last.sheet) return false;
  for (const MemberProgram::CellRead& read : reads) {
    if (!read.sheet_known) continue;
    core::RangeRef rect;
    if (!shifted_span(read.row, read.end_row, !read.row_abs, first.row - anchor_row, last.row - anchor_row,
                      core::kLastRow, rect.start.row, rect.end.row) ||
        !shifted_span(read.col, read.end_col, !read.col_abs, std::int64_t{first.col} - anchor_col,
                      std::int64_t{last.col} - anchor_col, core::kLastCol, rect.start.col, rect.end.col)) {
      continue;
    }
    if (keys.any_in(read.own_sheet ? first.sheet : read.sheet, rect)) return false;
  }
  return true;
}

// A finished slot's value as a program's operand; false, and an empty operand, for a slot not
// finished yet.
template <class SlotT>  // the context's own slot, which only it names
bool slot_operand(const SlotT& slot, MemberProgram::Operand& out) {
  if (slot.state != SlotState::Done) {
    out.set(Value());
    return false;
  }
  if (slot.value.is_number()) {
    out.is_number = true;
    out.number = slot.value.as_number();
    return true;
  }
  out.set(slot.value);
  return true;
}

// The values a prepared call's cells hold, compared exactly (a number by its bits, a text by
// its bytes, case and all), so that equal keys hand the function equal arguments.
constexpr std::size_t kMaxMemoCells = 4;
// Distinct keys remembered for one column at the most.
constexpr std::size_t kMaxMemoEntries = 4096;
// On several threads the first members go here until the memo shows how they repeat: once
// at least so many were looked at and the memo answered so many times each entry it holds,
// the rest go to the threads (the few values it misses are computed here afterwards).
constexpr std::uint32_t kMinMemoPrefix = 256;
constexpr std::size_t kHitsPerEntryToShare = 8;

struct MemoKey {
  std::array<Value, kMaxMemoCells> values;
  std::size_t count = 0;
};

bool same_value(const Value& a, const Value& b) noexcept {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case core::ValueKind::Number:
      return std::bit_cast<std::uint64_t>(a.as_number()) == std::bit_cast<std::uint64_t>(b.as_number());
    case core::ValueKind::Text:
      return a.as_text() == b.as_text();
    case core::ValueKind::Bool:
      return a.as_bool() == b.as_bool();
    case core::ValueKind::Error:
      return a.as_error() == b.as_error();
    case core::ValueKind::Empty:
      return true;
    case core::ValueKind::Array:
      return false;
  }
  return false;
}

struct MemoKeyEqual {
  bool operator()(const MemoKey& a, const MemoKey& b) const noexcept {
    if (a.count != b.count) return false;
    for (std::size_t i = 0; i < a.count; ++i) {
      if (!same_value(a.values[i], b.values[i])) return false;
    }
    return true;
  }
};

struct MemoKeyHash {
  std::size_t operator()(const MemoKey& key) const noexcept {
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (std::size_t i = 0; i < key.count; ++i) {
      const Value& v = key.values[i];
      std::uint64_t part = static_cast<std::uint64_t>(v.kind());
      switch (v.kind()) {
        case core::ValueKind::Number:
          part ^= std::bit_cast<std::uint64_t>(v.as_number());
          break;
        case core::ValueKind::Text:
          part ^= std::hash<std::string_view>{}(v.as_text());
          break;
        case core::ValueKind::Bool:
          part ^= v.as_bool() ? 16 : 32;
          break;
        case core::ValueKind::Error:
          part ^= std::uint64_t{v.as_error().code()} << 8;
          break;
        default:
          break;
      }
      h = (h ^ part) * 0x100000001B3ULL;
      h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
  }
};

}  // namespace

// Members that may read formulas of the wave, computed in key order as the walk would: a
// read of a formula cell of the wave takes its result, and one not computed yet (or the
// member itself) ends the loop there, the walk taking that member on the general road.
// Neither order nor threads change an answer, as every formula read is finished.
std::uint32_t RecalcContext::eval_members_in_order(std::uint32_t idx, std::uint32_t end, const MemberProgram& program,
                                                   std::uint32_t& retry_at, std::uint32_t stride) {
  const FormulaCell fc = formulas_.at(idx);
  const std::int64_t anchor_row = std::int64_t{fc.cell.row} - fc.dr;
  const std::int64_t anchor_col = std::int64_t{fc.cell.col} - fc.dc;
  const bool uses_1904 = core::uses_1904(workbook_.date_system);
  const bool checks_budget = program.takes_steps();
  StoredReader stored(workbook_);
  bool blocked = false;
  // The slot the last read found: a member reading the cell beside the one the member before
  // it read (a chain's link reading the link above) finds the next slot without a look-up.
  // Equal keys lie side by side in a list in key order, so the next slot is the key's first.
  // Columns of groups side by side (`stride` of them) hold a member's neighbour in the row
  // above `stride` slots on.
  const bool hinted = keys_->in_order();
  std::uint32_t hint = kNone;
  const auto first_at = [&](std::uint32_t at, const CellKey& key) {
    return at < formulas_.size() && formulas_.cell(at) == key && formulas_.cell(at - 1) != key;
  };
  const auto slot_of = [&](const CellKey& key) -> std::optional<std::uint32_t> {
    if (hinted && hint != kNone) {
      if (first_at(hint + 1, key)) return ++hint;
      if (stride > 1 && first_at(hint + stride, key)) return hint += stride;
    }
    const std::optional<std::uint32_t> found = find(key);
    if (found) hint = *found;
    return found;
  };
  // References that, moved over the members of the block under way, meet no formula of the
  // wave read the stored cells without a look-up; judged a block at a time, so that a loop
  // stopped and started again often costs no pass over the rest of the run each time.
  std::vector<std::uint8_t> stored_only;
  std::uint32_t stored_only_end = idx;  // the members below it are judged
  const auto read = [&](std::size_t sheet, std::uint32_t row, std::uint32_t col, MemberProgram::Operand& out,
                        std::size_t which) {
    if (stored_only[which] != 0 && spills_.empty()) {
      stored(sheet, row, col, out);
      return;
    }
    if (const std::optional<std::uint32_t> slot = slot_of(CellKey{sheet, row, col})) {
      if (!slot_operand(slots_[*slot], out)) blocked = true;
      return;
    }
    stored(sheet, row, col, out);
  };
  MemberProgram::Stack stack;
  // A link of a chain reading the member computed just before it takes that member's number
  // as it stands, without the program's loop or a look-up: the value the read would find.
  // Only in a list in key order, where a key's slot is the first of its equal keys, which
  // the loop's member is.
  const MemberProgram::Link* link = hinted && program.link() ? &*program.link() : nullptr;
  const MemberProgram::CellRead* link_read = link != nullptr ? &program.reads()[link->read] : nullptr;
  std::uint32_t last_done = kNone;
  // The cell a member reads, when it is at a fixed shift from the member (or fixed itself).
  const std::int64_t link_row_shift = link_read != nullptr ? std::int64_t{link_read->row} - anchor_row : 0;
  const std::int64_t link_col_shift = link_read != nullptr ? std::int64_t{link_read->col} - anchor_col : 0;
  // Held here, apart from what the loop writes, so that they are not read again each member.
  const MemberProgram::Link link_form = link != nullptr ? *link : MemberProgram::Link{};
  const MemberProgram::CellRead link_at = link_read != nullptr ? *link_read : MemberProgram::CellRead{};
  const std::atomic<bool>* const cancel = budget_.cancel;
  RecalcDeadline* const deadline = budget_.deadline;
  bool link_reads_wave = false;  // the link's read may meet a formula of the wave in this block
  bool have_last = false;  // the member computed last, when its value is a number
  CellKey last_cell;
  double last_number = 0;
  // A link's result when the member at `cell` reads the member computed last (as
  // CellRead::at finds where it reads; off the sheet it is no row).
  const auto link_value = [&](const CellKey& cell) -> std::optional<double> {
    const std::int64_t row = link_at.row_abs ? std::int64_t{link_at.row} : cell.row + link_row_shift;
    const std::int64_t col = link_at.col_abs ? std::int64_t{link_at.col} : cell.col + link_col_shift;
    if (row != last_cell.row || col != last_cell.col ||
        last_cell.sheet != (link_at.own_sheet ? cell.sheet : link_at.sheet)) {
      return std::nullopt;
    }
    return link_form.combine(last_number);
  };
  std::uint32_t j = idx;
  std::size_t made = 0;
  try {
    for (; j < end; j += stride) {
      Slot& slot = slots_[j];
      if (slot.state != SlotState::Pending || (j > 0 && formulas_.cell(j) == formulas_.cell(j - 1))) continue;
      const CellKey& cell = formulas_.cell(j);
      if (checks_budget && ((cancel != nullptr && cancel->load(std::memory_order_relaxed)) ||
                            (deadline != nullptr && deadline->passed(false)))) {
        break;  // the general road gives the budget's error and counts it
      }
      if (j >= stored_only_end) {
        const std::uint64_t block_end = std::uint64_t{j} + std::uint64_t{kBlock} * stride;
        stored_only_end = static_cast<std::uint32_t>(std::min<std::uint64_t>(end, block_end));
        stored_only = stored_only_reads(program, j, stored_only_end, stride);
        link_reads_wave = link != nullptr && stored_only[link_form.read] == 0;
      }
      const auto dr = static_cast<std::int32_t>(std::int64_t{cell.row} - anchor_row);
      const auto dc = static_cast<std::int32_t>(std::int64_t{cell.col} - anchor_col);
      if (have_last && link_reads_wave) {
        if (const std::optional<double> x = link_value(cell)) {
          hint = last_done;
          slot.value = Value::number(*x);
          slot.state = SlotState::Done;
          ++made;
          last_done = j;
          last_cell = cell;
          last_number = *x;
          // The links that follow, while each reads the one before it: the checks of the
          // loop's top, and the budget's once the member is known to take this road.
          bool stopped = false;
          for (std::uint32_t next = j + stride; next < stored_only_end; next += stride) {
            Slot& next_slot = slots_[next];
            const CellKey& next_cell = formulas_.cell(next);
            if (next_slot.state != SlotState::Pending || next_cell == formulas_.cell(next - 1)) break;
            const std::optional<double> y = link_value(next_cell);
            if (!y) break;
            if (checks_budget && ((cancel != nullptr && cancel->load(std::memory_order_relaxed)) ||
                                  (deadline != nullptr && deadline->passed(false)))) {
              stopped = true;
              j = next;
              break;
            }
            next_slot.value = Value::number(*y);
            next_slot.state = SlotState::Done;
            ++made;
            hint = last_done;
            last_done = j = next;
            last_cell = next_cell;
            last_number = *y;
          }
          if (stopped) break;  // the general road gives the budget's error and counts it
          continue;
        }
      }
      std::optional<Value> result = program.run(cell.sheet, dr, dc, uses_1904, read, stack);
      if (!result || blocked) break;
      slot.value = result->is_empty() ? Value::number(0) : std::move(*result);
      slot.state = SlotState::Done;
      ++made;
      have_last = link != nullptr && slot.value.is_number();
      if (have_last) {
        last_done = j;
        last_cell = cell;
        last_number = slot.value.as_number();
      }
    }
  } catch (...) {
    // Left to the general road, which meets the same failure where the error belongs.
  }
  result_count_ += made;
  looped_ += made;
  // A loop stopped early is tried again past the member it stopped at only when it went far.
  retry_at = made >= kMinMembers ? j + 1 : end;
  return j;
}

std::vector<std::uint8_t> RecalcContext::stored_only_reads(const MemberProgram& program, std::uint32_t idx,
                                                           std::uint32_t end, std::uint32_t stride) const {
  const std::span<const MemberProgram::CellRead> program_reads = program.reads();
  std::vector<std::uint8_t> stored_only(program_reads.size(), 0);
  if (idx >= end) return stored_only;
  const FormulaCell fc = formulas_.at(idx);
  const std::int64_t anchor_row = std::int64_t{fc.cell.row} - fc.dr;
  const std::int64_t anchor_col = std::int64_t{fc.cell.col} - fc.dc;
  const CellKey& first = formulas_.cell(idx);
  const CellKey& last = formulas_.cell(idx + (end - 1 - idx) / stride * stride);
  std::uint32_t min_col = first.col;
  std::uint32_t max_col = first.col;
  for (std::uint32_t j = idx + stride; j < end; j += stride) {
    min_col = std::min(min_col, formulas_.cell(j).col);
    max_col = std::max(max_col, formulas_.cell(j).col);
  }
  for (std::size_t i = 0; i < program_reads.size(); ++i) {
    stored_only[i] = program_reads[i].sheet_known &&
                     reads_no_formula(*keys_, program_reads.subspan(i, 1), CellKey{first.sheet, first.row, min_col},
                                      CellKey{last.sheet, last.row, max_col}, anchor_row, anchor_col);
  }
  return stored_only;
}

// One column of groups side by side, its members reading stored cells and formulas of the
// other columns only, on several threads. What a member reads of the wave is finished or
// not, and stays so while the column is computed (only the column's own slots are
// written): a member that meets an unfinished formula (or an array, or the budget's stop)
// is left for the walk, which computes it in order. The others are pure functions of
// finished values, so neither the order nor the thread count changes them.
// Whether it could run so: false when some reference, over the column, may meet the column.
bool RecalcContext::eval_column_on_threads(const MemberProgram& program, std::uint32_t first, std::uint32_t end,
                                           std::uint32_t stride, unsigned threads) {
  const std::vector<std::uint8_t> stored_only = stored_only_reads(program, first, end, stride);
  const FormulaCell head = formulas_.at(first);
  const std::int64_t anchor_row = std::int64_t{head.cell.row} - head.dr;
  const std::int64_t anchor_col = std::int64_t{head.cell.col} - head.dc;
  const CellKey& top = formulas_.cell(first);
  const CellKey& bottom = formulas_.cell(first + (end - 1 - first) / stride * stride);
  const std::span<const MemberProgram::CellRead> reads = program.reads();
  for (std::size_t i = 0; i < reads.size(); ++i) {
    if (stored_only[i] != 0 || !reads[i].sheet_known) continue;
    const MemberProgram::CellRead& read = reads[i];
    if (!read.own_sheet && read.sheet != top.sheet) continue;
    core::RangeRef rect;
    if (!shifted_span(read.row, read.end_row, !read.row_abs, top.row - anchor_row, bottom.row - anchor_row,
                      core::kLastRow, rect.start.row, rect.end.row) ||
        !shifted_span(read.col, read.end_col, !read.col_abs, std::int64_t{top.col} - anchor_col,
                      std::int64_t{top.col} - anchor_col, core::kLastCol, rect.start.col, rect.end.col)) {
      continue;
    }
    if (rect.start.col <= top.col && top.col <= rect.end.col && rect.start.row <= bottom.row &&
        top.row <= rect.end.row) {
      return false;
    }
  }
  const bool uses_1904 = core::uses_1904(workbook_.date_system);
  const bool checks_budget = program.takes_steps();
  constexpr std::uint32_t kPiece = 4096;
  const std::uint32_t members = (end - first + stride - 1) / stride;
  std::atomic<std::uint32_t> next{0};
  std::atomic<std::size_t> computed{0};
  const bool hinted = keys_->in_order();
  const auto job = [&](unsigned) {
    StoredReader stored(workbook_);
    MemberProgram::Stack stack;
    std::uint32_t hint = kNone;
    bool blocked = false;
    const auto first_at = [&](std::uint32_t at, const CellKey& key) {
      return at < formulas_.size() && formulas_.cell(at) == key && formulas_.cell(at - 1) != key;
    };
    const auto read = [&](std::size_t sheet, std::uint32_t row, std::uint32_t col, MemberProgram::Operand& out,
                          std::size_t which) {
      if (stored_only[which] != 0) {
        stored(sheet, row, col, out);
        return;
      }
      const CellKey key{sheet, row, col};
      std::optional<std::uint32_t> slot;
      if (hinted && hint != kNone && first_at(hint + stride, key)) {
        slot = hint + stride;
      } else {
        slot = find(key);
      }
      if (!slot) {
        stored(sheet, row, col, out);
        return;
      }
      hint = *slot;
      if (!slot_operand(slots_[*slot], out)) blocked = true;
    };
    std::size_t made = 0;
    for (;;) {
      const std::uint32_t piece = next.fetch_add(kPiece, std::memory_order_relaxed);
      if (piece >= members) break;
      std::size_t made_here = 0;
      for (std::uint32_t m = piece; m < std::min(members, piece + kPiece); ++m) {
        const std::uint32_t j = first + m * stride;
        Slot& slot = slots_[j];
        if (slot.state != SlotState::Pending || (j > 0 && formulas_.cell(j) == formulas_.cell(j - 1))) continue;
        if (checks_budget && ((budget_.cancel != nullptr && budget_.cancel->load(std::memory_order_relaxed)) ||
                              (budget_.deadline != nullptr && budget_.deadline->passed(false)))) {
          continue;  // the walk gives the budget's error and counts it
        }
        const CellKey& cell = formulas_.cell(j);
        blocked = false;
        try {
          std::optional<Value> result =
              program.run(cell.sheet, static_cast<std::int32_t>(std::int64_t{cell.row} - anchor_row),
                          static_cast<std::int32_t>(std::int64_t{cell.col} - anchor_col), uses_1904, read, stack);
          if (!result || blocked) continue;
          slot.value = result->is_empty() ? Value::number(0) : std::move(*result);
        } catch (...) {
          continue;  // the walk meets the same failure where the error belongs
        }
        slot.state = SlotState::Done;
        ++made_here;
      }
      if (budget_.progress != nullptr) budget_.progress->computed.fetch_add(made_here, std::memory_order_relaxed);
      made += made_here;
    }
    computed.fetch_add(made, std::memory_order_relaxed);
  };
  if (!member_pool_) member_pool_ = std::make_unique<core::PoolLease>(threads);
  member_pool_->run_shares(job);
  const std::size_t total = computed.load(std::memory_order_relaxed);
  result_count_ += total;
  looped_ += total;
  return true;
}

// A wave listed row by row over groups side by side (a file's columns of fills, each row
// holding one member of each) has runs of one cell, so no run is looped. Each column of
// such a block is one group or a few: before the walk, the columns are computed down in turn where
// their order cannot change an answer. A column of a program goes as eval_members_in_order
// goes, reading the wave's results and stopping at the first member that would read one
// not computed yet; a column of a prepared call (a pure function of its arguments) whose
// references, over the column, hold no formula of the wave is computed member by member on
// the general road, as it reads only stored cells. The walk takes whatever is left, in order.
void RecalcContext::eval_block_columns(unsigned threads) {
  if (iterative_ || !spills_.empty() || levels_ != nullptr || depth_ != 0 || budget_.max_work < kMinWork) return;
  // Blocks one after another in the list (a summary's few rows, then the data's columns
  // on the next sheet): each block tall enough is looked at, the others passed over.
  const std::span<const CellKey> list = formulas_.cells();
  for (std::uint32_t start = 0; start < list.size();) {
    std::uint32_t width = 1;
    while (start + width < list.size() && width <= kMaxBlockColumns && list[start + width].sheet == list[start].sheet &&
           list[start + width].row == list[start].row && list[start + width].col == list[start + width - 1].col + 1) {
      ++width;
    }
    std::uint32_t end = start + width;
    if (width >= 2 && width <= kMaxBlockColumns) {
      for (; end + width <= list.size(); end += width) {
        bool below = true;
        for (std::uint32_t i = end; i < end + width && below; ++i) {
          below = list[i].sheet == list[i - width].sheet && list[i].col == list[i - width].col &&
                  list[i].row == list[i - width].row + 1;
        }
        if (!below) break;
      }
    }
    if (width >= 2 && width <= kMaxBlockColumns && (end - start) / width >= kMinMembers) {
      for (std::uint32_t column = 0; column < width; ++column) {
        // A column is one group or a few stacked (a file's first row written apart, a group
        // per piece of the sheet): each stretch whose members share the first one's tree and
        // anchor is computed down alone; a short one is left to the walk.
        for (std::uint32_t first = start + column; first < end;) {
          const FormulaCell head = formulas_.at(first);
          const std::int64_t anchor_row = std::int64_t{head.cell.row} - head.dr;
          const std::int64_t anchor_col = std::int64_t{head.cell.col} - head.dc;
          std::uint32_t stop = first + width;
          for (; stop < end; stop += width) {
            const FormulaCell fc = formulas_.at(stop);
            if (fc.tree != head.tree || fc.array_range != head.array_range || fc.legacy != head.legacy ||
                std::int64_t{fc.cell.row} - fc.dr != anchor_row || std::int64_t{fc.cell.col} - fc.dc != anchor_col) {
              break;
            }
          }
          eval_block_stretch(first, std::min(stop, end), width, threads);
          first = stop;
        }
      }
    }
    start = end;
  }
}

// One stretch of a block's column [first, end), `stride` apart, of one group. A legacy
// formula shows one value of an array result: a program gives only single values, and a
// call's members take what the general road gave a member with the same inputs.
void RecalcContext::eval_block_stretch(std::uint32_t first, std::uint32_t end, std::uint32_t stride, unsigned threads) {
  const std::uint32_t height = (end - first + stride - 1) / stride;
  if (height < kMinMembers) return;
  const FormulaCell head = formulas_.at(first);
  if (head.array_range != nullptr) return;
  const std::int64_t anchor_row = std::int64_t{head.cell.row} - head.dr;
  const std::int64_t anchor_col = std::int64_t{head.cell.col} - head.dc;
  const CompiledTree* compiled = compiled_of(*head.tree);
  if (compiled == nullptr) return;
  const std::uint32_t column = head.cell.col;
  const double t0 = detail::profile_clock();
  if (compiled->program && !compiled->program->reads_areas()) {
    std::uint32_t retry_at = 0;
    const bool on_threads = threads > 1 && height >= kMinParallelMembers &&
                            eval_column_on_threads(*compiled->program, first, end, stride, threads);
    if (!on_threads) (void)eval_members_in_order(first, end, *compiled->program, retry_at, stride);
    detail::profile_line("  block column %u: program%s, %u rows %.1f ms", column, on_threads ? " on threads" : "",
                         height, detail::profile_clock() - t0);
    return;
  }
  const std::optional<PreparedCall>& call = compiled->call;
  if (!call || call->spec->is_volatile) return;
  std::vector<MemberProgram::CellRead> reads;
  for (const PreparedCall::Arg& arg : call->args) {
    if (arg.kind != PreparedCall::Arg::Kind::Literal) reads.push_back(arg.read);
  }
  const CellKey& last = formulas_.cell(first + (height - 1) * stride);
  if (!reads_no_formula(*keys_, reads, head.cell, last, anchor_row, anchor_col)) return;
  const bool on_threads = eval_call_column(*call, first, end, stride, threads);
  detail::profile_line("  block column %u: call%s, %u rows %.1f ms", column, on_threads ? " on threads" : "", height,
                       detail::profile_clock() - t0);
}

// A prepared call of a function that is not volatile is a pure function of its arguments'
// values, and here its rectangles hold no formula of the wave, so they read the same for
// every member: a member whose cells hold exactly what an earlier member's held takes that
// member's result (a column of lookups of a few keys). The first member of each set of values
// is computed on the general road, and so is every member once the wave holds a spill (a
// cell read may then show a spilled value). A result the budget may have cut (#CALC!,
// #NUM!, out of time) is not taken over.
bool RecalcContext::eval_call_column(const PreparedCall& call, std::uint32_t first, std::uint32_t end,
                                     std::uint32_t stride, unsigned threads) {
  std::array<const MemberProgram::CellRead*, kMaxMemoCells> cells{};
  std::size_t cell_count = 0;
  bool memo_on = !call.spec->is_volatile;
  for (const PreparedCall::Arg& arg : call.args) {
    if (arg.kind != PreparedCall::Arg::Kind::Cell) continue;
    if (cell_count == kMaxMemoCells) {
      memo_on = false;
      break;
    }
    cells[cell_count++] = &arg.read;
  }
  memo_on = memo_on && cell_count > 0;
  const FormulaCell head = formulas_.at(first);
  const std::int64_t anchor_row = std::int64_t{head.cell.row} - head.dr;
  const std::int64_t anchor_col = std::int64_t{head.cell.col} - head.dc;
  // The member's key: what its cells hold, read through `value_at`; nothing when a cell is
  // off the sheet or holds an array.
  const auto key_of = [&](std::uint32_t at, const auto& value_at) -> std::optional<MemoKey> {
    const CellKey& cell = formulas_.cell(at);
    const auto dr = static_cast<std::int32_t>(std::int64_t{cell.row} - anchor_row);
    const auto dc = static_cast<std::int32_t>(std::int64_t{cell.col} - anchor_col);
    MemoKey key;
    key.count = cell_count;
    for (std::size_t i = 0; i < cell_count; ++i) {
      const std::optional<core::CellRef> read_at = cells[i]->at(dr, dc);
      if (!read_at) return std::nullopt;
      key.values[i] = value_at(cells[i]->own_sheet ? cell.sheet : cells[i]->sheet, read_at->row, read_at->col);
      if (key.values[i].is_array()) return std::nullopt;
    }
    return key;
  };
  std::unordered_map<MemoKey, Value, MemoKeyHash, MemoKeyEqual> memo;
  std::size_t hits = 0;
  // A long column on several threads: the first members here, then the members whose values
  // the memo holds on the threads, reading the memo only; the rest here again, in order.
  const std::uint32_t members = (end - first + stride - 1) / stride;
  const bool on_threads = memo_on && threads > 1 && members >= kMinParallelMembers;
  std::uint32_t serial_end = on_threads ? first + kMaxMemoEntries * stride : end;
  std::uint32_t j = first;
  bool prefix = on_threads;
  const auto serial = [&] {
    for (; j < serial_end; j += stride) {
      if (prefix && memo_on && (j - first) / stride >= kMinMemoPrefix && hits >= kHitsPerEntryToShare * memo.size()) {
        break;
      }
      Slot& slot = slots_[j];
      if (slot.state != SlotState::Pending) continue;
      // The budget's stops are the general road's to give.
      if (!memo_on || !spills_.empty() ||
          (budget_.cancel != nullptr && budget_.cancel->load(std::memory_order_relaxed)) ||
          (budget_.deadline != nullptr && budget_.deadline->passed(false))) {
        (void)eval_slot(j);
        continue;
      }
      std::optional<MemoKey> key =
          key_of(j, [&](std::size_t sheet, std::uint32_t row, std::uint32_t col) { return stored_value(sheet, row, col); });
      if (!key) {
        (void)eval_slot(j);
        continue;
      }
      if (const auto found = memo.find(*key); found != memo.end()) {
        slot.value = found->second;
        slot.state = SlotState::Done;
        ++hits;
        if ((++result_count_ % kProgressStep) == 0 && budget_.progress != nullptr)
          budget_.progress->computed.fetch_add(kProgressStep, std::memory_order_relaxed);
        continue;
      }
      const Value value = eval_slot(j);
      const bool cut = slot.out_of_time || (value.is_error() && (value.as_error() == CellError::Calc ||
                                                                 value.as_error() == CellError::Num));
      if (slot.state != SlotState::Done || cut || value.is_array()) continue;
      if (memo.size() < kMaxMemoEntries) {
        memo.emplace(std::move(*key), value);
      } else if (hits < memo.size()) {
        memo_on = false;  // few members repeat their values: the look-ups only cost
      }
    }
  };
  serial();
  const bool shared = on_threads && memo_on && hits >= memo.size() && spills_.empty() && j < end;
  std::atomic<bool> missed{false};  // a pending member the threads left
  if (shared) {
    const std::uint32_t from = j;
    const std::uint32_t left = (end - from + stride - 1) / stride;
    constexpr std::uint32_t kPiece = 4096;
    std::atomic<std::uint32_t> next{0};
    std::atomic<std::size_t> taken{0};
    const auto job = [&](unsigned) {
      // Stored values as stored_value reads them, with cursors of this thread's own.
      std::vector<std::optional<model::CellCursor>> cursors;
      const auto stored_at = [&](std::size_t sheet, std::uint32_t row, std::uint32_t col) -> Value {
        const model::Sheet* s = workbook_.sheet(sheet);
        if (s == nullptr) return Value();
        if (cursors.size() <= sheet) cursors.resize(sheet + 1);
        if (!cursors[sheet]) cursors[sheet].emplace(s->cells);
        if (std::optional<Value> stored = cursors[sheet]->content_at(row, col)) return std::move(*stored);
        if (s->spilled_values.empty()) return Value();
        const auto spilled = s->spilled_values.find({row, col});
        return spilled == s->spilled_values.end() ? Value() : spilled->second;
      };
      std::size_t made = 0;
      for (;;) {
        const std::uint32_t piece = next.fetch_add(kPiece, std::memory_order_relaxed);
        if (piece >= left) break;
        std::size_t made_here = 0;
        for (std::uint32_t m = piece; m < std::min(left, piece + kPiece); ++m) {
          const std::uint32_t at = from + m * stride;
          Slot& slot = slots_[at];
          if (slot.state != SlotState::Pending) continue;
          if ((budget_.cancel != nullptr && budget_.cancel->load(std::memory_order_relaxed)) ||
              (budget_.deadline != nullptr && budget_.deadline->passed(false))) {
            missed.store(true, std::memory_order_relaxed);
            continue;
          }
          const std::optional<MemoKey> key = key_of(at, stored_at);
          const auto found = key ? memo.find(*key) : memo.end();
          if (found == memo.end()) {
            missed.store(true, std::memory_order_relaxed);
            continue;
          }
          slot.value = found->second;
          slot.state = SlotState::Done;
          ++made_here;
        }
        made += made_here;
      }
      taken.fetch_add(made, std::memory_order_relaxed);
    };
    if (!member_pool_) member_pool_ = std::make_unique<core::PoolLease>(threads);
    member_pool_->run_shares(job);
    // Counted as shape_and_store counts: a step of the progress for each multiple passed.
    const std::size_t before = result_count_;
    result_count_ += taken.load(std::memory_order_relaxed);
    if (budget_.progress != nullptr) {
      budget_.progress->computed.fetch_add((result_count_ / kProgressStep - before / kProgressStep) * kProgressStep,
                                           std::memory_order_relaxed);
    }
  }
  serial_end = end;
  prefix = false;
  // The threads filled every member left pending: nothing is left to walk.
  if (!shared || missed.load(std::memory_order_relaxed)) serial();
  return shared;
}

// Whether no member of [b, e) can read a formula of the wave: the box each reference covers
// over the block's offsets holds none. The list is in key order, so the rows ascend.
bool RecalcContext::independent_block(const MemberProgram& program, std::uint32_t b, std::uint32_t e) const {
  const FormulaCell fc = formulas_.at(b);
  const std::int64_t anchor_row = std::int64_t{fc.cell.row} - fc.dr;
  const std::int64_t anchor_col = std::int64_t{fc.cell.col} - fc.dc;
  const CellKey& first = formulas_.cell(b);
  const CellKey& last = formulas_.cell(e - 1);
  if (first.sheet != last.sheet) return false;
  const auto [min_col, max_col] = formulas_.column_span(b, e);
  return reads_no_formula(*keys_, program.reads(), CellKey{first.sheet, first.row, min_col},
                          CellKey{last.sheet, last.row, max_col}, anchor_row, anchor_col);
}

std::uint32_t RecalcContext::eval_members(std::uint32_t idx, std::span<const CellKey> cells, std::size_t at,
                                          unsigned threads, std::uint32_t& retry_at) {
  const std::uint32_t run_end = formulas_.run_end(idx);
  retry_at = run_end;
  if (iterative_ || !spills_.empty() || levels_ != nullptr || depth_ != 0 || budget_.max_work < kMinWork ||
      run_end - idx < kMinMembers) {
    return idx;
  }
  const FormulaCell fc = formulas_.at(idx);
  if (fc.array_range != nullptr) return idx;

  // The members the walk computes: those among the wave's cells, all of them when the wave's
  // list is the list of formulas.
  std::uint32_t end = run_end;
  if (formulas_.cells().data() != cells.data()) {
    end = idx;
    for (std::size_t c = at; end < run_end; ++end) {
      const CellKey& cell = formulas_.cell(end);
      while (c < cells.size() && cells[c] < cell) ++c;
      if (c == cells.size() || cells[c] != cell) break;
    }
    if (end - idx < kMinMembers) return idx;
  }

  std::optional<MemberProgram> program = MemberProgram::compile(*fc.tree, workbook_);
  const bool first_block_free = program && independent_block(*program, idx, std::min(end, idx + kBlock));
  // A program reading rectangles has no in-order road: where the first block may read the
  // wave, the members go the evaluator's way.
  if (program && program->reads_areas() && !first_block_free) program.reset();
  if (!program) {
    // Other trees go through the evaluator, on several threads where the members read no
    // formula of the wave; the walk then meets them computed.
    eval_free_members(idx, end, threads, formulas_.cells().data() == cells.data());
    // The walk goes on after those computed there, without calling on each of them.
    std::uint32_t done = idx;
    while (done < formulas_.size() && slots_[done].state == SlotState::Done) ++done;
    return done;
  }

  const bool uses_1904 = core::uses_1904(workbook_.date_system);
  // A run whose first block may read the wave (a chain) is computed in order on this
  // thread, before any thread is asked for.
  if (!first_block_free) return eval_members_in_order(idx, end, *program, retry_at);

  // Pieces of at most a block, each inside one run. When the wave is the list of formulas,
  // the runs that follow (a file's groups, one per piece of its sheet, and the lone formulas
  // between them) join while each has a program and its first block reads no formula of
  // the wave, so that short runs still fill the threads.
  struct Piece {
    std::uint32_t b, e;
    std::uint32_t program;
    std::int64_t anchor_row, anchor_col;
  };
  std::vector<MemberProgram> programs;
  std::vector<Piece> pieces;
  const auto add_run = [&](std::uint32_t b, std::uint32_t e, MemberProgram&& run_program) {
    const FormulaCell first = formulas_.at(b);
    const auto p = static_cast<std::uint32_t>(programs.size());
    programs.push_back(std::move(run_program));
    for (; b < e; b += kBlock) {
      pieces.push_back({b, std::min(e, b + kBlock), p, std::int64_t{first.cell.row} - first.dr,
                        std::int64_t{first.cell.col} - first.dc});
    }
  };
  add_run(idx, end, std::move(*program));
  if (threads > 1 && formulas_.cells().data() == cells.data()) {
    while (end < formulas_.size()) {
      const std::uint32_t next_end = formulas_.run_end(end);
      const FormulaCell next = formulas_.at(end);
      if (next.array_range != nullptr) break;
      std::optional<MemberProgram> next_program = MemberProgram::compile(*next.tree, workbook_);
      if (!next_program || !independent_block(*next_program, end, std::min(next_end, end + kBlock))) break;
      add_run(end, next_end, std::move(*next_program));
      end = next_end;
    }
  }

  const std::uint32_t count = end - idx;
  const auto blocks = static_cast<std::uint32_t>(pieces.size());
  // By position from idx, a byte each: pieces start where runs do, so two may share a word.
  // Each piece clears its own bytes where it is computed, so that the first writes to a
  // megabyte of fresh pages are shared out instead of waited for here; a piece never begun
  // leaves them unwritten and is never read.
  const std::unique_ptr<std::uint8_t[]> computed(new std::uint8_t[count]);
  std::vector<std::uint8_t> begun(blocks, 0);                 // per piece: its bytes cleared
  std::vector<std::uint32_t> made(blocks, 0);                 // members computed per piece
  std::vector<std::uint32_t> retry(blocks, kNone);            // where the general road may hand back
  std::atomic<std::uint32_t> failed{kNone};                   // the first member not computed
  std::atomic<std::uint32_t> next_block{0};

  const auto fail = [&](std::uint32_t block, std::uint32_t at_member, std::uint32_t retry_from) {
    retry[block] = retry_from;
    std::uint32_t seen = failed.load(std::memory_order_relaxed);
    while (at_member < seen && !failed.compare_exchange_weak(seen, at_member, std::memory_order_relaxed)) {
    }
  };
  // From member j on, the members that follow it down its column inside one band of the rows
  // they read, computed at once into `downs` when they are more than one.
  const auto take_down = [&](const Piece& piece, const MemberProgram& run_program, std::uint32_t j, std::uint32_t e,
                             std::uint32_t& down_b, std::uint32_t& down_e,
                             std::array<Value, model::kBandRows>& downs) {
    const CellKey& cell = formulas_.cell(j);
    const auto dr = static_cast<std::int32_t>(std::int64_t{cell.row} - piece.anchor_row);
    const auto dc = static_cast<std::int32_t>(std::int64_t{cell.col} - piece.anchor_col);
    const std::int64_t read_row = std::int64_t{run_program.reads()[0].row} + dr;
    // Off the sheet above: the member's own road gives its #REF!.
    const auto room =
        read_row < 0 ? 1U : static_cast<std::uint32_t>(model::kBandRows - read_row % model::kBandRows);
    std::uint32_t n = 1;
    while (n < room && j + n < e) {
      const CellKey& next = formulas_.cell(j + n);
      if (next.sheet != cell.sheet || next.col != cell.col || next.row != cell.row + n) break;
      ++n;
    }
    down_b = j;
    down_e = j + n;
    return n > 1 && run_program.aggregates_down(cell.sheet, dr, dc, n, downs);
  };
  const auto job = [&](unsigned) {
    StoredReader read(workbook_);
    MemberProgram::Stack stack;
    std::array<Value, model::kBandRows> downs;
    for (;;) {
      const std::uint32_t block = next_block.fetch_add(1, std::memory_order_relaxed);
      if (block >= blocks) return;
      const Piece& piece = pieces[block];
      const MemberProgram& run_program = programs[piece.program];
      const std::uint32_t b = piece.b;
      const std::uint32_t e = piece.e;
      if (b > failed.load(std::memory_order_relaxed)) return;  // past a failure nothing counts
      if (!independent_block(run_program, b, e)) {
        fail(block, b, e);
        continue;
      }
      std::fill(computed.get() + (b - idx), computed.get() + (e - idx), std::uint8_t{0});
      begun[block] = 1;
      const bool checks_budget = run_program.takes_steps();
      const bool down = run_program.aggregates_a_row();
      std::uint32_t j = b;
      std::uint32_t made_here = 0;  // counted here: neighbouring pieces' counts share a cache line
      // Members down a column reading rows of one band, computed together: [down_b, down_e).
      std::uint32_t down_b = b;
      std::uint32_t down_e = b;
      bool down_made = false;  // whether those members were computed there
      try {
        for (; j < e; ++j) {
          Slot& slot = slots_[j];
          // A slot already computed on demand stays; a repeated cell's slot is never used.
          if (slot.state != SlotState::Pending || (j > 0 && formulas_.cell(j) == formulas_.cell(j - 1))) continue;
          const CellKey& cell = formulas_.cell(j);
          // The first step of an evaluation looks at the budget as EvalMeter::check does.
          bool out_of_time = false;
          std::optional<CellError> stop;
          if (checks_budget) {
            if (budget_.cancel != nullptr && budget_.cancel->load(std::memory_order_relaxed)) {
              stop = CellError::Calc;
            } else if (budget_.deadline != nullptr && budget_.deadline->passed(false)) {
              stop = CellError::Calc;
              out_of_time = true;
            }
          }
          if (down && !stop && j >= down_e) down_made = take_down(piece, run_program, j, e, down_b, down_e, downs);
          Value value;
          if (stop) {
            value = Value::error(*stop);
          } else if (down && down_made) {
            value = std::move(downs[j - down_b]);
          } else {
            std::optional<Value> result =
                run_program.run(cell.sheet, static_cast<std::int32_t>(std::int64_t{cell.row} - piece.anchor_row),
                                static_cast<std::int32_t>(std::int64_t{cell.col} - piece.anchor_col), uses_1904, read,
                                stack);
            if (!result) break;
            value = result->is_empty() ? Value::number(0) : std::move(*result);
          }
          slot.value = std::move(value);
          slot.out_of_time = out_of_time;
          slot.state = SlotState::Done;
          computed[j - idx] = 1;
          ++made_here;
        }
      } catch (...) {
        // Left to the general road, which meets the same failure where the error belongs.
      }
      made[block] = made_here;
      // Counted per piece, so a window showing the progress sees a long run advance.
      if (budget_.progress != nullptr) budget_.progress->computed.fetch_add(made_here, std::memory_order_relaxed);
      if (j < e) fail(block, j, j + 1);
    }
  };
  const double t0 = detail::profile_clock();
  if (threads > 1 && count >= kMinParallelMembers) {
    if (!member_pool_) member_pool_ = std::make_unique<core::PoolLease>(threads);
    member_pool_->run_shares(job);
  } else {
    job(0);
  }
  if (count >= kMinParallelMembers) {
    detail::profile_line("  %u members of %zu runs looped %.1f ms", count, programs.size(), detail::profile_clock() - t0);
  }

  std::size_t total = 0;
  for (const std::uint32_t m : made) total += m;
  const std::size_t reported = total;
  const std::uint32_t first_failed = failed.load(std::memory_order_relaxed);
  std::uint32_t done = end;
  if (first_failed != kNone) {
    done = first_failed;
    const auto piece = std::upper_bound(pieces.begin(), pieces.end(), first_failed,
                                        [](std::uint32_t at_member, const Piece& p) { return at_member < p.b; });
    retry_at = retry[static_cast<std::size_t>(piece - pieces.begin()) - 1];
    // What was computed beyond the failure is put back: the walk computes it in order.
    for (std::size_t block = static_cast<std::size_t>(piece - pieces.begin()) - 1; block < blocks; ++block) {
      if (begun[block] == 0) continue;
      for (std::uint32_t j = std::max(first_failed, pieces[block].b); j < pieces[block].e; ++j) {
        if (computed[j - idx] == 0) continue;
        Slot& slot = slots_[j];
        slot.value = Value();
        slot.out_of_time = false;
        slot.state = SlotState::Pending;
        --total;
      }
    }
  } else {
    retry_at = end;
  }
  result_count_ += total;
  looped_ += total;
  if (budget_.progress != nullptr && reported != total)
    budget_.progress->computed.fetch_sub(reported - total, std::memory_order_relaxed);
  return done;
}

}  // namespace tabulon::calc
