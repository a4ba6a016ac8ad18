// Parallel evaluation of one wave. The answer must not depend on the thread count, so the
// wave splits in two:
//
//   ordered: formulas whose evaluation can depend on the order of evaluation (volatile ones,
//            which draw random numbers or read references found only while evaluating;
//            those without a recorded entry), cycles, and everything reading any of them,
//            transitively. They are computed afterwards on the calling thread, in key order,
//            exactly as a serial wave computes them: nothing they can reach is computed
//            out of order, so random numbers are drawn in the same sequence.
//   free:    the rest, pure functions of their precedents. They are computed first, one
//            dependency level at a time: a formula's level is one more than the highest
//            level among the wave's formulas it reads, so every formula of a level finds
//            its inputs finished in earlier levels. Workers never compute another cell; a
//            read of anything not finished yet (a precedent the scan did not record) throws
//            Deferred and the formula joins the ordered part. Results are stored on the
//            calling thread after each level, in slot order.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "eval/member_program.hpp"
#include "graph/dependency_scan.hpp"
#include "parallel_plan.hpp"
#include "profile.hpp"
#include "recalc_internal.hpp"
#include "tabulon/core/worker_pool.hpp"

namespace tabulon::calc {

using core::RangeRef;
using core::Value;

namespace {

using wave::kMinParallelLevel;
using wave::kMinParallelWave;
using wave::kOrdered;
using wave::kReadOnThreadsCells;

// Formulas a worker takes at a time.
constexpr std::size_t kChunk = 64;
// Formulas computed serially before a plan is considered, and the mean time per formula
// below which planning and the handing out cost more than a worker saves.
constexpr std::size_t kSampleFormulas = 1024;
constexpr std::size_t kSampledWave = 16 * kSampleFormulas;  // smaller waves plan cheaply anyway
// The wave's first cells looked through for formulas reading none of its formulas, and the
// fewest such formulas that make a sample.
constexpr std::size_t kSampleLook = 8 * kSampleFormulas;
constexpr std::size_t kMinLeafSample = kSampleFormulas / 8;
// A sample that has taken this long shows costly formulas: the rest of it is left to the plan.
constexpr double kSampleNanos = 1e6;
// Planning costs up to about 200 ns a formula, paid on the calling thread, and a worker
// computes a formula at about half the calling thread's pace (it reads what others wrote).
// A plan pays when the time the workers save beats it, so the cost a formula must have
// rises as fewer workers get a processor: on the mix book (about 550 ns a formula) eight
// idle workers more than halve the wave, two only break even.
constexpr double kPlanNanos = 200;
constexpr double kWorkerSlowdown = 2;
// A level handed to workers must take less than this share of its serial estimate, or the
// rest of the wave runs on the calling thread.
constexpr double kSerialShare = 0.8;
// A group's run of members read no formula of the wave: at least this many are worth the
// workers, the first few of them timed on the calling thread, and those cheaper than this
// each stay there (storing a worker's result costs about as much).
constexpr std::uint32_t kMinFreeMembers = 4096;
// A run following them joins when it holds at least this many.
constexpr std::uint32_t kMinFreeRun = 256;
// Runs of this many members on average make a wave of long runs.
constexpr std::size_t kLongRun = 64;
constexpr std::uint32_t kTimedMembers = 256;
constexpr double kFreeWorthNanos = 40;
// The members are handed out in levels of whole pieces, each piece checked alone; after the
// first level, a level slower than the calling thread would have been leaves the rest to it.
constexpr std::uint32_t kMinPiece = 4096;
// A level of at least this many results stores them on the workers, so many at a time.
constexpr std::size_t kParallelStore = 16'384;
constexpr std::size_t kStoreChunk = 1024;
constexpr std::uint32_t kMaxPiece = 65536;
// Formulas left after groups side by side that are looked at for one level at the most.
constexpr std::size_t kMaxReadyRest = 4096;
// Rounds of them at the most: each is one level of what the rounds before made ready.
constexpr int kReadyRounds = 8;
// Ready formulas reading at most so many cells in all, up to so many at a time, are computed
// on the calling thread ahead of a round's level.
constexpr std::uint64_t kFewReads = 4096;
constexpr std::size_t kMostFewAtOnce = 64;

// Whether a plan repays itself for formulas costing `per_formula` ns on one thread, with
// `workers` threads (the calling one among them) that get a processor.
bool plan_pays(double per_formula, unsigned workers) {
  if (workers <= 1) return false;
  return per_formula * (1 - kWorkerSlowdown / static_cast<double>(workers)) >= kPlanNanos;
}

}  // namespace

// A run of a group's members [idx, end) whose moved areas hold no formula of the wave reads
// only stored cells, so its members may be computed in any order. Once the first members,
// computed here, show that a member costs more than handing it out, the rest is computed on
// the workers in pieces; with `later_runs`, the runs that follow it (a file's groups, one per
// piece of its sheet) join while they are free too. What a worker cannot finish alone (a read
// the scan did not record) stays pending for the walk.
void RecalcContext::eval_free_members(std::uint32_t idx, std::uint32_t end, unsigned threads, bool later_runs) {
  if (threads == 0) threads = core::work_threads();
  threads = std::min(threads, core::kMostAskedThreads);
  if (threads <= 1 || iterative_ || levels_ != nullptr || depth_ != 0 || !spills_.empty() ||
      (end - idx < kMinFreeMembers && !later_runs)) {
    return;
  }
  // A run's scan, made once from its tree and moved to each member.
  struct RunScan {
    GroupScan scan;
    std::int64_t anchor_row = 0;
    std::int64_t anchor_col = 0;
  };
  const auto scan_run = [&](std::uint32_t first) -> std::optional<RunScan> {
    const FormulaCell fc = formulas_.at(first);
    if (fc.array_range != nullptr) return std::nullopt;
    GroupScan scan = scan_group(*fc.tree, fc.cell.sheet, workbook_.sheets);
    if (!scan.exact || scan.is_volatile) return std::nullopt;
    return RunScan{std::move(scan), std::int64_t{fc.cell.row} - fc.dr, std::int64_t{fc.cell.col} - fc.dc};
  };
  // Whether no member of [b, e) can read a formula of the wave: the box each area covers
  // over the members' offsets holds none. A run is in key order, so its rows ascend.
  const auto free_piece = [&](const RunScan& run, std::uint32_t b, std::uint32_t e) {
    const CellKey& first = formulas_.cell(b);
    const CellKey& last = formulas_.cell(e - 1);
    if (first.sheet != last.sheet) return false;
    const auto [min_col, max_col] = formulas_.column_span(b, e);
    for (std::size_t i = 0; i < run.scan.precedents.size(); ++i) {
      const Area& a = run.scan.precedents[i];
      RangeRef box;
      if (!shifted_span(a.start_row, a.end_row, (run.scan.moves[i] & 1) != 0, first.row - run.anchor_row,
                last.row - run.anchor_row, core::kLastRow, box.start.row, box.end.row) ||
          !shifted_span(a.start_col, a.end_col, (run.scan.moves[i] & 2) != 0, min_col - run.anchor_col,
                max_col - run.anchor_col, core::kLastCol, box.start.col, box.end.col)) {
        continue;
      }
      if (keys_->any_in(a.sheet, box)) return false;
    }
    return true;
  };
  std::optional<RunScan> run = scan_run(idx);
  if (!run) return;

  // The first members on this thread, timed: they show what a member costs here.
  std::uint32_t at = idx;
  std::size_t timed = 0;
  const auto start = std::chrono::steady_clock::now();
  for (; at < end && timed < kTimedMembers; ++at) {
    if (slots_[at].state != SlotState::Pending) continue;
    (void)eval_slot(at);
    ++timed;
  }
  const double per_member =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
      static_cast<double>(std::max<std::size_t>(1, timed));
  if (per_member < kFreeWorthNanos) return;

  // Pieces of free members, a level each: the first small, as the trial the others follow.
  ParallelPlan plan;
  plan.level = std::move(free_levels_);
  plan.level.resize(formulas_.size(), kOrdered);
  std::vector<std::uint32_t> level_slots;
  std::size_t taken = 0;
  const auto close_level = [&] {
    if (level_slots.empty()) return;
    taken += level_slots.size();
    plan.levels.push_back(std::move(level_slots));
    level_slots.clear();
  };
  for (std::uint32_t run_begin = at, run_end = end;;) {
    for (std::uint32_t b = run_begin; run && b < run_end; b += kMinPiece) {
      const std::uint32_t e = std::min(run_end, b + kMinPiece);
      if (!free_piece(*run, b, e)) continue;
      const auto level = static_cast<std::uint32_t>(plan.levels.size());
      for (std::uint32_t j = b; j < e; ++j) {
        // A repeated cell's slot is never used.
        if (slots_[j].state != SlotState::Pending || (j > 0 && formulas_.cell(j) == formulas_.cell(j - 1))) continue;
        plan.level[j] = level;
        level_slots.push_back(j);
      }
      if (level_slots.size() >= (plan.levels.empty() ? 2 * kMinPiece : kMaxPiece)) close_level();
    }
    if (!later_runs || run_end >= formulas_.size()) break;
    // A short run between them (a piece's first formula, read alone) is left to the walk.
    run_begin = run_end;
    run_end = formulas_.run_end(run_begin);
    if (run_end - run_begin >= kMinFreeRun && MemberProgram::compile(*formulas_.at(run_begin).tree, workbook_)) {
      break;  // the walk loops it as a program, which is cheaper
    }
    run = run_end - run_begin < kMinFreeRun ? std::nullopt : scan_run(run_begin);
  }
  close_level();
  detail::profile_line("  %zu free group members, %.0f ns each on one thread", taken, per_member);
  if (!plan.levels.empty() && taken >= kMinFreeMembers) {
    const double t0 = detail::profile_clock();
    const std::size_t before = result_count_;
    eval_levels(plan, threads, per_member);
    detail::profile_line("  free members on %u threads %.1f ms, %zu formulas", threads, detail::profile_clock() - t0,
                         result_count_ - before);
  }
  for (const std::vector<std::uint32_t>& slots : plan.levels) {
    for (const std::uint32_t j : slots) plan.level[j] = kOrdered;
  }
  free_levels_ = std::move(plan.level);
}

// After the columns of groups side by side, the formulas left (a summary's criteria
// aggregates over those columns, say) are few but may each cost much. Those whose recorded
// reads hold no formula still pending are pure functions of finished values: they go to the
// pool as one level, and those this makes ready as the next. A read the scan did not record sends its formula back to the walk, as
// in any level, and so does every formula reading a volatile one, which is pending itself.
void RecalcContext::eval_ready_rest(unsigned threads) {
  threads = std::min(threads, core::kMostAskedThreads);
  if (threads <= 1 || iterative_ || index_ == nullptr || levels_ != nullptr || depth_ != 0 || !spills_.empty() ||
      core::work_threads() <= 1) {
    return;
  }
  const auto n = static_cast<std::uint32_t>(formulas_.size());
  const bool in_order = keys_->in_order();
  // A round at a time: what one computes (the first row of a column, left to the walk) may
  // make ready those reading it (a summary over the column), which go in the next round.
  // The pending formulas by sheet, column and row, so that an area finds those inside it;
  // found among all slots once, then kept less those each round computes.
  struct Pending {
    std::size_t sheet;
    std::uint32_t col, row, idx;
    auto operator<=>(const Pending&) const = default;
  };
  std::vector<Pending> pending;
  const auto round_of = [&](int round) {
    if (round == 0) {
      for (std::uint32_t idx = 0; idx < n; ++idx) {
        if (slots_[idx].state != SlotState::Pending) continue;
        const CellKey& cell = formulas_.cell(idx);
        if (in_order ? idx > 0 && formulas_.cell(idx - 1) == cell : find(cell) != idx) continue;  // never used
        if (pending.size() == kMaxReadyRest) return false;
        pending.push_back({cell.sheet, cell.col, cell.row, idx});
      }
      std::sort(pending.begin(), pending.end());
    } else {
      std::erase_if(pending, [&](const Pending& p) { return slots_[p.idx].state != SlotState::Pending; });
    }
    if (pending.size() < (round == 0 ? kMinParallelLevel : 1)) return false;
    std::vector<std::uint32_t> ready;
    ready.reserve(pending.size());
    const auto holds_pending = [&](const Area& a) {
      auto it = std::lower_bound(pending.begin(), pending.end(), Pending{a.sheet, a.start_col, a.start_row, 0});
      while (it != pending.end() && it->sheet == a.sheet && it->col <= a.end_col) {
        if (it->row >= a.start_row && it->row <= a.end_row) return true;
        // Past the area's rows in this column: on to the next column's first row inside it.
        const std::uint32_t col = it->row > a.end_row ? it->col + 1 : it->col;
        if (col > a.end_col) return false;
        it = std::lower_bound(it + 1, pending.end(), Pending{a.sheet, col, a.start_row, 0});
      }
      return false;
    };
    FormulaEntry entry;
    // A few ready formulas reading few cells (a column's first row, written apart from the
    // rest) are computed here at once, and the formulas they make ready (a summary over the
    // column) are looked for again: they join this round's level instead of each waiting for
    // a round of their own, its long reads and a wake-up of the pool.
    std::vector<std::uint32_t> small;
    std::vector<std::uint32_t> put_off;  // small ones that read something unfinished after all
    for (int pass = 0; pass < kReadyRounds; ++pass) {
      ready.clear();
      small.clear();
      for (const Pending& p : pending) {
        if (!index_->read_entry(formulas_.cell(p.idx), entry) || entry.is_volatile) continue;
        if (std::any_of(entry.precedents.begin(), entry.precedents.end(), holds_pending)) continue;
        ready.push_back(p.idx);
        std::uint64_t cells = 0;
        for (const Area& a : entry.precedents) cells += a.range().cell_count();
        if (cells <= kFewReads && std::find(put_off.begin(), put_off.end(), p.idx) == put_off.end()) {
          small.push_back(p.idx);
        }
      }
      if (small.empty() || small.size() == ready.size() || small.size() > kMostFewAtOnce) break;
      std::sort(small.begin(), small.end());
      eval_alone(small, put_off);
      // A spill placed may lie under what the others read: the walk takes them.
      if (!spills_.empty()) return false;
      std::erase_if(pending, [&](const Pending& p) { return slots_[p.idx].state != SlotState::Pending; });
    }
    if (ready.size() < (round == 0 ? kMinParallelLevel : 1)) return false;
    std::sort(ready.begin(), ready.end());
    const double t0 = detail::profile_clock();
    // The long ranges they read (over the columns' results, all finished, or over stored
    // cells) are read here as kept ranges in stretches on the pool, before the level: its
    // workers would each wait for the one reading a range, and a range over a column is long.
    // Asked twice, as a range is kept from its second read.
    {
      std::vector<KeptKey> areas;
      for (const std::uint32_t idx : ready) {
        if (!index_->read_entry(formulas_.cell(idx), entry)) continue;
        for (const Area& a : entry.precedents) {
          if (a.range().cell_count() >= kReadOnThreadsCells) areas.emplace_back(a.sheet, a.range());
        }
      }
      std::sort(areas.begin(), areas.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first : std::pair{x.second.start, x.second.end} < std::pair{y.second.start, y.second.end};
      });
      areas.erase(std::unique(areas.begin(), areas.end()), areas.end());
      keep_ranges(std::move(areas), threads);
    }
    ParallelPlan plan;
    plan.level = std::move(free_levels_);
    plan.level.resize(n, kOrdered);
    for (const std::uint32_t idx : ready) plan.level[idx] = 0;
    plan.levels.push_back(ready);
    const std::size_t before = result_count_;
    eval_levels(plan, threads, 0);
    detail::profile_line("  %zu of %zu formulas left ready, on %u threads %.1f ms, %zu computed", ready.size(),
                         pending.size(), threads, detail::profile_clock() - t0, result_count_ - before);
    for (const std::uint32_t idx : plan.levels.front()) plan.level[idx] = kOrdered;
    free_levels_ = std::move(plan.level);
    return result_count_ > before;
  };
  for (int round = 0; round < kReadyRounds;) {
    if (!round_of(round++)) break;
  }
}

// Each slot computed here as a level's worker computes it: a read of anything unfinished (a
// read its recorded entry did not show) or a random draw puts it off, for the walk.
void RecalcContext::eval_alone(std::span<const std::uint32_t> slots, std::vector<std::uint32_t>& put_off) {
  for (std::size_t sheet = 0; sheet < used_ranges_.size(); ++sheet) (void)sheet_used_range(sheet);
  std::vector<std::uint32_t> level = std::move(free_levels_);
  level.resize(formulas_.size(), kOrdered);
  levels_ = &level;
  running_level_ = 0;
  struct Clear {
    RecalcContext& ctx;
    std::vector<std::uint32_t>& level;
    ~Clear() {
      ctx.end_levels();
      ctx.free_levels_ = std::move(level);
    }
  } clear{*this, level};
  begin_level();
  for (const std::uint32_t idx : slots) {
    bool cut = false;
    Value value;
    try {
      value = formula_value(idx, cut);
    } catch (const detail::Deferred&) {
      put_off.push_back(idx);
      continue;
    }
    slots_[idx].out_of_time = cut;
    shape_and_store(idx, std::move(value));
  }
}

// The storage reserved for the areas' values, mapped by the pool's workers a stretch of
// pages each before this thread fills it: the first read of a few long columns spent most of
// its time here taking the fresh pages' first faults one by one (2.5 ms of 4.8 MB).
void RecalcContext::map_on_threads(std::vector<std::vector<Value>>& areas, unsigned threads) {
  constexpr std::size_t kPage = 4096;
  constexpr std::size_t kStretch = 64 * kPage;
  constexpr std::size_t kBytesPerThread = std::size_t{512} << 10;  // below it the wake-up costs more
  struct Stretch {
    char* at;
    std::size_t bytes;
  };
  std::vector<Stretch> stretches;
  std::size_t total = 0;
  for (std::vector<Value>& values : areas) {
    const std::size_t bytes = values.capacity() * sizeof(Value);
    if (!values.empty() || bytes < kStretch) continue;
    core::advise_huge_pages(values.data(), bytes);
    auto* const at = reinterpret_cast<char*>(values.data());
    for (std::size_t b = 0; b < bytes; b += kStretch) stretches.push_back({at + b, std::min(kStretch, bytes - b)});
    total += bytes;
  }
  if (threads <= 1 || total < 2 * kBytesPerThread) return;
  std::atomic<std::size_t> next{0};
  if (!member_pool_) member_pool_ = std::make_unique<core::PoolLease>(threads);
  member_pool_->run_shares(
      [&](unsigned) {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < stretches.size();) {
          // A byte of each page, written into storage that holds no object yet.
          volatile char* const at = stretches[i].at;
          for (std::size_t b = 0; b < stretches[i].bytes; b += kPage) at[b] = 0;
        }
      },
      static_cast<unsigned>(std::min<std::size_t>(threads, total / kBytesPerThread)));
}

RecalcContext::RangesRead RecalcContext::ranges_values_on_threads(std::span<const KeptKey> areas, unsigned threads) {
  RangesRead out;
  out.values.resize(areas.size());
  out.fingerprints.resize(areas.size());
  // Stretches of whole bands of at least so many cells each, of every area, handed out as
  // one job: a wake-up of the pool for all the areas a level reads, not one for each.
  struct Stretch {
    std::uint32_t area;
    RangeRef part;
    std::vector<RangeFingerprint::Block> blocks;  // the part's, when the area's are wanted
  };
  std::vector<Stretch> stretches;
  for (std::uint32_t i = 0; i < areas.size(); ++i) {
    const RangeRef& rect = areas[i].second;
    const std::uint64_t cols = rect.col_count();
    const std::uint32_t first_band = rect.start.row / model::kBandRows;
    const std::uint32_t bands = rect.end.row / model::kBandRows - first_band + 1;
    const auto per_stretch = static_cast<std::uint32_t>(
        std::max<std::uint64_t>(1, kReadOnThreadsCells / 4 / (std::uint64_t{model::kBandRows} * cols)));
    for (std::uint32_t s = 0; s * per_stretch < bands; ++s) {
      RangeRef part = rect;
      part.start.row = std::max(rect.start.row, (first_band + s * per_stretch) * model::kBandRows);
      part.end.row = static_cast<std::uint32_t>(std::min<std::uint64_t>(
          rect.end.row, std::uint64_t{first_band + (s + 1) * per_stretch} * model::kBandRows - 1));
      stretches.push_back({i, part, {}});
    }
  }
  if (threads <= 1 || stretches.size() <= 1 || core::work_threads() <= 1) {
    for (std::size_t i = 0; i < areas.size(); ++i) out.values[i] = range_values(areas[i].first, areas[i].second);
    return out;
  }
  // A range the document's cache keeps is looked at block by block for its fingerprint, a
  // wait on memory per band: taken beside the read, stretch by stretch (whole bands each, so
  // the stretches' blocks in order are the range's).
  std::vector<std::uint8_t> fingerprinted(areas.size());
  for (std::size_t i = 0; i < areas.size(); ++i) out.values[i].reserve(areas[i].second.cell_count());
  map_on_threads(out.values, threads);
  for (std::size_t i = 0; i < areas.size(); ++i) {
    out.values[i].resize(areas[i].second.cell_count());
    fingerprinted[i] = publishes(areas[i].first, areas[i].second) && workbook_.sheet(areas[i].first) != nullptr;
  }
  const auto failed = std::make_unique<std::atomic<bool>[]>(areas.size());
  std::atomic<std::size_t> next{0};
  const auto job = [&](unsigned) {
    for (std::size_t s; (s = next.fetch_add(1, std::memory_order_relaxed)) < stretches.size();) {
      Stretch& stretch = stretches[s];
      if (failed[stretch.area].load(std::memory_order_relaxed)) continue;
      const auto& [sheet, rect] = areas[stretch.area];
      try {
        Value* const at = out.values[stretch.area].data() + (stretch.part.start.row - rect.start.row) * rect.col_count();
        range_values_into(sheet, stretch.part, at);
        if (fingerprinted[stretch.area]) {
          stretch.blocks = RangeFingerprint::of(*workbook_.sheet(sheet), stretch.part).blocks;
        }
      } catch (...) {
        failed[stretch.area].store(true, std::memory_order_relaxed);  // read again here, where the failure belongs
      }
    }
  };
  if (!member_pool_) member_pool_ = std::make_unique<core::PoolLease>(threads);
  member_pool_->run_shares(job);
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (failed[i].load(std::memory_order_relaxed)) {
      out.values[i] = range_values(areas[i].first, areas[i].second);
    } else if (fingerprinted[i]) {
      out.fingerprints[i].emplace();
    }
  }
  for (Stretch& stretch : stretches) {
    if (std::optional<RangeFingerprint>& print = out.fingerprints[stretch.area]) {
      std::ranges::move(stretch.blocks, std::back_inserter(print->blocks));
    }
  }
  return out;
}

void RecalcContext::keep_ranges(std::vector<KeptKey> areas, unsigned threads) {
  read_threads_ = threads;
  struct Reset {
    RecalcContext& ctx;
    ~Reset() {
      ctx.read_threads_ = 1;
      ctx.read_ahead_.clear();
    }
  } reset{*this};
  std::vector<KeptKey> unread;
  for (const KeptKey& area : areas) {
    if (std::find(unread.begin(), unread.end(), area) != unread.end()) continue;
    // A range kept already, or found in the document's cache, is not read again.
    if (!kept_range(area.first, area.second)) unread.push_back(area);
  }
  RangesRead read = ranges_values_on_threads(unread, threads);
  read_ahead_.clear();
  for (std::size_t i = 0; i < unread.size(); ++i) {
    read_ahead_.push_back(
        {unread[i].first, unread[i].second, std::move(read.values[i]), std::move(read.fingerprints[i])});
  }
  for (const KeptKey& area : unread) (void)kept_range(area.first, area.second);
}

std::vector<std::uint32_t> RecalcContext::leaf_sample(std::span<const CellKey> cells, std::size_t count) const {
  std::vector<std::uint32_t> out;
  FormulaEntry entry;  // reused for every cell
  const std::size_t look = std::min(cells.size(), kSampleLook);
  for (std::size_t at = 0; at < look && out.size() < count; ++at) {
    const auto idx = find(cells[at]);
    if (!idx || slots_[*idx].state != SlotState::Pending) continue;
    if (!index_->read_entry(cells[at], entry) || entry.is_volatile) continue;
    // One reading a long area (a criteria aggregate over a column) is left to the plan,
    // which reads the area on the workers first: here it would read it alone.
    if (std::none_of(entry.precedents.begin(), entry.precedents.end(), [&](const Area& a) {
          return a.range().cell_count() >= kReadOnThreadsCells || keys_->any_in(a.sheet, a.range());
        })) {
      out.push_back(*idx);
    }
  }
  return out;
}

void RecalcContext::eval_cells(std::span<const CellKey> cells, unsigned threads) {
  if (threads == 0) threads = core::work_threads();
  threads = std::min(threads, core::kMostAskedThreads);
  std::size_t sampled = 0;
  double sampled_nanos = 0;  // a formula's serial cost as sampled; 0 when not sampled
  // A wave made mostly of long group runs is better left to the walk, which hands out the
  // runs that read no formula of the wave without a plan.
  const bool long_runs = formulas_.run_count() * kLongRun <= formulas_.size();
  // A plan costs a serial pass over the wave, repaid only by workers that get a processor.
  bool worth_planning = threads > 1 && core::work_threads() > 1 && !iterative_ && index_ != nullptr &&
                        formulas_.size() >= kMinParallelWave && !long_runs;
  // Groups side by side, each row holding one member of each, are runs of one cell: their
  // columns are looped before anything is planned, as a column looped on this thread costs
  // less than its members handed out one by one; what is left is planned only when much is.
  const bool block_wave = !iterative_ && keys_->in_order() && formulas_.run_count() == formulas_.size() &&
                          formulas_.cells().data() == cells.data();
  if (block_wave && result_count_ < formulas_.size()) {
    const std::size_t before = result_count_;
    eval_block_columns(threads);
    if (result_count_ > before && formulas_.size() - std::min(result_count_, formulas_.size()) < kSampledWave) {
      worth_planning = false;
      if (threads > 1) eval_ready_rest(threads);
    }
  }
  // The plan an earlier wave made over the same cells and the same index is the plan this
  // one would make: it is taken as it is, with the cost sampled then.
  const KeptPlan* kept = worth_planning && kept_plan_ && fits(*kept_plan_) ? kept_plan_.get() : nullptr;
  if (kept != nullptr) {
    sampled_nanos = kept->per_formula;
    if (kept->planned && (sampled_nanos == 0 || plan_pays(sampled_nanos, std::min(threads, core::work_threads())))) {
      const double t0 = detail::profile_clock();
      ParallelPlan plan{kept->level, kept->levels, kept->wide};
      eval_levels(plan, threads, sampled_nanos);
      detail::profile_line("  kept plan, parallel levels %.1f ms, %zu formulas", detail::profile_clock() - t0,
                           result_count_);
    }
    worth_planning = false;
  }
  worth_planning = worth_planning && !chained_beyond_plan();
  if (worth_planning && formulas_.size() >= kSampledWave) {
    // Formulas computed as the serial road would show what a formula costs here: below what
    // planning and handing it to a worker cost, the plan cannot pay. They are taken among
    // those reading no formula of the wave where there are enough: a formula reading others
    // computes them first, and a summary over a column of the wave's formulas, met first,
    // would compute the whole wave on this thread before any plan.
    const std::vector<std::uint32_t> leaves = leaf_sample(cells, kSampleFormulas);
    const std::size_t before = result_count_;
    const auto start = std::chrono::steady_clock::now();
    if (leaves.size() >= kMinLeafSample) {
      // The clock is read after every formula: a few costly ones (a summary's criteria
      // aggregates, met first) would otherwise take many times the limit on this thread.
      for (const std::uint32_t leaf : leaves) {
        (void)eval_slot(leaf);
        if (std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() > kSampleNanos) break;
      }
    } else {
      for (; sampled < std::min(cells.size(), kSampleFormulas); ++sampled) (void)eval_formula_cell(cells[sampled]);
    }
    const auto spent = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const std::size_t computed = std::max<std::size_t>(1, result_count_ - before);
    const double per_formula = spent / static_cast<double>(computed);
    detail::profile_line("  first %zu formulas %.0f ns each", computed, per_formula);
    sampled_nanos = per_formula;
    // What the sample computed is no longer the plan's: a plan pays only for a wave still
    // large after it.
    const std::size_t left = formulas_.size() - std::min(result_count_, formulas_.size());
    worth_planning = sampled < cells.size() && left >= kSampledWave &&
                     plan_pays(per_formula, std::min(threads, core::work_threads()));
  }
  if (worth_planning) {
    const double t0 = detail::profile_clock();
    std::optional<ParallelPlan> plan = plan_parallel(threads);
    keep_plan(plan, sampled_nanos);
    detail::profile_line("  parallel plan %.1f ms, %zu levels", detail::profile_clock() - t0,
                         plan ? plan->levels.size() : std::size_t{0});
    if (plan) {
      const double t1 = detail::profile_clock();
      eval_levels(*plan, threads, sampled_nanos);
      detail::profile_line("  parallel levels %.1f ms, %zu formulas", detail::profile_clock() - t1, result_count_);
    }
  }
  if (!keys_->in_order()) {
    for (const CellKey& cell : cells.subspan(sampled)) (void)eval_formula_cell(cell);
    return;
  }
  // A wave of the formula list itself whose every slot is done has nothing left to walk
  // (the columns and the level before took it all).
  if (cells.data() == formulas_.cells().data() && result_count_ >= formulas_.size() && sampled == 0 &&
      std::all_of(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.state == SlotState::Done; })) {
    if (looped_ > 0) detail::profile_line("  %zu group members computed in loops, %zu runs", looped_, formulas_.run_count());
    return;
  }
  // A wave's formulas are its cells in key order less those without a formula, so a cell's
  // slot is found by walking both lists rather than by a key lookup. The walk stays on a
  // match, so a cell repeated finds the first of equal slots as the key table does.
  // A group's members that read no formula of the wave are computed in a loop where the
  // walk meets them (member_runs.cpp); the walk goes on after the last one computed.
  // Groups side by side were looped before the plan: the walk meets them computed.
  std::size_t next = 0;
  const bool may_loop = !iterative_ && formulas_.run_count() < formulas_.size();
  std::uint32_t members_retry_at = 0;  // the loop was refused for the positions below
  for (std::size_t at = sampled; at < cells.size(); ++at) {
    const CellKey& cell = cells[at];
    while (next < formulas_.size() && formulas_.cell(static_cast<std::uint32_t>(next)) < cell) ++next;
    if (next < formulas_.size() && formulas_.cell(static_cast<std::uint32_t>(next)) == cell) {
      const auto idx = static_cast<std::uint32_t>(next);
      if (may_loop && idx >= members_retry_at && slots_[idx].state == SlotState::Pending) {
        const std::uint32_t done = eval_members(idx, cells, at, threads, members_retry_at);
        if (done > idx) {
          const CellKey& last = formulas_.cell(done - 1);
          at = static_cast<std::size_t>(std::upper_bound(cells.begin() + static_cast<std::ptrdiff_t>(at), cells.end(), last) -
                                        cells.begin()) - 1;
          next = done;
          continue;
        }
      }
      (void)eval_slot(idx);
    } else {
      (void)eval_formula_cell(cell);
    }
  }
  if (looped_ > 0) detail::profile_line("  %zu group members computed in loops, %zu runs", looped_, formulas_.run_count());
}

// A long level's results stored on the workers, each slot by one of them, once the level is
// done (no worker reads a slot while another writes it); arrays, which may spill, and the
// count are left to this thread, as shape_and_store does them.
void RecalcContext::store_on_workers(ParallelPlan& plan, std::span<const std::uint32_t> slots,
                                     std::vector<Value>& results, const std::vector<std::uint8_t>& deferred,
                                     const std::vector<std::uint8_t>& out_of_time) {
  std::vector<std::size_t> arrays;
  std::mutex arrays_mutex;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> stored{0};
  member_pool_->run_shares([&](unsigned) {
    std::size_t stored_here = 0;
    for (;;) {
      const std::size_t begin = next.fetch_add(kStoreChunk, std::memory_order_relaxed);
      if (begin >= slots.size()) break;
      for (std::size_t at = begin; at < std::min(begin + kStoreChunk, slots.size()); ++at) {
        if (deferred[at]) {
          plan.level[slots[at]] = kOrdered;
          continue;
        }
        Value& value = results[at];
        if (value.is_array()) {
          const std::lock_guard lock(arrays_mutex);
          arrays.push_back(at);
          continue;
        }
        Slot& slot = slots_[slots[at]];
        slot.out_of_time = out_of_time[at] != 0;
        slot.value = value.is_empty() ? Value::number(0) : std::move(value);
        slot.state = SlotState::Done;
        ++stored_here;
      }
    }
    stored.fetch_add(stored_here, std::memory_order_relaxed);
  });
  // A step of the progress for each multiple of it passed, as shape_and_store counts.
  const std::size_t before = result_count_;
  result_count_ += stored.load(std::memory_order_relaxed);
  if (budget_.progress != nullptr) {
    budget_.progress->computed.fetch_add((result_count_ / kProgressStep - before / kProgressStep) * kProgressStep,
                                         std::memory_order_relaxed);
  }
  std::sort(arrays.begin(), arrays.end());
  for (const std::size_t at : arrays) {
    slots_[slots[at]].out_of_time = out_of_time[at] != 0;
    shape_and_store(slots[at], std::move(results[at]));
  }
}

// The long areas a level reads, read here in stretches on the pool before the level (as
// kept ranges, so that its workers find them), each once every formula of the wave inside
// is done. A first read only marks a range to be kept, so a range is asked for twice.
void RecalcContext::read_wide(const WideReads& wide, unsigned threads) {
  if (threads <= 1 || !spills_.empty() || wide.areas.empty()) return;
  const double t0 = detail::profile_clock();
  const std::vector<std::uint32_t>* const levels = levels_;
  levels_ = nullptr;  // the members are done: nothing read here is deferred
  struct Reset {
    RecalcContext& ctx;
    const std::vector<std::uint32_t>* levels;
    ~Reset() { ctx.levels_ = levels; }
  } reset{*this, levels};
  std::vector<KeptKey> areas;
  for (const WideReads::Read& area : wide.areas) {
    if (std::all_of(area.members.begin(), area.members.end(),
                    [&](std::uint32_t j) { return slots_[j].state == SlotState::Done; })) {
      areas.emplace_back(area.sheet, area.rect);
    }
  }
  const std::size_t ready = areas.size();
  keep_ranges(std::move(areas), threads);
  detail::profile_line("   %zu of %zu long areas read on %u threads %.1f ms", ready, wide.areas.size(), threads,
                       detail::profile_clock() - t0);
}

void RecalcContext::eval_levels(ParallelPlan& plan, unsigned threads, double serial_nanos) {
  // Filled now so that workers only read it.
  for (std::size_t sheet = 0; sheet < used_ranges_.size(); ++sheet) (void)sheet_used_range(sheet);
  levels_ = &plan.level;
  struct Clear {
    RecalcContext& ctx;
    ~Clear() { ctx.end_levels(); }
  } clear{*this};
  // Results by position in the level, made here so that workers share no growing buffer.
  std::vector<Value> results;
  std::vector<std::uint8_t> deferred;
  std::vector<std::uint8_t> out_of_time;
  std::mutex failure_mutex;
  std::exception_ptr failure;

  std::vector<std::uint32_t> pending;  // a level's slots less those computed already
  std::vector<std::size_t> first_positions;
  std::vector<std::uint8_t> handed_first;
  for (std::uint32_t level = 0; level < plan.levels.size(); ++level) {
    std::span<const std::uint32_t> slots = plan.levels[level];
    // A slot computed before the levels (sampled, or read by one sampled) keeps its result.
    if (!std::all_of(slots.begin(), slots.end(), [&](std::uint32_t j) { return slots_[j].state == SlotState::Pending; })) {
      pending.clear();
      std::copy_if(slots.begin(), slots.end(), std::back_inserter(pending),
                   [&](std::uint32_t j) { return slots_[j].state == SlotState::Pending; });
      slots = pending;
    }
    const bool handed_out = slots.size() >= kMinParallelLevel;
    const WideReads* wide = level < plan.wide.size() && handed_out ? &plan.wide[level] : nullptr;
    if (wide != nullptr) read_wide(*wide, threads);
    running_level_ = level;
    begin_level();
    const auto level_start = std::chrono::steady_clock::now();
    const double tl = detail::profile_clock();
    results.assign(slots.size(), Value());
    deferred.assign(slots.size(), 0);
    out_of_time.assign(slots.size(), 0);
    // The positions of the slots reading long areas, handed out first and one at a time.
    first_positions.clear();
    if (wide != nullptr) {
      for (const std::uint32_t reader : wide->readers) {
        const auto it = std::lower_bound(slots.begin(), slots.end(), reader);
        if (it != slots.end() && *it == reader) first_positions.push_back(static_cast<std::size_t>(it - slots.begin()));
      }
    }
    handed_first.assign(first_positions.empty() ? 0 : slots.size(), 0);
    for (const std::size_t at : first_positions) handed_first[at] = 1;
    std::atomic<std::size_t> next_first{0};
    std::atomic<std::size_t> next{0};
    // Small levels in small pieces, so that every worker gets some.
    const std::size_t chunk = std::clamp<std::size_t>(slots.size() / (std::size_t{threads} * 8), 1, kChunk);
    const auto job = [&](unsigned worker) {
      struct Done {
        bool worker;
        ~Done() {
          if (worker) end_level_share();
        }
      } done{worker != 0};
      const auto compute = [&](std::size_t at) {
        try {
          bool cut = false;
          results[at] = formula_value(slots[at], cut);
          out_of_time[at] = cut ? 1 : 0;
        } catch (const detail::Deferred&) {
          deferred[at] = 1;
        } catch (...) {
          const std::lock_guard lock(failure_mutex);
          if (!failure) failure = std::current_exception();
          next_first = first_positions.size();
          next = slots.size();
          return false;
        }
        return true;
      };
      for (std::size_t i; (i = next_first.fetch_add(1, std::memory_order_relaxed)) < first_positions.size();) {
        if (!compute(first_positions[i])) return;
      }
      for (;;) {
        const std::size_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
        if (begin >= slots.size()) return;
        for (std::size_t at = begin; at < std::min(begin + chunk, slots.size()); ++at) {
          if (!handed_first.empty() && handed_first[at]) continue;
          if (!compute(at)) return;
        }
      }
    };
    if (handed_out) {
      if (!member_pool_) member_pool_ = std::make_unique<core::PoolLease>(threads);
      member_pool_->run_shares(job);
    } else {
      job(0);
    }
    if (failure) std::rethrow_exception(failure);
    // A busy machine, or formulas that queue on what they share, can make the workers slower
    // together than the calling thread alone: after a level that took longer than the serial
    // road would have, the rest of the wave is left to it. Answers do not change, as each
    // free formula's result does not depend on where it is computed.
    bool give_up = false;
    if (handed_out && serial_nanos > 0) {
      const double wall = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - level_start).count();
      give_up = wall > kSerialShare * serial_nanos * static_cast<double>(slots.size());
    }
    const double spent = detail::profile_clock() - tl;
    detail::profile_line("   level %u: %zu formulas %.1f ms%s", level, slots.size(), spent,
                         give_up ? ", the rest on one thread" : "");
    if (handed_out && slots.size() >= kParallelStore) {
      store_on_workers(plan, slots, results, deferred, out_of_time);
    } else {
      for (std::size_t at = 0; at < slots.size(); ++at) {
        if (deferred[at]) {
          plan.level[slots[at]] = kOrdered;
        } else {
          slots_[slots[at]].out_of_time = out_of_time[at] != 0;
          shape_and_store(slots[at], std::move(results[at]));
        }
      }
    }
    if (give_up) return;
  }
}

}  // namespace tabulon::calc
