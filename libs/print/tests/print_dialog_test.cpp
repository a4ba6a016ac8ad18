/*
 * Drives PrintDialog with promises instead of real printers and workers, so each test decides when
 * a result arrives. A future can be ready from the start, broken, without state or still pending,
 * and poll is called by hand to move the dialog on. The checks follow the shared status, the
 * selected printer and the return values, which say whether work is still pending or a request was
 * refused. No test needs a thread or a wait.
 */
#include "tabulon/print/print_dialog.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace tabulon::print {
namespace {

using List = std::vector<PrinterInfo>;

// A discovery whose list is already there.
PrintersReceiver delivered(List list) {
  std::promise<List> promise;
  // The value lives in the shared state, which outlasts the promise, so the returned future is
  // ready at once.
  promise.set_value(std::move(list));
  return promise.get_future();
}
// A worker that ended without sending.
template <class T>
std::future<T> abandoned() {
  std::promise<T> promise;
  return promise.get_future();  // the promise goes here: the future reports a broken promise
}
JobReceiver outcome(PrintOutcome done) {
  std::promise<PrintOutcome> promise;
  promise.set_value(std::move(done));
  return promise.get_future();
}

TEST(PrintDialog, ANewListKeepsOrChoosesThePrinter) {
  struct Case {
    const char* name;
    std::string selected;
    List list;
    std::string chosen;
    std::optional<PrintStatus> status;
  };
  // The rows follow the order of choice: a selection still listed, the first marked default, the
  // first printer, then none. "a" is not "A", so that row falls to the default.
  const Case kCases[] = {
      {"kept though another is default", "B", {{"A", true}, {"B"}}, "B", std::nullopt},
      {"first default", "Gone", {{"A"}, {"B", true}, {"C", true}}, "B", std::nullopt},
      {"first without a default", "", {{"A"}, {"B"}}, "A", std::nullopt},
      {"names compare exactly", "a", {{"A"}, {"B", true}}, "B", std::nullopt},
      {"empty", "A", {}, "", PrintStatus{PrintStatusKind::NoPrinters, {}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PrintDialog dialog;
    dialog.selected = c.selected;
    ASSERT_TRUE(dialog.start_discovery([&] { return delivered(c.list); }));
    EXPECT_EQ(dialog.status, (PrintStatus{PrintStatusKind::FindingPrinters, {}}));
    EXPECT_FALSE(dialog.has_selected_printer());  // pending
    // The list was ready before the call, so one poll takes it and nothing is left pending.
    EXPECT_FALSE(dialog.poll());
    EXPECT_EQ(dialog.selected, c.chosen);
    EXPECT_EQ(dialog.status, c.status);
    EXPECT_EQ(dialog.printers, c.list);
    // Whenever the list has a printer, one of them ends up selected; only the empty list leaves
    // none.
    EXPECT_EQ(dialog.has_selected_printer(), !c.list.empty());
  }
}

TEST(PrintDialog, ADiscoveryWithoutAListFails) {
  PrintDialog dialog;
  ASSERT_TRUE(dialog.start_discovery([] { return delivered({{"A", true}}); }));
  // A good list comes first, so that the failure below has something to clear.
  dialog.poll();
  ASSERT_TRUE(dialog.has_selected_printer());
  for (const bool broken : {true, false}) {
    SCOPED_TRACE(broken ? "broken promise" : "no state");
    // Both ways of having no sender must end alike: a broken promise is found by get(), a future
    // without state by valid().
    ASSERT_TRUE(dialog.start_discovery([&] { return broken ? abandoned<List>() : PrintersReceiver(); }));
    EXPECT_FALSE(dialog.poll());
    EXPECT_EQ(dialog.status, (PrintStatus{PrintStatusKind::DiscoveryFailed, {}}));
    EXPECT_TRUE(dialog.printers.empty());
    // The name outlives the cleared list, yet it doesn't count as a selected printer while no list
    // holds it.
    EXPECT_EQ(dialog.selected, "A");
    EXPECT_FALSE(dialog.has_selected_printer());
  }
}

TEST(PrintDialog, PendingWorkIsPolledWithoutWaiting) {
  PrintDialog dialog;
  // The test holds this promise, so the discovery stays pending until set_value.
  std::promise<List> later;
  ASSERT_TRUE(dialog.start_discovery([&] { return later.get_future(); }));
  EXPECT_TRUE(dialog.poll());  // still pending: the caller asks for a later frame
  // A second search is refused while the first runs, so the first future is not replaced.
  EXPECT_FALSE(dialog.start_discovery([] { return delivered({}); }));
  later.set_value({{"A"}});
  EXPECT_FALSE(dialog.poll());
  EXPECT_EQ(dialog.selected, "A");

  std::promise<PrintOutcome> job;
  // An empty optional means the receiver was taken, so false is success here.
  EXPECT_FALSE(dialog.attach_job(job.get_future()));
  EXPECT_EQ(dialog.status, (PrintStatus{PrintStatusKind::Submitting, {}}));
  EXPECT_FALSE(dialog.has_selected_printer());
  // While a job is pending: no discovery, and a second job is handed back.
  int discoveries = 0;
  EXPECT_FALSE(dialog.start_discovery([&] { ++discoveries; return delivered({}); }));
  EXPECT_EQ(discoveries, 0);
  std::optional<JobReceiver> back = dialog.attach_job(outcome(std::string("second")));
  ASSERT_TRUE(back);
  // The receiver comes back unread, and its result can still be fetched.
  EXPECT_EQ(back->get(), PrintOutcome(std::string("second")));
  // The refused job left the first one in place, and that one is still pending.
  EXPECT_TRUE(dialog.poll());
  job.set_value(std::string("request id is A-1"));
  EXPECT_FALSE(dialog.poll());
  EXPECT_EQ(dialog.status, (PrintStatus{PrintStatusKind::Submitted, "request id is A-1"}));
  EXPECT_TRUE(dialog.has_selected_printer());
}

TEST(PrintDialog, JobOutcomes) {
  struct Case {
    const char* name;
    JobReceiver receiver;
    PrintStatus status;
  };
  // The array is not const because futures can only be moved, and each case gives its receiver
  // away.
  Case cases[] = {
      {"empty success", outcome(std::string()), {PrintStatusKind::Submitted, ""}},
      {"error", outcome(std::unexpected(std::string("paper jam"))), {PrintStatusKind::Failed, "paper jam"}},
      {"worker stopped", abandoned<PrintOutcome>(), {PrintStatusKind::WorkerStopped, ""}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintDialog dialog;
    ASSERT_FALSE(dialog.attach_job(std::move(c.receiver)));
    EXPECT_FALSE(dialog.poll());
    EXPECT_EQ(dialog.status, c.status);
    EXPECT_FALSE(dialog.job_pending());
  }
}

TEST(PrintDialog, TheJobCarriesTheSettingsWithCopiesKeptBetweenOneAnd999) {
  struct Case {
    std::uint32_t asked;
    std::uint32_t printed;
  };
  // Values on and next to both ends: 0 rises to 1, 999 stays, and 1000 and the largest 32-bit
  // value fall to 999.
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{999, 999}, Case{1000, 999}, Case{0xFFFFFFFF, 999}}) {
    SCOPED_TRACE(c.asked);
    PrintDialog dialog;
    dialog.selected = "Office";
    dialog.copies = c.asked;
    dialog.grayscale = true;
    dialog.duplex = Duplex::ShortEdge;
    const PrintJob job = dialog.job();
    EXPECT_EQ(job.copies, c.printed);
    // The test sets no title, so this is the one that a new PrintJob carries.
    EXPECT_EQ(job.title, "Merrow Tessel document");
    EXPECT_EQ(job.printer, "Office");
    EXPECT_TRUE(job.collate);
    EXPECT_EQ(job.scaling, Scaling::ShrinkToFit);
    EXPECT_TRUE(job.grayscale);
    EXPECT_EQ(job.duplex, Duplex::ShortEdge);
    EXPECT_TRUE(job.options.empty());
  }
  // The printer's own two-sided default, and the system's default printer.
  const PrintJob plain = PrintDialog{}.job();
  EXPECT_EQ(plain.duplex, std::nullopt);
  EXPECT_EQ(plain.printer, std::nullopt);
}

TEST(PrintDialog, ShowingStartsOneDiscoveryInTheDialogsLife) {
  PrintDialog dialog;
  int discoveries = 0;
  const DiscoverPrinters discover = [&] {
    ++discoveries;
    return delivered({{"A"}});
  };
  // The list is ready at once, and prepare_to_show polls after starting, so nothing is pending
  // even on the first call.
  EXPECT_FALSE(dialog.prepare_to_show(discover));
  EXPECT_FALSE(dialog.prepare_to_show(discover));
  EXPECT_EQ(discoveries, 1);
  // The limit of one holds for showing only; a direct call may search again once nothing is
  // pending.
  EXPECT_TRUE(dialog.start_discovery(discover));
  EXPECT_EQ(discoveries, 2);
  // The new list is ready, but the status doesn't change until poll takes it.
  EXPECT_EQ(print_status_name(dialog.status), "findingPrinters");
  dialog.poll();
  EXPECT_EQ(print_status_name(dialog.status), "idle");
}

}  // namespace
}  // namespace tabulon::print
