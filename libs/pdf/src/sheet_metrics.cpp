// The widths a sheet's text is measured with on paper: those of the face the window draws the
// sheet's sans-serif text in (the first of the cell family's candidates that loads), so that a
// value that fits its column on screen fits it on the page and "####" is decided alike. The
// page still shows the standard sans face, stretched run by run to these widths.

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

#include "embedded_fonts.hpp"
#include "font_libraries.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/pdf/face_candidates.hpp"

namespace tabulon::pdf {
namespace {

constexpr std::string_view kCellFamilies[4] = {"cell", "cell-bold", "cell-italic", "cell-bold-italic"};

// Each WinAnsi byte's advance in thousandths of the size, per style; none where no face loads.
struct SheetMetrics {
  std::array<std::optional<std::array<std::uint16_t, 256>>, 4> advances;
};

struct MetricsState {
  std::mutex mutex;  // held while loading and while the root changes
  std::filesystem::path root = "/";
  std::atomic<std::shared_ptr<const SheetMetrics>> loaded;
};

MetricsState& state() {
  static MetricsState s;
  return s;
}

std::optional<std::array<std::uint16_t, 256>> advances_of(FT_Library library, const std::string& bytes,
                                                          std::uint32_t index) {
  FT_Face face = nullptr;
  if (font_calls().FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                         static_cast<FT_Long>(index), &face) != 0)
    return std::nullopt;
  std::optional<std::array<std::uint16_t, 256>> out;
  if (face->units_per_EM > 0 && font_calls().FT_Get_Char_Index(face, '0') != 0) {
    out.emplace();
    const auto advance = [&](char32_t c) -> std::uint16_t {
      FT_Fixed units = 0;
      FT_UInt gid = font_calls().FT_Get_Char_Index(face, c);
      if (gid == 0) gid = font_calls().FT_Get_Char_Index(face, '?');
      if (font_calls().FT_Get_Advance(face, gid, FT_LOAD_NO_SCALE, &units) != 0) return 0;
      return static_cast<std::uint16_t>(std::lround(1000.0 * static_cast<double>(units) / face->units_per_EM));
    };
    out->fill(advance('?'));
    // Every character WinAnsi holds lies below U+2123.
    for (char32_t c = 0x20; c <= 0x2122; ++c)
      if (const std::uint8_t byte = winansi_byte(c); byte != '?' || c == '?') (*out)[byte] = advance(c);
  }
  font_calls().FT_Done_Face(face);
  return out;
}

std::shared_ptr<const SheetMetrics> load(const std::filesystem::path& root) {
  auto metrics = std::make_shared<SheetMetrics>();
  FT_Library library = nullptr;
  if (font_libraries() == nullptr || font_calls().FT_Init_FreeType(&library) != 0) return metrics;
  for (std::size_t style = 0; style < 4; ++style) {
    for (const FaceCandidate& candidate : family_candidates(kCellFamilies[style])) {
      const std::optional<std::string> bytes = read_face_file(root / std::filesystem::path(candidate.path).relative_path());
      if (!bytes) continue;
      if ((metrics->advances[style] = advances_of(library, *bytes, candidate.index))) break;
    }
  }
  font_calls().FT_Done_FreeType(library);
  return metrics;
}

std::shared_ptr<const SheetMetrics> metrics() {
  MetricsState& s = state();
  if (auto ready = s.loaded.load(std::memory_order_acquire)) return ready;
  std::lock_guard lock(s.mutex);
  if (auto ready = s.loaded.load(std::memory_order_acquire)) return ready;
  auto made = load(s.root);
  s.loaded.store(made, std::memory_order_release);
  return made;
}

}  // namespace

std::optional<float> sheet_text_width(int font_index, float size, std::string_view utf8) {
  if (font_index < 0 || font_index > 3) return std::nullopt;  // the sans styles only
  const std::shared_ptr<const SheetMetrics> m = metrics();
  const std::optional<std::array<std::uint16_t, 256>>& advances = m->advances[static_cast<std::size_t>(font_index)];
  if (!advances) return std::nullopt;
  std::uint32_t sum = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = core::decode_utf8(utf8, pos);
    sum += (*advances)[winansi_byte(c)];
  }
  return static_cast<float>(sum) * size / 1000.0f;
}

void reset_sheet_metrics(const std::filesystem::path& root) {
  MetricsState& s = state();
  std::lock_guard lock(s.mutex);
  s.root = root;
  s.loaded.store(nullptr, std::memory_order_release);
}

}  // namespace tabulon::pdf
