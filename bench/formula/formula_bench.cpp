// Formula language hot paths over a realistic mix of formulas: lex + parse, print, and the
// reference adjustment run over every formula of a workbook when one row is inserted.
// Items are formulas, so the time per item is the cost per formula.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tabulon/formula/parser.hpp"

namespace {

using namespace tabulon::formula;

// Shapes seen in ordinary workbooks; {r} is a row number that varies per formula.
constexpr const char* kTemplates[] = {
    "=A{r}+B{r}",
    "=SUM(B2:B{r})",
    "=IF(C{r}>0,C{r}*$F$1,\"\")",
    "=VLOOKUP($A{r},Prices!$A$2:$D$500,3,FALSE)",
    "=ROUND(D{r}*(1+Rates!$B$3)/12,2)",
    "=IFERROR(INDEX(Data!B:B,MATCH(A{r},Data!A:A,0)),0)",
    "=SUMIFS(Sales[Amount],Sales[Region],$B{r},Sales[Month],\">=\"&DATE(2024,1,1))",
    "=AVERAGE(E{r}:J{r})",
    "=TEXT(G{r},\"yyyy-mm-dd\")&\" - \"&H{r}",
    "='Q1 Report'!C{r}*0.75+'Q2 Report'!C{r}*0.25",
    "=COUNTIF($A$2:$A$1000,A{r})>1",
    "=Table1[@Price]*Table1[@Qty]",
    "=LET(x,A{r}*2,y,B{r}-1,IF(x>y,x,y))",
    "=SUM(Jan:Dec!B{r})",
    "=MAX(0,MIN(100,K{r}))%",
    "={1,2,3;4,5,6}",
};

// Takes the templates in turn and derives the row from the index alone, so each run measures the
// same input. With i = 7 the shape is the AVERAGE one and the row is 2 + 55433 % 50000 = 5435,
// giving "=AVERAGE(E5435:J5435)". A count of 100,000 holds 6,250 formulas of each of the 16
// shapes.
std::vector<std::string> mixed_formulas(std::size_t count) {
  std::vector<std::string> out;
  out.reserve(count);
  constexpr std::size_t kShapes = sizeof kTemplates / sizeof *kTemplates;
  for (std::size_t i = 0; i < count; ++i) {
    std::string text = kTemplates[i % kShapes];
    const std::string row = std::to_string(2 + (i * 7919) % 50000);
    // The search resumes at the replaced spot; the digits put there cannot match "{r}", so the
    // loop ends. A template without the mark, such as the array constant, passes through
    // unchanged.
    for (auto pos = text.find("{r}"); pos != std::string::npos; pos = text.find("{r}", pos)) {
      text.replace(pos, 3, row);
    }
    out.push_back(std::move(text));
  }
  return out;
}

// Builds the input trees before the timed loops, in the order of the texts. A text that fails to
// parse stops the program, so no benchmark runs on a shortened mix.
std::vector<Expr> parse_all(const std::vector<std::string>& texts) {
  std::vector<Expr> trees;
  trees.reserve(texts.size());
  for (const auto& text : texts) {
    auto tree = formula_parse(text, ParseOptions::English);
    if (!tree) {
      std::fprintf(stderr, "benchmark input does not parse: %s: %s\n", text.c_str(), tree.error().message.c_str());
      std::abort();
    }
    trees.push_back(std::move(*tree));
  }
  return trees;
}

// Each tree is destroyed at the end of its pass, so the time covers freeing it as well as parsing.
void BM_LexParse_Mixed(benchmark::State& state) {
  const auto texts = mixed_formulas(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (const auto& text : texts) {
      auto tree = formula_parse(text, ParseOptions::English);
      if (!tree) std::abort();
      benchmark::DoNotOptimize(tree);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LexParse_Mixed)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Print_Mixed(benchmark::State& state) {
  const auto trees = parse_all(mixed_formulas(static_cast<std::size_t>(state.range(0))));
  // One buffer serves all the trees, which keeps most string allocation out of the printing time.
  // Clearing it before each write makes its size the length of one formula.
  std::string out;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (const auto& tree : trees) {
      out.clear();
      tree.write_text(out);
      bytes += out.size();
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Print_Mixed)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the insert-row command does per formula: copy the stored tree, adjust it.
void BM_Adjust_RowInsert(benchmark::State& state) {
  const auto trees = parse_all(mixed_formulas(static_cast<std::size_t>(state.range(0))));
  const RefEdit edit{RefEdit::InsertLines{0, 1, false}};  // every row reference moves
  // Stops if the edit leaves the first formula, "=A2+B2", as it was, since the loop would then
  // time an adjustment that changes nothing. Needs at least one tree.
  if (trees[0].clone().adjust_for_edit("Sheet1", "Sheet1", edit).to_text() == trees[0].to_text()) std::abort();
  for (auto _ : state) {
    for (const auto& tree : trees) {
      // Adjusting a clone leaves the stored tree unshifted, so each iteration starts from the same
      // references.
      Expr adjusted = tree.clone().adjust_for_edit("Sheet1", "Sheet1", edit);
      benchmark::DoNotOptimize(adjusted);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Adjust_RowInsert)->Arg(100000)->Unit(benchmark::kMillisecond);

// Times the copy by itself, the part of BM_Adjust_RowInsert that is not adjustment.
void BM_Clone_Mixed(benchmark::State& state) {
  const auto trees = parse_all(mixed_formulas(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    for (const auto& tree : trees) {
      Expr copy = tree.clone();
      benchmark::DoNotOptimize(copy);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Clone_Mixed)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
