// The cell editor's work per keystroke in a long formula (the coloured references, the
// function suggestions and the argument hint), and the column scan of the value proposal over
// its whole reach of 10,000 cells.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "editor/autocomplete.hpp"
#include "editor/edit_box.hpp"
#include "editor/formula_text.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

// A formula of about 2,000 characters: a SUM over many references and small calls.
std::string long_formula() {
  std::string text = "=SUM(";
  for (int i = 1; text.size() < 1990; ++i)
    text += "A" + std::to_string(i) + "*$B$" + std::to_string(i) + "+MAX(C" + std::to_string(i) + ",2),";
  return text;
}

void BM_Editor_KeystrokeInLongFormula(benchmark::State& state) {
  engine::Engine engine;
  engine.new_workbook();
  App app(std::move(engine), HostCallbacks{});
  const std::string base = long_formula();
  app.editing.cell_edit = Editor::make(0, core::CellRef{0, 0}, base + "su", true, false);
  Editor& editor = *app.editing.cell_edit;
  bool flip = false;
  for (auto _ : state) {
    // Typing a letter, or taking it back: the word before the caret is "su" or "sum".
    editor.text = flip ? base + "su" : base + "sum";
    editor.caret = character_count(editor.text);
    after_user_change(app, editor);
    const std::vector<HighlightRef> refs = highlight_references(editor.text);
    benchmark::DoNotOptimize(refs.data());
    if (const auto context = editor.call_context())
      if (const auto signature = function_signature(context->name, editor.semicolons))
        benchmark::DoNotOptimize(signature_hint(*signature, context->argument, editor.semicolons).size());
    flip = !flip;
  }
  if (editor.suggestions.empty() || highlight_references(editor.text).size() < 100) std::abort();
  state.SetLabel(std::to_string(base.size()) + " characters");
}
BENCHMARK(BM_Editor_KeystrokeInLongFormula)->Unit(benchmark::kMicrosecond);

void BM_Editor_ColumnScanOverItsReach(benchmark::State& state) {
  model::Sheet sheet("Sheet1");
  constexpr std::uint32_t kRow = 6000;
  // Texts that never match, 5,000 above and 5,000 below, and more beyond the reach.
  for (std::uint32_t r = 0; r < 12000; ++r)
    if (r != kRow) sheet.put_value(r, 0, core::Value::text_from_str("item " + std::to_string(r)));
  sheet.put_value(kRow + 4000, 0, core::Value::text_from_str("within reach"));
  sheet.put_value(kRow + 5500, 0, core::Value::text_from_str("beyond reach"));
  for (auto _ : state) benchmark::DoNotOptimize(autocomplete_from_column(sheet, kRow, 0, "zebra"));
  if (!autocomplete_from_column(sheet, kRow, 0, "with") || autocomplete_from_column(sheet, kRow, 0, "bey")) std::abort();
}
BENCHMARK(BM_Editor_ColumnScanOverItsReach)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::ui
