// The plan of a parallel wave: the levels of its free formulas from the reads the scan
// recorded, and whether a wave's reads chain too far for one. What the plan is for is said at
// the head of parallel_waves.cpp.
#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "graph/dependency_scan.hpp"
#include "parallel_plan.hpp"
#include "recalc_internal.hpp"
#include "tabulon/core/worker_pool.hpp"

namespace tabulon::calc {

using core::RangeRef;

namespace {

using wave::kMinParallelLevel;
using wave::kMinParallelWave;
using wave::kOrdered;
using wave::kReadOnThreadsCells;

// An area read holding more of the wave's formulas than this is searched once for all readers.
constexpr std::size_t kDirectReads = 16;
// Formula-to-formula reads recorded at the most; a wave with more is computed serially.
constexpr std::size_t kMaxEdges = 32'000'000;
// A wave of at least this many formulas looks up its recorded reads for a plan on the workers.
constexpr std::uint32_t kParallelPlan = 32'768;

}  // namespace

// True when a chain of single-cell reads, walked from the wave's first formula forward and
// from its last one backward in key order, shows more levels than a plan could accept: with
// L levels and at most an eighth of the free formulas F heading wide levels, the wide
// levels hold at most F - L + F/8 formulas, fewer than L once L > 9F/16. The walk keeps
// one direction, so it ends, and costs a step per link found: far less than a plan.
bool RecalcContext::chained_beyond_plan() const {
  const auto n = static_cast<std::uint32_t>(formulas_.size());
  const std::uint64_t limit = std::uint64_t{n} * 9 / 16;
  FormulaEntry entry;  // reused for every step
  for (const bool forward : {true, false}) {
    std::uint32_t idx = forward ? 0 : n - 1;
    std::uint64_t length = 1;
    for (;;) {
      if (!index_->read_entry(formulas_.cell(idx), entry) || entry.is_volatile) break;
      std::optional<std::uint32_t> next;
      for (const Area& a : entry.precedents) {
        if (!a.is_single_cell()) continue;
        const auto p = find(CellKey{a.sheet, a.start_row, a.start_col});
        if (p && (forward ? *p > idx : *p < idx)) {
          next = p;
          break;
        }
      }
      if (!next) break;
      idx = *next;
      if (++length > limit) return true;
    }
  }
  return false;
}

// The reads are a graph of slots and areas: a slot reads single cells directly and larger
// areas through one node per distinct area, which reads the wave's formulas inside it, so
// a range read by many formulas is searched once. Levels follow in topological order (Kahn):
// a slot sits one above everything it reads, an area as high as its highest member; what
// never becomes ready sits on or after a cycle. Nothing when the wave is better computed
// serially.
std::optional<RecalcContext::ParallelPlan> RecalcContext::plan_parallel(unsigned threads) {
  const auto n = static_cast<std::uint32_t>(formulas_.size());
  // The wave's formula cells by sheet and column, rows ascending.
  std::map<std::pair<std::size_t, std::uint32_t>, std::vector<std::pair<std::uint32_t, std::uint32_t>>> columns;
  std::vector<bool> used(n, false);
  // Formulas come row by row, so the columns of a row are met again on the next: the last
  // few found are looked through before the map.
  constexpr std::size_t kRecentColumns = 8;
  std::pair<std::size_t, std::uint32_t> recent_keys[kRecentColumns];
  std::vector<std::pair<std::uint32_t, std::uint32_t>>* recent[kRecentColumns] = {};
  std::size_t recent_next = 0;
  const auto column_of = [&](std::size_t sheet, std::uint32_t col) {
    const std::pair key{sheet, col};
    for (std::size_t i = 0; i < kRecentColumns; ++i) {
      if (recent[i] != nullptr && recent_keys[i] == key) return recent[i];
    }
    const std::size_t i = recent_next++ % kRecentColumns;
    recent_keys[i] = key;
    recent[i] = &columns[key];
    return recent[i];
  };
  // In key order a repeated cell follows its first slot, which is the one a look-up finds.
  const bool in_order = keys_->in_order();
  for (std::uint32_t idx = 0; idx < n; ++idx) {
    const CellKey& cell = formulas_.cell(idx);
    // A duplicate is never computed. One computed already is planned too, so that the plan
    // holds for a later wave over the same cells; it is passed over when its level runs.
    const bool repeated = in_order ? idx > 0 && formulas_.cell(idx - 1) == cell : find(cell) != idx;
    if (repeated) continue;
    used[idx] = true;
    column_of(cell.sheet, cell.col)->emplace_back(cell.row, idx);
  }
  // Listed in key order, each column's rows ascend already.
  for (auto& [key, rows] : columns) {
    if (!std::is_sorted(rows.begin(), rows.end())) std::sort(rows.begin(), rows.end());
  }

  // Node ids: slots first, then areas. Each node's reads as offsets into one list. The
  // slots' recorded reads are looked up in stretches, on the workers for a long wave: a
  // stretch keeps each slot's direct reads (single cells, areas holding few formulas) and
  // the larger areas it reads, which become nodes here, in slot order.
  struct Stretch {
    std::vector<std::uint32_t> direct;  // the slots' direct reads, slot after slot
    std::vector<std::uint32_t> direct_end;  // per slot of the stretch: where its reads end
    std::vector<std::pair<std::uint32_t, Area>> large;  // (slot, area), slots ascending
    std::vector<std::pair<std::uint32_t, Area>> wide;   // (slot, area) for long areas, slots ascending
  };
  std::vector<std::uint8_t> ordered(n, 0);
  const auto members_of = [&](const Area& a, auto&& take) {
    for (auto col = columns.lower_bound({a.sheet, a.start_col});
         col != columns.end() && col->first.first == a.sheet && col->first.second <= a.end_col; ++col) {
      const auto& rows = col->second;
      auto it = std::lower_bound(rows.begin(), rows.end(), std::pair{a.start_row, 0u});
      for (; it != rows.end() && it->first <= a.end_row; ++it) {
        if (!take(it->second)) return;
      }
    }
  };
  const auto read_stretch = [&](std::uint32_t begin, std::uint32_t end, Stretch& out) {
    FormulaEntry entry;  // reused for every slot
    out.direct_end.reserve(end - begin);
    for (std::uint32_t idx = begin; idx < end; ++idx) {
      if (used[idx]) {
        if (!index_->read_entry(formulas_.cell(idx), entry) || entry.is_volatile) {
          ordered[idx] = 1;
        } else {
          for (const Area& a : entry.precedents) {
            if (a.range().cell_count() >= kReadOnThreadsCells) out.wide.emplace_back(idx, a);
            if (a.is_single_cell()) {
              if (const auto p = find(CellKey{a.sheet, a.start_row, a.start_col}); p && used[*p]) out.direct.push_back(*p);
              continue;
            }
            // An area with few formulas inside is read directly; a larger one becomes a node.
            const std::size_t before = out.direct.size();
            members_of(a, [&](std::uint32_t member) {
              out.direct.push_back(member);
              return out.direct.size() - before <= kDirectReads;
            });
            if (out.direct.size() - before <= kDirectReads) continue;
            out.direct.resize(before);
            out.large.emplace_back(idx, a);
          }
        }
      }
      out.direct_end.push_back(static_cast<std::uint32_t>(out.direct.size()));
    }
  };
  const unsigned active = n >= kParallelPlan ? std::min<unsigned>(threads, core::work_threads()) : 1;
  const std::size_t pieces = active > 1 ? std::size_t{active} * 4 : 1;
  std::vector<Stretch> stretches(pieces);
  const auto stretch_begin = [&](std::size_t i) { return static_cast<std::uint32_t>(std::uint64_t{n} * i / pieces); };
  if (pieces > 1) {
    if (!member_pool_) member_pool_ = std::make_unique<core::PoolLease>(threads);
    std::atomic<std::size_t> next{0};
    member_pool_->run_shares(
        [&](unsigned) {
          for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < pieces;) {
            read_stretch(stretch_begin(i), stretch_begin(i + 1), stretches[i]);
          }
        },
        active);
  } else {
    read_stretch(0, n, stretches[0]);
  }
  std::size_t direct_total = 0;
  for (const Stretch& stretch : stretches) direct_total += stretch.direct.size();
  if (direct_total > kMaxEdges) return std::nullopt;
  std::vector<std::uint32_t> members;  // the areas' members, beside area_first
  std::vector<std::uint32_t> area_first{0};
  std::unordered_map<std::pair<std::size_t, RangeRef>, std::uint32_t, KeptKeyHash> area_ids;
  // The long areas read, each once, and who reads which.
  std::vector<WideReads::Read> wide_areas;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> wide_readers;  // (slot, area)
  std::unordered_map<std::pair<std::size_t, RangeRef>, std::uint32_t, KeptKeyHash> wide_ids;
  // The areas' node ids, given here in slot order (they are few), and where each stretch's
  // reads start in the one list, which the stretches then fill side by side.
  std::vector<std::vector<std::uint32_t>> large_ids(pieces);
  std::vector<std::size_t> offset(pieces + 1, 0);
  for (std::size_t i = 0; i < pieces; ++i) {
    const Stretch& stretch = stretches[i];
    for (const auto& [idx, a] : stretch.wide) {
      auto [id, fresh] = wide_ids.try_emplace({a.sheet, a.range()}, static_cast<std::uint32_t>(wide_areas.size()));
      if (fresh) {
        WideReads::Read& read = wide_areas.emplace_back(WideReads::Read{a.sheet, a.range(), {}});
        members_of(a, [&](std::uint32_t member) {
          read.members.push_back(member);
          return true;
        });
      }
      wide_readers.emplace_back(idx, id->second);
    }
    large_ids[i].reserve(stretch.large.size());
    for (const auto& [idx, a] : stretch.large) {
      auto [id, fresh] = area_ids.try_emplace({a.sheet, a.range()}, 0);
      if (fresh) {
        id->second = n + static_cast<std::uint32_t>(area_first.size() - 1);
        members_of(a, [&](std::uint32_t member) {
          members.push_back(member);
          return true;
        });
        area_first.push_back(static_cast<std::uint32_t>(members.size()));
      }
      large_ids[i].push_back(id->second);
    }
    offset[i + 1] = offset[i] + stretch.direct.size() + stretch.large.size();
    if (offset[i + 1] + members.size() > kMaxEdges) return std::nullopt;
  }
  std::vector<std::uint32_t> first(n + 1, 0);
  std::vector<std::uint32_t> reads(offset[pieces]);
  const auto fill_stretch = [&](std::size_t i) {
    Stretch& stretch = stretches[i];
    const std::uint32_t begin = stretch_begin(i);
    std::size_t at = offset[i];
    std::size_t large = 0;
    std::uint32_t from = 0;
    for (std::uint32_t idx = begin; idx < stretch_begin(i + 1); ++idx) {
      first[idx] = static_cast<std::uint32_t>(at);
      const std::uint32_t to = stretch.direct_end[idx - begin];
      std::copy(stretch.direct.begin() + from, stretch.direct.begin() + to, reads.begin() + static_cast<std::ptrdiff_t>(at));
      at += to - from;
      from = to;
      for (; large < stretch.large.size() && stretch.large[large].first == idx; ++large) reads[at++] = large_ids[i][large];
    }
    stretch = Stretch{};
  };
  if (pieces > 1) {
    std::atomic<std::size_t> next{0};
    member_pool_->run_shares(
        [&](unsigned) {
          for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < pieces;) fill_stretch(i);
        },
        active);
  } else {
    fill_stretch(0);
  }
  // The areas' members follow the slots' reads, so that every node's reads are one stretch.
  const auto nodes = static_cast<std::uint32_t>(n + area_first.size() - 1);
  first.resize(std::size_t{nodes} + 1);
  const auto slot_reads = static_cast<std::uint32_t>(reads.size());
  for (std::uint32_t k = 0; k < area_first.size(); ++k) first[n + k] = slot_reads + area_first[k];
  reads.insert(reads.end(), members.begin(), members.end());
  members = {};
  const auto reads_of = [&](std::uint32_t node) -> std::span<const std::uint32_t> {
    return {reads.data() + first[node], reads.data() + first[node + 1]};
  };

  // Who reads each node, as offsets into one list.
  std::vector<std::uint32_t> readers_first(nodes + 1, 0);
  std::vector<std::uint32_t> waiting(nodes, 0);
  for (std::uint32_t node = 0; node < nodes; ++node) {
    const auto r = reads_of(node);
    waiting[node] = static_cast<std::uint32_t>(r.size());
    for (const std::uint32_t p : r) ++readers_first[p + 1];
  }
  for (std::uint32_t node = 0; node < nodes; ++node) readers_first[node + 1] += readers_first[node];
  std::vector<std::uint32_t> readers(readers_first.back());
  {
    std::vector<std::uint32_t> fill(readers_first.begin(), readers_first.end() - 1);
    for (std::uint32_t node = 0; node < nodes; ++node) {
      for (const std::uint32_t p : reads_of(node)) readers[fill[p]++] = node;
    }
  }

  std::vector<std::uint32_t> height(nodes, kOrdered);  // a slot's level, an area's highest member
  // A stack of the nodes ready; each becomes ready once, so it never holds more than all.
  std::vector<std::uint32_t> ready(nodes);
  std::size_t ready_count = 0;
  for (std::uint32_t node = 0; node < nodes; ++node) {
    if ((node >= n || used[node]) && waiting[node] == 0) ready[ready_count++] = node;
  }
  while (ready_count > 0) {
    const std::uint32_t node = ready[--ready_count];
    const bool is_slot = node < n;
    bool free = !is_slot || !ordered[node];
    std::uint32_t h = 0;
    for (const std::uint32_t p : reads_of(node)) {
      if (height[p] == kOrdered) {
        free = false;
        break;
      }
      h = std::max(h, is_slot ? height[p] + 1 : height[p]);
    }
    if (free) height[node] = h;
    for (std::uint32_t k = readers_first[node]; k < readers_first[node + 1]; ++k) {
      if (--waiting[readers[k]] == 0) ready[ready_count++] = readers[k];
    }
  }

  // Little work in wide levels, or more levels than such work (chains), is left to the
  // serial road, which is cheaper then.
  std::vector<std::uint32_t> per_level;
  for (std::uint32_t idx = 0; idx < n; ++idx) {
    if (height[idx] == kOrdered) continue;
    if (per_level.size() <= height[idx]) per_level.resize(height[idx] + 1, 0);
    ++per_level[height[idx]];
  }
  std::size_t wide = 0;
  for (const std::uint32_t count : per_level) wide += count >= kMinParallelLevel ? count : 0;
  if (wide < kMinParallelWave || per_level.size() > wide) return std::nullopt;

  ParallelPlan plan;
  plan.level.assign(height.begin(), height.begin() + n);
  plan.levels.resize(per_level.size());
  if (!wide_readers.empty()) {
    plan.wide.resize(per_level.size());
    std::vector<std::vector<std::uint32_t>> area_ids_of(per_level.size());
    for (const auto& [idx, id] : wide_readers) {
      if (height[idx] == kOrdered) continue;
      std::vector<std::uint32_t>& wide_of_level = plan.wide[height[idx]].readers;
      if (wide_of_level.empty() || wide_of_level.back() != idx) wide_of_level.push_back(idx);
      area_ids_of[height[idx]].push_back(id);
    }
    for (std::size_t level = 0; level < per_level.size(); ++level) {
      std::vector<std::uint32_t>& ids = area_ids_of[level];
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
      for (const std::uint32_t id : ids) plan.wide[level].areas.push_back(wide_areas[id]);
    }
  }
  for (std::size_t level = 0; level < per_level.size(); ++level) plan.levels[level].resize(per_level[level]);
  {
    std::vector<std::uint32_t> filled(per_level.size(), 0);
    for (std::uint32_t idx = 0; idx < n; ++idx) {
      if (height[idx] != kOrdered) plan.levels[height[idx]][filled[height[idx]]++] = idx;
    }
  }
  return plan;
}

bool RecalcContext::fits(const KeptPlan& plan) const {
  return index_ != nullptr && plan.revision == index_->revision() && plan.cells.size() == formulas_.size() &&
         std::equal(plan.cells.begin(), plan.cells.end(), formulas_.cells().begin());
}

void RecalcContext::keep_plan(const std::optional<ParallelPlan>& plan, double per_formula) {
  auto kept = std::make_shared<KeptPlan>();
  kept->revision = index_->revision();
  kept->cells.assign(formulas_.cells().begin(), formulas_.cells().end());
  kept->per_formula = per_formula;
  kept->planned = plan.has_value();
  if (plan) {
    kept->level = plan->level;
    kept->levels = plan->levels;
    kept->wide = plan->wide;
  }
  made_plan_ = std::move(kept);
}

}  // namespace tabulon::calc
