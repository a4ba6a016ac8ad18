#include "host/spooler_backend.hpp"

#include "host/child_process.hpp"
#include "tabulon/print/paper.hpp"
#include "tabulon/print/spooler.hpp"

namespace tabulon::shell {
namespace {

// A printer's options; the default destination's without a name.
print::PrinterOptions options_of(const std::optional<std::string>& printer) {
  std::vector<std::string> args{"lpoptions"};
  if (printer) args.insert(args.end(), {"-p", *printer});
  args.emplace_back("-l");
  return print::printer_options(run_child(args));
}

class SpoolerBackend final : public print::PrintBackend {
 public:
  std::vector<print::PrinterInfo> printers() override {
    std::vector<print::PrinterInfo> listed =
        print::printers_from_lpstat(run_child({"lpstat", "-e"}), run_child({"lpstat", "-d"}));
    if (listed.size() > kMaxListedPrinters) listed.resize(kMaxListedPrinters);
    for (print::PrinterInfo& printer : listed) printer.can_duplex = options_of(printer.name).can_duplex;
    return listed;
  }

  print::PrintOutcome print(const std::vector<std::uint8_t>& pdf, const print::PrintJob& job) override {
    // The paper follows the first sheet (points are 4/3 DIPs); a PDF whose size cannot be read
    // is fitted to the printer's default paper.
    print::MediaChoice media;
    if (const auto points = print::pdf_first_page_points(pdf)) {
      const std::vector<print::Paper> papers = print::papers_named(options_of(job.printer).page_sizes);
      auto chosen = print::choose_media(points->first * 4.0 / 3.0, points->second * 4.0 / 3.0, papers, job.scaling);
      if (!chosen) return std::unexpected(std::move(chosen).error());
      media = std::move(*chosen);
    }
    return print::lp_outcome(run_child(print::lp_arguments(job, media), pdf));
  }
};

}  // namespace

std::shared_ptr<print::PrintBackend> spooler_backend() { return std::make_shared<SpoolerBackend>(); }

}  // namespace tabulon::shell
