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
#include <condition_variable>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "recalc_internal.hpp"

namespace tabulon::calc {

using core::Value;

namespace {

constexpr std::uint32_t kOrdered = 0xFFFFFFFFu;
// Below this many formulas a wave or a level is not worth handing to other threads.
constexpr std::size_t kMinParallelWave = 64;
constexpr std::size_t kMinParallelLevel = 8;
// Formula-to-formula reads recorded at the most; a wave with more is computed serially.
constexpr std::size_t kMaxEdges = 32'000'000;

// Workers that run one job at a time, the calling thread taking part as worker 0.
class WorkerPool {
 public:
  explicit WorkerPool(unsigned workers) {
    threads_.reserve(workers - 1);
    for (unsigned i = 1; i < workers; ++i) threads_.emplace_back([this, i] { loop(i); });
  }
  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  [[nodiscard]] unsigned size() const noexcept { return static_cast<unsigned>(threads_.size()) + 1; }

  /// Runs job(worker) on every worker and returns when all have finished.
  void run(const std::function<void(unsigned)>& job) {
    {
      std::lock_guard lock(mutex_);
      job_ = &job;
      busy_ = threads_.size();
      ++generation_;
    }
    wake_.notify_all();
    job(0);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    job_ = nullptr;
  }

 private:
  void loop(unsigned worker) {
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(unsigned)>* job = nullptr;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        job = job_;
      }
      (*job)(worker);
      std::lock_guard lock(mutex_);
      if (--busy_ == 0) done_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(unsigned)>* job_ = nullptr;
  std::size_t busy_ = 0;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
};

}  // namespace

// Each free slot's level, the free slots of each level (ascending), and nothing when the
// wave is better computed serially.
struct RecalcContext::ParallelPlan {
  std::vector<std::uint32_t> level;  // per slot; kOrdered for the ordered part and unused slots
  std::vector<std::vector<std::uint32_t>> levels;
};

std::optional<RecalcContext::ParallelPlan> RecalcContext::plan_parallel() const {
  const auto n = static_cast<std::uint32_t>(formulas_.size());
  // The wave's formula cells by sheet and column, rows ascending.
  std::map<std::pair<std::size_t, std::uint32_t>, std::vector<std::pair<std::uint32_t, std::uint32_t>>> columns;
  std::vector<bool> used(n, false);
  for (std::uint32_t idx = 0; idx < n; ++idx) {
    const CellKey& cell = formulas_[idx].cell;
    if (find(cell) != idx) continue;  // a duplicate is never computed
    used[idx] = true;
    columns[{cell.sheet, cell.col}].emplace_back(cell.row, idx);
  }
  for (auto& [key, rows] : columns) std::sort(rows.begin(), rows.end());

  // Who reads whom inside the wave, as offsets into one list (precedents of each slot).
  std::vector<std::uint32_t> first(n + 1, 0);
  std::vector<std::uint32_t> reads;
  std::vector<bool> ordered(n, false);
  for (std::uint32_t idx = 0; idx < n; ++idx) {
    first[idx] = static_cast<std::uint32_t>(reads.size());
    if (!used[idx]) continue;
    const FormulaEntry* entry = index_->find_formula(formulas_[idx].cell);
    if (entry == nullptr || entry->is_volatile) {
      ordered[idx] = true;
      continue;
    }
    for (const Area& a : entry->precedents) {
      auto col = columns.lower_bound({a.sheet, a.start_col});
      for (; col != columns.end() && col->first.first == a.sheet && col->first.second <= a.end_col; ++col) {
        const auto& rows = col->second;
        auto it = std::lower_bound(rows.begin(), rows.end(), std::pair{a.start_row, 0u});
        for (; it != rows.end() && it->first <= a.end_row; ++it) reads.push_back(it->second);
      }
      if (reads.size() > kMaxEdges) return std::nullopt;
    }
  }
  first[n] = static_cast<std::uint32_t>(reads.size());

  // Levels in topological order (Kahn): what never becomes ready sits on or after a cycle.
  std::vector<std::uint32_t> waiting(n, 0);
  std::vector<std::uint32_t> readers_first(n + 1, 0);
  for (const std::uint32_t p : reads) ++readers_first[p + 1];
  for (std::uint32_t i = 0; i < n; ++i) readers_first[i + 1] += readers_first[i];
  std::vector<std::uint32_t> readers(reads.size());
  {
    std::vector<std::uint32_t> fill(readers_first.begin(), readers_first.end() - 1);
    for (std::uint32_t idx = 0; idx < n; ++idx) {
      waiting[idx] = first[idx + 1] - first[idx];
      for (std::uint32_t k = first[idx]; k < first[idx + 1]; ++k) readers[fill[reads[k]]++] = idx;
    }
  }
  ParallelPlan plan;
  plan.level.assign(n, kOrdered);
  std::vector<std::uint32_t> ready;
  for (std::uint32_t idx = 0; idx < n; ++idx) {
    if (used[idx] && waiting[idx] == 0) ready.push_back(idx);
  }
  while (!ready.empty()) {
    const std::uint32_t idx = ready.back();
    ready.pop_back();
    bool free = !ordered[idx];
    std::uint32_t level = 0;
    for (std::uint32_t k = first[idx]; k < first[idx + 1] && free; ++k) {
      const std::uint32_t p = plan.level[reads[k]];
      if (p == kOrdered) free = false;
      level = std::max(level, p + 1);
    }
    if (free) {
      plan.level[idx] = level;
      if (plan.levels.size() <= level) plan.levels.resize(level + 1);
      plan.levels[level].push_back(idx);
    }
    for (std::uint32_t k = readers_first[idx]; k < readers_first[idx + 1]; ++k) {
      if (--waiting[readers[k]] == 0) ready.push_back(readers[k]);
    }
  }
  for (auto& slots : plan.levels) std::sort(slots.begin(), slots.end());
  return plan;
}

void RecalcContext::eval_cells(std::span<const CellKey> cells, unsigned threads) {
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  if (threads > 1 && !iterative_ && index_ != nullptr && formulas_.size() >= kMinParallelWave) {
    if (std::optional<ParallelPlan> plan = plan_parallel()) eval_levels(*plan, threads);
  }
  for (const CellKey& cell : cells) (void)eval_formula_cell(cell);
}

void RecalcContext::eval_levels(ParallelPlan& plan, unsigned threads) {
  // Filled now so that workers only read it.
  for (std::size_t sheet = 0; sheet < used_ranges_.size(); ++sheet) (void)sheet_used_range(sheet);
  std::optional<WorkerPool> pool;
  struct Output {
    std::vector<std::pair<std::uint32_t, Value>> results;
    std::vector<std::uint32_t> deferred;
    std::exception_ptr failure;
  };
  std::vector<Output> outputs;
  levels_ = &plan.level;
  struct Clear {
    RecalcContext& ctx;
    ~Clear() { ctx.levels_ = nullptr; }
  } clear{*this};

  for (std::uint32_t level = 0; level < plan.levels.size(); ++level) {
    const std::vector<std::uint32_t>& slots = plan.levels[level];
    running_level_ = level;
    std::atomic<std::size_t> next{0};
    const auto job = [&](unsigned worker) {
      Output& out = outputs[worker];
      for (;;) {
        const std::size_t at = next.fetch_add(1, std::memory_order_relaxed);
        if (at >= slots.size()) return;
        const std::uint32_t idx = slots[at];
        try {
          out.results.emplace_back(idx, formula_value(idx));
        } catch (const detail::Deferred&) {
          out.deferred.push_back(idx);
        } catch (...) {
          if (!out.failure) out.failure = std::current_exception();
          return;
        }
      }
    };
    const bool wide = slots.size() >= kMinParallelLevel;
    if (wide && !pool) pool.emplace(threads);
    outputs.assign(wide ? pool->size() : 1, Output{});
    if (wide) {
      pool->run(job);
    } else {
      job(0);
    }
    std::vector<std::pair<std::uint32_t, Value>> results;
    for (Output& out : outputs) {
      if (out.failure) std::rethrow_exception(out.failure);
      for (const std::uint32_t idx : out.deferred) plan.level[idx] = kOrdered;
      std::move(out.results.begin(), out.results.end(), std::back_inserter(results));
    }
    std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [idx, value] : results) shape_and_store(idx, std::move(value));
  }
}

}  // namespace tabulon::calc
