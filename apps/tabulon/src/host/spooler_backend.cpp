#include "host/spooler_backend.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "host/child_process.hpp"
#include "tabulon/print/paper.hpp"
#include "tabulon/print/spooler.hpp"

namespace tabulon::shell {
namespace {

using Clock = std::chrono::steady_clock;

// TABULON_TEST_TIME_SCALE (from 0.01 to 1), set only by the window tests, shortens every spooler
// limit by that factor, so that a test of a spooler that never answers need not wait out the
// limits a person's printer gets. Read once; anything else leaves the limits as they are.
double time_scale() {
  static const double scale = [] {
    const char* text = std::getenv("TABULON_TEST_TIME_SCALE");
    const double value = text ? std::atof(text) : 1.0;
    return value >= 0.01 && value <= 1.0 ? value : 1.0;
  }();
  return scale;
}

template <typename Duration>
std::chrono::milliseconds scaled(Duration limit) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit);
  return std::chrono::milliseconds(static_cast<std::int64_t>(static_cast<double>(ms.count()) * time_scale()));
}

// One spooler client within its own limit and what is left of the operation's budget; one
// with no time left is not started.
print::ProcessRun run_spooler_client(const std::vector<std::string>& args, Clock::time_point budget_end,
                                     std::span<const std::uint8_t> input = {}) {
  // The client's own limit is scaled; the budget's end already is.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(budget_end - Clock::now());
  const auto limit = std::min(scaled(print::spooler_time_limit(args.front(), print::kSpoolerJobLimit)), left);
  if (limit.count() <= 0) return print::ProcessRun{std::nullopt, 0, {}, {}, true};
  return run_child(args, input, limit);
}

// A printer's options; the default destination's without a name.
print::PrinterOptions options_of(const std::optional<std::string>& printer, Clock::time_point budget_end) {
  std::vector<std::string> args{"lpoptions"};
  if (printer) args.insert(args.end(), {"-p", *printer});
  args.emplace_back("-l");
  return print::printer_options(run_spooler_client(args, budget_end));
}

class SpoolerBackend final : public print::PrintBackend {
 public:
  std::vector<print::PrinterInfo> printers() override {
    // The queries share one budget: a spooler that stalls on each of many printers still
    // gives its list within it, their sides unknown.
    const Clock::time_point budget_end = Clock::now() + scaled(print::kDiscoveryLimit);
    print::ProcessRun names = run_spooler_client({"lpstat", "-e"}, budget_end);
    print::ProcessRun default_name = run_spooler_client({"lpstat", "-d"}, budget_end);
    std::vector<print::PrinterInfo> listed = print::printers_from_lpstat(names, default_name);
    if (listed.size() > kMaxListedPrinters) listed.resize(kMaxListedPrinters);
    for (print::PrinterInfo& printer : listed) printer.can_duplex = options_of(printer.name, budget_end).can_duplex;
    return listed;
  }

  print::PrintOutcome print(const std::vector<std::uint8_t>& pdf, const print::PrintJob& job) override {
    // The paper follows the first sheet (points are 4/3 DIPs); a PDF whose size cannot be read
    // is fitted to the printer's default paper.
    print::MediaChoice media;
    if (const auto points = print::pdf_first_page_points(pdf)) {
      const std::vector<print::Paper> papers =
          print::papers_named(options_of(job.printer, Clock::now() + scaled(print::kSpoolerQueryLimit)).page_sizes);
      auto chosen = print::choose_media(points->first * 4.0 / 3.0, points->second * 4.0 / 3.0, papers, job.scaling);
      if (!chosen) return std::unexpected(std::move(chosen).error());
      media = std::move(*chosen);
    }
    return print::lp_outcome(run_child(print::lp_arguments(job, media), pdf, scaled(print::kSpoolerJobLimit)));
  }
};

}  // namespace

std::shared_ptr<print::PrintBackend> spooler_backend() { return std::make_shared<SpoolerBackend>(); }

}  // namespace tabulon::shell
