// An edit's recalculation on a thread of its own, so that a window keeps drawing while a
// million formulas are computed; a fill of many cells writes them on that thread too, first,
// and what a stored job leaves behind is freed on the reaper's thread. The edited snapshot is stored at once (its formulas keep
// their old values); the thread recalculates a copy of its record, sharing the sheets, and
// only this document's dependency graph, which nothing else touches meanwhile: every command
// waits for the results first, except those that only move the selection. Copy on write keeps
// the shown snapshot whole: every sheet and band the thread writes is shared with it, so the
// thread writes copies.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "core/recalc_bridge.hpp"
#include "core/row_fit.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {

/// One running job. The thread writes `result` or `failure` and then `done`; the interface
/// thread reads them only after it has seen `done` or joined the thread.
struct BackgroundRecalc {
  std::uint64_t document_id = 0;
  WorkbookPtr before;  ///< the snapshot before the edit: what a cancel gives back
  Selection before_selection;
  WorkbookPtr pending;  ///< the edited snapshot shown meanwhile
  RecalcState* state = nullptr;  // the document's graph; the document outlives the job
  bool writes_cells = false;  ///< the edit's cells are written by the thread, before it recalculates
  std::atomic<bool> cancel{false};
  std::atomic<bool> done{false};
  // Wakes the interface thread waiting for a quick recalculation the moment it is done.
  std::mutex done_mutex;
  std::condition_variable done_wake;
  calc::RecalcProgress progress;
  std::optional<model::Workbook> result;
  std::exception_ptr failure;
  std::thread worker;
};

void BackgroundRecalcDeleter::operator()(BackgroundRecalc* job) const noexcept {
  job->cancel = true;
  if (job->worker.joinable()) job->worker.join();
  delete job;
}

/// Values handed over wait in `queue` until the thread drops them, oldest first.
struct SnapshotReaper {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::shared_ptr<void>> queue;
  bool stopping = false;
  std::thread worker;

  void run() {
    std::unique_lock lock(mutex);
    while (true) {
      wake.wait(lock, [&] { return stopping || !queue.empty(); });
      if (queue.empty()) return;
      std::shared_ptr<void> next = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      next.reset();
      lock.lock();
    }
  }
};

void SnapshotReaperDeleter::operator()(SnapshotReaper* reaper) const noexcept {
  {
    const std::lock_guard lock(reaper->mutex);
    reaper->stopping = true;
  }
  reaper->wake.notify_one();
  if (reaper->worker.joinable()) reaper->worker.join();
  delete reaper;
}

void Engine::release_erased(std::shared_ptr<void> value) {
  if (!reaper_) {
    std::unique_ptr<SnapshotReaper, SnapshotReaperDeleter> reaper(new SnapshotReaper);
    try {
      reaper->worker = std::thread([raw = reaper.get()] { raw->run(); });
    } catch (const std::system_error&) {
      return;  // no thread to be had: the value is dropped here
    }
    reaper_ = std::move(reaper);
  }
  {
    const std::lock_guard lock(reaper_->mutex);
    reaper_->queue.push_back(std::move(value));
  }
  reaper_->wake.notify_one();
}

bool Engine::background_writes_cells() const noexcept { return background_ && background_->writes_cells; }

bool Engine::start_background(Document& doc, const WorkbookPtr& before, Selection before_selection,
                              std::vector<ChangedCell>&& changed, std::vector<RowKey>&& rows,
                              LateWrite&& late_write) {
  if (!recalc_in_background || depth_ > 1 || background_) return false;
  std::unique_ptr<BackgroundRecalc, BackgroundRecalcDeleter> job(new BackgroundRecalc);
  job->document_id = doc.id;
  job->before = before;
  job->before_selection = std::move(before_selection);
  job->pending = doc.workbook;
  job->writes_cells = static_cast<bool>(late_write);
  job->state = doc.calc.get();
  job->state->graph.budget = recalc_budget;
  job->state->graph.budget.cancel = &job->cancel;
  job->state->graph.budget.progress = &job->progress;
  BackgroundRecalc* raw = job.get();
  raw->worker = std::thread([raw, work = model::Workbook(*doc.workbook), changed = std::move(changed),
                             rows = std::move(rows), late_write = std::move(late_write)]() mutable {
    try {
      if (late_write) late_write(work, changed);
      recalc_changed(*raw->state, work, std::move(changed));
      for (const RowKey& key : rows) autofit_row_after_edit(work, key.sheet, key.row);
      raw->result = std::move(work);
    } catch (...) {
      raw->failure = std::current_exception();
    }
    {
      const std::lock_guard lock(raw->done_mutex);
      raw->done.store(true, std::memory_order_release);
    }
    raw->done_wake.notify_all();
  });
  background_ = std::move(job);
  // Only a long recalculation is left to run behind the window. A quick one is taken the
  // moment it ends: polled in sleeps, each edit waited out a sleep, longer than most edits'
  // whole recalculation on a busy machine.
  if (recalc_quick_wait > std::chrono::milliseconds::zero()) {
    bool quick = false;
    {
      std::unique_lock lock(raw->done_mutex);
      quick = raw->done_wake.wait_for(lock, recalc_quick_wait,
                                      [raw] { return raw->done.load(std::memory_order_acquire); });
    }
    if (quick) store_background(true);
  }
  return true;
}

std::optional<unsigned> Engine::background_progress() const noexcept {
  if (!background_) return std::nullopt;
  const std::uint64_t listed = background_->progress.listed.load(std::memory_order_relaxed);
  const std::uint64_t computed = background_->progress.computed.load(std::memory_order_relaxed);
  if (listed == 0) return 0u;
  return static_cast<unsigned>(std::min<std::uint64_t>(99, computed * 100 / listed));
}

bool Engine::poll_background() {
  if (!background_ || !background_->done.load(std::memory_order_acquire)) return false;
  store_background(true);
  return true;
}

void Engine::finish_background() {
  if (background_) store_background(true);
}

bool Engine::cancel_background() {
  if (!background_) return false;
  background_->cancel = true;
  store_background(true);
  return true;
}

void Engine::store_background(bool wait) {
  if (!background_ || (!wait && !background_->done.load(std::memory_order_acquire))) return;
  background_->worker.join();
  std::unique_ptr<BackgroundRecalc, BackgroundRecalcDeleter> job = std::move(background_);
  // The snapshot shown meanwhile is often the last holder of the cells the thread rewrote.
  struct ReleaseJob {
    Engine& engine;
    std::unique_ptr<BackgroundRecalc, BackgroundRecalcDeleter>& job;
    ~ReleaseJob() {
      try {
        engine.release_behind(std::move(job));
      } catch (...) {
        job.reset();  // nothing left to hand it over with: freed here
      }
    }
  } release{*this, job};
  job->state->graph.budget = recalc_budget;
  Document* doc = document_by_id(job->document_id);
  if (doc == nullptr) return;
  const bool kept_pending = same_snapshot(doc->workbook, job->pending);
  if (job->cancel || job->failure) {
    // Cancelled: the edit goes as a failed command would, leaving the snapshot it started from.
    if (!kept_pending) return;  // a later command already replaced the snapshot
    if (!job->cancel)
      ui_requests.emplace_back(MessageRequest{"The recalculation could not finish; the workbook was kept as it was."});
    doc->workbook = job->before;
    doc->selection = job->before_selection;
    if (!doc->undo.empty() && same_snapshot(doc->undo.back().workbook, job->before)) {
      doc->undo.pop_back();
      ++doc->version;
    }
    if (job->result) {
      patch_graph(*job->state, *job->result, *doc->workbook);
    } else {
      rebuild_graph(*job->state, *doc->workbook);
    }
    return;
  }
  if (kept_pending) {
    // A formula entered again as it was comes back to its old result: no change after all, so
    // the snapshot and the history are as they were before the edit.
    if (*job->result == *job->before) {
      doc->workbook = job->before;
      if (!doc->undo.empty() && same_snapshot(doc->undo.back().workbook, job->before)) {
        doc->undo.pop_back();
        ++doc->version;
      }
      patch_graph(*job->state, *job->result, *doc->workbook);
      return;
    }
    doc->workbook = WorkbookPtr(std::move(*job->result));
    return;
  }
  // Every command that changes the workbook waits for the results, so this is not reached; if
  // it were, the graph matches the results, not what is shown: bring both together.
  rebuild_graph(*job->state, *doc->workbook);
  recalc_full(*job->state, workbook_make_mut(doc->workbook));
}

}  // namespace tabulon::engine
