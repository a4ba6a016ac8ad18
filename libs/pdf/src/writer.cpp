// The document writer: numbers, strings, the run-length image encoding and the byte layout of
// the file (a classic cross-reference table, every object written once in number order).
#include <charconv>
#include <cmath>
#include <cstdio>

#include "embedded_fonts.hpp"
#include "text_out.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/pdf/pdf.hpp"

namespace tabulon::pdf {

void append_number(std::string& out, float v) {
  if (!std::isfinite(v)) {
    out += '0';
    return;
  }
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
  const double below = std::floor(p);
  long long thousandths = static_cast<long long>(below);
  if (p - below > 0.5 || (p - below == 0.5 && (thousandths & 1) != 0)) ++thousandths;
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

std::string info_string(std::string_view utf8) {
  std::u32string chars;
  for (std::size_t pos = 0; pos < utf8.size() && chars.size() < 1024;) chars += core::decode_utf8(utf8, pos);
  const bool ascii = std::all_of(chars.begin(), chars.end(), [](char32_t c) { return c >= 0x20 && c <= 0x7E; });
  if (ascii) return literal_string(std::string(chars.begin(), chars.end()));
  std::string out = "<FEFF";
  char buf[8];
  for (char32_t c : chars) {
    if (c > 0xFFFF) {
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

// Objects collected by number (index 0 unused), each the text between "obj" and "endobj". A
// page's content is not copied: its object refers to it, and it is freed once written.
struct Object {
  std::string head;
  std::string* body = nullptr;
  std::string_view tail;
  std::size_t size() const { return head.size() + (body ? body->size() : 0) + tail.size(); }
};

class ObjectList {
 public:
  int reserve() {
    objects_.emplace_back();
    return static_cast<int>(objects_.size()) - 1;
  }
  Object& at(int number) { return objects_[static_cast<std::size_t>(number)]; }
  int size() const { return static_cast<int>(objects_.size()); }

 private:
  std::vector<Object> objects_{1};
};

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

std::string write_document(PdfDocument doc) {
  if (doc.pages.empty()) doc.pages.emplace_back();
  ObjectList objects;
  for (int i = 0; i < 3; ++i) objects.reserve();

  std::string fonts;
  for (std::size_t f = 0; f < PDF_BASE_FONTS.size(); ++f) {
    const bool used = std::any_of(doc.pages.begin(), doc.pages.end(), [&](const PdfPage& p) { return p.fonts_used[f]; });
    if (!used) continue;
    const int number = objects.reserve();
    objects.at(number).head = "<< /Type /Font /Subtype /Type1 /BaseFont /" + std::string(PDF_BASE_FONTS[f]) +
                         " /Encoding /WinAnsiEncoding >>";
    fonts += "/F" + std::to_string(f + 1) + " " + std::to_string(number) + " 0 R ";
  }
  fonts += write_embedded_fonts(doc.pages, [&] { return objects.reserve(); },
                                [&](int number, std::string text) { objects.at(number).head = std::move(text); });

  std::string kids;
  for (PdfPage& page : doc.pages) {
    for (; page.open_states > 0; --page.open_states) page.content += "Q\n";
    std::string xobjects;
    for (std::size_t n = 0; n < page.images.size(); ++n) {
      const PdfImage& image = page.images[n];
      const int m = objects.reserve();
      std::string smask;
      if (image.alpha) {
        const int mask = objects.reserve();
        objects.at(mask).head = image_object(image, *image.alpha, "DeviceGray", "");
        smask = " /SMask " + std::to_string(mask) + " 0 R";
      }
      objects.at(m).head = image_object(image, image.rgb, "DeviceRGB", smask);
      xobjects += "/Im" + std::to_string(n + 1) + " " + std::to_string(m) + " 0 R ";
    }
    const int c = objects.reserve();
    objects.at(c) = {"<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n", &page.content, "endstream"};
    const int p = objects.reserve();
    objects.at(p).head = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number_text(page.width) + " " +
                    number_text(page.height) + "] /Resources << /ProcSet [/PDF /Text /ImageB /ImageC] /Font << " +
                    fonts + ">>" + (xobjects.empty() ? "" : " /XObject << " + xobjects + ">>") + " >> /Contents " +
                    std::to_string(c) + " 0 R >>";
    page.images = {};  // encoded above
    if (!kids.empty()) kids += ' ';
    kids += std::to_string(p) + " 0 R";
  }
  objects.at(1).head = "<< /Type /Catalog /Pages 2 0 R >>";
  objects.at(2).head = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(doc.pages.size()) + " >>";
  std::string info = "<< /Producer " + info_string("Merrow Tessel PDF") + " /Creator " +
                     info_string(doc.creator.empty() ? "Merrow Tessel" : doc.creator);
  if (!doc.title.empty()) info += " /Title " + info_string(doc.title);
  if (!doc.author.empty()) info += " /Author " + info_string(doc.author);
  objects.at(3).head = info + " >>";

  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::size_t total = out.size() + 200 + 20 * static_cast<std::size_t>(objects.size());
  for (int n = 1; n < objects.size(); ++n) total += objects.at(n).size() + 32;
  out.reserve(total);
  std::vector<std::size_t> offsets(static_cast<std::size_t>(objects.size()), 0);
  for (int n = 1; n < objects.size(); ++n) {
    Object& object = objects.at(n);
    offsets[static_cast<std::size_t>(n)] = out.size();
    out += std::to_string(n) + " 0 obj\n";
    out += object.head;
    if (object.body) {
      out += *object.body;
      std::string().swap(*object.body);
    }
    out += object.tail;
    out += "\nendobj\n";
    object = Object{};
  }
  const std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size()) + "\n0000000000 65535 f \n";
  char entry[32];
  for (int n = 1; n < objects.size(); ++n) {
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[static_cast<std::size_t>(n)]);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size()) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

}  // namespace tabulon::pdf
