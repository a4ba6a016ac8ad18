// The JSON workbook reader and writer: writing the 1,000,000-cell books (whole, and streamed
// as a save writes them) and reading them back, 1,000,000 numbers and 10 MB of text through the encoders; the tokenizer alone over a 100 MB document of numbers and
// strings, record reading of 1,000,000 cell records, and whole workbooks of 1,000,000 cells
// on 10 sheets (plain, text-heavy, style-heavy) read into the model (MB/s, peak memory
// against the model's size).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <new>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tabulon/jsonbook/json_value.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "tabulon/jsonbook/record.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/model/sheet.hpp"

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
// ---- Whole workbooks -------------------------------------------------------------------

enum class BookKind { Plain, TextHeavy, StyleHeavy };
constexpr std::size_t kBookSheets = 10;
constexpr std::size_t kBookRows = 2'000;
constexpr std::size_t kBookCols = 50;  // 10 sheets x 2,000 rows x 50 columns = 1,000,000 cells
constexpr std::size_t kHeavyStyles = 1'000;

std::string style_json(std::size_t index) {
  const std::string color = "{\"Rgb\": " + std::to_string(index * 2654435761u % 0xFFFFFF) + "}";
  const std::string line = "{\"style\": \"" + std::string(index % 2 ? "Thin" : "None") + "\", \"color\": \"Auto\"}";
  return "{\"font\": {\"name\": \"Calibri\", \"size\": " + std::to_string(9 + index % 7) +
         ", \"bold\": " + (index % 3 == 0 ? "true" : "false") +
         ", \"italic\": false, \"underline\": \"None\", \"strike\": false, \"color\": " + color +
         ", \"vert\": \"Baseline\"}, \"fill\": {\"pattern\": \"Solid\", \"fg\": " + color +
         ", \"bg\": \"Auto\"}, \"borders\": {\"left\": " + line + ", \"right\": " + line + ", \"top\": " + line +
         ", \"bottom\": " + line + ", \"diag_down\": " + line + ", \"diag_up\": " + line +
         "}, \"align\": {\"h\": \"General\", \"v\": \"Bottom\", \"wrap\": false, \"shrink\": false, \"indent\": 0, "
         "\"rotation\": 0}, \"num_fmt\": \"0.00_);(0.00)\", \"protection\": {\"locked\": true, \"hidden\": false}}";
}

// A workbook document as the writer lays it out (keys in table order), its cells row by row.
std::string book_document(BookKind kind) {
  std::mt19937_64 rng(11);
  std::string text = "{\"sheets\": [";
  text.reserve(kind == BookKind::TextHeavy ? 140u << 20 : 80u << 20);
  char buf[64];
  for (std::size_t s = 0; s < kBookSheets; ++s) {
    if (s > 0) text += ", ";
    text += "{\"name\": \"Sheet" + std::to_string(s + 1) + "\", \"cells\": {\"bands\": {";
    for (std::size_t row = 0; row < kBookRows; ++row) {
      if (row % 64 == 0) {
        if (row > 0) text += "}}, ";
        text += "\"" + std::to_string(row / 64) + "\": {\"rows\": {";
      } else {
        text += ", ";
      }
      text += "\"" + std::to_string(row) + "\": {";
      for (std::size_t col = 0; col < kBookCols; ++col) {
        if (col > 0) text += ", ";
        text += "\"" + std::to_string(col) + "\": {\"value\": ";
        const std::size_t style = kind == BookKind::StyleHeavy ? rng() % kHeavyStyles : 0;
        if (kind == BookKind::TextHeavy && col % 2 == 0) {
          text += "{\"t\": \"Text\", \"v\": \"Customer " + std::to_string(rng() % 100000) +
                  ", order line item with a longer note\"}";
        } else if (col % 10 == 9) {
          std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(row + col));
          text += std::string("{\"t\": \"Number\", \"v\": ") + buf + "}, \"formula\": {\"text\": \"SUM(A" +
                  std::to_string(row + 1) + ":I" + std::to_string(row + 1) + ")\"}";
        } else {
          std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(rng() % 1000000) / 100.0);
          text += std::string("{\"t\": \"Number\", \"v\": ") + buf + "}";
        }
        text += ", \"style\": " + std::to_string(style) + "}";
      }
      text += "}";
    }
    text += "}}}, \"len\": " + std::to_string(kBookRows * kBookCols) + "}";
    text += R"(, "cols": {}, "rows": {}, "default_col_width": 64, "default_row_height": 20, "merges": [],
      "visibility": "Visible", "show_gridlines": true, "show_headings": true, "show_formulas": false,
      "show_zeros": true, "right_to_left": false, "zoom": 100, "cond_formats": [], "validations": [], "tables": [],
      "comments": {}, "hyperlinks": {}, "charts": [], "images": [], "shapes": [], "sparklines": [],
      "print": {"orientation": "Portrait", "paper": "Letter", "margins": [0.7, 0.7, 0.75, 0.75, 0.3, 0.3],
        "scale": 100, "gridlines": false, "headings": false, "center_h": false, "center_v": false, "header": "",
        "footer": "", "row_breaks": [], "col_breaks": []},
      "view_active": {"row": 0, "col": 0}, "view_top_left": {"row": 0, "col": 0}})";
  }
  text += "], \"names\": [], \"styles\": {\"styles\": [";
  const std::size_t styles = kind == BookKind::StyleHeavy ? kHeavyStyles : 1;
  for (std::size_t i = 0; i < styles; ++i) text += (i > 0 ? ", " : "") + style_json(i);
  text += R"(]}, "theme": {"name": "Office", "colors": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], "major_font": "Calibri",
    "minor_font": "Calibri"}, "date_system": "D1900", "calc": {"mode": "Automatic", "iterative": false,
    "max_iterations": 100, "max_change": 0.001, "precision_as_displayed": false}, "active_sheet": 0,
    "props": {"title": "", "subject": "", "author": "", "company": "", "keywords": "", "description": ""},
    "protected_structure": false, "custom_lists": [], "cell_styles": []})";
  return text;
}

// Reads and checks the workbook as opening a file does.
void BM_Workbook_Read1M(benchmark::State& state) {
  const auto kind = static_cast<BookKind>(state.range(0));
  const std::string text = book_document(kind);
  std::size_t model_bytes = 0;
  std::size_t peak_bytes = 0;
  for (auto _ : state) {
    const std::size_t before = g_heap_now;
    g_heap_peak = before;
    auto book = parse_workbook_json(text);
    if (!book) {
      std::fprintf(stderr, "%s\n", book.error().text().c_str());
      wrong_answer("workbook");
    }
    book->styles.rebuild_index();
    if (check_workbook(*book)) wrong_answer("check");
    model_bytes = g_heap_now - before;
    peak_bytes = g_heap_peak - before;
    std::size_t cells = 0;
    for (const auto& sheet : book->sheets) cells += sheet->cells.size();
    if (cells != kBookSheets * kBookRows * kBookCols) wrong_answer("cell count");
    benchmark::DoNotOptimize(book->sheets.data());
  }
  state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
  state.counters["model_MB"] = static_cast<double>(model_bytes) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak_bytes) / 1e6;
  state.counters["peak_over_model"] = static_cast<double>(peak_bytes) / static_cast<double>(model_bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBookSheets * kBookRows * kBookCols));
}

// Writes the 1,000,000-cell workbook as saving does, then reads the text back (the round
// trip must give the same text).
void BM_Workbook_Write1M(benchmark::State& state) {
  const auto kind = static_cast<BookKind>(state.range(0));
  auto book = parse_workbook_json(book_document(kind));
  if (!book || check_workbook(*book)) wrong_answer("write input");
  std::size_t bytes = 0, peak_bytes = 0;
  for (auto _ : state) {
    const std::size_t before = g_heap_now;
    g_heap_peak = before;
    const std::string text = serialize_workbook_json(*book);
    peak_bytes = g_heap_peak - before;
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  const std::string text = serialize_workbook_json(*book);
  auto back = parse_workbook_json(text);
  if (!back || serialize_workbook_json(*back) != text) wrong_answer("write round trip");
  state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak_bytes) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBookSheets * kBookRows * kBookCols));
}

// Writes the same workbook as a save does, streamed in pieces to a sink that only counts
// them: the peak is about one piece, not the document (the text must equal the whole one).
void BM_Workbook_StreamWrite1M(benchmark::State& state) {
  const auto kind = static_cast<BookKind>(state.range(0));
  auto book = parse_workbook_json(book_document(kind));
  if (!book || check_workbook(*book)) wrong_answer("stream write input");
  std::size_t bytes = 0, peak_bytes = 0;
  for (auto _ : state) {
    const std::size_t before = g_heap_now;
    g_heap_peak = before;
    bytes = 0;
    if (!write_workbook_json(*book, [&](std::string_view piece) {
          bytes += piece.size();
          benchmark::DoNotOptimize(piece.data());
          return true;
        })) {
      wrong_answer("stream write");
    }
    peak_bytes = g_heap_peak - before;
  }
  if (bytes != serialize_workbook_json(*book).size()) wrong_answer("stream write size");
  state.counters["text_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["peak_MB"] = static_cast<double>(peak_bytes) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBookSheets * kBookRows * kBookCols));
}

// 1,000,000 doubles of every magnitude through the number formatter.
void BM_Encode_Numbers1M(benchmark::State& state) {
  std::mt19937_64 rng(11);
  std::vector<double> numbers(1'000'000);
  for (double& n : numbers) n = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 200) - 150);
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const double n : numbers) append_f64(out, n);
    benchmark::DoNotOptimize(out.data());
  }
  if (out.size() < numbers.size()) wrong_answer("numbers");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * numbers.size()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}

// 10 MB of text: plain words, some quotes, control bytes and UTF-8.
std::string ten_megabytes_of_text() {
  std::string text;
  std::mt19937 rng(5);
  static constexpr std::string_view kPieces[] = {"plain words ", "\"quoted\" ", "tab\tline\n", "\xC3\xA9t\xC3\xA9 ",
                                                 "back\\slash ", "long run of ordinary text without escapes "};
  while (text.size() < 10'000'000) text += kPieces[rng() % std::size(kPieces)];
  return text;
}

// The 10 MB text through the escaper.
void BM_Encode_Text10MB(benchmark::State& state) {
  const std::string text = ten_megabytes_of_text();
  std::string out;
  for (auto _ : state) {
    out.clear();
    append_escaped(out, text);
    benchmark::DoNotOptimize(out.data());
  }
  if (out.size() < text.size()) wrong_answer("text");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The same 10 MB text inside a result value, printed by the result printer: one member of an
// object, and the text again as 10,000 array elements of 1 kB.
void BM_Encode_ResultText10MB(benchmark::State& state) {
  const std::string text = ten_megabytes_of_text();
  JsonValue value = JsonValue::object();
  value["text"] = text;
  JsonValue pieces = JsonValue::array();
  for (std::size_t at = 0; at < text.size(); at += 1000) pieces.push_back(text.substr(at, 1000));
  value["pieces"] = std::move(pieces);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string out = json_text(value);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  if (bytes < 2 * text.size()) wrong_answer("result text");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * text.size()));
}

// Records converted for command results (the style of "cell.get"): 100,000 styles, each through
// the written form into a value.
void BM_Result_Styles100k(benchmark::State& state) {
  std::vector<model::Style> styles(100'000);
  for (std::size_t i = 0; i < styles.size(); ++i) {
    styles[i].font.size = 8.0f + static_cast<float>(i % 40) * 0.5f;
    styles[i].font.bold = i % 3 == 0;
    styles[i].fill.fg = model::Color::rgb(static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF);
  }
  for (auto _ : state) {
    for (const model::Style& style : styles) {
      JsonValue value = to_json_value(style);
      benchmark::DoNotOptimize(value);
    }
  }
  if (to_json_value(styles[1])["font"]["size"] != 8.5) wrong_answer("style value");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * styles.size()));
}

// The cell records and the workbooks run first, so that their peak memory is not hidden
// behind the 100 MB text.
BENCHMARK(BM_Records_Cells1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Workbook_Read1M)
    ->ArgName("plain0_text1_style2")
    ->Arg(static_cast<int>(BookKind::Plain))
    ->Arg(static_cast<int>(BookKind::TextHeavy))
    ->Arg(static_cast<int>(BookKind::StyleHeavy))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Workbook_Write1M)
    ->ArgName("plain0_text1_style2")
    ->Arg(static_cast<int>(BookKind::Plain))
    ->Arg(static_cast<int>(BookKind::TextHeavy))
    ->Arg(static_cast<int>(BookKind::StyleHeavy))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Workbook_StreamWrite1M)
    ->ArgName("plain0_text1_style2")
    ->Arg(static_cast<int>(BookKind::Plain))
    ->Arg(static_cast<int>(BookKind::TextHeavy))
    ->Arg(static_cast<int>(BookKind::StyleHeavy))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Numbers1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_Text10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode_ResultText10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Result_Styles100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tokenize_Skip100MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tokenize_Values100MB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tabulon::jsonbook
