// How fast the window shows its first drawn frame, and what an idle window costs. Both need an
// X display:  LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" desktop_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "glfw/glfw_window.hpp"

namespace {

using Clock = std::chrono::steady_clock;

bool has_display(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return true;
  state.SkipWithError("needs an X display (run under xvfb-run)");
  return false;
}

// From building the engine and the App to the end of the first frame that drew the window:
// window, OpenGL context, renderer, fonts and two frames.
void BM_StartToFirstDrawnFrame(benchmark::State& state) {
  if (!has_display(state)) return;
  using namespace tabulon;
  for (auto _ : state) {
    const auto start = Clock::now();
    engine::Engine engine;
    engine.new_workbook();
    shell::AppSlot slot{std::make_unique<ui::App>(std::move(engine), ui::HostCallbacks{}), std::nullopt};
    shell::WindowOptions options;
    options.icon = shell::program_icon();
    double seconds = -1.0;
    const auto result = shell::run_glfw_event_loop(options, slot, [&](ui::App& app, shell::GlfwPlatform& platform) {
      if (seconds < 0.0 && app.drew_last_frame()) {
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        platform.close();
      }
    });
    if (!result || seconds < 0.0) {
      const std::string why = (result ? std::string("the window did not draw") : result.error().description) + " (run " + std::to_string(state.iterations()) + ")";
      state.SkipWithError(why.c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_StartToFirstDrawnFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Process start up to the version line: what the in-process measure above leaves out.
void BM_ProcessStartToVersion(benchmark::State& state) {
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      execl(TABULON_EXE, TABULON_EXE, "-V", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("tabulon -V failed");
  }
}
BENCHMARK(BM_ProcessStartToVersion)->Iterations(20)->Unit(benchmark::kMillisecond);

// User plus system CPU seconds of the process so far, from /proc.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream read;
  read << stat.rdbuf();
  const std::string text = read.str();
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The program started for real, left alone for 10 s after it settled: it should wait for events.
void BM_IdleWindowCpu(benchmark::State& state) {
  if (!has_display(state)) return;
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("TABULON_NO_PREFS", "1", 1);
      setenv("TABULON_LOG", "off", 1);
      execl(TABULON_EXE, TABULON_EXE, static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double before = cpu_seconds(pid);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double idle = cpu_seconds(pid) - before;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    state.SetIterationTime(10.0);
    state.counters["cpu_s_in_10s"] = idle;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("tabulon did not close on SIGTERM");
  }
}
BENCHMARK(BM_IdleWindowCpu)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
