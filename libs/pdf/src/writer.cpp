// The document writer: numbers, strings, the run-length image encoding and the byte layout of
// the file (a classic cross-reference table, every object written once in number order).
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "embedded_fonts.hpp"
#include "text_out.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/pdf/pdf.hpp"

namespace tabulon::pdf {

// Turns finished pages into the bytes of a PDF, handing them to a sink as they form so that the
// writer need not hold a long document. Small formatters render numbers, strings and run-length
// image data; the stream writer numbers the objects and notes the byte offset where each begins,
// for the cross-reference table. The calls run in a fixed order: the constructor emits the header,
// add_page goes once a page, and finish writes what had to wait. write_document drives that
// sequence into one string.
void append_number(std::string& out, float v) {
  if (!std::isfinite(v)) {
    out += '0';
    return;
  }
  // The bound keeps the casts to long long in range. Printing by way of integers also rules out an
  // exponent, a form PDF numbers do not have.
  v = std::clamp(v, -10'000'000.0f, 10'000'000.0f);
  char buf[24];
  if (v == std::trunc(v)) {  // whole numbers (most of them) need no rounding
    const auto end = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v)).ptr;
    out.append(buf, static_cast<std::size_t>(end - buf));
    return;
  }
  const float r = std::round(v * 1000.0f) / 1000.0f;
  // The float's exact value in thousandths; the product is exact in double, so only a value
  // exactly halfway needs a rule, and it goes to the even neighbour as printf's would.
  const double p = static_cast<double>(r) * 1000.0;
  // Floor keeps the remainder between 0 and 1 for negative values too: -1.2f gives just under
  // -1200, so -1201 and a remainder near 1, which rounds back to -1200.
  const double below = std::floor(p);
  long long thousandths = static_cast<long long>(below);
  if (p - below > 0.5 || (p - below == 0.5 && (thousandths & 1) != 0)) ++thousandths;
  // The sign goes out first because -0.5 has a whole part of 0, which would lose it. A value that
  // rounds to no thousandths, such as -0.0002, prints as plain 0.
  if (thousandths < 0) {
    out += '-';
    thousandths = -thousandths;
  }
  auto end = std::to_chars(buf, buf + sizeof buf, thousandths / 1000).ptr;
  int fraction = static_cast<int>(thousandths % 1000);
  if (fraction != 0) {
    *end++ = '.';
    *end++ = static_cast<char>('0' + fraction / 100);
    fraction %= 100;
    if (fraction != 0) {
      *end++ = static_cast<char>('0' + fraction / 10);
      if (fraction % 10 != 0) *end++ = static_cast<char>('0' + fraction % 10);
    }
  }
  out.append(buf, static_cast<std::size_t>(end - buf));
}

std::string number_text(float v) {
  std::string out;
  append_number(out, v);
  return out;
}

// A '?' result means a real question mark or a character the encoding lacks, so a caller that must
// tell them apart has to look at c as well. Control characters other than tab end as '?'.
std::uint8_t winansi_byte(char32_t c) {
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  if (c == U'\t') return ' ';
  static constexpr std::pair<char32_t, std::uint8_t> kHigh[] = {
      {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
      {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
      {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
      {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
      {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F}};
  for (const auto& [ch, byte] : kHigh)
    if (ch == c) return byte;
  return '?';
}

void append_literal_string(std::string& out, std::string_view utf8) {
  out += '(';
  for (std::size_t pos = 0; pos < utf8.size();) {
    // Plain printable ASCII goes over in one piece.
    std::size_t plain = pos;
    while (plain < utf8.size() && utf8[plain] >= 0x20 && utf8[plain] < 0x7F && utf8[plain] != '(' &&
           utf8[plain] != ')' && utf8[plain] != '\\')
      ++plain;
    out.append(utf8.data() + pos, plain - pos);
    pos = plain;
    if (pos == utf8.size()) break;
    const auto lead = static_cast<unsigned char>(utf8[pos]);
    const std::uint8_t b = lead < 0x80 ? (++pos, winansi_byte(lead)) : winansi_byte(core::decode_utf8(utf8, pos));
    if (b == '(' || b == ')' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b >= 0x7F) {
      // Three octal digits every time, so that a digit following in the text is not read as part
      // of the escape: 0xE9 gives 3, 5, 1.
      const char octal[4] = {'\\', static_cast<char>('0' + (b >> 6)), static_cast<char>('0' + ((b >> 3) & 7)),
                             static_cast<char>('0' + (b & 7))};
      out.append(octal, 4);
    } else {
      out += static_cast<char>(b);
    }
  }
  out += ')';
}

std::string literal_string(std::string_view utf8) {
  std::string out;
  append_literal_string(out, utf8);
  return out;
}

// Document properties are not shown through a font, so WinAnsi does not apply: printable ASCII
// stays a literal string, other text becomes big-endian UTF-16 in hex after the FEFF mark.
// Characters past the first 1024 are dropped.
std::string info_string(std::string_view utf8) {
  std::u32string chars;
  for (std::size_t pos = 0; pos < utf8.size() && chars.size() < 1024;) chars += core::decode_utf8(utf8, pos);
  const bool ascii = std::all_of(chars.begin(), chars.end(), [](char32_t c) { return c >= 0x20 && c <= 0x7E; });
  if (ascii) return literal_string(std::string(chars.begin(), chars.end()));
  std::string out = "<FEFF";
  char buf[8];
  for (char32_t c : chars) {
    if (c > 0xFFFF) {
      // Above U+FFFF a surrogate pair is needed: U+1F600 leaves v = 0xF600, giving D83D and then
      // DE00.
      const char32_t v = c - 0x10000;
      std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(0xD800 + (v >> 10)));
      out += buf;
      c = 0xDC00 + (v & 0x3FF);
    }
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
    out += buf;
  }
  out += '>';
  return out;
}

// A length byte of 0 to 127 announces that many literal bytes plus one, 129 to 255 a byte repeated
// 257 minus that many times, and 128 ends the data. Capping both counts at 128 keeps them off the
// end mark. Empty input yields the end mark alone.
std::vector<std::uint8_t> run_length_encode(std::span<const std::uint8_t> in) {
  std::vector<std::uint8_t> out;
  out.reserve(in.size() / 2 + 16);
  const std::size_t n = in.size();
  auto triple_at = [&](std::size_t k) { return k + 2 < n && in[k] == in[k + 1] && in[k] == in[k + 2]; };
  std::size_t i = 0;
  while (i < n) {
    if (i + 1 < n && in[i + 1] == in[i]) {
      std::size_t count = 1;
      while (i + count < n && count < 128 && in[i + count] == in[i]) ++count;
      out.push_back(static_cast<std::uint8_t>(257 - count));
      out.push_back(in[i]);
      i += count;
      continue;
    }
    // A literal stretch runs on through pairs and breaks off early only before three equal bytes,
    // since leaving it for a pair saves nothing: A B B C takes 5 bytes as one literal, 6 when
    // split.
    std::size_t count = 1;
    while (i + count < n && count < 128 && !triple_at(i + count)) ++count;
    out.push_back(static_cast<std::uint8_t>(count - 1));
    out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i),
               in.begin() + static_cast<std::ptrdiff_t>(i + count));
    i += count;
  }
  out.push_back(0x80);
  return out;
}

namespace {

// The bytes must suit color_space: three a pixel for colours, one for a mask. A non-empty smask
// starts with a space, as it is spliced straight in. /Length counts the encoded bytes, without the
// newline before endstream.
std::string image_object(const PdfImage& image, std::span<const std::uint8_t> bytes, std::string_view color_space,
                         std::string_view smask) {
  const auto encoded = run_length_encode(bytes);
  std::string text = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
                     std::to_string(image.height) + " /ColorSpace /" + std::string(color_space) +
                     " /BitsPerComponent 8" + std::string(smask) + " /Filter /RunLengthDecode /Length " +
                     std::to_string(encoded.size()) + " >>\nstream\n";
  text.append(encoded.begin(), encoded.end());
  text += "\nendstream";
  return text;
}

}  // namespace

// Objects are numbered as they are needed and written as soon as their text is known, each
// page with its images and content as it is added; only the fonts, the page tree and the
// cross-reference table wait for the end. What is held is one page and eight bytes an object.
struct PdfStreamWriter::State {
  Sink sink;
  std::uint64_t written = 0;
  std::vector<std::uint64_t> offsets{0, 0, 0, 0};  ///< by object number; 1-3 are the catalog, tree, info
  std::array<int, 12> base_fonts{};                ///< object numbers, 0 while unused
  std::string font_resources;                      ///< every font used so far, as pages list them
  std::map<int, int> embedded_roots;               ///< face number: its root font object
  // Gathered over the pages and written at the end, so that a face used on many pages is embedded
  // once.
  std::map<int, std::map<std::uint16_t, char32_t>> embedded_glyphs;
  std::string kids;
  std::size_t pages = 0;

  void emit(std::string_view bytes) {
    sink(bytes);
    written += bytes.size();
  }
  // The offset stays 0 until write sets it. The header precedes every object, so 0 can stand for
  // "not written", which finish relies on.
  int reserve() {
    offsets.push_back(0);
    return static_cast<int>(offsets.size()) - 1;
  }
  // The offset must be taken before the first emit. The body is passed apart from the head so that
  // a page's content is not copied into a longer string.
  void write(int number, std::string_view head, std::string_view body = {}, std::string_view tail = {}) {
    offsets[static_cast<std::size_t>(number)] = written;
    emit(std::to_string(number) + " 0 obj\n");
    emit(head);
    emit(body);
    emit(tail);
    emit("\nendobj\n");
  }
};

PdfStreamWriter::PdfStreamWriter(Sink sink) : state_(std::make_unique<State>()) {
  state_->sink = std::move(sink);
  state_->emit("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
}

PdfStreamWriter::~PdfStreamWriter() = default;

std::size_t PdfStreamWriter::pages() const noexcept { return state_->pages; }

void PdfStreamWriter::add_page(PdfPage page) {
  State& s = *state_;
  for (std::size_t f = 0; f < PDF_BASE_FONTS.size(); ++f) {
    if (!page.fonts_used[f] || s.base_fonts[f] != 0) continue;
    const int number = s.reserve();
    s.base_fonts[f] = number;
    s.write(number, "<< /Type /Font /Subtype /Type1 /BaseFont /" + std::string(PDF_BASE_FONTS[f]) +
                        " /Encoding /WinAnsiEncoding >>");
    s.font_resources += "/F" + std::to_string(f + 1) + " " + std::to_string(number) + " 0 R ";
  }
  for (auto& [slot, glyphs] : page.embedded_glyphs) {
    // A glyph already recorded keeps its first entry. Just the root's number is fixed here: pages
    // must refer to it before the full set of glyphs is known.
    s.embedded_glyphs[slot].merge(glyphs);
    if (s.embedded_roots.contains(slot)) continue;
    const int number = s.reserve();
    s.embedded_roots.emplace(slot, number);
    s.font_resources += "/E" + std::to_string(slot + 1) + " " + std::to_string(number) + " 0 R ";
  }
  // States left open are closed before the content's length is taken below.
  for (; page.open_states > 0; --page.open_states) page.content += "Q\n";
  std::string xobjects;
  for (std::size_t n = 0; n < page.images.size(); ++n) {
    const PdfImage& image = page.images[n];
    // The mask is numbered after its image but written before it; the table goes by number, so the
    // order in the file is free.
    const int m = s.reserve();
    std::string smask;
    if (image.alpha) {
      const int mask = s.reserve();
      s.write(mask, image_object(image, *image.alpha, "DeviceGray", ""));
      smask = " /SMask " + std::to_string(mask) + " 0 R";
    }
    s.write(m, image_object(image, image.rgb, "DeviceRGB", smask));
    xobjects += "/Im" + std::to_string(n + 1) + " " + std::to_string(m) + " 0 R ";
  }
  const int c = s.reserve();
  s.write(c, "<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n", page.content, "endstream");
  const int p = s.reserve();
  // The font list also carries fonts that only earlier pages used, which does no harm to the
  // page's text. Object 2, the parent, is written by finish.
  s.write(p, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number_text(page.width) + " " +
                 number_text(page.height) + "] /Resources << /ProcSet [/PDF /Text /ImageB /ImageC] /Font << " +
                 s.font_resources + ">>" + (xobjects.empty() ? "" : " /XObject << " + xobjects + ">>") +
                 " >> /Contents " + std::to_string(c) + " 0 R >>");
  if (!s.kids.empty()) s.kids += ' ';
  s.kids += std::to_string(p) + " 0 R";
  ++s.pages;
}

std::uint64_t PdfStreamWriter::finish(std::string_view title, std::string_view author, std::string_view creator) {
  if (state_->pages == 0) add_page(PdfPage{});
  State& s = *state_;
  // This can reserve more numbers, so it has to precede the table, which covers every number. The
  // lookup of a root succeeds because add_page enters each slot in both maps.
  write_embedded_fonts(
      s.embedded_glyphs, [&](int slot) { return s.embedded_roots.at(slot); }, [&] { return s.reserve(); },
      [&](int number, std::string text) { s.write(number, text); });
  // A face that could not be found again leaves its number unwritten: it becomes null.
  for (const auto& [slot, number] : s.embedded_roots)
    if (s.offsets[static_cast<std::size_t>(number)] == 0) s.write(number, "null");
  s.write(1, "<< /Type /Catalog /Pages 2 0 R >>");
  s.write(2, "<< /Type /Pages /Kids [" + s.kids + "] /Count " + std::to_string(s.pages) + " >>");
  std::string().swap(s.kids);
  std::string info = "<< /Producer " + info_string("Merrow Tessel PDF") + " /Creator " +
                     info_string(creator.empty() ? "Merrow Tessel" : creator);
  if (!title.empty()) info += " /Title " + info_string(title);
  if (!author.empty()) info += " /Author " + info_string(author);
  s.write(3, info + " >>");
  // Taken before the table is emitted, since startxref must point at its first byte.
  const std::uint64_t xref = s.written;
  std::string table = "xref\n0 " + std::to_string(s.offsets.size()) + "\n0000000000 65535 f \n";
  char entry[32];
  for (std::size_t n = 1; n < s.offsets.size(); ++n) {
    // Readers find an entry by its position, so each takes exactly 20 bytes, the space before the
    // newline included.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(s.offsets[n]));
    table += entry;
    if (table.size() >= 1 << 20) {
      s.emit(table);
      table.clear();
    }
  }
  table += "trailer\n<< /Size " + std::to_string(s.offsets.size()) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
  s.emit(table);
  return s.written;
}

std::string write_document(PdfDocument doc) {
  std::string out;
  std::size_t total = 1024;
  for (const PdfPage& page : doc.pages) total += page.content.size() + 400;
  out.reserve(total);
  PdfStreamWriter writer([&](std::string_view bytes) { out.append(bytes); });
  // Leaving an empty page behind lets add_page own the old one and free it on return, so the pages
  // shrink away as out grows.
  for (PdfPage& page : doc.pages) writer.add_page(std::exchange(page, PdfPage{}));
  (void)writer.finish(doc.title, doc.author, doc.creator);
  return out;
}

}  // namespace tabulon::pdf
