// Binary formula tokens with small link tables: the decoder never crashes, and a tree it gives
// prints as text that the formula parser reads back to the same text.
//   input: a kind byte (0 cell, 1 shared, 2 defined name), u16 token length, tokens, extra bytes
#include <cstdint>
#include <string_view>

#include "../core/fuzz_check.hpp"
#include "tabulon/model/formula.hpp"
#include "xls/biff_formula.hpp"

using namespace tabulon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > (1u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto kind = static_cast<xlsx::XlsFormulaKind>(data[0] % 3);
  const std::size_t length = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
  static const xlsx::XlsGlobals globals = [] {
    xlsx::XlsGlobals g;
    g.sheet_names = {"Data", "Two words"};
    g.supbooks = {{{}, true, false}, {{"addin", "_xlfn.IFERROR"}, false, true}, {{"x"}, false, false}};
    g.xti = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2, 0, 0}, {0, 0xFFFE, 0xFFFE}, {9, 0, 0}};
    g.name_texts = {"Rate", "", "Broken"};
    g.name_refused = {false, false, true};
    return g;
  }();
  auto decoded = xlsx::decode_biff8_formula(bytes.substr(3, length), bytes.substr(3 + length), 4, 2, kind, globals);
  if (!decoded) {
    check(!decoded.error().empty(), "a refusal gives its reason");
    return 0;
  }
  const std::string text = decoded->to_text();
  const model::Formula once = model::Formula::parse(text);
  if (once.cached) check(model::Formula::parse(once.text).text == once.text, "printed formulas read back the same");
  return 0;
}
