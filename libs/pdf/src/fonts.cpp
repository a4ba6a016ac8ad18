// The standard fonts' families and widths: family names mapped to Helvetica, Times or Courier,
// and texts measured with the standard fonts' published metrics, built in.
#include <cstdint>

#include "embedded_fonts.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/pdf/pdf.hpp"

namespace tabulon::pdf {
namespace {

using WidthTable = std::array<std::uint16_t, 95>;  // codes 32 to 126, thousandths of the size

// The entry for a code is at code minus 32: "A" is 65, so entry 33, which is 667 here. The tables
// below follow the same layout.
constexpr WidthTable kHelvetica = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
constexpr WidthTable kHelveticaBold = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611, 975, 722, 722, 722, 722, 667,
    611, 778, 722, 278, 556, 722, 611, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
    667, 611, 333, 278, 333, 584, 556, 333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556,
    278, 889, 611, 611, 611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};
constexpr WidthTable kTimesRoman = {
    250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278, 500, 500, 500,
    500, 500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444, 921, 722, 667, 667, 722, 611,
    556, 722, 722, 333, 389, 722, 611, 889, 722, 722, 556, 722, 667, 556, 611, 722, 722, 944, 722,
    722, 611, 333, 278, 333, 469, 500, 333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500,
    278, 778, 500, 500, 500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541};
constexpr WidthTable kTimesBold = {
    250, 333, 555, 500, 500, 1000, 833, 278, 333, 333, 500, 570, 250, 333, 250, 278, 500, 500, 500,
    500, 500, 500, 500, 500, 500, 500, 333, 333, 570, 570, 570, 500, 930, 722, 667, 722, 722, 667,
    611, 778, 778, 389, 500, 778, 667, 944, 722, 778, 611, 778, 722, 556, 667, 722, 722, 1000, 722,
    722, 667, 333, 278, 333, 581, 500, 333, 500, 556, 444, 556, 444, 333, 500, 556, 278, 333, 556,
    278, 833, 556, 500, 556, 556, 444, 389, 333, 556, 500, 722, 500, 500, 444, 394, 220, 394, 520};

// Indexes come in fours per family, and an odd one is bold: 5 gives 2 * 1 + 1 = 3, Times bold.
// Indexes 2 and 3 of each four share the widths of 0 and 1. The index must be 0 to 7;
// standard_text_width deals with 8 to 11 before it gets here.
const WidthTable& table_for(int index) {
  static constexpr const WidthTable* kTables[] = {&kHelvetica, &kHelveticaBold, &kTimesRoman, &kTimesBold};
  return *kTables[2 * (index / 4) + (index & 1)];
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return text.find(w) != text.npos; });
}

}  // namespace

// Matches words anywhere in the name, ignoring ASCII case. The fixed-width words are tested first,
// so "DejaVu Sans Mono" is Courier. A serif word next to "sans" means Helvetica, as in "MS Sans
// Serif", and so does a name with no known word.
FontFamily map_font_family(std::string_view name) {
  // Every cell drawn asks, nearly always with the name asked last.
  thread_local std::string last_name;
  // One cached answer per thread, so no lock is needed. The flag below tells a cache not yet
  // filled from one that holds an empty name.
  thread_local FontFamily last_family = FontFamily::Helvetica;
  thread_local bool known = false;
  if (known && name == last_name) return last_family;
  std::string lower(name);
  for (char& ch : lower)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  FontFamily family = FontFamily::Helvetica;
  if (contains_any(lower, {"courier", "consolas", "mono", "menlo", "lucida console", "cousine", "code", "typewriter"}))
    family = FontFamily::Courier;
  else if (contains_any(lower, {"times", "cambria", "georgia", "garamond", "serif", "book", "palatino", "baskerville",
                                "tinos", "caladea"}))
    family = lower.find("sans") != std::string::npos ? FontFamily::Helvetica : FontFamily::Times;
  // The name is copied, since the caller's text may be gone by the next call.
  last_name.assign(name);
  last_family = family;
  known = true;
  return family;
}

// Gives a printable ASCII character whose width stands in for a WinAnsi character outside ASCII: é
// is measured as "e". Some are only near matches, such as Æ measured as "W". Every proxy lies
// within 32 to 126, which the table lookup in standard_text_width relies on.
std::optional<char> width_proxy(char32_t c) {
  struct Range {
    char32_t first, last;
    char proxy;
  };
  static constexpr Range kProxies[] = {
      {0xA0, 0xA0, ' '},     {0xA1, 0xA1, '!'},     {0xA2, 0xA5, '0'},     {0x2013, 0x2013, '0'},
      {0x20AC, 0x20AC, '0'}, {0xA6, 0xA6, '|'},     {0xAA, 0xAA, '*'},     {0xB0, 0xB0, '*'},
      {0xB2, 0xB3, '*'},     {0xB9, 0xBA, '*'},     {0xAB, 0xAB, '<'},     {0xBB, 0xBB, '<'},
      {0x2039, 0x203A, '<'}, {0xB7, 0xB7, '.'},     {0x2022, 0x2022, '.'}, {0xBF, 0xBF, '?'},
      {0xC0, 0xC5, 'A'},     {0xC6, 0xC6, 'W'},     {0x152, 0x152, 'W'},   {0xC7, 0xC7, 'C'},
      {0xC8, 0xCB, 'E'},     {0xCC, 0xCF, 'I'},     {0xD0, 0xD0, 'D'},     {0xD1, 0xD1, 'N'},
      {0xD2, 0xD6, 'O'},     {0xD8, 0xD8, 'O'},     {0xD7, 0xD7, '+'},     {0xF7, 0xF7, '+'},
      {0xD9, 0xDC, 'U'},     {0xDD, 0xDD, 'Y'},     {0x178, 0x178, 'Y'},   {0xDE, 0xDE, 'P'},
      {0xDF, 0xDF, 'b'},     {0xE0, 0xE5, 'a'},     {0xE6, 0xE6, 'm'},     {0x153, 0x153, 'm'},
      {0xE7, 0xE7, 'c'},     {0xE8, 0xEB, 'e'},     {0xEC, 0xEF, 'i'},     {0xF0, 0xF0, 'o'},
      {0xF2, 0xF6, 'o'},     {0xF8, 0xF8, 'o'},     {0xF1, 0xF1, 'n'},     {0xF9, 0xFC, 'u'},
      {0xFD, 0xFD, 'y'},     {0xFF, 0xFF, 'y'},     {0xFE, 0xFE, 'p'},     {0x160, 0x160, 'S'},
      {0x161, 0x161, 's'},   {0x17D, 0x17D, 'Z'},   {0x17E, 0x17E, 'z'},   {0x2018, 0x201A, '\''},
      {0x201C, 0x201E, '"'}};
  // The ranges do not overlap, so their order does not affect the result.
  for (const Range& r : kProxies)
    if (c >= r.first && c <= r.last) return r.proxy;
  return std::nullopt;
}

// Adds whole thousandths and scales once at the end, so rounding does not build up: "Ab" in
// Helvetica at size 10 is 667 + 556 = 1223, or 12.23. An index outside 0 to 11 is measured as 0,
// and an empty text is 0 wide.
float standard_text_width(int index, float size, std::string_view utf8) {
  if (index < 0 || index > 11) index = 0;
  std::uint32_t sum = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = core::decode_utf8(utf8, pos);
    // Courier is fixed-width, so this test comes before any that looks at the character.
    if (index >= 8) {
      sum += 600;
    } else if (c >= 32 && c <= 126) {
      // The em dash, ellipsis, per mille and trademark signs take a full 1000 and have no proxy.
      sum += table_for(index)[c - 32];
    } else if (c == 0x2014 || c == 0x2026 || c == 0x2030 || c == 0x2122) {
      sum += 1000;
    } else if (const auto proxy = width_proxy(c)) {
      sum += table_for(index)[static_cast<unsigned char>(*proxy) - 32];
    } else {
      // Anything else, control characters included, counts as wide as a digit of the family.
      sum += index < 4 ? 556 : 500;
    }
  }
  return static_cast<float>(sum) * size / 1000.0f;
}

// Text beyond WinAnsi is measured in the embedded faces, other text in the sheet's sans face. When
// the one asked has no answer, as for Times and Courier in the sheet's case, the built-in widths
// serve, so a width is always returned.
float text_width(int index, float size, std::string_view utf8) {
  if (!fits_winansi(utf8)) {
    if (const auto width = embedded_text_width(index, size, utf8)) return *width;
  } else if (const auto width = sheet_text_width(index, size, utf8)) {
    return *width;
  }
  return standard_text_width(index, size, utf8);
}

}  // namespace tabulon::pdf
