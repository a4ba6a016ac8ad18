// Text-family hot paths: SUBSTITUTE over a long text, TEXTSPLIT into a million-cell grid,
// REGEXREPLACE lifted over a column, and patterns that would backtrack, over growing texts.
//
//   functions_bench --benchmark_filter='BM_(Regex|RegexReplace|Substitute|TextSplit)'
//     --benchmark_min_time=0.2
// time_per_item is the time per character (SUBSTITUTE, the regex patterns) or per
// result cell (TEXTSPLIT, REGEXREPLACE).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tabulon/functions/function_context.hpp"
#include "tabulon/functions/function_spec.hpp"

#include "bench_support.hpp"

namespace tabulon::functions {
namespace {

using bench::fail;
using bench::registered;
using core::Array;

Value text(std::string_view s) { return Value::text_from_str(s); }

void BM_Substitute_Text(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  std::string source;
  while (source.size() < length) source += "abcd";
  source.resize(length);
  // Every fourth character starts an occurrence; the replacement keeps the length.
  const FunctionArg args[] = {{text(source), false}, {text("bc"), false}, {text("CB"), false}};
  const FunctionSpec& substitute = registered("SUBSTITUTE");
  ConstantContext ctx;
  for (auto _ : state) {
    Value result = substitute.call(args, ctx);
    if (!result.is_text() || result.as_text().size() != length ||
        result.as_text().substr(0, 4) != "aCBd") fail("SUBSTITUTE");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Substitute_Text)->Arg(32'000);

void BM_TextSplit_Grid(benchmark::State& state) {
  // A side x side grid: side rows, the last of them side cells wide, the rest padded.
  const auto side = static_cast<std::size_t>(state.range(0));
  const std::string source = std::string(side - 1, ';') + std::string(side - 1, ',');
  const FunctionArg args[] = {{text(source), false}, {text(","), false}, {text(";"), false}};
  const FunctionSpec& split = registered("TEXTSPLIT");
  ConstantContext ctx;
  for (auto _ : state) {
    Value result = split.call(args, ctx);
    if (!result.is_array() || result.as_array().rows() != side || result.as_array().cols() != side) {
      fail("TEXTSPLIT");
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(side * side));
}
BENCHMARK(BM_TextSplit_Grid)->Arg(1'000)->Unit(benchmark::kMillisecond);

void BM_RegexReplace_Lifted(benchmark::State& state) {
  const auto cells = static_cast<std::size_t>(state.range(0));
  std::vector<Value> column;
  column.reserve(cells);
  for (std::size_t i = 0; i < cells; ++i) column.push_back(text("order-" + std::to_string(10'000 + i)));
  auto array = Array::create(cells, 1, std::move(column));
  const FunctionArg args[] = {
      {Value::from_array(std::move(*array)), true}, {text("(\\w+)-(\\d+)"), false}, {text("$2:$1"), false}};
  const FunctionSpec& replace = registered("REGEXREPLACE");
  ConstantContext ctx;
  for (auto _ : state) {
    Value result = replace.call(args, ctx);
    if (!result.is_array() || result.as_array().at(0, 0).as_text() != "10000:order") fail("REGEXREPLACE");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RegexReplace_Lifted)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Patterns that make a backtracking matcher explode, over texts of growing length; the time
// per character stays flat because matching is linear in the text.
void run_regex_test(benchmark::State& state, const std::string& subject, const char* pattern, bool expected) {
  const FunctionArg args[] = {{text(subject), false}, {text(pattern), false}};
  const FunctionSpec& test = registered("REGEXTEST");
  ConstantContext ctx;
  for (auto _ : state) {
    Value result = test.call(args, ctx);
    if (!result.is_bool() || result.as_bool() != expected) fail(pattern);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(subject.size()));
}

void BM_Regex_NestedRepeatNoMatch(benchmark::State& state) {
  run_regex_test(state, std::string(static_cast<std::size_t>(state.range(0)), 'a') + "b", "(a+)+$", false);
}
void BM_Regex_AlternationNoMatch(benchmark::State& state) {
  std::string subject;
  for (std::int64_t k = 0; k < state.range(0) / 2; ++k) subject += "ab";
  run_regex_test(state, subject, "^(a|b|ab)*c$", false);
}
void BM_Regex_OptionalRun(benchmark::State& state) {
  run_regex_test(state, std::string(static_cast<std::size_t>(state.range(0)), 'a'), "(a?){50}a{50}", true);
}
void BM_Regex_WordBoundaryNoMatch(benchmark::State& state) {
  std::string subject;
  for (std::int64_t k = 0; k < state.range(0) / 6; ++k) subject += "éàü x ";
  run_regex_test(state, subject, "\\b\\w+\\d\\b", false);
}
BENCHMARK(BM_Regex_NestedRepeatNoMatch)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Regex_AlternationNoMatch)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Regex_OptionalRun)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Regex_WordBoundaryNoMatch)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::functions
