// Search, comparison, substitution, letter case and cleaning through the registry.
#include <gtest/gtest.h>

#include "text_test_support.hpp"

namespace tabulon::functions {
namespace {

using namespace testing;

constexpr std::string_view kEmoji = "\xF0\x9F\x98\x80";

// Positions count from the beginning of the text even when a start is given, so "c" from 3 is
// found at 3. The start is cut to a whole number, 2.7 to 2, yet 3.5 fails on a text of three
// characters where 3 succeeds, so the range check has to see the fraction. Case matters, and "?"
// and "*" stand for themselves, unlike in SEARCH. Numbers are searched as text: 1 is the second
// character of "210".
TEST(TextSearch, FindCountsCharactersAndChecksStart) {
  check({
      {"FIND(\"\", \"\")", {d(text("")), d(text(""))}, num(1)},
      {"FIND(\"\", \"abcde\", 2.7)", {d(text("")), d(text("abcde")), d(num(2.7))}, num(2)},
      {"FIND(\"a\", \"abc\", 0)", {d(text("a")), d(text("abc")), d(num(0))}, err(CellError::Value)},
      {"FIND(\"c\", \"abc\", 3)", {d(text("c")), d(text("abc")), d(num(3))}, num(3)},
      {"FIND(\"c\", \"abc\", 3.5)", {d(text("c")), d(text("abc")), d(num(3.5))}, err(CellError::Value)},
      {"FIND(\"B\", \"abc\")", {d(text("B")), d(text("abc"))}, err(CellError::Value)},
      {"FIND(\"?\", \"a?c\")", {d(text("?")), d(text("a?c"))}, num(2)},
      {"FIND(\"*\", \"abc\")", {d(text("*")), d(text("abc"))}, err(CellError::Value)},
      {"FIND(\"x\", emoji+x)", {d(text("x")), d(text(std::string(kEmoji) + "x"))}, num(2)},
      {"FINDB(\"b\", \"abcb\", 3)", {d(text("b")), d(text("abcb")), d(num(3))}, num(4)},
      {"FIND(#N/A, #DIV/0!)", {d(err(CellError::NA)), d(err(CellError::Div0))}, err(CellError::NA)},
      {"FIND(1, 210)", {d(num(1)), d(num(210))}, num(2)},
  });
}

// "c*" from 4 in "abcabc" skips the first "c" and gives 6, counted from the beginning of the text.
// "~?" looks for a real question mark, so it finds nothing in "abc". Case folding reaches beyond
// ASCII, as the sigma row shows.
TEST(TextSearch, SearchIgnoresCaseAndTakesWildcards) {
  check({
      {"SEARCH(\"B\", \"abc\")", {d(text("B")), d(text("abc"))}, num(2)},
      {"SEARCH(\"b?d\", \"abcd\")", {d(text("b?d")), d(text("abcd"))}, num(2)},
      {"SEARCH(\"~?\", \"ab?\")", {d(text("~?")), d(text("ab?"))}, num(3)},
      {"SEARCH(\"~?\", \"abc\")", {d(text("~?")), d(text("abc"))}, err(CellError::Value)},
      {"SEARCH(\"c*\", \"abcabc\", 4)", {d(text("c*")), d(text("abcabc")), d(num(4))}, num(6)},
      {"SEARCHB(\"Σ\", \"aσ\")", {d(text("Σ")), d(text("aσ"))}, num(2)},
      {"SEARCH(\"x\", emoji+X)", {d(text("x")), d(text(std::string(kEmoji) + "X"))}, num(2)},
      {"SEARCH(\"a\", \"abc\", 4)", {d(text("a")), d(text("abc")), d(num(4))}, err(CellError::Value)},
  });
}

// Both sides are compared as text, so the number 1 equals "1" and a blank equals "". No Unicode
// normalisation takes place: the one-character é differs from e with a combining accent.
TEST(TextSearch, Exact) {
  check({
      {"EXACT(\"abc\", \"ABC\")", {d(text("abc")), d(text("ABC"))}, boolean(false)},
      {"EXACT(1, \"1\")", {d(num(1)), d(text("1"))}, boolean(true)},
      {"EXACT(precomposed, combining)", {d(text("\xC3\xA9")), d(text("e\xCC\x81"))}, boolean(false)},
      {"EXACT(, \"\")", {d(empty()), d(text(""))}, boolean(true)},
  });
}

// Matches are taken from the left without overlap, so "aaa" with "aa" replaced gives "xa". An
// instance beyond the last match leaves the text as it was, and one below 1 is an error. An empty
// search text returns the source before the instance is looked at, so the #N/A there does not
// surface. The size rows bracket the limit: 16,383 replacements by "yy" make 32,766 characters,
// which fit.
TEST(TextSearch, SubstituteInstances) {
  // Only the way the instance arrives differs. It matters for a blank: typed as a gap it means
  // every occurrence, read from a cell it is 0 and fails.
  const auto args = [](Value instance, bool from_cell) {
    std::vector<FunctionArg> out = {d(text("a-b-c")), d(text("-")), d(text("+"))};
    out.push_back(from_cell ? cell(std::move(instance)) : d(std::move(instance)));
    return out;
  };
  check({
      {"SUBSTITUTE(\"a-b-c\", \"-\", \"+\")", {d(text("a-b-c")), d(text("-")), d(text("+"))}, text("a+b+c")},
      {"SUBSTITUTE(..., 2)", args(num(2), false), text("a-b+c")},
      {"SUBSTITUTE(..., 5)", args(num(5), false), text("a-b-c")},
      {"SUBSTITUTE(..., 0)", args(num(0), false), err(CellError::Value)},
      {"SUBSTITUTE(..., 0.5)", args(num(0.5), false), err(CellError::Value)},
      // Two commas with nothing between: every occurrence. An empty cell: instance 0.
      {"SUBSTITUTE(..., )", args(empty(), false), text("a+b+c")},
      {"SUBSTITUTE(..., empty cell)", args(empty(), true), err(CellError::Value)},
      {"SUBSTITUTE(\"aaa\", \"aa\", \"x\")", {d(text("aaa")), d(text("aa")), d(text("x"))}, text("xa")},
      {"SUBSTITUTE(\"abc\", \"\", \"x\", #N/A)", {d(text("abc")), d(text("")), d(text("x")), d(err(CellError::NA))},
       text("abc")},
      {"SUBSTITUTE(emoji+a+emoji, emoji, \"e\")",
       {d(text(std::string(kEmoji) + "a" + std::string(kEmoji))), d(text(kEmoji)), d(text("e"))}, text("eae")},
      {"SUBSTITUTE(\"abab\", \"b\", \"\")", {d(text("abab")), d(text("b")), d(text(""))}, text("aa")},
      {"SUBSTITUTE(\"a.b\", \".\", \",\")", {d(text("a.b")), d(text(".")), d(text(","))}, text("a,b")},
      // 16,384 x's each becoming two characters: 32,768 characters.
      {"SUBSTITUTE(16,384 x, \"x\", \"yy\")", {d(repeated("x", 16'384)), d(text("x")), d(text("yy"))},
       err(CellError::Value)},
      {"SUBSTITUTE(16,383 x, \"x\", \"yy\")", {d(repeated("x", 16'383)), d(text("x")), d(text("yy"))},
       repeated("yy", 16'383)},
      {"SUBSTITUTE(32,000 x, \"x\", long)", {d(repeated("x", 32'000)), d(text("x")), d(repeated("z", 100))},
       err(CellError::Value)},
  });
}

// Mappings can change the length, as ß becomes SS. LOWER picks the sigma by its place: ς at the
// end of a word, σ at the start of "ΣΑ". PROPER does not, and ends "Οδοσ" with σ. PROPER starts a
// new capital after anything that is not a letter, so "o'neil 2nd" becomes "O'Neil 2Nd", and a
// leading ß is written with both letters large.
TEST(TextCase, FullUnicodeMappings) {
  check({
      {"UPPER(\"straße\")", {d(text("straße"))}, text("STRASSE")},
      {"LOWER(\"ΟΔΟΣ\")", {d(text("ΟΔΟΣ"))}, text("οδος")},
      {"LOWER(\"ΟΔΟΣ ΣΑ\")", {d(text("ΟΔΟΣ ΣΑ"))}, text("οδος σα")},
      {"PROPER(\"ΟΔΟΣ\")", {d(text("ΟΔΟΣ"))}, text("Οδοσ")},
      {"PROPER(\"o'neil 2nd ÉCOLE\")", {d(text("o'neil 2nd ÉCOLE"))}, text("O'Neil 2Nd École")},
      {"PROPER(\"ßa\")", {d(text("ßa"))}, text("SSa")},
      {"PROPER(\"hello-WORLD\")", {d(text("hello-WORLD"))}, text("Hello-World")},
      {"UPPER(1.5)", {d(num(1.5))}, text("1.5")},
      {"LOWER(TRUE)", {d(boolean(true))}, text("true")},
      {"UPPER(#N/A)", {d(err(CellError::NA))}, err(CellError::NA)},
  });
}

// Runs of spaces shrink to one and vanish at the ends, while a tab or a no-break space is kept and
// separates the spaces on either side of it. CLEAN drops characters below U+0020 and therefore
// keeps DEL and U+0085.
TEST(TextCase, TrimTouchesOnlySpacesAndCleanOnlyLowControls) {
  check({
      {"TRIM(\"  a   b  \")", {d(text("  a   b  "))}, text("a b")},
      {"TRIM(tab and no-break space)", {d(text(" a\t\xC2\xA0 b "))}, text("a\t\xC2\xA0 b")},
      {"TRIM(\"   \")", {d(text("   "))}, text("")},
      {"CLEAN(tab, line feed, DEL, U+0085)", {d(text("a\tb\nc\x7F\xC2\x85"))}, text("abc\x7F\xC2\x85")},
      {"CLEAN(\"\")", {d(text(""))}, text("")},
  });
}

}  // namespace
}  // namespace tabulon::functions
