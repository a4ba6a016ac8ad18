/*
 * Checks the spooler translation in both directions with made-up runs, so no print client is
 * started. Jobs go in and exact argument lists come out; ProcessRun values go in and outcomes,
 * printer lists and options come out. Failed runs often carry believable output or a zero exit
 * status on purpose, to show that neither makes up for a failed start or a timeout. Argument lists
 * are compared whole, so their order counts too.
 */
#include "tabulon/print/spooler.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabulon::print {
namespace {

using Args = std::vector<std::string>;

// Makes a run that started and ended by itself, with timed_out left at its default; the failures
// that need more are written out as ProcessRun values.
ProcessRun ran(std::string out, int code = 0, std::string err = {}) { return ProcessRun{std::nullopt, code, std::move(out), std::move(err)}; }

TEST(Spooler, JobsBecomeArgumentLists) {
  PrintJob job;
  job.title = "Merrow Tessel document";
  job.printer = "Front Desk";
  job.copies = 2;
  job.collate = true;
  // "Front Desk" must stay one argument in spite of its space, and "-" comes last, where the
  // document's bytes follow on standard input.
  EXPECT_EQ(lp_arguments(job, {"Letter"}), (Args{"lp", "-d", "Front Desk", "-n", "2", "-o", "collate=true", "-o",
                                                 "media=Letter", "-t", "Merrow Tessel document", "-"}));
  struct Case {
    const char* name;
    std::uint32_t copies;
    std::optional<Duplex> duplex;
    bool grayscale;
    Args expected;
  };
  // No printer is set, so no "-d" appears. Copies are held between 1 and 32767: 0 gives 1 and
  // 40000 gives 32767. Duplex::Off writes a sides option, while an unset duplex writes none.
  const Case kCases[] = {
      {"zero copies", 0, std::nullopt, false, {"lp", "-n", "1", "-o", "collate=false", "-o", "fit-to-page", "-t", "Merrow Tessel document", "-"}},
      {"too many copies", 40000, Duplex::Off, false,
       {"lp", "-n", "32767", "-o", "collate=false", "-o", "sides=one-sided", "-o", "fit-to-page", "-t", "Merrow Tessel document", "-"}},
      {"long edge, grey", 1, Duplex::LongEdge, true,
       {"lp", "-n", "1", "-o", "collate=false", "-o", "sides=two-sided-long-edge", "-o", "print-color-mode=monochrome",
        "-o", "fit-to-page", "-t", "Merrow Tessel document", "-"}},
      {"short edge", 3, Duplex::ShortEdge, false,
       {"lp", "-n", "3", "-o", "collate=false", "-o", "sides=two-sided-short-edge", "-o", "fit-to-page", "-t", "Merrow Tessel document", "-"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    PrintJob plain;
    plain.copies = c.copies;
    plain.duplex = c.duplex;
    plain.grayscale = c.grayscale;
    // An empty MediaChoice asks for fit-to-page.
    EXPECT_EQ(lp_arguments(plain, {}), c.expected);
  }
}

TEST(Spooler, RunsGiveTheirTexts) {
  struct Case {
    const char* name;
    ProcessRun run;
    PrintOutcome outcome;
  };
  // The rows cover each way out of lp_outcome: success with and without text, the error stream
  // before the output, the output when the error is blank, a fixed sentence when both are, a run
  // that never started, and one stopped at its limit. A byte that is not UTF-8 comes out as
  // U+FFFD, written here as EF BF BD.
  const Case kCases[] = {
      {"receipt", ran("request id is Front_Desk-7 (1 file(s))\n"), "request id is Front_Desk-7 (1 file(s))"},
      {"silent success", ran(""), ""},
      {"error first", ran("out", 1, "  lp: The printer or class does not exist.\n"),
       std::unexpected(std::string("lp: The printer or class does not exist."))},
      {"output when error is blank", ran(" said this ", 2, " \n"), std::unexpected(std::string("said this"))},
      {"nothing said", ran("", 1, ""), std::unexpected(std::string("the print job was refused"))},
      {"not started", ProcessRun{"No such file or directory", 0, {}, {}},
       std::unexpected(std::string("the print spooler is not available: No such file or directory"))},
      {"invalid bytes", ran("id \xff\n"), "id \xEF\xBF\xBD"},
      // Ended at its limit, whatever it said or its exit status says (killed by a signal).
      {"timed out", ProcessRun{std::nullopt, 143, "request id is Front_Desk-7\n", {}, true},
       std::unexpected(std::string("the print spooler did not answer within 30 seconds; the job was stopped"))},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lp_outcome(c.run), c.outcome);
  }
}

// A client that says a great deal gives only the end of it, where its reason is: whole it
// would become the status line and the toast. The cut never splits a character.
TEST(Spooler, ALongAnswerKeepsItsEnd) {
  // Each accent takes two bytes, so with "\nends" the trimmed text has 6005. The expected tail is
  // 2045 × 2 + 5 = 4095 bytes; a tail of 4096 would begin at byte 1909, inside a character, and
  // has to move on by one.
  std::string accents;
  for (int i = 0; i < 3000; ++i) accents += "\u00e9";
  std::string kept;
  for (int i = 0; i < 2045; ++i) kept += "\u00e9";
  const PrintOutcome failed = lp_outcome(ran("", 1, accents + "\nends\n"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "\u2026" + kept + "\nends");
  // The cut also applies to a success, and the receipt at the end survives it.
  const PrintOutcome receipt = lp_outcome(ran(std::string(100'000, 'r') + "\nrequest id is Front_Desk-7\n"));
  ASSERT_TRUE(receipt);
  // The three extra bytes are the "…" in UTF-8.
  EXPECT_LE(receipt->size(), kSpoolerMessageTail + 3);
  EXPECT_TRUE(receipt->ends_with("rrr\nrequest id is Front_Desk-7")) << receipt->substr(0, 20);
}

TEST(Spooler, PrinterListsFromLpstat) {
  // The listing mixes a carriage return and a blank line into the names. "Front_Desk_2" begins
  // with the default's name but must not be marked, as names are compared whole.
  const ProcessRun names = ran("Front_Desk\r\n\nLab_Printer\nFront_Desk_2\n");
  const std::vector<PrinterInfo> listed = printers_from_lpstat(names, ran("system default destination: Front_Desk\n"));
  EXPECT_EQ(listed, (std::vector<PrinterInfo>{{"Front_Desk", true}, {"Lab_Printer", false}, {"Front_Desk_2", false}}));
  // No default, a failed default query, and failed or non-zero listings.
  EXPECT_EQ(printers_from_lpstat(names, ran("no system default destination\n")).at(0).is_default, false);
  // The text names a default, but the exit status of 1 makes it count for nothing; the list itself
  // is still given.
  EXPECT_EQ(printers_from_lpstat(names, ran("system default destination: Front_Desk", 1)).at(0).is_default, false);
  EXPECT_TRUE(printers_from_lpstat(ran("Front_Desk\n", 1), ran("")).empty());
  EXPECT_TRUE(printers_from_lpstat(ProcessRun{"not found", 0, "Front_Desk\n", {}}, ran("")).empty());
  EXPECT_TRUE(printers_from_lpstat(ran(""), ran("")).empty());
  // A query ended at its limit is a failed one, even with a zero exit and some output.
  ProcessRun ended = ran("Front_Desk\n");
  // ran() gives a clean exit with a name in the output, so the timeout alone must empty the list.
  ended.timed_out = true;
  EXPECT_TRUE(printers_from_lpstat(ended, ran("")).empty());
  // A default query that timed out costs only the mark, not the printers.
  EXPECT_EQ(printers_from_lpstat(names, ProcessRun{std::nullopt, 0, "system default destination: Front_Desk\n", {}, true})
                .at(0)
                .is_default,
            false);
}

TEST(Spooler, EachClientRunsWithinItsLimitAndTheBudgetLeft) {
  using std::chrono::milliseconds;
  struct Case {
    const char* program;
    milliseconds left;
    milliseconds limit;
  };
  // With ten minutes left, the client's own limit decides, and only "lp" gets the job limit. With
  // less left than that limit, the budget decides, and it never falls below zero.
  const Case kCases[] = {
      {"lp", milliseconds(600'000), kSpoolerJobLimit},
      {"lpstat", milliseconds(600'000), kSpoolerQueryLimit},
      {"lpoptions", milliseconds(600'000), kSpoolerQueryLimit},
      {"lpstat", milliseconds(1'200), milliseconds(1'200)},  // the discovery's budget is nearly spent
      {"lpoptions", milliseconds(0), milliseconds(0)},
      {"lpoptions", milliseconds(-40), milliseconds(0)},  // spent while the last query ran
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.left.count()));
    EXPECT_EQ(spooler_time_limit(c.program, c.left), c.limit);
  }
}

TEST(Spooler, PrinterOptionsTellSidesAndPapers) {
  // The "*" is removed from the default choice, so "*A4" is listed as "A4" in its place.
  // "DuplexNoTumble" is enough to count as two-sided although "None" is the default.
  const PrinterOptions both = printer_options(ran(
      "PageSize/Media Size: Letter *A4 Legal\nDuplex/2-Sided Printing: *None DuplexNoTumble DuplexTumble\n"));
  EXPECT_EQ(both.can_duplex, true);
  EXPECT_EQ(both.page_sizes, (std::vector<std::string>{"Letter", "A4", "Legal"}));
  EXPECT_EQ(printer_options(ran("Duplex/2-Sided Printing: *None\n")).can_duplex, false);
  // A good answer without a Duplex line means that the printer can't, not that nobody knows.
  EXPECT_EQ(printer_options(ran("PageSize/Media Size: *Letter\n")).can_duplex, false);
  // After a failed query the choices in the output are not read, and the answer stays unset; a
  // timeout below does the same.
  EXPECT_EQ(printer_options(ran("Duplex/2-Sided: DuplexTumble", 1)).can_duplex, std::nullopt);
  EXPECT_EQ(printer_options(ProcessRun{std::nullopt, 0, "Duplex/2-Sided: DuplexTumble\n", {}, true}).can_duplex,
            std::nullopt);
}

}  // namespace
}  // namespace tabulon::print
