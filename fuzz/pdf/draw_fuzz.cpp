// Random drawing operations with random numbers (NaN, infinities, huge and negative values
// among them): the written file must always be one qpdf finds sound, and its trailer must
// point at its cross-reference table.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "tabulon/pdf/pdf.hpp"

#include "../core/fuzz_check.hpp"

using namespace tabulon::pdf;

namespace {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return pos_ >= size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  float number() {
    static constexpr float kSpecial[] = {std::numeric_limits<float>::quiet_NaN(),
                                         std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(),
                                         3.4e38f, -3.4e38f, -1, 0, -0.0f, 1e-30f, 1e7f};
    const std::uint8_t b = byte();
    if (b < 40) return kSpecial[b % std::size(kSpecial)];
    if (b < 80) {
      float v = 0;
      for (int i = 0; i < 4; ++i) reinterpret_cast<std::uint8_t*>(&v)[i] = byte();
      return v;
    }
    return static_cast<float>(b) * 4 - 300;
  }
  std::string text() {
    static const char* const kTexts[] = {"", "Hi (there) \\", "Caf\xC3\xA9 \xE2\x82\xAC", "\xD0\x9F\xD1\x80\xD0\xB8",
                                         "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x90\x80\x80?", "\x01\t\x7F"};
    const std::uint8_t b = byte();
    if (b < 200) return kTexts[b % std::size(kTexts)];
    std::string raw;
    for (int n = byte() % 16; n > 0; --n) raw += static_cast<char>(byte());
    return raw;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

void check_with_qpdf(const std::string& file) {
  char path[] = "/tmp/tabulon-pdf-fuzz-XXXXXX";
  const int fd = mkstemp(path);
  check(fd >= 0, "temporary file made");
  check(write(fd, file.data(), file.size()) == static_cast<ssize_t>(file.size()), "file written");
  close(fd);
  const std::string command = std::string("qpdf --check '") + path + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  unlink(path);
  check(status == 0, "qpdf finds the file sound");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  Input in(data, size);
  PdfDocument doc;
  doc.title = in.text();
  PdfPage* page = nullptr;
  for (int ops = 0; !in.empty() && ops < 512; ++ops) {
    const std::uint8_t op = in.byte();
    if (page == nullptr || op % 16 == 0) {
      const float w = in.number();
      page = &add_page(doc, w, in.number());
      continue;
    }
    const float x = in.number(), y = in.number(), w = in.number(), h = in.number();
    const std::uint32_t color = in.byte() * 0x010203u;
    const float dashes[] = {in.number(), in.number(), in.number()};
    const Point points[] = {{x, y}, {w, h}, {in.number(), in.number()}};
    switch (op % 16) {
      case 1: save_state(*page); break;
      case 2: restore_state(*page); break;
      case 3: clip_rect(*page, x, y, w, h); break;
      case 4: fill_rect(*page, x, y, w, h, color); break;
      case 5: stroke_rect(*page, x, y, w, h, in.number(), color); break;
      case 6: dashed_line(*page, x, y, w, h, in.number(), color, dashes); break;
      case 7: dashed_polyline(*page, points, in.number(), color, dashes); break;
      case 8: polygon(*page, points, color, Stroke{color, in.number()}); break;
      case 9: circle(*page, x, y, w, std::nullopt, Stroke{color, h}); break;
      case 10:
      case 11: draw_text(*page, x, y, w, in.byte() % 14, color, in.text(), h); break;
      case 12: {
        const std::uint32_t pw = in.byte() % 5, ph = in.byte() % 5;
        std::vector<std::uint8_t> rgba(4 * pw * ph);
        for (auto& b : rgba) b = in.byte();
        draw_image(*page, x, y, w, h, rgba, pw, ph);
        break;
      }
      default: line(*page, x, y, w, h, in.number(), color); break;
    }
  }
  const std::string file = write_document(std::move(doc));
  check(file.starts_with("%PDF-1.7\n"), "header written");
  const auto xref = file.rfind("\nxref\n");
  check(xref != std::string::npos, "cross-reference table written");
  check(std::strtoull(file.c_str() + file.rfind("startxref\n") + 10, nullptr, 10) == xref + 1, "startxref points at xref");
  check_with_qpdf(file);
  return 0;
}
