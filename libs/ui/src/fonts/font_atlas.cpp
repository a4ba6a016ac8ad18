// The toolkit's atlas for the font definitions. The toolkit bakes glyph bitmaps ahead of
// drawing, so the atlas holds only what has been drawn: each family merged from its faces in
// fallback order, at the sizes asked for (rounded up to a few steps and scaled between them),
// for Latin, Greek and Cyrillic and the other characters met so far. A frame that asks for
// something missing draws with the nearest font it has and the atlas is rebuilt before the
// next frame.
#include <imgui.h>
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "fonts/font_internal.hpp"
#include "i18n/translations.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui {
namespace {

// Baked sizes in screen pixels; a text takes the first step at least as large as it is drawn,
// so it is scaled down by at most a tenth. Larger texts scale the largest step up.
constexpr std::array<float, 20> kSizeSteps = {8,  9,  10, 11, 12, 13, 14, 15, 16, 18,
                                              20, 22, 24, 26, 29, 32, 36, 40, 45, 50};
constexpr float kBodySize = 13.0f;  // the widgets' text, in points
// Characters always in the atlas: Latin, Greek, Cyrillic, punctuation, currency and the few
// symbols the interface itself writes.
constexpr ImWchar kBaseRanges[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F,
                                   0x20A0, 0x20BF, 0x2116, 0x2116, 0x2122, 0x2122, 0x2190, 0x21FF,
                                   0x2212, 0x2212, 0x2260, 0x2265, 0xFFFD, 0xFFFD};
// More characters than this met outside the base ranges are drawn with the fallback glyph.
constexpr std::size_t kMaxExtraCharacters = 3000;
// How many fonts (families at sizes), and how much of their summed squared pixel sizes, the
// atlas keeps before it drops those not drawn lately; the texture stays a few megapixels.
constexpr std::size_t kMaxBakedFonts = 16;
constexpr float kMaxBakedArea = 8000.0f;

float step_area(int step) {
  const float pixels = kSizeSteps[static_cast<std::size_t>(step)];
  return pixels * pixels;
}

using Entry = std::pair<std::string, int>;  // family, size step

// Which characters a face holds, asked of its character map once per character. The toolkit
// parses each face it is handed and looks up every character of the ranges in it, at every
// size, on every build: a face merged into a family where it adds no glyph is only that work,
// and a script face runs to megabytes.
struct FaceChars {
  stbtt_fontinfo info{};
  int parsed = -1;  // not yet tried, 0 or 1
  std::bitset<0x10000> asked, held;

  bool parse(const FontData& face) {
    if (parsed < 0) {
      const unsigned char* data = face.bytes->data();
      parsed = stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, static_cast<int>(face.index))) != 0;
    }
    return parsed == 1;
  }
  bool holds(ImWchar c) {
    if (!asked.test(c)) {
      asked.set(c);
      if (stbtt_FindGlyphIndex(&info, c) != 0) held.set(c);
    }
    return held.test(c);
  }
};

// A family baked at one size step. Looked up for every text drawn, so a short list searched
// without building a key.
struct Baked {
  std::string family;
  int step = 0;
  ImFont* font = nullptr;
  bool used = false;    // drawn since the last build
  float points = 0.0f;  // the size in points it was asked for at
};

struct AtlasState {
  FontDefinitions defs;
  ImFontAtlas* atlas = nullptr;  // the atlas built last; the toolkit context owns it
  ImFont* first = nullptr;       // its first font, to tell a new atlas at the same address
  float scale = 1.0f;            // screen pixels per point the atlas was baked for
  std::vector<Baked> baked;
  std::map<Entry, float> missing;  // asked for and not baked, with the size in points
  std::set<ImWchar> extra;  // characters beyond the base ranges
  // The same characters as bits: every drawn text is noted every frame, and a text in Chinese,
  // Japanese or Korean is all such characters, so the test for one must be a bit, not a search.
  std::bitset<0x10000> extra_bits;
  bool extra_grew = false;
  // The languages whose whole table of texts has been noted: a text drawn from one needs no
  // decoding of its own.
  std::bitset<16> tables_noted;
  std::vector<ImWchar> ranges;  // the toolkit reads the ranges while it builds
  std::map<std::string, FaceChars, std::less<>> face_chars;  // by face name, for `defs`
};

AtlasState& state() {
  static AtlasState s;
  return s;
}

bool is_current(const AtlasState& s) {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr || s.atlas == nullptr) return false;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  return atlas == s.atlas && !atlas->Fonts.empty() && atlas->Fonts[0] == s.first;
}

float screen_scale() {
  const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
  return std::isfinite(scale) ? std::clamp(scale, 0.5f, 4.0f) : 1.0f;
}

int size_step(float points, float scale) {
  const float pixels = points * scale;
  for (std::size_t step = 0; step < kSizeSteps.size(); ++step)
    if (kSizeSteps[step] >= pixels - 0.01f) return static_cast<int>(step);
  return static_cast<int>(kSizeSteps.size()) - 1;
}

bool in_base_ranges(std::uint32_t c) {
  for (std::size_t i = 0; i + 1 < std::size(kBaseRanges); i += 2)
    if (c >= kBaseRanges[i] && c <= kBaseRanges[i + 1]) return true;
  return false;
}

// Notes the characters of a text the atlas does not hold.
void note_characters(AtlasState& s, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // Chinese, Japanese and Korean are three-byte characters, all of a text: those decode here
    // and are tested against the bits first, as nearly all were noted on an earlier frame.
    char32_t c = 0;
    if ((lead & 0xF0) == 0xE0 && i + 2 < text.size()) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const auto b2 = static_cast<unsigned char>(text[i + 2]);
      c = (char32_t{lead & 0x0Fu} << 12) | (char32_t{b1 & 0x3Fu} << 6) | char32_t{b2 & 0x3Fu};
      const bool well_formed = (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && c >= 0x800 && (c < 0xD800 || c > 0xDFFF);
      if (well_formed)
        i += 3;
      else
        c = core::decode_utf8(text, i);
    } else {
      c = core::decode_utf8(text, i);
    }
    if (c > 0xFFFF) continue;  // the toolkit holds 16-bit characters
    const auto ch = static_cast<ImWchar>(c);
    if (s.extra_bits.test(ch) || in_base_ranges(c) || s.extra.size() >= kMaxExtraCharacters) continue;
    s.extra.insert(ch);
    s.extra_bits.set(ch);
    s.extra_grew = true;
  }
}

void build_ranges(AtlasState& s) {
  s.ranges.assign(std::begin(kBaseRanges), std::end(kBaseRanges));
  for (auto it = s.extra.begin(); it != s.extra.end();) {
    const ImWchar first = *it;
    ImWchar last = first;
    for (++it; it != s.extra.end() && *it == last + 1; ++it) last = *it;
    s.ranges.push_back(first);
    s.ranges.push_back(last);
  }
  s.ranges.push_back(0);
}

const std::vector<std::string>& family_faces(const FontDefinitions& defs, const std::string& family) {
  static const std::vector<std::string> kNone;
  if (auto it = defs.families.find(family); it != defs.families.end()) return it->second;
  return defs.proportional.empty() ? kNone : defs.proportional;
}

// Marks in `covered` the characters of the ranges the face holds that no earlier face of the
// family held, and says whether there were any. The toolkit draws each character with the
// first merged face holding it, so a face adding none would change no glyph.
bool adds_characters(AtlasState& s, const std::string& name, const FontData& face, std::bitset<0x10000>& covered) {
  FaceChars& chars = s.face_chars[name];
  // The definitions keep only faces the toolkit parses; one that does not is merged as before.
  if (!chars.parse(face)) return true;
  bool adds = false;
  for (std::size_t i = 0; i + 1 < s.ranges.size() && s.ranges[i] != 0; i += 2) {
    for (std::uint32_t c = s.ranges[i]; c <= s.ranges[i + 1]; ++c) {
      const auto ch = static_cast<ImWchar>(c);
      if (covered.test(ch) || !chars.holds(ch)) continue;
      covered.set(ch);
      adds = true;
    }
  }
  return adds;
}

ImFont* add_family(AtlasState& s, const std::string& family, float pixels) {
  ImFontAtlas& atlas = *s.atlas;
  bool merge = false;
  // Characters an earlier face of the family holds. The built-in face marks none, as what it
  // holds is not asked: a face after it is merged as before.
  std::bitset<0x10000> covered;
  for (const std::string& name : family_faces(s.defs, family)) {
    auto face = s.defs.faces.find(name);
    if (face == s.defs.faces.end()) continue;
    if (!face->second.is_builtin() && !adds_characters(s, name, face->second, covered) && merge) continue;
    ImFontConfig config;
    config.SizePixels = pixels;
    config.MergeMode = merge;
    config.GlyphRanges = s.ranges.data();
    config.OversampleH = 2;
    config.OversampleV = 1;
    if (face->second.is_builtin()) {
      atlas.AddFontDefault(&config);
    } else {
      const std::vector<unsigned char>& bytes = *face->second.bytes;
      // The definitions keep the bytes alive for as long as the atlas uses them.
      config.FontData = const_cast<unsigned char*>(bytes.data());
      config.FontDataSize = static_cast<int>(bytes.size());
      // The toolkit copies a face it does not own, the whole file, on every build. Handed
      // over as its own it takes the bytes as they are; marked as ours again at once, so it
      // never frees them.
      config.FontDataOwnedByAtlas = true;
      config.FontNo = static_cast<int>(face->second.index);
      atlas.AddFont(&config);
      atlas.ConfigData.back().FontDataOwnedByAtlas = false;
    }
    merge = true;
  }
  if (!merge) {  // a family without faces still draws, with the built-in face
    ImFontConfig config;
    config.SizePixels = pixels;
    config.GlyphRanges = s.ranges.data();
    atlas.AddFontDefault(&config);
  }
  return atlas.Fonts.back();
}

void build(AtlasState& s, std::map<Entry, float> wanted) {
  ImGuiIO& io = ImGui::GetIO();
  s.atlas = io.Fonts;
  s.atlas->Clear();
  s.baked.clear();
  build_ranges(s);
  const Entry body{"ui", size_step(kBodySize, s.scale)};
  wanted.erase(body);
  // The body font comes first: the toolkit's widgets draw with the first font.
  ImFont* body_font = add_family(s, body.first, kSizeSteps[static_cast<std::size_t>(body.second)]);
  s.baked.push_back({body.first, body.second, body_font, false, kBodySize});
  for (const auto& [entry, points] : wanted) {
    ImFont* font = add_family(s, entry.first, kSizeSteps[static_cast<std::size_t>(entry.second)]);
    s.baked.push_back({entry.first, entry.second, font, false, points});
  }
  s.first = s.atlas->Fonts[0];
  io.FontDefault = body_font;
  // Widgets draw the body font at its size in points; it is baked in screen pixels.
  io.FontGlobalScale = kBodySize / kSizeSteps[static_cast<std::size_t>(body.second)];
  s.missing.clear();
  s.extra_grew = false;
}

ImFont* nearest(const AtlasState& s, std::string_view family, int step) {
  ImFont* best = nullptr;
  int best_distance = 1 << 20;
  for (const Baked& b : s.baked) {
    if (b.family != family) continue;
    if (const int distance = std::abs(b.step - step); distance < best_distance) {
      best = b.font;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace

void set_fonts(FontDefinitions definitions) {
  AtlasState& s = state();
  s.defs = std::move(definitions);
  s.face_chars.clear();
  s.scale = screen_scale();
  // Families and characters of the last atlas carry over when it is the same toolkit's.
  std::map<Entry, float> wanted;
  if (is_current(s)) {
    for (const Baked& b : s.baked) wanted.emplace(Entry{b.family, size_step(b.points, s.scale)}, b.points);
  } else {
    s.extra.clear();
    s.extra_bits.reset();
    s.tables_noted.reset();
    wanted = {{{"ui", size_step(kBodySize, s.scale)}, kBodySize}, {{"ui-bold", size_step(kBodySize, s.scale)}, kBodySize}};
  }
  std::erase_if(wanted, [&](const auto& e) { return !s.defs.families.contains(e.first.first); });
  build(s, std::move(wanted));
}

bool refresh_fonts() {
  AtlasState& s = state();
  if (!is_current(s)) return false;
  const float scale = screen_scale();
  if (std::fabs(scale - s.scale) > 0.001f) {
    // Another screen scale: the same fonts, baked for it.
    std::map<Entry, float> wanted;
    for (const Baked& b : s.baked) wanted.emplace(Entry{b.family, size_step(b.points, scale)}, b.points);
    s.scale = scale;
    build(s, std::move(wanted));
    return true;
  }
  if (s.missing.empty() && !s.extra_grew) return false;
  // Fonts baked earlier stay while the atlas is small, so a dialog that comes and goes does
  // not rebuild it each time; past that only what the last frames drew is kept.
  std::map<Entry, float> wanted = s.missing;
  float area = 0.0f;
  for (const Baked& b : s.baked) area += step_area(b.step);
  for (const auto& [entry, points] : s.missing) area += step_area(entry.second);
  const bool crowded = s.baked.size() + s.missing.size() > kMaxBakedFonts || area > kMaxBakedArea;
  for (const Baked& b : s.baked)
    if (b.used || !crowded) wanted.emplace(Entry{b.family, b.step}, b.points);
  build(s, std::move(wanted));
  return true;
}

ImFont* font_for_family(std::string_view family, float size) {
  AtlasState& s = state();
  if (!is_current(s)) return ImGui::GetCurrentContext() ? ImGui::GetFont() : nullptr;
  if (!s.defs.families.contains(family)) family = "ui";
  const float points = std::isfinite(size) && size > 0.0f ? size : kBodySize;
  const int step = size_step(points, s.scale);
  for (Baked& b : s.baked) {
    if (b.step != step || b.family != family) continue;
    b.used = true;
    return b.font;
  }
  ImFont* stand_in = nearest(s, family, step);
  if (stand_in == nullptr) stand_in = nearest(s, "ui", step);
  s.missing.try_emplace(Entry{std::string(family), step}, points);
  return stand_in != nullptr ? stand_in : s.first;
}

ImFont* font_for_family(std::string_view family) { return font_for_family(family, kBodySize); }

void note_drawn_text(std::string_view text) {
  AtlasState& s = state();
  if (!is_current(s)) return;
  // Most labels come straight from the language's table: the first of them notes the whole
  // table's characters, and the rest are not decoded again frame after frame. A text filled in
  // from a table text is a new string, outside the table, and is noted as any other.
  if (const std::optional<Language> table = table_holding(text)) {
    const auto bit = static_cast<std::size_t>(*table);
    if (!s.tables_noted.test(bit)) {
      note_characters(s, table_texts(*table));
      s.tables_noted.set(bit);
    }
    return;
  }
  note_characters(s, text);
}

ImFont* font_for_text(std::string_view family, float size, std::string_view text) {
  note_drawn_text(text);
  return font_for_family(family, size);
}

float text_width(std::string_view family, float size, std::string_view text) {
  if (text.empty() || !(size > 0.0f)) return 0.0f;
  ImFont* font = font_for_text(family, size, text);
  if (font == nullptr) return 0.0f;
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

float chart_text_width(float zoom, std::string_view text, float size, bool bold) {
  const float width = text_width(bold ? "ui-bold" : "ui", size * zoom, text);
  return width / std::max(zoom, 0.01f);
}

}  // namespace tabulon::ui
