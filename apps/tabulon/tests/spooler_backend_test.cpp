// The spooler backend against stand-in `lp`, `lpstat` and `lpoptions` scripts put first on
// PATH (tests/spooler_stubs): they keep what they were given and answer as prepared.
#include "host/spooler_backend.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/child_process.hpp"

namespace tabulon::shell {
namespace {

namespace fs = std::filesystem;

// A missing file gives empty text, which `still_runs` takes as the sign of an ended process.
std::string stub_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lp script's record has one argument on each line, so a line here is one argument.
std::vector<std::string> stub_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Puts the scripts' folder first on PATH and names a private folder where they keep their records.
// Tests steer the scripts through environment variables, which the child processes inherit.
class SpoolerBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* stubs = std::getenv("SPOOLER_STUBS");
    ASSERT_NE(stubs, nullptr) << "SPOOLER_STUBS names the stand-in scripts' folder";
    // Kept so that TearDown can restore it; an unset PATH is remembered as empty.
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    dir_ = fs::temp_directory_path() / ("spooler-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ::setenv("PATH", (std::string(stubs) + ":" + old_path_).c_str(), 1);
    ::setenv("SPOOLER_STUB_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    // The environment belongs to the process and outlives the test, so a switch left set would
    // change the next test's scripts. A new switch has to be added to this list.
    for (const char* name : {"SPOOLER_STUB_DIR", "SPOOLER_STUB_LPSTAT_EXIT", "SPOOLER_STUB_LP_ANSWER",
                             "SPOOLER_STUB_LP_ERROR", "SPOOLER_STUB_LP_EXIT", "SPOOLER_STUB_LPSTAT_SLEEP",
                             "SPOOLER_STUB_LP_FLOOD"})
      ::unsetenv(name);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::string old_path_;
};

// A one-page PDF of `width` × `height` points, padded to `size` bytes so that a pipe's buffer
// is filled many times over.
std::vector<std::uint8_t> pdf_of(int width, int height, std::size_t size = 0) {
  // One page object with its MediaBox is enough here, because the backend needs just the sheet's
  // size and lp is a script that stores its input.
  std::string text = "%PDF-1.7\n1 0 obj << /Type /Page /MediaBox [0 0 " + std::to_string(width) + " " +
                     std::to_string(height) + "] >> endobj\n";
  // The padding follows the page object, so the size can still be found near the start. A `size`
  // below the text's own length adds nothing.
  if (text.size() < size) text.append(size - text.size(), 'x');
  return {text.begin(), text.end()};
}

TEST_F(SpoolerBackendTest, DiscoveryMarksTheDefaultAndReadsTwoSidedPrinting) {
  auto backend = spooler_backend();
  // The first flag marks the default printer, the second one that can print on both sides.
  EXPECT_EQ(backend->printers(),
            (std::vector<print::PrinterInfo>{{"Front_Desk", true, true}, {"Lab_Printer", false, false}}));
  ::setenv("SPOOLER_STUB_LPSTAT_EXIT", "1", 1);
  // A failing lpstat is treated like a system without printers: the list is empty and no error is
  // given.
  EXPECT_TRUE(backend->printers().empty());
  ::setenv("PATH", dir_.c_str(), 1);  // no spooler at all
  EXPECT_TRUE(backend->printers().empty());
}

TEST_F(SpoolerBackendTest, AJobGoesToLpOnItsStandardInput) {
  print::PrintJob job;
  job.title = "Merrow Tessel document";
  job.printer = "Front_Desk";
  job.copies = 3;
  job.collate = true;
  job.duplex = print::Duplex::LongEdge;
  job.scaling = print::Scaling::ShrinkToFit;
  const auto pdf = pdf_of(612, 792, 300000);
  EXPECT_EQ(spooler_backend()->print(pdf, job), print::PrintOutcome("request id is Front_Desk-7 (1 file(s))"));
  // The whole argument list is compared, order included. 612 by 792 points is 8.5 by 11 inches,
  // hence Letter, and the last "-" makes lp read its standard input. Shrinking to fit adds no
  // option here, since this printer has the sheet's own paper.
  EXPECT_EQ(stub_lines(stub_file(dir_ / "lp.args")),
            (std::vector<std::string>{"-d", "Front_Desk", "-n", "3", "-o", "collate=true", "-o",
                                      "sides=two-sided-long-edge", "-o", "media=Letter", "-t",
                                      "Merrow Tessel document", "-"}));
  // The document must arrive byte for byte, padding included.
  EXPECT_EQ(stub_file(dir_ / "lp.input"), std::string(pdf.begin(), pdf.end()));

  // A4 on a printer with A4 only; Letter there is fitted to its paper.
  job.printer = "Lab_Printer";
  // With no choice of sides in the job, no "sides=one-sided" may be sent, which leaves the
  // printer's own setting in force.
  job.duplex.reset();
  job.grayscale = true;
  ASSERT_TRUE(spooler_backend()->print(pdf_of(595, 842), job));
  const auto a4 = stub_lines(stub_file(dir_ / "lp.args"));
  EXPECT_NE(std::find(a4.begin(), a4.end(), "media=A4"), a4.end());
  EXPECT_NE(std::find(a4.begin(), a4.end(), "print-color-mode=monochrome"), a4.end());
  EXPECT_EQ(std::find(a4.begin(), a4.end(), "sides=one-sided"), a4.end());
  // The same job with a Letter sheet: the printer has no such paper, so the shrink setting now
  // turns into "fit-to-page".
  ASSERT_TRUE(spooler_backend()->print(pdf_of(612, 792), job));
  const auto fitted = stub_lines(stub_file(dir_ / "lp.args"));
  EXPECT_NE(std::find(fitted.begin(), fitted.end(), "fit-to-page"), fitted.end());
}

TEST_F(SpoolerBackendTest, FailuresGiveTheirTexts) {
  print::PrintJob job;
  job.printer = "Front_Desk";
  ::setenv("SPOOLER_STUB_LP_ANSWER", "", 1);
  ::setenv("SPOOLER_STUB_LP_EXIT", "1", 1);
  // lp fails and says nothing, so the backend supplies a text of its own.
  EXPECT_EQ(spooler_backend()->print(pdf_of(612, 792), job),
            print::PrintOutcome(std::unexpected(std::string("the print job was refused"))));
  ::setenv("SPOOLER_STUB_LP_ERROR", "lp: Error - The printer or class does not exist.\n", 1);
  // When lp does say something, that is the message, without its final newline.
  EXPECT_EQ(spooler_backend()->print(pdf_of(612, 792), job),
            print::PrintOutcome(std::unexpected(std::string("lp: Error - The printer or class does not exist."))));
  // A sheet larger than 128 inches reaches no spooler.
  fs::remove(dir_ / "lp.args");
  // 9300 points at 72 to the inch are about 129 inches; the limit of 128 is 9216 points. The
  // record of the earlier runs was removed above, so its absence afterwards shows that lp was not
  // started.
  EXPECT_EQ(spooler_backend()->print(pdf_of(9300, 792), job),
            print::PrintOutcome(std::unexpected(std::string("the PDF sheet dimensions are invalid or exceed 128 inches"))));
  EXPECT_FALSE(fs::exists(dir_ / "lp.args"));
  ::setenv("PATH", dir_.c_str(), 1);
  // PATH now holds only the folder of records, so there is no lp to start and the system's error
  // text completes the message.
  const print::PrintOutcome missing = spooler_backend()->print(pdf_of(612, 792), job);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "the print spooler is not available: No such file or directory");
}

// A client that floods its standard error and fails: its last words are the job's message,
// and of the flood only a short tail is ever held.
TEST_F(SpoolerBackendTest, AFloodOfOutputKeepsOnlyItsEnd) {
  print::PrintJob job;
  job.printer = "Front_Desk";
  ::setenv("SPOOLER_STUB_LP_FLOOD", "20000000", 1);
  ::setenv("SPOOLER_STUB_LP_ERROR", "lp: Error - the printer is out of paper\n", 1);
  ::setenv("SPOOLER_STUB_LP_EXIT", "1", 1);
  const print::PrintOutcome failed = spooler_backend()->print(pdf_of(612, 792), job);
  ASSERT_FALSE(failed);
  EXPECT_LE(failed.error().size(), print::kSpoolerMessageTail + 3);
  // The "==" is the end of the flood: the tail is cut at its front, and the client's last line
  // survives whole.
  EXPECT_TRUE(failed.error().ends_with("==lp: Error - the printer is out of paper")) << failed.error().substr(0, 40);
  // The child fills its standard error long before it writes any output. Reading one pipe to its
  // end before the other would leave both sides waiting, so the two must be read together.
  const print::ProcessRun run =
      run_child({"sh", "-c", "head -c 20000000 /dev/zero >&2; echo last >&2; head -c 4000 /dev/zero; echo first"});
  // Error output is cut to its tail, but standard output is the answer and must stay complete. The
  // strings are built with explicit lengths because they contain null bytes.
  EXPECT_LE(run.err.size(), kChildErrorTail);
  EXPECT_TRUE(run.err.ends_with(std::string(10, '\0') + "last\n"));
  EXPECT_EQ(run.out, std::string(4000, '\0') + "first\n");  // an answer read whole
}

TEST_F(SpoolerBackendTest, AChildThatStopsReadingEndsTheRun) {
  // `true` reads nothing of a large input: the run ends without a signal or a hang.
  const std::vector<std::uint8_t> input(4 << 20, 'x');
  // 4 MiB don't fit into the pipe, so the writer is still busy when the child exits. The broken
  // pipe must count as the end of the input, not as a failed run or a fatal SIGPIPE.
  const print::ProcessRun run = run_child({"true"}, input);
  EXPECT_FALSE(run.start_error);
  EXPECT_EQ(run.exit_code, 0);
  // The two outputs are kept apart, and an exit code other than 0 is reported as it is, not as a
  // start error.
  const print::ProcessRun said = run_child({"sh", "-c", "printf out; printf err >&2; exit 3"});
  EXPECT_EQ(said.out, "out");
  EXPECT_EQ(said.err, "err");
  EXPECT_EQ(said.exit_code, 3);
}

// Whether the process `pid_file` names still runs (an ended one may linger a moment as a zombie).
bool still_runs(const fs::path& pid_file) {
  const pid_t pid = static_cast<pid_t>(std::stol(stub_file(pid_file)));
  // Up to 50 looks, 20 ms apart, give a process that was just killed about one second to
  // disappear.
  for (int i = 0; i < 50; ++i) {
    const std::string stat = stub_file("/proc/" + std::to_string(pid) + "/stat");
    // In /proc the state letter follows the command's closing parenthesis, so ") Z " is a zombie:
    // ended, but not yet collected by its parent. Empty text means the entry is gone.
    if (stat.empty() || stat.find(") Z ") != std::string::npos) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST_F(SpoolerBackendTest, ARunPastItsLimitIsEndedWithWhatItStarted) {
  using namespace std::chrono;
  struct Case {
    const char* name;
    std::string script;
  };
  // The second ignores SIGTERM, and so does the `sleep` it starts: only SIGKILL ends them.
  const Case kCases[] = {
      {"stops on SIGTERM", "sleep 60 & echo $! > " + (dir_ / "sleep.pid").string() + "; wait"},
      {"ignores SIGTERM", "trap '' TERM; sleep 60 & echo $! > " + (dir_ / "sleep.pid").string() + "; wait"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto start = steady_clock::now();
    // The shell waits for a sleep of 60 seconds, so only the limit of 300 ms can end this run
    // early.
    const print::ProcessRun run = run_child({"sh", "-c", c.script}, {}, milliseconds(300));
    const auto took = steady_clock::now() - start;
    EXPECT_TRUE(run.timed_out);
    EXPECT_GE(took, milliseconds(300));
    // The bound leaves room for two grace periods after the limit, plus two seconds for a slow
    // machine.
    EXPECT_LT(took, milliseconds(300) + 2 * kChildGrace + seconds(2));
    // The pid is that of the `sleep`, not of the shell: ending the direct child alone would leave
    // it running.
    EXPECT_FALSE(still_runs(dir_ / "sleep.pid")) << "what the client started outlives it";
  }
  // A run that ends within its limit must not be marked as timed out.
  EXPECT_FALSE(run_child({"sh", "-c", "exit 0"}, {}, milliseconds(5000)).timed_out);
}

TEST_F(SpoolerBackendTest, AHangingSpoolerIsEndedWhenTheProgramClosesAndNoClientStartsMeanwhile) {
  ::setenv("SPOOLER_STUB_LPSTAT_SLEEP", "3600", 1);
  const auto backend = spooler_backend();
  const auto start = std::chrono::steady_clock::now();
  // The listing blocks in lpstat for up to an hour, so it needs a thread of its own.
  std::thread discovery([&] { (void)backend->printers(); });
  // The pid file shows that the client is really running. Without this wait the closing could come
  // first, and there would be no child to end. Ten seconds bound the wait if the script doesn't
  // start.
  while (!fs::exists(dir_ / "lpstat.pid") && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  with_children_ended([&] {
    // The join returns because the child has been ended; the listing gives up its blocked read
    // only then.
    discovery.join();
    // Staying below the query's own limit shows that the closing ended the client, not the
    // timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, print::kSpoolerQueryLimit);
    EXPECT_FALSE(still_runs(dir_ / "lpstat.pid"));
    // New children are refused as long as this callback runs.
    EXPECT_EQ(run_child({"true"}).start_error, "the program is closing");
  });
  // The refusal is lifted once the call returns, so children can start again.
  EXPECT_FALSE(run_child({"true"}).start_error);
}

}  // namespace
}  // namespace tabulon::shell
