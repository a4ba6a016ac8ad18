// Lexer + parser + printer: whatever parses must print to text that parses again, and that
// text must be a fixed point (printing the re-parsed tree gives it back, parsing it again
// gives an equal tree). The first print may normalise (15-digit numbers, TRIMRANGE for a
// trimmed single cell), so equality is required from the second parse on. Trees rewritten
// by a reference adjustment must print to parseable text too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tabulon/formula/parser.hpp"

namespace {

using tabulon::formula::Expr;
using tabulon::formula::formula_parse;
using tabulon::formula::ParseOptions;
using tabulon::formula::RefEdit;

[[noreturn]] void fail(const char* what, std::string_view input, std::string_view printed) {
  std::fprintf(stderr, "%s\n  input:   %.*s\n  printed: %.*s\n", what, static_cast<int>(input.size()), input.data(),
               static_cast<int>(printed.size()), printed.data());
  std::abort();
}

void check_reparses(const Expr& tree, std::string_view input, const char* what) {
  const std::string printed = tree.to_text();
  if (!formula_parse(printed, ParseOptions::English)) fail(what, input, printed);
}

void check(std::string_view input, ParseOptions options) {
  auto first = formula_parse(input, options);
  if (!first) return;
  const std::string printed = first->to_text();
  auto second = formula_parse(printed, ParseOptions::English);
  if (!second) fail("printed text does not parse", input, printed);
  const std::string reprinted = second->to_text();
  if (reprinted != printed) fail("printing is not a fixed point", input, reprinted);
  auto third = formula_parse(reprinted, ParseOptions::English);
  if (!third || !(*third == *second)) fail("re-parsed tree differs", input, reprinted);
  if (!(first->clone() == *first)) fail("clone differs", input, printed);

  check_reparses(first->clone().adjust_for_edit("S", "S", RefEdit{RefEdit::DeleteLines{0, 3, false}}), input,
                 "adjusted tree does not parse");
  check_reparses(first->clone().offset_references(-2, 5), input, "offset tree does not parse");
  check_reparses(first->clone().rename_sheet("Sheet1", "New Name"), input, "renamed tree does not parse");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 20000) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check(input, ParseOptions::English);
  check(input, ParseOptions::Localized);
  return 0;
}
