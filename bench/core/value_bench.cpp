// Copying and releasing values: numbers are plain copies, texts and arrays bump a count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tabulon/core/value.hpp"

namespace tabulon::core {
namespace {

constexpr std::size_t kValueCount = 10'000;

std::vector<Value> make_values(int kind) {
  std::vector<Value> values;
  values.reserve(kValueCount);
  for (std::size_t i = 0; i < kValueCount; ++i) {
    switch (kind) {
      case 0: values.push_back(Value::number(double(i))); break;
      case 1: values.push_back(Value::text_from_str("customer name " + std::to_string(i))); break;
      default: values.push_back(Value::from_array(Array::row_from_vec({Value::number(double(i)), Value()}))); break;
    }
  }
  return values;
}

// Copies every value into a second vector (one reference each) and releases the copies.
void BM_Value_CopyRelease(benchmark::State& state) {
  const auto values = make_values(static_cast<int>(state.range(0)));
  std::vector<Value> copies(kValueCount);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kValueCount; ++i) copies[i] = values[i];
    benchmark::ClobberMemory();
    for (auto& copy : copies) copy = Value();
  }
  if (values[kValueCount - 1].kind() != ValueKind::Number && values[kValueCount - 1].share_count() != 1) {
    std::fprintf(stderr, "core_bench: a copy leaked a reference\n");
    std::abort();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kValueCount));
  state.SetLabel(state.range(0) == 0 ? "number" : state.range(0) == 1 ? "text" : "array");
}
BENCHMARK(BM_Value_CopyRelease)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
}  // namespace tabulon::core
