// The recalculation context's reading side: cell values (pending formulas computed on
// demand), areas, used ranges, spill areas, the random generator and the results.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <mutex>
#include <shared_mutex>
#include <utility>

#include "recalc_internal.hpp"
#include "tabulon/core/discard.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/functions/criteria.hpp"
#include "tabulon/functions/lookup_index.hpp"

namespace tabulon::calc {

using core::CellError;
using core::RangeRef;
using core::Value;

RecalcContext::RecalcContext(const model::Workbook& workbook, std::span<const FormulaCell> formulas,
                             std::uint64_t& rng_state, double now)
    : RecalcContext(workbook, rng_state, now, FormulaList(formulas)) {}

RecalcContext::RecalcContext(const model::Workbook& workbook, std::uint64_t& rng_state, double now,
                             FormulaList formulas, unsigned threads)
    : RecalcContext(workbook, rng_state, now, std::make_shared<const FormulaList>(std::move(formulas)), nullptr,
                    threads) {}

RecalcContext::RecalcContext(const model::Workbook& workbook, std::uint64_t& rng_state, double now,
                             std::shared_ptr<const FormulaList> formulas, std::shared_ptr<const KeyTable> keys,
                             unsigned threads)
    : workbook_(workbook), rng_(rng_state), now_(now), list_(std::move(formulas)), formulas_(*list_),
      keys_(keys ? std::move(keys) : std::make_shared<const KeyTable>(formulas_.cells(), formulas_.layout())),
      used_ranges_(workbook.sheet_count()) {
  slots_ = BuiltInPieces<Slot>(formulas_.size(), threads);
}

RecalcContext::~RecalcContext() = default;

void RecalcContext::release_pool() noexcept { member_pool_.reset(); }

void RecalcContext::discard_results_aside() noexcept {
  if (slots_.size() * sizeof(Slot) >= core::kDiscardAsideBytes) core::discard_aside(std::move(slots_));
}

// A duplicate cell in the input has a slot of its own that is never used.
std::optional<std::uint32_t> RecalcContext::find(CellKey cell) const noexcept { return keys_->find(cell); }

double RecalcContext::random() {
  if (levels_ != nullptr) throw detail::Deferred{};
  std::uint64_t x = rng_;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  rng_ = x;
  return static_cast<double>((x * 0x2545F4914F6CDD1DULL) >> 11) * 0x1.0p-53;
}

// The element a spill of this wave puts in the cell, or null; an anchor is not covered.
const Value* RecalcContext::spilled_into(std::size_t sheet, std::uint32_t row, std::uint32_t col) {
  for (const auto& [idx, spill] : spills_) {
    const CellKey& anchor = formulas_.cell(idx);
    if (anchor.sheet != sheet || row < anchor.row || col < anchor.col) continue;
    const core::Array& a = spill.as_array();
    const std::uint64_t dr = row - anchor.row;
    const std::uint64_t dc = col - anchor.col;
    if (dr >= a.rows() || dc >= a.cols()) continue;
    if (iterative_ && slots_[idx].cycle_affected) cycle_hit_ = true;
    return &a.at(dr, dc);
  }
  return nullptr;
}

Value RecalcContext::cell_value(std::size_t sheet, std::uint32_t row, std::uint32_t col) {
  if (const auto idx = find(CellKey{sheet, row, col})) return eval_slot(*idx);
  if (!spills_.empty()) {
    if (const Value* v = spilled_into(sheet, row, col)) return *v;
  }
  return stored_value(sheet, row, col);
}

std::optional<RangeRef> RecalcContext::sheet_used_range(std::size_t sheet) {
  if (sheet >= used_ranges_.size()) return std::nullopt;
  auto& cached = used_ranges_[sheet];
  if (!cached) cached = workbook_.sheet(sheet)->cells.used_range();
  return *cached;
}

std::vector<Value> RecalcContext::range_values(std::size_t sheet, const RangeRef& rect) {
  std::vector<Value> out(rect.cell_count());
  range_values_into(sheet, rect, out.data());
  return out;
}

void RecalcContext::range_values_into(std::size_t sheet, const RangeRef& rect, Value* out) {
  const std::size_t cols = rect.col_count();
  const model::Sheet* s = workbook_.sheet(sheet);
  if (s == nullptr) return;
  const auto at = [&](std::uint32_t row, std::uint32_t col) -> Value& {
    return out[(row - rect.start.row) * cols + (col - rect.start.col)];
  };
  // A formula of this context is found once and read by its slot afterwards (a range over a
  // column of the wave's formulas holds as many of them as rows); others in the same order.
  constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
  struct FormulaAt {
    std::uint32_t row, col, idx;
  };
  std::vector<FormulaAt> formula_cells;
  // Band by band, a column at a time: each value goes straight to its place, and a formula
  // of this context is listed without a copy of its last result.
  const std::uint32_t last_band = rect.end.row / model::kBandRows;
  for (std::uint32_t index = rect.start.row / model::kBandRows; index <= last_band; ++index) {
    const std::uint32_t base = index * model::kBandRows;
    const model::Band* band = s->cells.band_of(base);
    if (band == nullptr) continue;
    const std::uint32_t first = std::max(rect.start.row, base) - base;
    const model::RowMask rows =
        model::rows_between(first, std::min(rect.end.row, base + (model::kBandRows - 1)) - base);
    const std::span<const model::BandColumn> columns = band->columns();
    for (std::size_t c = band->lower_bound(rect.start.col); c < columns.size() && columns[c].col <= rect.end.col;
         ++c) {
      const model::BandColumn& column = columns[c];
      const model::ColumnInputs& in = *column.inputs;
      // The rows are one interval, so the numbers in them are one stretch of the block.
      if (const model::RowMask hit = in.numbers & rows) {
        const double* number = in.number_data.data() + model::rank(in.numbers, first);
        for (model::RowMask left = hit; left != 0; left &= left - 1) {
          at(base + static_cast<std::uint32_t>(std::countr_zero(left)), column.col) = Value::number(*number++);
        }
      }
      for (model::RowMask left = (in.stored() & ~(in.numbers | in.styled)) & rows; left != 0; left &= left - 1) {
        const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
        const std::uint32_t row = base + offset;
        // A formula this context does not compute reads its last result.
        if (((in.formulas >> offset) & 1) != 0) {
          if (const auto idx = find({sheet, row, column.col})) {
            formula_cells.push_back({row, column.col, *idx});
            continue;
          }
          if (!spills_.empty()) {
            formula_cells.push_back({row, column.col, kNoSlot});
            continue;
          }
        }
        at(row, column.col) = column.value_at(offset);
      }
    }
  }
  // Computed in key order, as a walk of the cells meets them (random draws follow it).
  if (rect.start.col != rect.end.col) {
    std::sort(formula_cells.begin(), formula_cells.end(), [](const FormulaAt& a, const FormulaAt& b) {
      return a.row < b.row || (a.row == b.row && a.col < b.col);
    });
  }
  if (!s->spilled_values.empty()) {
    auto it = s->spilled_values.lower_bound(rect.start);
    const auto end = s->spilled_values.upper_bound(rect.end);
    for (; it != end; ++it) {
      if (!rect.contains(it->first)) continue;
      Value& slot = at(it->first.row, it->first.col);
      if (slot.is_empty()) slot = it->second;
    }
  }
  for (const FormulaAt& cell : formula_cells) {
    at(cell.row, cell.col) = cell.idx != kNoSlot ? eval_slot(cell.idx) : cell_value(sheet, cell.row, cell.col);
  }
  for (const auto& [idx, spill] : spills_) {
    const CellKey& anchor = formulas_.cell(idx);
    if (anchor.sheet != sheet) continue;
    const core::Array& a = spill.as_array();
    const RangeRef area{{anchor.row, anchor.col},
                        {static_cast<std::uint32_t>(std::min<std::uint64_t>(anchor.row + a.rows() - 1, UINT32_MAX)),
                         static_cast<std::uint32_t>(std::min<std::uint64_t>(anchor.col + a.cols() - 1, UINT32_MAX))}};
    const auto overlap = RangeRef::intersect(area, rect);
    if (!overlap) continue;
    if (iterative_ && slots_[idx].cycle_affected) cycle_hit_ = true;
    for (std::uint32_t row = overlap->start.row; row <= overlap->end.row; ++row) {
      for (std::uint32_t col = overlap->start.col; col <= overlap->end.col; ++col) {
        if (row == anchor.row && col == anchor.col) continue;
        at(row, col) = a.at(row - anchor.row, col - anchor.col);
      }
    }
  }
}

std::optional<RangeRef> RecalcContext::spill_range(std::size_t sheet, std::uint32_t row, std::uint32_t col) {
  const CellKey key{sheet, row, col};
  if (const auto idx = find(key)) {
    (void)eval_formula_cell(key);
    const auto spill = spills_.find(*idx);
    if (spill == spills_.end()) return std::nullopt;
    const core::Array& a = spill->second.as_array();
    const std::uint64_t end_row = std::uint64_t{row} + a.rows() - 1;
    const std::uint64_t end_col = std::uint64_t{col} + a.cols() - 1;
    if (end_row > core::kLastRow || end_col > core::kLastCol) return std::nullopt;
    const RangeRef area{{row, col}, {static_cast<std::uint32_t>(end_row), static_cast<std::uint32_t>(end_col)}};
    const model::Sheet* s = workbook_.sheet(sheet);
    if (s != nullptr) {
      for (const model::CellEntry entry : s->cells.iter_range_stored(area)) {
        if (entry.cell.has_content() && (entry.row != row || entry.col != col)) return std::nullopt;
      }
      for (const RangeRef& merge : s->merges) {
        if (RangeRef::intersect(merge, area)) return std::nullopt;
      }
    }
    return area;
  }
  const model::Sheet* s = workbook_.sheet(sheet);
  if (s == nullptr) return std::nullopt;
  const auto found = s->spill_areas.find({row, col});
  if (found == s->spill_areas.end()) return std::nullopt;
  return found->second;
}

bool RecalcContext::may_spill_into(std::size_t sheet, const RangeRef& rect) {
  const model::Sheet* s = workbook_.sheet(sheet);
  if (s == nullptr) return false;
  for (const auto& [idx, spill] : spills_) {
    if (formulas_.cell(idx).sheet == sheet) return true;
  }
  auto it = s->spilled_values.lower_bound(rect.start);
  const auto end = s->spilled_values.upper_bound(rect.end);
  for (; it != end; ++it) {
    if (rect.contains(it->first)) return true;
  }
  return false;
}

bool RecalcContext::for_each_cell(std::size_t sheet, const RangeRef& rect, CellVisitor visitor) {
  const model::Sheet* s = workbook_.sheet(sheet);
  if (s == nullptr) return false;
  // Spilled values are not stored cells, so a sheet with spills is read the other way.
  if (may_spill_into(sheet, rect)) return false;
  for (const model::CellEntry entry : s->cells.iter_range_stored(rect)) {
    if (!entry.cell.formula) {
      if (!visitor(entry.cell.value)) break;
      continue;
    }
    if (!visitor(cell_value(sheet, entry.row, entry.col))) break;
  }
  // A formula computed during the walk may have spilled over cells already passed.
  return !may_spill_into(sheet, rect);
}

bool RecalcContext::for_each_run(std::size_t sheet, const RangeRef& rect, NumbersVisitor numbers,
                                 CellVisitor others) {
  const model::Sheet* s = workbook_.sheet(sheet);
  if (s == nullptr || may_spill_into(sheet, rect)) return false;
  (void)s->cells.read_runs(
      rect, [&](const model::NumberRun& run) { return numbers(run.numbers); },
      [&](model::OtherCell&& cell) {
        return others(cell.formula ? cell_value(sheet, cell.row, cell.col) : cell.value);
      });
  return !may_spill_into(sheet, rect);
}

const Value* RecalcContext::result(CellKey cell) const {
  const auto idx = find(cell);
  if (!idx || slots_[*idx].state != SlotState::Done) return nullptr;
  return &slots_[*idx].value;
}

std::vector<std::pair<CellKey, Value>> RecalcContext::results() const {
  std::vector<std::pair<CellKey, Value>> out;
  out.reserve(result_count_);
  for (std::uint32_t idx = 0; idx < slots_.size(); ++idx) {
    if (slots_[idx].state == SlotState::Done) out.emplace_back(formulas_.cell(idx), slots_[idx].value);
  }
  const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (!std::is_sorted(out.begin(), out.end(), by_key)) std::sort(out.begin(), out.end(), by_key);
  return out;
}

const Value* RecalcContext::spill(CellKey cell) const {
  const auto idx = find(cell);
  if (!idx) return nullptr;
  const auto it = spills_.find(*idx);
  return it == spills_.end() ? nullptr : &it->second;
}

void RecalcContext::out_of_time_cells(std::vector<CellKey>& out) const {
  // A cell is cut short only once the time is found up: otherwise no slot need be looked at.
  if (budget_.deadline == nullptr || !budget_.deadline->found_passed()) return;
  for (std::uint32_t idx = 0; idx < slots_.size(); ++idx) {
    if (slots_[idx].out_of_time && slots_[idx].state == SlotState::Done) out.push_back(formulas_.cell(idx));
  }
}

std::vector<CellKey> RecalcContext::cycle_cells() const {
  std::vector<CellKey> out;
  out.reserve(cycle_list_.size());
  for (const std::uint32_t idx : cycle_list_) out.push_back(formulas_.cell(idx));
  return out;
}

// A large range's values as read once in this context, shared by every later reader. The
// cells' formulas are computed before the read, so the values hold for the whole
// recalculation; a spill placed since the read may change them, so it is read again then.
// A range read from stored cells alone is also kept in the document's cache, from where a
// later recalculation takes it while its cells stay unchanged.
struct RecalcContext::KeptRange {
  std::size_t sheet;
  RangeRef rect;
  std::size_t spill_count = 0;
  std::optional<Value> values;  // nothing after the first read
  std::uint64_t generation = 0;  // counts the values set
  RangeCache::EntryPtr cached;  // the same values in the document's cache
  RangeCache::CriteriaPtr criteria;
  struct Line {
    std::size_t line;
    bool across;
    RangeCache::LookupPtr index;
  };
  std::vector<Line> lookups;
};

// Stored cells only: no formula of this context (its result may be about to change) and no
// spilled value lies inside.
bool RecalcContext::reads_stored_cells(std::size_t sheet, const RangeRef& rect) {
  return !keys_->any_in(sheet, rect) && !may_spill_into(sheet, rect);
}

namespace {

std::atomic<std::uint64_t> g_level_serials{0};

// What a worker of a parallel level found ready in the kept ranges, remembered for the rest
// of the level: a kept range or index ready once stays unchanged until the level ends, and
// asking the shared tables under their lock at every formula makes the workers queue on it.
// A small range is handed out as the worker's own copy: every reader of one shared array
// changes its count of holders, and workers doing little else per formula then spend their
// time passing that count between processors.
struct WorkerMemo {
  static constexpr std::size_t kSize = 4;
  static constexpr std::size_t kOwnCopyCells = 4096;
  struct Kept {
    std::size_t sheet = 0;
    RangeRef rect;
    Value values;             // the worker's copy, or the shared values when large
    const Value* shared = nullptr;  // the first cell of the shared values
  };
  struct Lookup {
    const Value* table;
    std::size_t line;
    bool across;
    const functions::LookupIndex* index;
  };
  std::uint64_t serial = 0;
  // The worker's cursors over the sheets it reads stored cells of, by sheet; the sheets
  // stay as they are until the level ends.
  std::vector<std::optional<model::CellCursor>> cursors;
  std::array<Kept, kSize> kept{};
  std::array<Lookup, kSize> lookups{};
  std::size_t kept_count = 0;
  std::size_t lookup_count = 0;

  static WorkerMemo& of_level(std::uint64_t serial) {
    thread_local WorkerMemo memo;
    if (memo.serial != serial) memo = WorkerMemo{.serial = serial};
    return memo;
  }
  model::CellCursor& cursor(std::size_t sheet, const model::CellStore& cells) {
    if (cursors.size() <= sheet) cursors.resize(sheet + 1);
    if (!cursors[sheet]) cursors[sheet].emplace(cells);
    return *cursors[sheet];
  }
  const Value* find_kept(std::size_t sheet, const RangeRef& rect) const {
    for (std::size_t i = 0; i < std::min(kept_count, kSize); ++i) {
      if (kept[i].sheet == sheet && kept[i].rect == rect) return &kept[i].values;
    }
    return nullptr;
  }
  const Value& add_kept(std::size_t sheet, const RangeRef& rect, const Value& shared) {
    const core::Array& a = shared.as_array();
    Value values = shared;
    if (a.data().size() <= kOwnCopyCells) {
      if (auto own = core::Array::create(a.rows(), a.cols(), {a.data().begin(), a.data().end()})) {
        values = Value::from_array(std::move(*own));
      }
    }
    Kept& k = kept[kept_count++ % kSize];
    k = {sheet, rect, std::move(values), a.data().data()};
    return k.values;
  }
  // The shared values' first cell for a range this worker was handed, itself otherwise.
  const Value* shared_cells(const Value* cells) const {
    for (std::size_t i = 0; i < std::min(kept_count, kSize); ++i) {
      if (kept[i].values.is_array() && kept[i].values.as_array().data().data() == cells) return kept[i].shared;
    }
    return cells;
  }
  const functions::LookupIndex* find_lookup(const Value* table, std::size_t line, bool across) const {
    for (std::size_t i = 0; i < std::min(lookup_count, kSize); ++i) {
      if (lookups[i].table == table && lookups[i].line == line && lookups[i].across == across) return lookups[i].index;
    }
    return nullptr;
  }
  void add_lookup(const Value* table, std::size_t line, bool across, const functions::LookupIndex* index) {
    lookups[lookup_count++ % kSize] = {table, line, across, index};
  }
};

}  // namespace

Value RecalcContext::stored_value(std::size_t sheet, std::uint32_t row, std::uint32_t col) const {
  const model::Sheet* s = workbook_.sheet(sheet);
  if (s == nullptr) return Value();
  // The workers of a parallel level share no cursor: each has its own for the level.
  model::CellCursor* cursor = nullptr;
  if (levels_ != nullptr) {
    cursor = &WorkerMemo::of_level(level_serial_).cursor(sheet, s->cells);
  } else {
    if (stored_cursors_.size() <= sheet) stored_cursors_.resize(sheet + 1);
    if (!stored_cursors_[sheet]) stored_cursors_[sheet].emplace(s->cells);
    cursor = &*stored_cursors_[sheet];
  }
  if (std::optional<Value> stored = cursor->content_at(row, col)) return std::move(*stored);
  // As Sheet::value_at: a cell without content may show a spilled value.
  if (s->spilled_values.empty()) return Value();
  const auto spilled = s->spilled_values.find({row, col});
  return spilled == s->spilled_values.end() ? Value() : spilled->second;
}

void RecalcContext::begin_level() { level_serial_ = g_level_serials.fetch_add(1, std::memory_order_relaxed) + 1; }

void RecalcContext::end_level_share() { WorkerMemo::of_level(0); }

void RecalcContext::end_levels() {
  levels_ = nullptr;
  end_level_share();  // the calling thread lets go of what it was handed
}

std::optional<Value> RecalcContext::kept_range(std::size_t sheet, const RangeRef& rect) {
  if (iterative_ || rect.cell_count() < kKeepAboveCells) return std::nullopt;
  // Workers of a parallel level share the kept ranges: looked up together, changed alone.
  if (levels_ != nullptr) {
    WorkerMemo& memo = WorkerMemo::of_level(level_serial_);
    if (const Value* values = memo.find_kept(sheet, rect)) return *values;
    std::shared_lock read(cache_mutex_);
    const auto found = kept_ranges_.find({sheet, rect});
    if (found != kept_ranges_.end() && found->second->values && found->second->spill_count == spills_.size()) {
      return memo.add_kept(sheet, rect, *found->second->values);
    }
  }
  if (levels_ == nullptr && last_kept_ != nullptr && last_kept_->sheet == sheet && last_kept_->rect == rect &&
      last_kept_->values && last_kept_->spill_count == spills_.size()) {
    return last_kept_->values;
  }
  std::unique_lock lock(cache_mutex_, std::defer_lock);
  if (levels_ != nullptr) lock.lock();
  if (kept_ranges_.size() >= kMaxKeptRanges && !kept_ranges_.contains({sheet, rect})) return std::nullopt;
  auto [it, first_read] = kept_ranges_.try_emplace({sheet, rect});
  if (first_read) {
    it->second = std::make_unique<KeptRange>(KeptRange{sheet, rect});
    if (cache_ == nullptr || kept_cells_ + rect.cell_count() > kMaxKeptCells) return std::nullopt;
    if (reads_stored_cells(sheet, rect)) {
      if (RangeCache::EntryPtr found = cache_->find(workbook_, sheet, rect, publish_)) {
        KeptRange* entry = it->second.get();
        kept_cells_ += rect.cell_count();
        entry->values = found->values;
        ++entry->generation;
        entry->cached = std::move(found);
        kept_arrays_[entry->values->as_array().data().data()] = entry;
        entry->spill_count = spills_.size();
        return entry->values;
      }
    }
    // A range earlier recalculations read many times is kept from its first read.
    if (!cache_->is_hot(sheet, rect)) return std::nullopt;
  }
  KeptRange* entry = it->second.get();
  if (levels_ == nullptr) last_kept_ = entry;
  if (entry->values && entry->spill_count == spills_.size()) return entry->values;
  if (kept_cells_ + rect.cell_count() > kMaxKeptCells && !entry->values) return std::nullopt;
  const std::size_t circular_before = circular_cells_.size();
  std::vector<Value> cells;
  std::optional<RangeFingerprint> fingerprint;  // taken beside a read on the pool
  if (read_threads_ > 1 && levels_ == nullptr) {
    const auto read = std::find_if(read_ahead_.begin(), read_ahead_.end(),
                                   [&](const ReadAhead& r) { return r.sheet == sheet && r.rect == rect; });
    if (read != read_ahead_.end() && read->values.size() == rect.cell_count()) {
      cells = std::move(read->values);
      fingerprint = std::move(read->fingerprint);
      read_ahead_.erase(read);
    } else {
      const KeptKey key{sheet, rect};
      RangesRead done = ranges_values_on_threads({&key, 1}, read_threads_);
      cells = std::move(done.values.front());
      fingerprint = std::move(done.fingerprints.front());
    }
  } else {
    cells = range_values(sheet, rect);
  }
  auto array = core::Array::create(rect.row_count(), rect.col_count(), std::move(cells));
  if (!array) return std::nullopt;
  Value value = Value::from_array(std::move(*array));
  // A read that met a circular reference is not kept: the cells it met are still open.
  if (circular_cells_.size() != circular_before) return value;
  if (entry->values) {
    kept_arrays_.erase(entry->values->as_array().data().data());
  } else {
    kept_cells_ += rect.cell_count();
  }
  entry->values = value;
  ++entry->generation;
  kept_arrays_[value.as_array().data().data()] = entry;
  entry->spill_count = spills_.size();
  entry->cached = nullptr;
  entry->criteria = nullptr;
  entry->lookups.clear();
  if (cache_ != nullptr && publish_) {
    if (reads_stored_cells(sheet, rect)) {
      entry->cached = cache_->publish(workbook_, sheet, rect, value, std::move(fingerprint));
    } else {
      cache_->mark_hot(sheet, rect);
    }
  }
  return value;
}

const functions::CriteriaIndex* RecalcContext::criteria_index(const Value& range) {
  if (!range.is_array()) return nullptr;
  const Value* cells = range.as_array().data().data();
  if (levels_ != nullptr) {
    cells = WorkerMemo::of_level(level_serial_).shared_cells(cells);
    std::shared_lock read(cache_mutex_);
    const auto found = kept_arrays_.find(cells);
    if (found == kept_arrays_.end()) return nullptr;
    if (const auto& criteria = found->second->criteria) return *criteria ? &**criteria : nullptr;
  }
  std::unique_lock lock(cache_mutex_, std::defer_lock);
  if (levels_ != nullptr) lock.lock();
  const auto it = kept_arrays_.find(cells);
  if (it == kept_arrays_.end()) return nullptr;
  KeptRange& kept = *it->second;
  if (!kept.criteria) {
    kept.criteria = kept.cached ? cache_->criteria_index(kept.cached)
                                : std::make_shared<const std::optional<functions::CriteriaIndex>>(
                                      functions::CriteriaIndex::build(kept.values->as_array().data()));
  }
  return *kept.criteria ? &**kept.criteria : nullptr;
}

const functions::LookupIndex* RecalcContext::lookup_index(const Value& table, std::size_t line, bool across) {
  if (!table.is_array()) return nullptr;
  const Value* data = table.as_array().data().data();
  const Value* cells = data;
  if (levels_ != nullptr) {
    WorkerMemo& memo = WorkerMemo::of_level(level_serial_);
    if (const functions::LookupIndex* index = memo.find_lookup(data, line, across)) return index;
    cells = memo.shared_cells(data);
    std::shared_lock read(cache_mutex_);
    const auto found = kept_arrays_.find(cells);
    if (found == kept_arrays_.end()) return nullptr;
    for (const KeptRange::Line& l : found->second->lookups) {
      if (l.line != line || l.across != across) continue;
      // Remembered only while its kept range is current, so its array outlives the level.
      if (found->second->spill_count == spills_.size()) memo.add_lookup(data, line, across, l.index.get());
      return l.index.get();
    }
  }
  // Found last for the same table, whose entry still holds the values it was found for.
  const LastLookup& last = last_lookup_;
  if (levels_ == nullptr && last.table == data && last.line == line && last.across == across &&
      last.entry->values && last.entry->generation == last.generation) {
    return last.index;
  }
  std::unique_lock lock(cache_mutex_, std::defer_lock);
  if (levels_ != nullptr) lock.lock();
  const auto it = kept_arrays_.find(cells);
  if (it == kept_arrays_.end()) return nullptr;
  KeptRange& kept = *it->second;
  const auto found_here = [&](const functions::LookupIndex* index) {
    if (levels_ == nullptr) last_lookup_ = {data, line, across, &kept, kept.generation, index};
    return index;
  };
  for (const KeptRange::Line& l : kept.lookups) {
    if (l.line == line && l.across == across) return found_here(l.index.get());
  }
  const core::Array& a = kept.values->as_array();
  if (line >= (across ? a.rows() : a.cols())) return nullptr;
  RangeCache::LookupPtr index;
  if (kept.cached) {
    index = cache_->lookup_index(kept.cached, line, across);
  } else if (across) {
    index = std::make_shared<const functions::LookupIndex>(&a.at(line, 0), a.cols(), 1);
  } else {
    index = std::make_shared<const functions::LookupIndex>(&a.at(0, line), a.rows(), a.cols());
  }
  kept.lookups.push_back({line, across, index});
  return found_here(index.get());
}

std::size_t RecalcContext::KeptKeyHash::operator()(const std::pair<std::size_t, RangeRef>& k) const noexcept {
  std::uint64_t h = k.first;
  for (const std::uint32_t part : {k.second.start.row, k.second.start.col, k.second.end.row, k.second.end.col}) {
    h = (h ^ part) * 0x100000001B3ULL;
  }
  return static_cast<std::size_t>(h ^ (h >> 29));
}

}  // namespace tabulon::calc
