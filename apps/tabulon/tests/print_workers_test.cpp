#include "shell/print_workers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>

#include "shell/log.hpp"

namespace tabulon::shell {
namespace {

using namespace std::chrono_literals;

TEST(PrintJob, CopiesAreKeptBetweenOneAnd999) {
  struct Case {
    std::uint32_t asked;
    std::uint32_t printed;
  };
  for (const Case c :
       {Case{0, 1}, Case{1, 1}, Case{999, 999}, Case{1000, 999}, Case{0xFFFFFFFF, 999}}) {
    SCOPED_TRACE(c.asked);
    const print::PrintJob job = print_job_for({"Office", c.asked, true, 2});
    EXPECT_EQ(job.copies, c.printed);
    EXPECT_EQ(job.title, "Merrow Tessel document");
    EXPECT_EQ(job.printer, "Office");
    EXPECT_TRUE(job.collate);
    EXPECT_EQ(job.scaling, print::Scaling::ShrinkToFit);
    EXPECT_TRUE(job.grayscale);
    EXPECT_EQ(job.duplex, print::Duplex::ShortEdge);
  }
  // The printer's own two-sided default, and the system's default printer.
  const print::PrintJob plain = print_job_for({"", 1, false, 255});
  EXPECT_EQ(plain.duplex, std::nullopt);
  EXPECT_EQ(plain.printer, std::nullopt);
  EXPECT_EQ(print_job_for({"Office", 1, false, 0}).duplex, print::Duplex::Off);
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
    if (job.printer == "throws") throw std::runtime_error("driver crashed");
    ++printed;
    return "spooled " + std::to_string(pdf.size()) + " bytes";
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  std::atomic<int> printed{0};

 private:
  void wait() {
    std::unique_lock lock(mutex_);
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
  auto first = spawn_print_submit(backend, {1, 2, 3}, {"Office", 1, false, 255});
  {
    auto dropped =
        spawn_print_submit(backend, {4}, {"Office", 1, false, 255});  // the dialog went away
  }
  EXPECT_EQ(first.wait_for(50ms), std::future_status::timeout);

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
  listing->open();
  EXPECT_EQ(printers.get().at(0).name, "Gated");
  join_print_workers();  // nothing left: returns at once
}

TEST(PrintWorkers, AFailedWorkerBreaksItsFutureAndIsLoggedAtExit) {
  init_logging();
  auto backend = std::make_shared<GatedBackend>();
  backend->open();
  auto outcome = spawn_print_submit(backend, {}, {"throws", 1, false, 255});
  outcome.wait();
  EXPECT_THROW(outcome.get(), std::future_error);
  ::testing::internal::CaptureStderr();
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
