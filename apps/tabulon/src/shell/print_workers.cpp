#include "shell/print_workers.hpp"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "shell/log.hpp"

namespace tabulon::shell {
namespace {

// A submitted job's thread and whether it ended by an unexpected failure instead of returning.
struct SubmitWorker {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> failed;
};

// The one process-wide list; its lock is held to append one worker or to take them all.
std::mutex g_workers_mutex;
std::vector<SubmitWorker> g_workers;

void name_thread(const char* name) {
  set_log_thread_name(name);
  pthread_setname_np(pthread_self(), name);
}

}  // namespace

std::future<std::vector<print::PrinterInfo>> spawn_print_discovery(
    std::shared_ptr<print::PrintBackend> backend) {
  std::promise<std::vector<print::PrinterInfo>> promise;
  auto future = promise.get_future();
  try {
    std::thread([promise = std::move(promise), backend = std::move(backend)]() mutable {
      name_thread("print-discovery");
      try {
        promise.set_value(backend->printers());
      } catch (...) {
        // The promise breaks: the interface ends the operation without a list.
      }
    }).detach();
  } catch (const std::system_error&) {
    // The promise went with the unstarted work: the future is already broken.
  }
  return future;
}

std::future<print::PrintOutcome> spawn_print_submit(std::shared_ptr<print::PrintBackend> backend,
                                                 std::vector<std::uint8_t> pdf,
                                                 print::PrintJob job) {
  std::promise<print::PrintOutcome> promise;
  auto future = promise.get_future();
  auto failed = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread thread([promise = std::move(promise), backend = std::move(backend),
                        pdf = std::move(pdf), job = std::move(job), failed]() mutable {
      name_thread("print-submit");
      try {
        promise.set_value(backend->print(pdf, job));
      } catch (...) {
        failed->store(true);
      }
    });
    std::lock_guard lock(g_workers_mutex);
    g_workers.push_back(SubmitWorker{std::move(thread), std::move(failed)});
  } catch (const std::system_error&) {
    // Not started: nothing to wait for, and the future is already broken.
  }
  return future;
}

void join_print_workers() {
  std::vector<SubmitWorker> workers;
  {
    std::lock_guard lock(g_workers_mutex);
    workers.swap(g_workers);
  }
  for (SubmitWorker& worker : workers) {
    worker.thread.join();
    if (worker.failed->load())
      log(LogLevel::Error, "tabulon::print",
          "the print worker stopped unexpectedly during shutdown");
  }
}

}  // namespace tabulon::shell
