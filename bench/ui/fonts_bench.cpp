// Building the fonts of an English interface from the machine's font folders: reading the
// faces, and the atlas the first frame draws with (the interface families and the cell
// family), as the program does at start.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdlib>

#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

void BM_Fonts_Install(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(install_fonts(Language::English, {}));
}
BENCHMARK(BM_Fonts_Install)->Unit(benchmark::kMillisecond);

// install, hand over, build the atlas; then the cell family joins as the first grid frame
// asks for it.
void BM_Fonts_EnglishInterfaceBuilt(benchmark::State& state) {
  HeadlessPlatform platform;  // the toolkit context
  for (auto _ : state) {
    ImGui::GetIO().Fonts->Clear();  // a fresh start, not a rebuild of the last atlas
    set_fonts(install_fonts(Language::English, {}));
    if (!ImGui::GetIO().Fonts->Build()) std::abort();
    benchmark::DoNotOptimize(text_width("cell", 14.67f, "Total"));
    if (refresh_fonts() && !ImGui::GetIO().Fonts->Build()) std::abort();
  }
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  state.counters["atlas_px"] = static_cast<double>(atlas.TexWidth) * atlas.TexHeight;
  state.counters["glyphs"] = [&] {
    double glyphs = 0;
    for (ImFont* font : atlas.Fonts) glyphs += font->Glyphs.Size;
    return glyphs;
  }();
}
BENCHMARK(BM_Fonts_EnglishInterfaceBuilt)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::ui
