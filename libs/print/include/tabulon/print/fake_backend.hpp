// A print backend for tests: prepared printers, a prepared outcome, and the jobs it was given.
//
//   auto fake = std::make_shared<FakePrintBackend>();
//   fake->next_outcome = std::unexpected(std::string("paper jam"));
//   auto jobs = fake->jobs();   // (pdf, job) pairs, in the order they came
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "tabulon/print/print_job.hpp"

namespace tabulon::print {

class FakePrintBackend final : public PrintBackend {
 public:
  std::vector<PrinterInfo> installed{{"Fake Printer", true, true}};
  PrintOutcome next_outcome = std::string("spooled");

  std::vector<PrinterInfo> printers() override { return installed; }
  PrintOutcome print(const std::vector<std::uint8_t>& pdf, const PrintJob& job) override {
    std::lock_guard lock(mutex_);
    jobs_.emplace_back(pdf, job);
    return next_outcome;
  }
  [[nodiscard]] std::vector<std::pair<std::vector<std::uint8_t>, PrintJob>> jobs() {
    std::lock_guard lock(mutex_);
    return jobs_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::vector<std::uint8_t>, PrintJob>> jobs_;
};

}  // namespace tabulon::print
