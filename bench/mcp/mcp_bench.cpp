// The MCP server at an agent's pace: 10,000 pings, each written to a pipe and its reply read
// back before the next (the server on its own thread, reading and writing pipes as it reads
// standard input and output), "tools/call" of read_range over 10,000 cells with the
// latency of each call (p50, p99), 1,000 small tool calls one after another (median), and a
// 100,000-cell range read page by page as an agent follows next_range.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <istream>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../support/check.hpp"
#include "tabulon/mcp/headless.hpp"
#include "tabulon/mcp/server.hpp"

namespace tabulon::mcp {
namespace {

using bench::abort_if;

engine::Engine new_engine() {
  engine::Engine engine;
  engine.new_workbook();
  return engine;
}

// Reads one line from a pipe through a buffer of its own.
class PipeLines {
 public:
  explicit PipeLines(int fd) : fd_(fd) {}
  bool next(std::string& line) {
    while (true) {
      if (const std::size_t end = buffer_.find('\n', start_); end != std::string::npos) {
        line.assign(buffer_, start_, end - start_);
        start_ = end + 1;
        return true;
      }
      buffer_.erase(0, start_);
      start_ = 0;
      char chunk[65'536];
      const ssize_t got = ::read(fd_, chunk, sizeof chunk);
      if (got <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;
};

void BM_Mcp_PingsThroughPipe(benchmark::State& state) {
  const auto pings = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int requests[2];
    int replies[2];
    abort_if(::pipe(requests) != 0 || ::pipe(replies) != 0, "pipes");
    std::thread server_thread([&] {
      __gnu_cxx::stdio_filebuf<char> in_buffer(requests[0], std::ios::in);
      __gnu_cxx::stdio_filebuf<char> out_buffer(replies[1], std::ios::out);
      std::istream in(&in_buffer);
      std::ostream out(&out_buffer);
      McpServer server{std::make_unique<HeadlessBackend>(new_engine())};
      abort_if(!mcp_serve(server, in, out).has_value(), "serve");
    });
    PipeLines lines(replies[0]);
    std::string reply;
    for (int i = 1; i <= pings; ++i) {
      const std::string request =
          "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(i) + ",\"method\":\"ping\"}\n";
      abort_if(::write(requests[1], request.data(), request.size()) !=
                   static_cast<ssize_t>(request.size()),
               "write");
      abort_if(!lines.next(reply), "reply");
      abort_if(reply != "{\"id\":" + std::to_string(i) + ",\"jsonrpc\":\"2.0\",\"result\":{}}",
               "ping reply");
    }
    ::close(requests[1]);
    server_thread.join();
    ::close(replies[0]);
  }
  state.SetItemsProcessed(state.iterations() * pings);
}
BENCHMARK(BM_Mcp_PingsThroughPipe)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_Mcp_ReadRange(benchmark::State& state) {
  const auto side = static_cast<int>(state.range(0));  // side x side cells
  McpServer server{std::make_unique<HeadlessBackend>(new_engine())};
  JsonValue rows = JsonValue::array();
  for (int r = 0; r < side; ++r) {
    JsonValue row = JsonValue::array();
    for (int c = 0; c < side; ++c)
      row.push_back(c % 3 == 0 ? JsonValue("t" + std::to_string(r)) : JsonValue(r * c + 0.5));
    rows.push_back(std::move(row));
  }
  const JsonValue write = {
      {"id", 1},
      {"method", "tools/call"},
      {"params", {{"name", "write_range"}, {"arguments", {{"range", "A1"}, {"values", rows}}}}}};
  abort_if(mcp_handle_message(server, write.dump())->find("\"isError\":false") == std::string::npos,
           "write");
  const std::string last_column(1, static_cast<char>('A' + (side - 1) / 26 - 1));
  const std::string corner = (side > 26 ? last_column : "") +
                             std::string(1, static_cast<char>('A' + (side - 1) % 26)) +
                             std::to_string(side);
  const std::string request =
      R"({"id":2,"method":"tools/call","params":{"name":"read_range","arguments":{"max_cells":1000000,"range":"A1:)" +
      corner + "\"}}}";
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto reply = mcp_handle_message(server, request);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    abort_if(!reply || reply->find("\"isError\":false") == std::string::npos, "read_range");
    benchmark::DoNotOptimize(reply);
  }
  std::ranges::sort(micros);
  const auto at = [&](double q) {
    return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_Mcp_ReadRange)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(2.0);

std::string tool_call(std::string_view name, const JsonValue& arguments) {
  return JsonValue{
      {"id", 1}, {"method", "tools/call"}, {"params", {{"name", name}, {"arguments", arguments}}}}
      .dump();
}

JsonValue tool_result(McpServer& server, const std::string& request) {
  const std::optional<std::string> reply = mcp_handle_message(server, request);
  abort_if(!reply, "reply");
  const JsonValue parsed = JsonValue::parse(*reply);
  abort_if(parsed["result"]["isError"] != false, "tool call");
  return JsonValue::parse(parsed["result"]["content"][0]["text"].get<std::string>());
}

// One tool call timed as the agent waits for it, its microseconds added to `into`.
void timed_call(McpServer& server, const std::string& request, std::vector<double>& into) {
  const auto start = std::chrono::steady_clock::now();
  const JsonValue answer = tool_result(server, request);
  into.push_back(
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  benchmark::DoNotOptimize(answer);
}

// What an agent does most: small calls, each answered before the next (set a cell, read it
// back, read a small range), with the median and 99th percentile of one call.
void BM_Mcp_SmallCalls(benchmark::State& state) {
  const auto calls = static_cast<int>(state.range(0));
  McpServer server{std::make_unique<HeadlessBackend>(new_engine())};
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(calls) * 4);
  for (auto _ : state) {
    for (int i = 0; i < calls; ++i) {
      const std::string cell = "B" + std::to_string(1 + i % 50);
      const std::string request = i % 3 == 0 ? tool_call("set_cell", {{"cell", cell}, {"input", i}})
                                  : i % 3 == 1 ? tool_call("get_cell", {{"cell", cell}})
                                               : tool_call("read_range", {{"range", "A1:C10"}});
      timed_call(server, request, micros);
    }
  }
  std::ranges::sort(micros);
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] =
      micros[static_cast<std::size_t>(0.99 * static_cast<double>(micros.size() - 1))];
  state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_Mcp_SmallCalls)->Arg(1'000)->Unit(benchmark::kMillisecond);

// The medians of one set_cell and of one get_cell, as the benchmark's counters.
void report_set_get_medians(benchmark::State& state, std::vector<double>& sets, std::vector<double>& gets) {
  std::ranges::sort(sets);
  std::ranges::sort(gets);
  state.counters["set_median_us"] = sets[sets.size() / 2];
  state.counters["get_median_us"] = gets[gets.size() / 2];
}

// Per iteration one set_cell and one get_cell of the cell `pick(i)` names, with the input it
// gives; the medians of each call.
template <class Pick>
void time_sets_and_gets(benchmark::State& state, McpServer& server, Pick pick) {
  std::vector<double> sets;
  std::vector<double> gets;
  int i = 0;
  for (auto _ : state) {
    const auto [cell, input] = pick(i++);
    timed_call(server, tool_call("set_cell", {{"cell", cell}, {"input", input}}), sets);
    timed_call(server, tool_call("get_cell", {{"cell", cell}}), gets);
  }
  report_set_get_medians(state, sets, gets);
}

// One-cell writes of long texts (1,000 characters, of words) and reads of them back, on a
// workbook of 20,000 rows of five such texts: a write costs about what a read does. Medians of
// one call.
void BM_Mcp_CallsOnLongTexts(benchmark::State& state) {
  const auto rows_count = static_cast<int>(state.range(0));
  McpServer server{std::make_unique<HeadlessBackend>(new_engine())};
  std::string words;
  while (words.size() < 990) words += " lorem ipsum";
  for (int first = 0; first < rows_count; first += 1000) {
    JsonValue rows = JsonValue::array();
    for (int r = first; r < std::min(first + 1000, rows_count); ++r) {
      JsonValue row = JsonValue::array();
      for (int c = 0; c < 5; ++c)
        row.push_back(std::to_string(r) + "-" + std::to_string(c) + words);
      rows.push_back(std::move(row));
    }
    tool_result(server,
                tool_call("write_range", {{"range", "A" + std::to_string(first + 1)}, {"values", rows}}));
  }
  time_sets_and_gets(state, server, [&](int i) {
    return std::pair{std::string(1, static_cast<char>('A' + i % 6)) + std::to_string(1 + (i * 37) % rows_count),
                     std::to_string(i) + words};
  });
}
BENCHMARK(BM_Mcp_CallsOnLongTexts)->Arg(20'000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// One-cell writes of short numbers and reads of them back on a large book of numbers (200,000
// rows of five): what a one-cell write costs beyond the write shows against the read beside
// it. Medians of one call.
void BM_Mcp_NumbersOnLargeBook(benchmark::State& state) {
  const auto rows_count = static_cast<int>(state.range(0));
  McpServer server{std::make_unique<HeadlessBackend>(new_engine())};
  for (int first = 0; first < rows_count; first += 10'000) {
    JsonValue rows = JsonValue::array();
    for (int r = first; r < std::min(first + 10'000, rows_count); ++r) {
      JsonValue row = JsonValue::array();
      for (int c = 0; c < 5; ++c) row.push_back(r * 5 + c + 0.5);
      rows.push_back(std::move(row));
    }
    tool_result(server,
                tool_call("write_range", {{"range", "A" + std::to_string(first + 1)}, {"values", rows}}));
  }
  time_sets_and_gets(state, server, [&](int i) {
    return std::pair{std::string(1, static_cast<char>('A' + i % 5)) + std::to_string(1 + (i * 7919) % rows_count),
                     std::to_string(i % 1000)};
  });
  state.counters["set/get"] = state.counters["set_median_us"] / state.counters["get_median_us"];
}
BENCHMARK(BM_Mcp_NumbersOnLargeBook)->Arg(200'000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// An evaluation of about five seconds (sixty SUMs of a 601 x 600 MAKEARRAY) cancelled after
// 100 ms, as a "notifications/cancelled" raises the flag: the milliseconds from the flag to
// the call's answer (median of the iterations).
void BM_Mcp_CancelledEvaluation(benchmark::State& state) {
  McpServer server{std::make_unique<HeadlessBackend>(new_engine())};
  std::atomic<bool> cancel{false};
  server.backend->use_cancel_flag(&cancel);
  std::string formula = "=0";
  for (int i = 0; i < 60; ++i) formula += "+SUM(MAKEARRAY(601,600,LAMBDA(r,c,r*c)))";
  const std::string request = tool_call("evaluate_formula", {{"formula", formula}});
  std::vector<double> stops;
  for (auto _ : state) {
    cancel = false;
    std::chrono::steady_clock::time_point answered;
    std::thread running([&] {
      abort_if(!mcp_handle_message(server, request), "reply");
      answered = std::chrono::steady_clock::now();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto raised = std::chrono::steady_clock::now();
    cancel = true;
    running.join();
    const double ms = std::chrono::duration<double, std::milli>(answered - raised).count();
    stops.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  server.backend->use_cancel_flag(nullptr);
  std::ranges::sort(stops);
  state.counters["stop_ms"] = stops[stops.size() / 2];
}
BENCHMARK(BM_Mcp_CancelledEvaluation)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

// A 100,000-cell range (1,000 rows of 100 numbers) read in pages of the default size, each
// page asked for with the last one's next_range; every cell is checked.
void BM_Mcp_ReadInPages(benchmark::State& state) {
  const auto cells = static_cast<int>(state.range(0));
  constexpr int kColumns = 100;
  const int rows_count = cells / kColumns;
  McpServer server{std::make_unique<HeadlessBackend>(new_engine())};
  JsonValue rows = JsonValue::array();
  for (int r = 0; r < rows_count; ++r) {
    JsonValue row = JsonValue::array();
    for (int c = 0; c < kColumns; ++c) row.push_back(r * kColumns + c + 0.25);
    rows.push_back(std::move(row));
  }
  tool_result(server, tool_call("write_range", {{"range", "A1"}, {"values", rows}}));
  int pages = 0;
  for (auto _ : state) {
    std::string range = "A1:CV" + std::to_string(rows_count);
    int read = 0;
    pages = 0;
    while (!range.empty()) {
      const JsonValue page = tool_result(server, tool_call("read_range", {{"range", range}}));
      ++pages;
      for (const JsonValue& row : page["values"]) {
        for (const JsonValue& value : row) {
          abort_if(value.get<double>() != read + 0.25, "cell value");
          ++read;
        }
      }
      range = page.contains("next_range") ? page["next_range"].get<std::string>() : std::string();
    }
    abort_if(read != cells, "cells read");
  }
  state.counters["pages"] = pages;
  state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_Mcp_ReadInPages)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::mcp
