// What a client can do about its calls: read an argument fault and mend it, cancel a running
// call, hear how a long one goes, and send a batch that cannot run or answer without bound.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <thread>

#include "fake_backend.hpp"
#include "tabulon/mcp/headless.hpp"
#include "tabulon/mcp/server.hpp"

namespace tabulon::mcp {
namespace {

using Clock = std::chrono::steady_clock;

// Sixty formulas of a twelfth of a second each once A1 is 1; instant while A1 is empty.
constexpr int kSlowFormulas = 60;
// Covers the input A1 and the sixty formulas in B1:B60. It has to grow with kSlowFormulas, or
// expect_slow_book_kept would compare part of the book.
constexpr std::string_view kSlowRange = "A1:B60";
// With A1 empty the array is 1 by 600, so 600 lambda calls. With A1 at 1 it is 601 by 600, so
// 360,600 calls per formula.
constexpr std::string_view kSlowFormula = "=SUM(MAKEARRAY(1+$A$1*600,600,LAMBDA(r,c,r*c)))";

// `arguments` and `meta` are pasted in as raw JSON, so they must already be valid. No line feed is
// added: a caller adds one for a single message, or joins several calls with commas for a batch.
std::string tool_call(int id, std::string_view tool, std::string_view arguments,
                      std::string_view meta = {}) {
  std::string line = R"~({"id":)~" + std::to_string(id) +
                     R"~(,"method":"tools/call","params":{"name":")~" + std::string(tool) +
                     R"~(","arguments":)~" + std::string(arguments);
  if (!meta.empty()) line += R"~(,"_meta":)~" + std::string(meta);
  return line + "}}";
}

// About five seconds of recalculation in the book of `write_slow_book`.
std::string start_slow_recalculation(int id, std::string_view meta = {}) {
  return tool_call(id, "set_cell", R"~({"cell":"A1","input":"1"})~", meta);
}

// Splits on line feeds, so a batch answered on one line counts as one entry, an array. A final
// line feed adds no empty entry.
std::vector<JsonValue> reply_lines(const std::string& output) {
  std::vector<JsonValue> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(JsonValue::parse(line));
  return lines;
}

// An input a test writes into while the server reads it: reads wait for text or the end.
class PipeBuffer : public std::streambuf {
 public:
  void write(std::string_view text) {
    const std::lock_guard lock(mutex_);
    pending_ += text;
    ready_.notify_all();
  }
  void close() {
    // Text written before the close is still delivered, since underflow looks at `pending_` before
    // it reports the end.
    const std::lock_guard lock(mutex_);
    closed_ = true;
    ready_.notify_all();
  }

 protected:
  // Called by the stream once the characters handed out last time are used up. It blocks the
  // reading thread, which lets a test decide when the server sees the next line.
  int_type underflow() override {
    std::unique_lock lock(mutex_);
    // The condition is checked before sleeping as well as after waking, so text written before the
    // server began to read is not missed.
    ready_.wait(lock, [&] { return !pending_.empty() || closed_; });
    if (pending_.empty()) return traits_type::eof();
    // The text is moved out of `pending_` because a later write may reallocate that string while
    // the stream still reads through raw pointers. `current_` keeps the characters alive until the
    // next underflow, when they have been consumed.
    current_ = std::exchange(pending_, {});
    setg(current_.data(), current_.data(), current_.data() + current_.size());
    // to_int_type goes through unsigned char, so a byte 0xFF becomes 255 and is not mistaken for
    // the end of the input, which is -1.
    return traits_type::to_int_type(current_.front());
  }

 private:
  // Guards `pending_` and `closed_`, which both threads touch. `current_` belongs to the reading
  // thread.
  std::mutex mutex_;
  std::condition_variable ready_;
  std::string pending_;
  std::string current_;
  bool closed_ = false;
};

// The server's read loop on a thread of its own, written to while it runs.
class Serving {
 public:
  // The thread keeps a reference to `server` and a pointer to this object, so the server must
  // outlive it and the object must stay where it is.
  explicit Serving(McpServer& server)
      : thread_([this, &server] { ended_ = mcp_serve(server, in_, out_); }) {}
  // A test that leaves before calling finish still has a running thread, and destroying a joinable
  // std::thread ends the process. After finish the thread is no longer joinable and nothing is
  // done twice.
  ~Serving() {
    if (thread_.joinable()) finish();
  }
  Serving(const Serving&) = delete;
  Serving& operator=(const Serving&) = delete;

  void write(std::string_view text) { input_.write(text); }
  /// Ends the input and waits for the loop to end; its reply lines.
  std::vector<JsonValue> finish() {
    // The input must be closed before the join: the loop would otherwise wait in underflow for
    // text that never comes, and the join with it.
    input_.close();
    thread_.join();
    // `ended_` is written by the thread, so it is read after the join. The error text is evaluated
    // only when the check fails, which is when there is an error to read.
    EXPECT_TRUE(ended_.has_value()) << ended_.error();
    return reply_lines(out_.str());
  }
  // The string stream has no lock of its own, so this is for use after finish, when the server has
  // stopped writing.
  [[nodiscard]] std::string output() const { return out_.str(); }

 private:
  // The order of these members matters: `in_` takes the address of `input_`, and the thread uses
  // both streams and stores into `ended_`.
  PipeBuffer input_;
  std::istream in_{&input_};
  std::ostringstream out_;
  std::expected<void, std::string> ended_;
  std::thread thread_;  // last: it starts once the streams are ready
};

// Holds a server over a real engine, and keeps a direct way to the backend so a test can prepare
// and inspect the book without going through messages.
class HeadlessServer : public ::testing::Test {
 protected:
  HeadlessServer() {
    engine::Engine engine;
    engine.new_workbook();
    auto backend = std::make_unique<HeadlessBackend>(std::move(engine));
    // Taken before the move. The server owns the backend, so this pointer holds as long as
    // `server_.backend` is not replaced.
    backend_ = backend.get();
    server_.backend = std::move(backend);
  }
  engine::Document& document() { return backend_->engine().documents.front(); }
  // One thread evaluates, so the recalculation takes its time on any machine.
  void write_slow_book() {
    backend_->engine().recalc_budget.threads = 1;
    JsonValue column = JsonValue::array();
    // Each row is an array of one formula, so the values written from B1 fill B1:B60.
    for (int row = 0; row < kSlowFormulas; ++row) column.push_back(JsonValue::array({kSlowFormula}));
    // A1 is still empty here, so filling the column is quick. The slow work starts when a test
    // sets A1 to 1.
    ASSERT_TRUE(backend_->execute("range.setValues", JsonValue{{"range", "B1"}, {"values", column}}));
    // Both the cells and the undo depth are taken after the fill, so the fill's own undo step is
    // part of the state expected later.
    saved_ = backend_->call("sheet.read", JsonValue{{"range", kSlowRange}}).value();
    undo_depth_ = document().undo.size();
  }
  // The book is as `write_slow_book` left it.
  void expect_slow_book_kept() {
    EXPECT_EQ(backend_->call("sheet.read", JsonValue{{"range", kSlowRange}}).value(), saved_);
    // Equal cells alone would not show a full rollback: a stopped call could put the values back
    // and still leave a step to undo.
    EXPECT_EQ(document().undo.size(), undo_depth_);
  }

  McpServer server_;
  HeadlessBackend* backend_ = nullptr;
  JsonValue saved_;
  std::size_t undo_depth_ = 0;
};

TEST(ArgumentErrors, AreToolResultsUnderTheNewVersion) {
  McpServer server{std::make_unique<testing::FakeBackend>()};
  struct Case {
    std::string_view tool;
    std::string_view arguments;
    std::string_view text;
  };
  // One case for each kind of fault: a missing argument, a misspelt name, a wrong type and a value
  // outside the list. Each text is the fault followed by a hint on how to mend it.
  const Case kCases[] = {
      {"set_cell", "{}",
       "set_cell: missing required argument `cell`; `cell` expects a string: Cell, e.g. \"B7\" "
       "or \"Sheet2!C3\""},
      {"read_range", R"~({"rnage":"A1"})~",
       "read_range: unknown argument `rnage`; it takes `range`, `formatted`, `formulas`, "
       "`max_cells`, `sheet`"},
      {"undo", R"~({"steps":"two"})~",
       "undo: argument `steps` must be of type \"integer\"; `steps` expects a whole number of at "
       "least 0: Number of steps (default 1)"},
      {"format_range", R"~({"range":"A1","horizontalAlign":"middle"})~",
       "format_range: `horizontalAlign` must be one of [\"left\",\"center\",\"right\","
       "\"justify\"], not `middle`; `horizontalAlign` expects one of "
       "[\"left\",\"center\",\"right\","
       "\"justify\"]: Horizontal alignment"},
  };
  // Under the earlier version the same faults stay JSON-RPC errors.
  for (std::string_view version : {"2025-06-18", "2025-11-25"}) {
    // Both versions are negotiated in turn on the same server, so this also shows that a new
    // initialize changes how later faults are reported.
    const std::string initialize =
        R"~({"id":0,"method":"initialize","params":{"protocolVersion":")~" +
        std::string(version) + "\"}}";
    EXPECT_EQ(JsonValue::parse(*mcp_handle_message(server, initialize))["result"]
                                                                        ["protocolVersion"],
              version);
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(version) + " " + std::string(c.tool));
      const JsonValue reply =
          JsonValue::parse(*mcp_handle_message(server, tool_call(1, c.tool, c.arguments)));
      if (version == kToolErrorsAsResultsVersion) {
        EXPECT_EQ(reply["result"]["isError"], true);
        EXPECT_EQ(reply["result"]["content"][0]["text"], c.text);
      } else {
        EXPECT_EQ(reply["error"]["code"], -32602);
        // The error message must be the opening part of the full text. For `undo` it may end at
        // "must be of type \"integer\"", without the hint on what `steps` expects.
        EXPECT_TRUE(c.text.starts_with(reply["error"]["message"].get<std::string>()));
      }
    }
  }
  // What is not a call of a listed tool stays a JSON-RPC error.
  for (std::string_view params : {R"~({"name":"foo"})~", R"~({"name":"undo","arguments":[]})~",
                                  R"~({"arguments":{}})~"}) {
    SCOPED_TRACE(params);
    // The loop above ended with 2025-11-25, so these requests run under the later version and are
    // still answered with `error` instead of a tool result.
    const JsonValue reply = JsonValue::parse(*mcp_handle_message(
        server, R"~({"id":2,"method":"tools/call","params":)~" + std::string(params) + "}"));
    EXPECT_EQ(reply["error"]["code"], -32602);
  }
  // No faulty request reached the backend: arguments are checked before anything is run. The cast
  // holds because the server was built with a FakeBackend above.
  EXPECT_TRUE(static_cast<testing::FakeBackend&>(*server.backend).calls.empty());
}

TEST_F(HeadlessServer, CancelledCallIsRolledBackAndUnanswered) {
  write_slow_book();
  const Clock::time_point start = Clock::now();
  Serving serving(server_);
  serving.write(start_slow_recalculation(7, R"~({"progressToken":"t7"})~") + "\n");
  // Long enough for the call to start and report progress, and well short of the five seconds it
  // would need to finish.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  serving.write(R"~({"method":"notifications/cancelled","params":{"requestId":7}})~"
                "\n" +
                tool_call(8, "get_cell", R"~({"cell":"A1"})~") + "\n");
  const std::vector<JsonValue> lines = serving.finish();
  const auto took = Clock::now() - start;
  ASSERT_GE(lines.size(), 2U) << serving.output();
  // Progress came while the call ran; the cancelled call got no answer; the next one did.
  EXPECT_EQ(lines.front()["method"], "notifications/progress");
  EXPECT_EQ(lines.front()["params"]["progressToken"], "t7");
  EXPECT_EQ(lines.front()["params"]["progress"], 1);
  EXPECT_EQ(lines.back()["id"], 8);
  // Progress lines have no `id`; for them the default null is compared, which differs from 7 as
  // well.
  for (const JsonValue& line : lines) EXPECT_NE(line.value("id", JsonValue()), 7);
  const JsonValue cell = JsonValue::parse(
      lines.back()["result"]["content"][0]["text"].get<std::string>());
  // The call had set A1 to 1 before its recalculation was stopped, so a null here shows that the
  // input was taken back too.
  EXPECT_EQ(cell["value"], nullptr);
  // Includes the 1.5 seconds slept above. A call that ran to its end would need about five seconds
  // and miss this bound.
  EXPECT_LT(took, std::chrono::milliseconds(3500));
  expect_slow_book_kept();
}

// A formula evaluated alone stops when cancelled, as a recalculation does: the next call is
// answered at once, not after the rest of its five seconds.
TEST_F(HeadlessServer, CancelledEvaluationStops) {
  backend_->engine().recalc_budget.threads = 1;
  // Sixty terms of 601 by 600 elements in a single formula: as much work as the slow book, but
  // with no cell boundary at which to stop.
  std::string formula = "=0";
  for (int part = 0; part < kSlowFormulas; ++part)
    formula += "+SUM(MAKEARRAY(601,600,LAMBDA(r,c,r*c)))";
  const Clock::time_point start = Clock::now();
  Serving serving(server_);
  serving.write(tool_call(5, "evaluate_formula", R"~({"formula":")~" + formula + "\"}") + "\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  serving.write(R"~({"method":"notifications/cancelled","params":{"requestId":5}})~"
                "\n" +
                tool_call(6, "evaluate_formula", R"~({"formula":"=1+1"})~") + "\n");
  const std::vector<JsonValue> lines = serving.finish();
  const auto took = Clock::now() - start;
  // No progress token was sent and the cancelled call is not answered, so the reply to request 6
  // is the whole output.
  ASSERT_EQ(lines.size(), 1U) << serving.output();
  EXPECT_EQ(lines[0]["id"], 6);
  EXPECT_EQ(lines[0]["result"]["content"][0]["text"], R"~({"formula":"=1+1","result":2})~");
  // Of this, 0.3 seconds are the sleep before the cancellation, which leaves 1.2 seconds for
  // stopping and for the second formula.
  EXPECT_LT(took, std::chrono::milliseconds(1500));
}

TEST_F(HeadlessServer, CancelledRequestThatWaitsNeverRuns) {
  write_slow_book();
  Serving serving(server_);
  // Request 3 waits behind the slow call when its cancellation arrives.
  serving.write(start_slow_recalculation(1) + "\n" +
                tool_call(3, "set_cell", R"~({"cell":"A2","input":"2"})~") + "\n");
  // Gives call 1 time to start. The cancellation of 3 is then sent before that of 1: the other way
  // round, 3 could begin as soon as 1 stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  serving.write(R"~({"method":"notifications/cancelled","params":{"requestId":3}})~"
                "\n"
                R"~({"method":"notifications/cancelled","params":{"requestId":1}})~"
                "\n" +
                tool_call(4, "get_cell", R"~({"cell":"A2"})~") + "\n");
  const std::vector<JsonValue> lines = serving.finish();
  ASSERT_EQ(lines.size(), 1U) << serving.output();
  EXPECT_EQ(lines[0]["id"], 4);
  // Request 3 would have put 2 in A2, so an empty cell shows that it did not run.
  EXPECT_EQ(JsonValue::parse(lines[0]["result"]["content"][0]["text"].get<std::string>())["value"],
            nullptr);
  expect_slow_book_kept();
}

TEST_F(HeadlessServer, BatchOfLargeReadsStopsAtTheReplyBudget) {
  JsonValue rows = JsonValue::array();
  for (int row = 0; row < 500; ++row) {
    JsonValue values = JsonValue::array();
    // Fills 500 by 20 cells with 0.5 up to 9999.5, about 70 kB of digits and commas per read. Some
    // 15 such reads reach 1 MiB, so 100 are far too many.
    for (int col = 0; col < 20; ++col) values.push_back(row * 20 + col + 0.5);
    rows.push_back(std::move(values));
  }
  ASSERT_TRUE(backend_->execute("range.setValues", JsonValue{{"range", "A1"}, {"values", rows}}));
  std::string batch = "[";
  for (int id = 1; id <= 100; ++id)
    batch += (id == 1 ? "" : ",") + tool_call(id, "read_range", R"~({"range":"A1:T500","max_cells":10000})~");
  std::istringstream in(batch + "]\n{\"id\":101,\"method\":\"ping\"}\n");
  std::ostringstream out;
  ASSERT_TRUE(mcp_serve(server_, in, out).has_value());

  const std::vector<JsonValue> lines = reply_lines(out.str());
  // One line for the whole batch and one for the ping sent after it.
  ASSERT_EQ(lines.size(), 2U);
  const JsonValue& replies = lines[0];
  ASSERT_EQ(replies.size(), 100U);
  // Counts the replies at the front that were delivered. The entry at this index is then the first
  // one that did not fit.
  std::size_t read = 0;
  while (read < replies.size() && replies[read].contains("result")) ++read;
  EXPECT_GT(read, 0U);
  EXPECT_LT(read, 20U);
  // The first line feed ends the batch's line, so its position is that line's length in bytes.
  // Beyond the budget, 200 bytes are allowed for each of the 100 entries, enough for the short
  // errors.
  EXPECT_LE(out.str().find('\n'), kBatchReplyBudgetBytes + 100 * 200);
  // This call did run and its reply was too large for what was left, so its message differs from
  // that of the calls after it, which were not started.
  EXPECT_EQ(replies[read]["error"]["message"],
            "the reply was left out: the batch's replies may hold 1 MiB in all; send this call "
            "alone");
  for (std::size_t i = read + 1; i < replies.size(); ++i) {
    SCOPED_TRACE(i);
    // Ids start at 1 and indexes at 0. Calls that were not run still get an entry, in the order
    // they were sent.
    EXPECT_EQ(replies[i]["id"], i + 1);
    EXPECT_EQ(replies[i]["error"]["code"], -32000);
    EXPECT_EQ(replies[i]["error"]["message"],
              "not run: the batch's replies already hold 1 MiB; send the rest in another batch");
  }
  // The server is still up.
  EXPECT_EQ(lines[1].dump(), R"~({"id":101,"jsonrpc":"2.0","result":{}})~");
}

TEST_F(HeadlessServer, BatchSharesTheRecalculationTimeLimit) {
  write_slow_book();
  // Set after the book is written, so the limit applies to the batch and not to its preparation.
  backend_->engine().recalc_budget.max_recalc_time = std::chrono::milliseconds(300);
  std::istringstream in("[" + start_slow_recalculation(1) + "," + start_slow_recalculation(2) + "," +
                        R"~({"id":3,"method":"ping"}])~" + "\n");
  std::ostringstream out;
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(mcp_serve(server_, in, out).has_value());
  // Two full recalculations would take about ten seconds. The limit is shared, so the second call
  // does not get another 0.3 seconds.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));

  const std::vector<JsonValue> lines = reply_lines(out.str());
  ASSERT_EQ(lines.size(), 1U);
  // The ping costs no recalculation, yet it is refused as well: once the time is spent, nothing
  // further in the batch is run.
  EXPECT_EQ(lines[0].dump(),
            R"~([{"error":{"code":-32000,"message":"stopped: the batch's time budget of 0.3 s is spent; the workbook was kept as it was"},"id":1,"jsonrpc":"2.0"},)~"
            R"~({"error":{"code":-32000,"message":"not run: the batch's time budget of 0.3 s is spent"},"id":2,"jsonrpc":"2.0"},)~"
            R"~({"error":{"code":-32000,"message":"not run: the batch's time budget of 0.3 s is spent"},"id":3,"jsonrpc":"2.0"}])~");
  expect_slow_book_kept();
}

}  // namespace
}  // namespace tabulon::mcp
