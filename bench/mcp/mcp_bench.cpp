// The MCP server at an agent's pace: 10,000 pings, each written to a pipe and its reply read
// back before the next (the server on its own thread, reading and writing pipes as it reads
// standard input and output), and "tools/call" of read_range over 10,000 cells with the
// latency of each call (p50, p99).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <istream>
#include <ostream>
#include <string>
#include <thread>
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
      R"({"id":2,"method":"tools/call","params":{"name":"read_range","arguments":{"range":"A1:)" +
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

}  // namespace
}  // namespace tabulon::mcp
