/*
 * Checks the background threads that list printers and submit print jobs, and what the program
 * waits for when it exits. Each spawn call returns a future, and joining waits for submitted jobs
 * but not for a printer listing. A backend whose calls block until the test opens it makes the
 * timing controllable: the test can look at the futures while the work is certainly unfinished,
 * then let it go on.
 */
#include "shell/print_workers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>

#include "shell/log.hpp"

namespace tabulon::shell {
namespace {

using namespace std::chrono_literals;

print::PrintJob job_on(std::string printer) {
  print::PrintJob job;
  job.printer = std::move(printer);
  return job;
}

// A backend whose calls wait at a gate until the test opens it.
class GatedBackend final : public print::PrintBackend {
 public:
  std::vector<print::PrinterInfo> printers() override {
    wait();
    return {{"Gated", true}};
  }
  print::PrintOutcome print(const std::vector<std::uint8_t>& pdf, const print::PrintJob& job) override {
    wait();
    // Thrown after the gate and before the count, so `printed` counts successful jobs only.
    if (job.printer == "throws") throw std::runtime_error("driver crashed");
    ++printed;
    return "spooled " + std::to_string(pdf.size()) + " bytes";
  }
  void open() {
    std::lock_guard lock(mutex_);
    // The gate stays open from here on, so later calls pass without waiting.
    open_ = true;
    opened_.notify_all();
  }
  std::atomic<int> printed{0};

 private:
  void wait() {
    std::unique_lock lock(mutex_);
    // The condition lets a call through that arrives after the gate was opened, and sends a
    // spurious wakeup back to waiting.
    opened_.wait(lock, [&] { return open_; });
  }
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

TEST(PrintWorkers, ExitWaitsForSubmittedJobsOnly) {
  auto backend = std::make_shared<GatedBackend>();
  auto listing = std::make_shared<GatedBackend>();  // a discovery that hangs until the end
  auto printers = spawn_print_discovery(listing);
  auto first = spawn_print_submit(backend, {1, 2, 3}, job_on("Office"));
  {
    // This future is destroyed while its job is still at the gate. That must neither block nor
    // cancel the job, which is why two printed jobs are expected below.
    auto dropped =
        spawn_print_submit(backend, {4}, job_on("Office"));  // the dialog went away
  }
  EXPECT_EQ(first.wait_for(50ms), std::future_status::timeout);

  // Another thread has to open the gate, since the join below blocks this one until the jobs end.
  std::thread opener([&] {
    std::this_thread::sleep_for(100ms);
    backend->open();
  });
  join_print_workers();  // returns once both jobs have ended, the discovery still running
  EXPECT_EQ(backend->printed.load(), 2);
  ASSERT_EQ(first.wait_for(0ms), std::future_status::ready);
  EXPECT_EQ(first.get(), print::PrintOutcome("spooled 3 bytes"));
  EXPECT_EQ(printers.wait_for(0ms), std::future_status::timeout);
  opener.join();
  // Lets the listing finish, so that the `get` below returns.
  listing->open();
  EXPECT_EQ(printers.get().at(0).name, "Gated");
  join_print_workers();  // nothing left: returns at once
}

TEST(PrintWorkers, AFailedWorkerBreaksItsFutureAndIsLoggedAtExit) {
  init_logging();
  auto backend = std::make_shared<GatedBackend>();
  backend->open();
  auto outcome = spawn_print_submit(backend, {}, job_on("throws"));
  outcome.wait();
  // The backend's own exception does not reach the caller. The worker ends without a result, which
  // the future reports as a broken promise.
  EXPECT_THROW(outcome.get(), std::future_error);
  ::testing::internal::CaptureStderr();
  // The capture starts after the worker has failed, so the message must come from the join itself;
  // its thread name is therefore "main".
  join_print_workers();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(
      err.find(
          "ERROR [main] tabulon::print: the print worker stopped unexpectedly during shutdown"),
      std::string::npos)
      << err;
}

}  // namespace
}  // namespace tabulon::shell
