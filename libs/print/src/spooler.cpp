/*
 * Translates between the print types and the command-line clients lp, lpstat and lpoptions,
 * without running them itself. One side builds the argument list and the time limit for a run; the
 * other reads a finished ProcessRun into an outcome, a printer list or a printer's options. Output
 * is repaired to valid UTF-8 before it is split or trimmed, and the later steps count on that. A
 * run that didn't start, timed out or ended with a non-zero status is a failure, whatever it
 * wrote.
 */
#include "tabulon/print/spooler.hpp"

#include <algorithm>

#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"

namespace tabulon::print {
namespace {

std::string_view side_word(Duplex duplex) {
  switch (duplex) {
    case Duplex::Off: return "one-sided";
    case Duplex::LongEdge: return "two-sided-long-edge";
    case Duplex::ShortEdge: return "two-sided-short-edge";
  }
  return "one-sided";
}

// The output's lines, a carriage return at an end removed, blank lines skipped.
std::vector<std::string> output_lines(std::string_view bytes) {
  const std::string text = core::repair_utf8(bytes);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A text that ends in a newline gives one more, empty line at start == size; it is skipped as
  // blank, and start then passes the size and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!core::trim_white_space(line).empty()) lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

bool ran_well(const ProcessRun& run) { return !run.start_error && !run.timed_out && run.exit_code == 0; }

// The choices of one option line "Key/Label: *Choice Other", the default's mark removed.
std::vector<std::string> choices_of(std::string_view line) {
  std::vector<std::string> choices;
  const std::size_t colon = line.find(": ");
  if (colon == std::string_view::npos) return choices;
  std::string_view rest = line.substr(colon + 2);
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    if (word.starts_with('*')) word.remove_prefix(1);
    // Doubled spaces give empty words, which are no choices.
    if (!word.empty()) choices.emplace_back(word);
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return choices;
}

// The text's last `kSpoolerMessageTail` bytes, from a character's first byte, after "…".
std::string message_tail(std::string text) {
  if (text.size() <= kSpoolerMessageTail) return text;
  // Bytes of the form 10xxxxxx continue a character, so the cut moves forward past them. The
  // result may be longer than the limit by the three bytes of "…".
  std::size_t from = text.size() - kSpoolerMessageTail;
  while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
  return "\u2026" + text.substr(from);
}

// The option's key: the text before the first "/" or ":".
std::string_view key_of(std::string_view line) { return line.substr(0, line.find_first_of("/:")); }

}  // namespace

std::string trimmed_output(std::string_view bytes) {
  return std::string(core::trim_white_space(core::repair_utf8(bytes)));
}

std::vector<std::string> lp_arguments(const PrintJob& job, const MediaChoice& media) {
  std::vector<std::string> args{"lp"};
  const auto option = [&](std::string value) {
    args.emplace_back("-o");
    args.push_back(std::move(value));
  };
  // Each argument is its own element, so a printer name with a space needs no quoting.
  if (job.printer && !job.printer->empty()) {
    args.emplace_back("-d");
    args.push_back(*job.printer);
  }
  args.emplace_back("-n");
  args.push_back(std::to_string(std::clamp<std::uint32_t>(job.copies, 1, kMaxSpoolerCopies)));
  option(job.collate ? "collate=true" : "collate=false");
  // An unset duplex adds no option and leaves the sides to the printer's own default, unlike
  // Duplex::Off, which asks for one side.
  if (job.duplex) option("sides=" + std::string(side_word(*job.duplex)));
  if (job.grayscale) option("print-color-mode=monochrome");
  option(media.fit_to_page() ? std::string("fit-to-page") : "media=" + media.media);
  for (const auto& [name, value] : job.options) option(name + "=" + value);
  args.emplace_back("-t");
  args.push_back(job.title);
  // "-" makes lp read the document from its standard input.
  args.emplace_back("-");
  return args;
}

std::chrono::milliseconds spooler_time_limit(std::string_view program, std::chrono::milliseconds left) {
  const std::chrono::milliseconds own = program == "lp" ? kSpoolerJobLimit : kSpoolerQueryLimit;
  // A budget already overspent, such as -40 ms, becomes 0 and not a negative wait.
  return std::clamp(left, std::chrono::milliseconds(0), own);
}

PrintOutcome lp_outcome(const ProcessRun& run) {
  // The order matters: a run that never started can carry exit code 0, and a stopped one may have
  // written a receipt, so both are ruled out before the exit code is read.
  if (run.start_error) return std::unexpected("the print spooler is not available: " + *run.start_error);
  if (run.timed_out)
    return std::unexpected("the print spooler did not answer within " + std::to_string(kSpoolerJobLimit.count()) +
                           " seconds; the job was stopped");
  if (run.exit_code == 0) return message_tail(trimmed_output(run.out));
  // The error stream is asked first, and a blank one gives way to the normal output.
  for (const std::string* stream : {&run.err, &run.out})
    if (std::string text = trimmed_output(*stream); !text.empty()) return std::unexpected(message_tail(std::move(text)));
  return std::unexpected(std::string("the print job was refused"));
}

std::vector<PrinterInfo> printers_from_lpstat(const ProcessRun& destinations, const ProcessRun& default_destination) {
  if (!ran_well(destinations)) return {};
  // "system default destination: NAME"; without a default the line says so and names none.
  std::string default_name;
  if (ran_well(default_destination)) {
    // The match is by exact wording, so any other sentence leaves default_name empty and no
    // printer marked.
    constexpr std::string_view kPrefix = "system default destination: ";
    for (const std::string& line : output_lines(default_destination.out))
      if (line.starts_with(kPrefix)) default_name = std::string(core::trim_white_space(line.substr(kPrefix.size())));
  }
  std::vector<PrinterInfo> printers;
  bool marked = false;
  for (std::string& line : output_lines(destinations.out)) {
    PrinterInfo printer{std::string(core::trim_white_space(line))};
    // Once marked is set, a repeated name is not marked again, so the list has one default at
    // most.
    printer.is_default = !marked && !default_name.empty() && printer.name == default_name;
    marked = marked || printer.is_default;
    printers.push_back(std::move(printer));
  }
  return printers;
}

PrinterOptions printer_options(const ProcessRun& lpoptions) {
  PrinterOptions options;
  if (!ran_well(lpoptions)) return options;
  // From here the answer is known: false unless a two-sided choice turns up. After a failed query
  // it stays unset, meaning unknown.
  options.can_duplex = false;
  for (const std::string& line : output_lines(lpoptions.out)) {
    const std::string_view key = key_of(line);
    if (key == "PageSize") options.page_sizes = choices_of(line);
    if (key == "Duplex" || key == "sides") {
      // "None" and "one-sided" are the one-sided choices of the two keys; a single other choice is
      // enough.
      for (const std::string& choice : choices_of(line))
        if (choice != "None" && choice != "one-sided") options.can_duplex = true;
    }
  }
  return options;
}

}  // namespace tabulon::print
