// The ribbon's cost per frame, headless: the strip and the card with forty icons beside them,
// and the icon painter alone with every kind at the large buttons' 30 points.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "icons/icons.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/panels.hpp"
#include "widgets/combo_popup.hpp"

namespace tabulon::ui {
namespace {

template <class Draw>
void one_frame(Draw draw) {
  ImGui::NewFrame();
  draw();
  ImGui::Render();
}

void paint_icons(std::size_t count) {
  ImGui::SetNextWindowPos(ImVec2(0.0f, 300.0f));
  ImGui::SetNextWindowSize(ImVec2(1400.0f, 400.0f));
  ImGui::Begin("icons", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  for (std::size_t i = 0; i < count; ++i) {
    const float x = 10.0f + static_cast<float>(i % 40) * 34.0f, y = 310.0f + static_cast<float>(i / 40) * 34.0f;
    paint_icon(draw, ImVec2(x, y), ImVec2(x + 30.0f, y + 30.0f), static_cast<IconKind>(i % kIconKindCount),
               IM_COL32(5, 60, 53, 255));
  }
  ImGui::End();
}

struct Window {
  Window() : app(engine_of_one_book(), HostCallbacks{}) {
    platform.run_frame(app);
    platform.run_frame(app);
    if (!app.drew_last_frame()) std::abort();
  }
  static engine::Engine engine_of_one_book() {
    engine::Engine engine;
    engine.new_workbook();
    return engine;
  }
  HeadlessPlatform platform;
  App app;
};

void BM_Ribbon_StripCardAndFortyIcons(benchmark::State& state) {
  Window w;
  for (auto _ : state) {
    one_frame([&] {
      title_bar_panel(w.app, w.platform);  // the band the ribbon takes its place in
      ribbon_panel(w.app);
      paint_icons(40);
    });
  }
}
BENCHMARK(BM_Ribbon_StripCardAndFortyIcons)->Unit(benchmark::kMicrosecond);

void BM_Ribbon_EveryIconAt30Points(benchmark::State& state) {
  Window w;
  for (auto _ : state) one_frame([] { paint_icons(kIconKindCount); });
}
BENCHMARK(BM_Ribbon_EveryIconAt30Points)->Unit(benchmark::kMicrosecond);

// The Home tab's body on its own: every group, its toggles reading the active cell's style.
void BM_Ribbon_HomeTab(benchmark::State& state) {
  Window w;
  w.app.ui.ribbon_tab = "Home";
  for (auto _ : state) one_frame([&] { ribbon_panel(w.app); });
}
BENCHMARK(BM_Ribbon_HomeTab)->Unit(benchmark::kMicrosecond);

// One keystroke in the font combo's filter over 500 installed family names.
void BM_FilterPopup_OneKeystroke(benchmark::State& state) {
  std::vector<std::string> names;
  for (int i = 0; i < state.range(0); ++i) names.push_back("Family Ärger Sans " + std::to_string(i) + " Condensed");
  names.back() = "Garamond";
  for (auto _ : state) {
    const std::vector<std::size_t> matches = filtered_entries(names, "gar");
    if (matches.empty()) std::abort();
    benchmark::DoNotOptimize(matches.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FilterPopup_OneKeystroke)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::ui
