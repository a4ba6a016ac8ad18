// The control channel against the real program: round trips to an idle window, a screenshot,
// and the memory eight clients sending maximal lines cost. Needs an X display:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" desktop_bench
//     --benchmark_filter='BM_(CellGetRoundTrips|CellSetGetRoundTrips|EightMaximalLines|Screenshot|CancelledEvaluation|McpConnectCancel)'
#include <arpa/inet.h>
#include <fcntl.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "../support/paths.hpp"
#include "tabulon/control/client.hpp"
#include "tabulon/control/protocol.hpp"
#include "tabulon/control/token.hpp"
#include "tabulon/ui/control.hpp"
#include "tabulon/ui/png.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// A cancel's two times per round, from the raised cancel: when the work stopped and when the
// next call was answered; reported as medians and the worst.
struct CancelTimes {
  std::vector<double> stops, nexts;

  void add(benchmark::State& state, Clock::time_point raised, Clock::time_point stopped, Clock::time_point answered) {
    stops.push_back(std::chrono::duration<double, std::milli>(stopped - raised).count());
    nexts.push_back(std::chrono::duration<double, std::milli>(answered - raised).count());
    state.SetIterationTime(std::chrono::duration<double>(answered - raised).count());
  }
  void report(benchmark::State& state) {
    if (stops.empty()) return;
    std::sort(stops.begin(), stops.end());
    std::sort(nexts.begin(), nexts.end());
    state.counters["stop_ms"] = stops[stops.size() / 2];
    state.counters["next_ms"] = nexts[nexts.size() / 2];
    state.counters["worst_stop_ms"] = stops.back();
    state.counters["worst_next_ms"] = nexts.back();
  }
};
using tabulon::control::JsonValue;

// The program with its control channel on a port the system picks, preferences in a folder
// of its own; the port is read from the listening line on standard error.
class Program {
 public:
  Program() {
    folder_ = std::filesystem::temp_directory_path() / ("tabulon_control_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return;
    const std::string exe = tabulon::bench::beside_program(TABULON_EXE);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipe_fds[1], STDERR_FILENO);
      ::close(pipe_fds[0]);
      ::setenv("APPDATA", folder_.c_str(), 1);
      ::unsetenv("TABULON_NO_PREFS");
      ::execl(exe.c_str(), exe.c_str(), "--control", "0", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    std::string seen;
    char buffer[4096];
    const std::regex listening("control channel listening on 127\\.0\\.0\\.1:(\\d+)");
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
      std::smatch match;
      if (std::regex_search(seen, match, listening) && seen.find("graphics: running on OpenGL") != std::string::npos) {
        port_ = static_cast<std::uint16_t>(std::stoi(match[1]));
        break;
      }
    }
    // Keep reading the log so the program never blocks on a full pipe.
    std::thread([fd = pipe_fds[0]] {
      char sink[4096];
      while (::read(fd, sink, sizeof sink) > 0) {
      }
      ::close(fd);
    }).detach();
    ::setenv("APPDATA", folder_.c_str(), 1);  // where the client finds the token
    ::unsetenv("TABULON_NO_PREFS");
  }
  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  [[nodiscard]] std::uint16_t port() const { return port_; }
  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  std::filesystem::path folder_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

// Kilobytes of a /proc/PID/status line ("VmHWM", "VmRSS").
long status_kb(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(key + ":")) return std::stol(line.substr(key.size() + 1));
  return -1;
}

bool ready(benchmark::State& state, const Program& program) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs an X display (run under xvfb-run)");
    return false;
  }
  if (program.port() == 0) {
    state.SkipWithError("the program did not start its control channel");
    return false;
  }
  return true;
}

// The started program's connection; null, the case skipped, when either is not to be had.
std::unique_ptr<tabulon::control::Client> connected(benchmark::State& state, const Program& program) {
  if (!ready(state, program)) return nullptr;
  auto client = tabulon::control::Client::connect(program.address());
  if (!client) {
    state.SkipWithError(client.error().c_str());
    return nullptr;
  }
  return std::move(*client);
}

// 1,000 cell.get round trips to an idle window, one connection: p50 and p99 in milliseconds.
void BM_CellGetRoundTrips(benchmark::State& state) {
  Program program;
  const std::unique_ptr<tabulon::control::Client> client = connected(state, program);
  if (!client) return;
  std::vector<double> ms;
  for (auto _ : state) {
    ms.clear();
    const auto start = Clock::now();
    for (int i = 0; i < 1000; ++i) {
      const auto t0 = Clock::now();
      auto got = client->call("cell.get", JsonValue{{"cell", "A1"}});
      if (!got) {
        state.SkipWithError(got.error().c_str());
        return;
      }
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
}
BENCHMARK(BM_CellGetRoundTrips)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// 500 one-cell writes of short numbers, each followed by a read of the cell, on one connection
// to a window showing 100,000 rows of five numbers: medians of each, in milliseconds (what an
// agent's set_cell and get_cell wait for through `mcp --connect`, less the MCP server's part).
void BM_CellSetGetRoundTrips(benchmark::State& state) {
  Program program;
  const std::unique_ptr<tabulon::control::Client> client = connected(state, program);
  if (!client) return;
  for (int first = 0; first < 100'000; first += 10'000) {
    JsonValue rows = JsonValue::array();
    for (int r = first; r < first + 10'000; ++r) rows.push_back(JsonValue{r + 0.5, r + 1.5, r + 2.5, r + 3.5, r + 4.5});
    if (!client->call("range.setValues", JsonValue{{"range", "A" + std::to_string(first + 1)}, {"values", rows}})) {
      state.SkipWithError("the book could not be written");
      (void)client->call("app.quit", JsonValue{{"force", true}});
      return;
    }
  }
  std::vector<double> sets;
  std::vector<double> gets;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int i = 0; i < 500; ++i) {
      const std::string cell = std::string(1, static_cast<char>('A' + i % 5)) + std::to_string(1 + (i * 7919) % 100'000);
      const auto t0 = Clock::now();
      const bool set = client->call("cell.set", JsonValue{{"cell", cell}, {"input", std::to_string(i)}}).has_value();
      const auto t1 = Clock::now();
      const bool got = client->call("cell.get", JsonValue{{"cell", cell}}).has_value();
      gets.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t1).count());
      sets.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      if (!set || !got) {
        state.SkipWithError("a call failed");
        (void)client->call("app.quit", JsonValue{{"force", true}});
        return;
      }
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  // The book was changed: the window would ask to keep it instead of ending.
  (void)client->call("app.quit", JsonValue{{"force", true}});
  std::sort(sets.begin(), sets.end());
  std::sort(gets.begin(), gets.end());
  state.counters["set_ms"] = sets[sets.size() / 2];
  state.counters["get_ms"] = gets[gets.size() / 2];
  state.counters["set/get"] = sets[sets.size() / 2] / gets[gets.size() / 2];
}
BENCHMARK(BM_CellSetGetRoundTrips)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// One screenshot of a 1440 × 900 window, from the request to the base64 PNG in the reply.
void BM_Screenshot1440x900(benchmark::State& state) {
  Program program;
  if (!ready(state, program)) return;
  auto client = tabulon::control::Client::connect(program.address());
  if (!client || !(*client)->call("ui.inspect", JsonValue::object())) {
    state.SkipWithError("no connection");
    return;
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    auto shot = (*client)->call("ui.screenshot", JsonValue::object());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!shot || (*shot)["width"] != 1440) {
      state.SkipWithError(shot ? "the picture is not 1440 wide" : shot.error().c_str());
      return;
    }
  }
}
BENCHMARK(BM_Screenshot1440x900)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The encoding part of a screenshot reply: a 1440 × 900 picture of a grid to base64 PNG.
void BM_ScreenshotReplyEncode(benchmark::State& state) {
  tabulon::ui::Image image;
  image.width = 1440;
  image.height = 900;
  image.rgba.assign(static_cast<std::size_t>(1440) * 900 * 4, 0xF0);
  for (int y = 0; y < 900; y += 20)
    for (int x = 0; x < 1440; ++x) image.rgba[(static_cast<std::size_t>(y) * 1440 + x) * 4] = 0x80;
  for (auto _ : state) benchmark::DoNotOptimize(tabulon::ui::screenshot_reply(image, std::nullopt));
}
BENCHMARK(BM_ScreenshotReplyEncode)->Unit(benchmark::kMillisecond);

// Eight clients at once, each sending a line of the largest size (64 MiB of padding around a
// request): the program's peak resident memory above what it held before, in MB.
void BM_EightMaximalLines(benchmark::State& state) {
  Program program;
  if (!ready(state, program)) return;
  const long before_kb = status_kb(program.pid(), "VmRSS");
  const std::optional<std::string> token = tabulon::control::find_token(program.port());
  std::string line = R"({"method":"cell.get","params":{"cell":"A1"},"token":")" + token.value_or("") + "\"}";
  line.insert(0, tabulon::control::kMaxLineBytes - line.size(), ' ');
  line += '\n';
  for (auto _ : state) {
    std::vector<std::thread> clients;
    std::atomic<int> answered{0};
    for (int i = 0; i < 8; ++i) {
      clients.emplace_back([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(program.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
        std::string_view rest = line;
        while (!rest.empty()) {
          const ssize_t n = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
          if (n <= 0) break;
          rest.remove_prefix(static_cast<std::size_t>(n));
        }
        char reply[256];
        if (::recv(fd, reply, sizeof reply, 0) > 0) ++answered;
        ::close(fd);
      });
    }
    for (std::thread& client : clients) client.join();
    if (answered != 8) state.SkipWithError("not every client was answered");
  }
  const long peak_kb = status_kb(program.pid(), "VmHWM");
  state.counters["peak_above_start_MB"] = static_cast<double>(peak_kb - before_kb) / 1024.0;
  state.counters["bound_MB"] = (8.0 * 67'108'864.0 + 50e6) / 1'048'576.0;
}
BENCHMARK(BM_EightMaximalLines)->Iterations(1)->Unit(benchmark::kMillisecond);

// A call cancelled as `tabulon-cli mcp --connect` cancels one: an evaluation of about five
// seconds in the window, its client's cancel flag raised after 300 ms. stop_ms: from the
// flag to the call's end (the window heard `engine.cancel` and answered the stopped call);
// next_ms: from the flag to the answer of the next call on the same connection. Medians.
void BM_CancelledEvaluation(benchmark::State& state) {
  Program program;
  if (!ready(state, program)) return;
  auto client = tabulon::control::Client::connect(program.address());
  if (!client || !(*client)->call("formulas.evaluate", JsonValue{{"formula", "=1+1"}})) {
    state.SkipWithError("no connection");
    return;
  }
  std::string formula = "=0";
  for (int i = 0; i < 60; ++i) formula += "+SUM(MAKEARRAY(601,600,LAMBDA(r,c,r*c)))";
  std::atomic<bool> cancel{false};
  (*client)->set_cancel_flag(&cancel);
  CancelTimes times;
  for (auto _ : state) {
    cancel = false;
    Clock::time_point ended;
    bool refused = false;
    std::thread running([&] {
      refused = !(*client)->call("formulas.evaluate", JsonValue{{"formula", formula}});
      ended = Clock::now();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto raised = Clock::now();
    cancel = true;
    running.join();
    cancel = false;
    auto next = (*client)->call("formulas.evaluate", JsonValue{{"formula", "=1+1"}});
    const auto answered = Clock::now();
    if (!refused || !next) {
      state.SkipWithError(!refused ? "the evaluation was not cancelled" : next.error().c_str());
      return;
    }
    times.add(state, raised, ended, answered);
  }
  times.report(state);
}
BENCHMARK(BM_CancelledEvaluation)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// `tabulon-cli mcp --connect PORT` as an agent runs it: a process of its own, the protocol on
// its standard input and output, its error output dropped.
class McpProcess {
 public:
  explicit McpProcess(std::uint16_t port) {
    int to_child[2];
    int from_child[2];
    if (::pipe(to_child) != 0) return;
    if (::pipe(from_child) != 0) {
      ::close(to_child[0]);
      ::close(to_child[1]);
      return;
    }
    const std::string exe = tabulon::bench::beside_program(TABULON_CLI_EXE);
    const std::string port_text = std::to_string(port);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(to_child[0], STDIN_FILENO);
      ::dup2(from_child[1], STDOUT_FILENO);
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, STDERR_FILENO);
      ::close(to_child[1]);
      ::close(from_child[0]);
      ::execl(exe.c_str(), exe.c_str(), "mcp", "--connect", port_text.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
  }
  ~McpProcess() {
    if (in_ >= 0) ::close(in_);  // the end of its input ends the server
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    if (out_ >= 0) ::close(out_);
  }
  McpProcess(const McpProcess&) = delete;
  McpProcess& operator=(const McpProcess&) = delete;

  bool send(const JsonValue& message) {
    const std::string line = message.dump() + "\n";
    return ::write(in_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  }
  /// The next line that answers a request (progress and other notifications are passed).
  std::optional<JsonValue> answer() {
    while (true) {
      std::size_t end;
      while ((end = buffer_.find('\n')) == std::string::npos) {
        char chunk[65'536];
        const ssize_t got = ::read(out_, chunk, sizeof chunk);
        if (got <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<std::size_t>(got));
      }
      JsonValue line = JsonValue::parse(buffer_.substr(0, end), nullptr, false);
      buffer_.erase(0, end + 1);
      if (line.is_object() && line.contains("id")) return line;
    }
  }
  /// A request and its answer; none when the server did not answer it.
  std::optional<JsonValue> request(int id, std::string_view method, JsonValue params) {
    if (!send(JsonValue{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}}))
      return std::nullopt;
    std::optional<JsonValue> got = answer();
    if (!got || (*got)["id"] != id) return std::nullopt;
    return got;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};

// A tool call cancelled as an agent cancels one through `tabulon-cli mcp --connect`: an
// evaluation of about five seconds in the window, "notifications/cancelled" sent after
// 300 ms and, at once after it, a ping and a get_cell. A cancelled request gets no answer,
// and the server answers one line at a time, so the ping's answer comes once the window has
// stopped the work and answered the server. stop_ms: from the cancel to the ping's answer;
// next_ms: to the get_cell's answer, which the window gives. Medians.
void BM_McpConnectCancel(benchmark::State& state) {
  Program program;
  if (!ready(state, program)) return;
  McpProcess mcp(program.port());
  int id = 1;
  if (!mcp.request(id++, "initialize",
                   JsonValue{{"protocolVersion", "2025-06-18"},
                             {"capabilities", JsonValue::object()},
                             {"clientInfo", {{"name", "bench"}, {"version", "1"}}}}) ||
      !mcp.send(JsonValue{{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}})) {
    state.SkipWithError("the MCP server did not start");
    return;
  }
  const auto tool = [](std::string_view name, JsonValue arguments) {
    return JsonValue{{"name", name}, {"arguments", std::move(arguments)}};
  };
  std::string formula = "=0";
  for (int i = 0; i < 60; ++i) formula += "+SUM(MAKEARRAY(601,600,LAMBDA(r,c,r*c)))";
  CancelTimes times;
  // A user cancels in a window that has been up a while: the start-up work of its first
  // second (a call then can wait some 100 ms) is not what this measures.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  for (auto _ : state) {
    const int call = id++;
    if (!mcp.send(JsonValue{{"jsonrpc", "2.0"},
                            {"id", call},
                            {"method", "tools/call"},
                            {"params", tool("evaluate_formula", {{"formula", formula}})}})) {
      state.SkipWithError("the call could not be sent");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto raised = Clock::now();
    const int ping = id++;
    const int get = id++;
    const bool sent =
        mcp.send(JsonValue{{"jsonrpc", "2.0"}, {"method", "notifications/cancelled"}, {"params", {{"requestId", call}}}}) &&
        mcp.send(JsonValue{{"jsonrpc", "2.0"}, {"id", ping}, {"method", "ping"}}) &&
        mcp.send(JsonValue{{"jsonrpc", "2.0"},
                           {"id", get},
                           {"method", "tools/call"},
                           {"params", tool("get_cell", {{"cell", "A1"}})}});
    const std::optional<JsonValue> pinged = sent ? mcp.answer() : std::nullopt;
    const auto stopped = Clock::now();
    const std::optional<JsonValue> got = pinged ? mcp.answer() : std::nullopt;
    const auto answered = Clock::now();
    if (!pinged || (*pinged)["id"] != ping) {
      state.SkipWithError(pinged ? "the cancelled call was answered" : "no answer to the ping");
      return;
    }
    if (!got || (*got)["id"] != get || (*got)["result"]["isError"] != false) {
      state.SkipWithError("the call after the cancel failed");
      return;
    }
    times.add(state, raised, stopped, answered);
  }
  times.report(state);
}
BENCHMARK(BM_McpConnectCancel)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace
