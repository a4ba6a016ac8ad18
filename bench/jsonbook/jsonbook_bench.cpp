// The JSON workbook reader: the tokenizer alone over a 100 MB document of numbers and
// strings, and record reading of 1,000,000 cell records (MB/s, peak memory per cell).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <new>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tabulon/jsonbook/record.hpp"

// Heap bytes in use and their peak, counted by replacing the global allocation functions,
// so that a read's peak memory can be set against the size of what it built.
namespace {
std::size_t g_heap_now = 0;
std::size_t g_heap_peak = 0;
}  // namespace

// GCC pairs these by name only and warns that malloc memory reaches free through delete.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  g_heap_now += malloc_usable_size(p);
  if (g_heap_now > g_heap_peak) g_heap_peak = g_heap_now;
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  g_heap_now -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
#pragma GCC diagnostic pop

namespace tabulon::jsonbook {
namespace {

[[noreturn]] void wrong_answer(const char* what) {
  std::fprintf(stderr, "jsonbook_bench: wrong answer in %s\n", what);
  std::abort();
}

// A flat array of rows, each an array of numbers of every shape and strings with and
// without escapes, until the text reaches `bytes`.
std::string numbers_and_strings(std::size_t bytes, std::size_t& values) {
  std::mt19937_64 rng(7);
  std::uniform_int_distribution<int> kind(0, 5);
  std::uniform_real_distribution<double> real(-1e6, 1e6);
  std::string text = "[";
  text.reserve(bytes + 256);
  values = 0;
  char buf[64];
  while (text.size() < bytes) {
    if (values > 0) text += ",\n";
    text += '[';
    for (int i = 0; i < 8; ++i) {
      if (i > 0) text += ", ";
      switch (kind(rng)) {
        case 0: text += std::to_string(rng() % 100000); break;
        case 1: text += std::to_string(-static_cast<long long>(rng() % 1000000)); break;
        case 2: std::snprintf(buf, sizeof buf, "%.17g", real(rng)); text += buf; break;
        case 3: std::snprintf(buf, sizeof buf, "%.3e", real(rng)); text += buf; break;
        case 4: text += "\"Quarterly revenue, region " + std::to_string(rng() % 1000) + "\""; break;
        default: text += "\"caf\\u00e9 \\\"quoted\\\" \\n line\""; break;
      }
      ++values;
    }
    text += ']';
  }
  text += ']';
  return text;
}

const std::string& document(std::size_t& values) {
  static std::size_t count = 0;
  static const std::string text = numbers_and_strings(100u << 20, count);
  values = count;
  return text;
}

// Skipping validates every token (numbers, strings with escapes, brackets) and builds nothing.
void BM_Tokenize_Skip100MB(benchmark::State& state) {
  std::size_t values = 0;
  const std::string& text = document(values);
  for (auto _ : state) {
    Reader reader(text);
    if (!reader.skip_value() || !reader.finish()) wrong_answer("skip");
    benchmark::DoNotOptimize(reader.offset());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values));
}

// Tokens taken as values: numbers converted, strings decoded.
void BM_Tokenize_Values100MB(benchmark::State& state) {
  std::size_t values = 0;
  const std::string& text = document(values);
  for (auto _ : state) {
    Reader reader(text);
    std::size_t seen = 0;
    double sum = 0;
    std::size_t chars = 0;
    bool outer_first = true;
    reader.take();
    while (*reader.has_next_element(outer_first)) {
      reader.take();  // the row's bracket
      bool first = true;
      while (*reader.has_next_element(first)) {
        if (reader.peek_ws() == '"') {
          chars += reader.take_string()->size();
        } else {
          sum += reader.read_f64().value();
        }
        ++seen;
      }
      reader.take();
    }
    if (seen != values) wrong_answer("values");
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values));
}

// A cell record with the workbook's cell keys: a number value, an optional formula, a style.
struct BenchCell {
  double value = 0;
  std::optional<std::string> formula;
  std::uint32_t style = 0;
};

}  // namespace

template <>
struct RecordOf<BenchCell> {
  static constexpr FieldSpec kFields[] = {field<&BenchCell::value>(), field<&BenchCell::formula>(FieldRule::Optional),
                                          field<&BenchCell::style>()};
  static inline const RecordSpec spec{&kCellKeys, kFields};
};

namespace {

std::string cells_document(std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ",\n";
    if (i % 10 == 0) {
      text += R"({"value": )" + std::to_string(i * 0.5) + R"(, "formula": "=A)" + std::to_string(i) +
              R"(*2", "style": 3})";
    } else {
      text += R"({"value": )" + std::to_string(i) + R"(, "style": 0})";
    }
  }
  text += ']';
  return text;
}

void BM_Records_Cells1M(benchmark::State& state) {
  constexpr std::size_t kCells = 1'000'000;
  const std::string text = cells_document(kCells);
  std::size_t formulas = 0;
  std::size_t result_bytes = 0;
  std::size_t peak_bytes = 0;
  for (auto _ : state) {
    const std::size_t before = g_heap_now;
    g_heap_peak = before;
    auto cells = read_json<std::vector<BenchCell>>(text);
    if (!cells || cells->size() != kCells) wrong_answer("cells");
    result_bytes = g_heap_now - before;
    peak_bytes = g_heap_peak - before;
    formulas = 0;
    for (const auto& cell : *cells) formulas += cell.formula.has_value();
    benchmark::DoNotOptimize(cells->data());
  }
  if (formulas != kCells / 10) wrong_answer("formulas");
  // The read's peak heap against the heap of the records it built (the list grows by
  // doubling, with nothing reserved, since its length is known only at the closing bracket).
  state.counters["result_MB"] = static_cast<double>(result_bytes) / 1e6;
  state.counters["peak_over_result"] = static_cast<double>(peak_bytes) / static_cast<double>(result_bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kCells));
}
// The cell records run first, so that their peak memory is not hidden behind the 100 MB text.
BENCHMARK(BM_Records_Cells1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tokenize_Skip100MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tokenize_Values100MB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::jsonbook
