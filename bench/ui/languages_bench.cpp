// The interface in another language: `tr` per call (a table hit, a miss, Japanese hits), a
// whole ribbon frame in Japanese against English, and start-up to the first drawn frame with
// the fonts each language needs. `tr` must not allocate: the counting allocator below aborts
// the run when a call does.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string_view>

#include "i18n/translations.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"

namespace {
std::atomic<std::size_t> g_allocations{0};
// Out of line, so the compiler does not pair the replaced operators' free with a new.
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }

namespace tabulon::ui {
namespace {

struct TrCase {
  Language language;
  std::string_view key, expected;
};
// A hit, a key one byte off one the table holds, and Japanese keys from the middle and the end
// of its list (the list's order once cost a lookup; the slots make every place alike).
const TrCase kTrCases[] = {
    {Language::German, "Page Layout|Orientation", "Seitenausrichtung"},
    {Language::German, "Page Layout|Orientatiom", "Orientatiom"},
    {Language::Japanese, "Insert Cut Cells", "\u5207\u308a\u53d6\u3063\u305f\u30bb\u30eb\u306e\u633f\u5165"},
    {Language::Japanese, "{n} years ago", "{n} \u5e74\u524d"},
};

void BM_Tr(benchmark::State& state) {
  const TrCase& c = kTrCases[state.range(0)];
  if (tr(c.language, c.key) != c.expected) std::abort();
  const std::size_t before = g_allocations.load();
  for (auto _ : state) {
    std::string_view key = c.key;
    benchmark::DoNotOptimize(key);
    benchmark::DoNotOptimize(tr(c.language, key));
  }
  if (g_allocations.load() != before) std::abort();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Tr)->ArgName("case")->DenseRange(0, 3)->Unit(benchmark::kNanosecond);

engine::Engine one_book() {
  engine::Engine engine;
  engine.new_workbook();
  return engine;
}

// The window's title bar and ribbon, Home tab, drawn in one toolkit frame, after the language
// was set and the fonts and atlas made for it.
void BM_RibbonFrame(benchmark::State& state) {
  const auto language = static_cast<Language>(state.range(0));
  HeadlessPlatform platform;
  App app(one_book(), HostCallbacks{});
  app.ui.language = language;
  app.ui.ribbon_tab = "Home";
  for (int i = 0; i < 6; ++i) platform.run_frame(app);
  if (!app.drew_last_frame()) std::abort();
  const auto frame = [&] {
    ImGui::NewFrame();
    title_bar_panel(app, platform);
    ribbon_panel(app);
    ImGui::Render();
  };
  for (auto _ : state) frame();
  if (tr("Home") != tr(language, "Home")) std::abort();  // the frames were drawn in the language
  // How many texts one frame looks up.
  static std::size_t looked_up = 0;
  looked_up = 0;
  set_key_recorder(+[](std::string_view) { ++looked_up; });
  frame();
  set_key_recorder(nullptr);
  state.counters["tr_calls"] = static_cast<double>(looked_up);
}
BENCHMARK(BM_RibbonFrame)->ArgName("language")->Arg(static_cast<int>(Language::English))
    ->Arg(static_cast<int>(Language::Japanese))->Unit(benchmark::kMicrosecond);

// From a new toolkit context and App to the end of the first drawn frame whose atlas holds
// the language's characters: the fonts read from the machine's folders, the atlas built.
void BM_StartToFirstDrawnFrame(benchmark::State& state) {
  const auto language = static_cast<Language>(state.range(0));
  for (auto _ : state) {
    HeadlessPlatform platform;
    App app(one_book(), HostCallbacks{});
    app.ui.language = language;
    int frames = 0;
    while (!app.drew_last_frame() && frames < 20) {
      platform.run_frame(app);
      ++frames;
    }
    if (!app.drew_last_frame()) std::abort();
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    state.counters["atlas_px"] = static_cast<double>(atlas.TexWidth) * atlas.TexHeight;
  }
}
BENCHMARK(BM_StartToFirstDrawnFrame)->ArgName("language")->Arg(static_cast<int>(Language::English))
    ->Arg(static_cast<int>(Language::Japanese))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::ui
