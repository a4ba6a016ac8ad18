// The ribbon's cost per frame, headless: the strip and the card with forty icons beside them,
// the icon painter alone with every kind at the large buttons' 30 points, and the drop-downs.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "icons/icons.hpp"
#include "panes/popup_lists.hpp"
#include "ribbon/home_menus.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"
#include "tabulon/ui/panels.hpp"
#include "widgets/combo_popup.hpp"

namespace tabulon::ui::ribbon_bench {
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

// The Insert, Draw, Page Layout and Data bodies, each in the ribbon's card; the Page Layout
// checkboxes read the active sheet, the pens the engine's ink.
void BM_Ribbon_OtherTab(benchmark::State& state, const char* tab) {
  Window w;
  w.app.ui.ribbon_tab = tab;
  for (auto _ : state) one_frame([&] { ribbon_panel(w.app); });
}
BENCHMARK_CAPTURE(BM_Ribbon_OtherTab, Insert, "Insert")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ribbon_OtherTab, Draw, "Draw")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ribbon_OtherTab, PageLayout, "Page Layout")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Ribbon_OtherTab, Data, "Data")->Unit(benchmark::kMicrosecond);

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

// A drop-down opened and drawn in one frame, closed at its end so that the next opens it again:
// the frame a click on its button pays, and after it the frames while it stays open.
struct DropDown {
  const char* name;
  void (*draw)(App&);
};
constexpr DropDown kDropDowns[] = {
    {"conditionalFormatting", ribbon::conditional_formatting_menu},
    {"highlightRules", ribbon::cf_highlight_rules},
    {"borders", ribbon::borders_menu},
    {"format", ribbon::format_menu},
    {"paste", ribbon::paste_menu},
    {"findSelect", ribbon::find_select_menu},
    {"symbols", ribbon::symbol_menu},
};

void draw_drop_down(App& app, const DropDown& drop_down, bool reopen) {
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
  ImGui::SetNextWindowSize(ImVec2(1400.0f, 800.0f));
  ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
  if (reopen || !ImGui::IsPopupOpen("drop_down")) ImGui::OpenPopup("drop_down");
  if (ImGui::BeginPopup("drop_down")) {
    drop_down.draw(app);
    if (reopen) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  } else {
    std::abort();
  }
  ImGui::End();
}

void BM_Ribbon_DropDownOpened(benchmark::State& state) {
  Window w;
  const DropDown& drop_down = kDropDowns[state.range(0)];
  state.SetLabel(drop_down.name);
  for (auto _ : state) one_frame([&] { draw_drop_down(w.app, drop_down, true); });
}
BENCHMARK(BM_Ribbon_DropDownOpened)->DenseRange(0, std::size(kDropDowns) - 1)->Unit(benchmark::kMicrosecond);

void BM_Ribbon_DropDownKeptOpen(benchmark::State& state) {
  Window w;
  const DropDown& drop_down = kDropDowns[state.range(0)];
  state.SetLabel(drop_down.name);
  for (auto _ : state) one_frame([&] { draw_drop_down(w.app, drop_down, false); });
}
BENCHMARK(BM_Ribbon_DropDownKeptOpen)->DenseRange(0, std::size(kDropDowns) - 1)->Unit(benchmark::kMicrosecond);

// The View, Review, Formulas and Automate tabs' bodies, each in its card, read afresh each frame.
constexpr const char* kFixedTabs[] = {"View", "Review", "Formulas", "Automate"};

void BM_Ribbon_FixedTab(benchmark::State& state) {
  Window w;
  w.app.ui.ribbon_tab = kFixedTabs[state.range(0)];
  state.SetLabel(kFixedTabs[state.range(0)]);
  for (auto _ : state) one_frame([&] { ribbon_panel(w.app); });
}
BENCHMARK(BM_Ribbon_FixedTab)->DenseRange(0, std::size(kFixedTabs) - 1)->Unit(benchmark::kMicrosecond);

// A function-library list opened: the catalogue filtered to the category, one button each.
constexpr const char* kCategories[] = {"Statistical", "MathTrig", "Text"};

void BM_Ribbon_FunctionListOpened(benchmark::State& state) {
  Window w;
  const char* category = kCategories[state.range(0)];
  state.SetLabel(std::string(category) + ", " + std::to_string(category_functions(w.app, category).size()) + " functions");
  for (auto _ : state) {
    one_frame([&] {
      ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
      ImGui::SetNextWindowSize(ImVec2(1400.0f, 800.0f));
      ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
      ImGui::OpenPopup("drop_down");
      ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(1e9f, 420.0f));
      if (!ImGui::BeginPopup("drop_down")) std::abort();
      function_category_menu(w.app, category);
      ImGui::CloseCurrentPopup();
      ImGui::EndPopup();
      ImGui::End();
    });
  }
}
BENCHMARK(BM_Ribbon_FunctionListOpened)->DenseRange(0, std::size(kCategories) - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::ui::ribbon_bench
