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

#include "../support/paths.hpp"
#include "glfw/glfw_window.hpp"
#include "host/desktop_host.hpp"
#include "run_while_pumping.hpp"

namespace {

using Clock = std::chrono::steady_clock;

bool has_display(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return true;
  state.SkipWithError("needs an X display (run under xvfb-run)");
  return false;
}

// From building the engine and the App to the end of the first frame that drew the window:
// window, OpenGL context, renderer, fonts and two frames; in English and in Japanese, whose
// fonts and atlas are the largest.
void BM_StartToFirstDrawnFrame(benchmark::State& state) {
  if (!has_display(state)) return;
  using namespace tabulon;
  const auto language = static_cast<ui::Language>(state.range(0));
  for (auto _ : state) {
    const auto start = Clock::now();
    engine::Engine engine;
    engine.new_workbook();
    shell::AppSlot slot{std::make_unique<ui::App>(std::move(engine), ui::HostCallbacks{}), std::nullopt};
    slot.app->ui.language = language;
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
BENCHMARK(BM_StartToFirstDrawnFrame)->ArgName("language")->Arg(static_cast<int>(tabulon::ui::Language::English))
    ->Arg(static_cast<int>(tabulon::ui::Language::Japanese))->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Process start up to the version line: what the in-process measure above leaves out.
void BM_ProcessStartToVersion(benchmark::State& state) {
  const std::string exe = tabulon::bench::beside_program(TABULON_EXE);
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      execl(exe.c_str(), exe.c_str(), "-V", static_cast<char*>(nullptr));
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
  const std::string exe = tabulon::bench::beside_program(TABULON_EXE);
  for (auto _ : state) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("TABULON_NO_PREFS", "1", 1);
      setenv("TABULON_LOG", "off", 1);
      execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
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

// A copied block as HTML of `size` bytes put on the clipboard, then read back by another
// program (xclip, which fetches it in increments while we pump GTK's events).
void BM_Clipboard_HtmlCopyReadBack(benchmark::State& state) {
  if (!has_display(state)) return;
  auto gtk = tabulon::shell::GtkServices::start();
  if (!gtk) {
    state.SkipWithError("GTK did not start");
    return;
  }
  const auto size = static_cast<std::size_t>(state.range(0));
  std::string html = "<table>";
  while (html.size() + 40 < size) html += "<tr><td>12345.678</td><td>text</td></tr>";
  html += "</table>";
  for (auto _ : state) {
    if (gtk->set_clipboard(html, "x")) {
      state.SkipWithError("the clipboard could not be taken");
      return;
    }
    const auto back = tabulon::shell::testing::run_while_pumping(
        *gtk, {"xclip", "-selection", "clipboard", "-t", "text/html", "-o"});
    if (!back || *back != html) {
      state.SkipWithError("the HTML did not come back whole");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}
BENCHMARK(BM_Clipboard_HtmlCopyReadBack)->Arg(16 << 20)->Iterations(5)->Unit(benchmark::kMillisecond);

// One pass of the event loop's host pump while we own the clipboard and nobody asks for it.
void BM_GtkPump_OwningClipboard(benchmark::State& state) {
  if (!has_display(state)) return;
  auto gtk = tabulon::shell::GtkServices::start();
  if (!gtk || gtk->set_clipboard("<p>x</p>", "x")) {
    state.SkipWithError("GTK did not start");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(gtk->pump());
}
BENCHMARK(BM_GtkPump_OwningClipboard)->Unit(benchmark::kMicrosecond);

}  // namespace
