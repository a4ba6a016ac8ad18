// Embedded faces: DejaVu for the three families (a face for each weight and slant) and one CJK
// face, read under the font root on first use. FreeType maps characters to glyphs and gives
// their advances; HarfBuzz cuts each face to the glyphs the document used, keeping glyph ids,
// so content streams can name the original ids (Identity-H, CIDToGIDMap Identity).
#include "embedded_fonts.hpp"
#include "font_libraries.hpp"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>

#include "tabulon/core/unicode.hpp"

namespace tabulon::pdf {
namespace {

// The CJK face takes the slot after the twelve base fonts, so a slot below 12 is also a font
// index.
constexpr int kCjkFace = 12;
constexpr int kFaceCount = 13;
constexpr std::uintmax_t kMaxFaceBytes = 64u << 20;  // no usable face file is larger

// In the order of font_index: Times bold italic is 4 + 1 + 2 = 7, the serif bold italic file here.
// A change of order would draw text in the wrong face.
constexpr std::string_view kDejaVuFiles[12] = {
    "DejaVuSans.ttf",      "DejaVuSans-Bold.ttf",      "DejaVuSans-Oblique.ttf",      "DejaVuSans-BoldOblique.ttf",
    "DejaVuSerif.ttf",     "DejaVuSerif-Bold.ttf",     "DejaVuSerif-Italic.ttf",      "DejaVuSerif-BoldItalic.ttf",
    "DejaVuSansMono.ttf",  "DejaVuSansMono-Bold.ttf",  "DejaVuSansMono-Oblique.ttf",  "DejaVuSansMono-BoldOblique.ttf"};
// No leading slash: these are joined to the font root, and joining an absolute path would replace
// the root.
constexpr std::string_view kDejaVuFolders[] = {"usr/share/fonts/truetype/dejavu", "usr/share/fonts/dejavu",
                                               "usr/share/fonts/TTF", "usr/local/share/fonts/dejavu"};
// TrueType-outline CJK faces only: the embedding is FontFile2.
constexpr std::string_view kCjkFiles[] = {
    "usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "usr/share/fonts/wqy/wqy-microhei.ttc",
    "usr/share/fonts/truetype/wenquanyi/wqy-microhei.ttc", "usr/share/fonts/wqy-microhei.ttc",
    "usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"};

// FreeType reads from `bytes` for as long as `ft` is open and keeps no copy, so `bytes` must not
// change or go away before the face is closed. Ascent, descent and bbox are in thousandths of an
// em, the unit PDF uses, not in the font's own units.
struct Face {
  bool tried = false;
  std::string bytes;
  FT_Face ft = nullptr;
  std::string name;  // PostScript name, delimiters removed
  int units_per_em = 1000;
  int ascent = 800, descent = -200;
  std::array<int, 4> bbox{0, -200, 1000, 800};
  bool italic = false;
};

// Shared by the whole process. The mutex covers everything here, including calls on the FreeType
// faces, which may not be used from two threads at once.
struct FaceSet {
  std::mutex mutex;
  FT_Library library = nullptr;
  std::filesystem::path root = "/";
  std::array<Face, kFaceCount> faces;

  // Closes each face before its bytes are freed, and clears `tried` so that the next use searches
  // again. The library stays open. Call under the lock.
  void drop() {
    for (Face& f : faces) {
      if (f.ft) font_calls().FT_Done_Face(f.ft);
      f = Face{};
    }
  }
};

FaceSet& face_set() {
  static FaceSet set;
  return set;
}

}  // namespace

// The size is checked before memory is taken for it. Anything but a regular file, a file over the
// limit and a short read all give no value; an empty file gives an empty string.
std::optional<std::string> read_face_file(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFaceBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size, '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return std::nullopt;
  return bytes;
}

namespace {

// With a null buffer FreeType reports only the table's length. A face with CFF outlines has no
// glyf table and could not be embedded as FontFile2.
bool has_glyf(FT_Face face) {
  FT_ULong length = 0;
  return font_calls().FT_Load_Sfnt_Table(face, FT_MAKE_TAG('g', 'l', 'y', 'f'), 0, nullptr, &length) == 0 && length > 0;
}

bool open_face(FaceSet& set, Face& face, const std::filesystem::path& path) {
  auto bytes = read_face_file(path);
  if (!bytes) return false;
  // Moved into place before the face is opened, because FreeType keeps the pointer. After a
  // failure the bytes may stay behind with `ft` null; the next file tried replaces them.
  face.bytes = std::move(*bytes);
  FT_Face ft = nullptr;
  if (font_calls().FT_New_Memory_Face(set.library, reinterpret_cast<const FT_Byte*>(face.bytes.data()),
                         static_cast<FT_Long>(face.bytes.size()), 0, &ft) != 0)
    return false;
  // The em size is a divisor in the scaling below, so 0 is refused here together with faces that
  // cannot be embedded.
  if (!FT_IS_SFNT(ft) || !has_glyf(ft) || ft->units_per_EM == 0) {
    font_calls().FT_Done_Face(ft);
    return false;
  }
  face.ft = ft;
  const char* ps = font_calls().FT_Get_Postscript_Name(ft);
  // The name is written after a slash in the PDF, so spaces, delimiters, the escape sign # and
  // characters outside ASCII would break it and are left out.
  for (const char* p = ps ? ps : "Embedded"; *p; ++p)
    if (*p > 32 && *p < 127 && !std::string_view("()<>[]{}/%#").contains(*p)) face.name += *p;
  if (face.name.empty()) face.name = "Embedded";
  face.units_per_em = ft->units_per_EM;
  // To thousandths of an em: 1024 units in a face of 2048 to the em become 500.
  auto scaled = [&](long v) { return static_cast<int>(std::lround(1000.0 * static_cast<double>(v) / ft->units_per_EM)); };
  face.ascent = scaled(ft->ascender);
  face.descent = scaled(ft->descender);
  face.bbox = {scaled(ft->bbox.xMin), scaled(ft->bbox.yMin), scaled(ft->bbox.xMax), scaled(ft->bbox.yMax)};
  face.italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  return true;
}

// The face of one slot, loaded on first use; null when none is installed. Call under the lock.
Face* face_at(int slot) {
  FaceSet& set = face_set();
  Face& face = set.faces[static_cast<std::size_t>(slot)];
  if (!face.tried) {
    // Set before the search, so a face that is not installed costs one search and not one for each
    // character. Only drop clears it.
    face.tried = true;
    // The libraries are loaded and FreeType started on first need. If either step fails the
    // library stays null, and the slot counts as not installed.
    if (!set.library && (font_libraries() == nullptr || font_calls().FT_Init_FreeType(&set.library) != 0))
      set.library = nullptr;
    if (set.library) {
      if (slot == kCjkFace) {
        for (std::string_view file : kCjkFiles)
          if (open_face(set, face, set.root / file)) break;
      } else {
        for (std::string_view folder : kDejaVuFolders)
          if (open_face(set, face, set.root / folder / kDejaVuFiles[slot])) break;
      }
    }
  }
  return face.ft ? &face : nullptr;
}

// In thousandths of an em, unscaled and unhinted: 1229 units of 2048 round to 600. Both the
// measured widths and the width table in the PDF come from here, so they agree.
int advance_of(const Face& face, FT_UInt gid) {
  FT_Fixed advance = 0;
  if (font_calls().FT_Get_Advance(face.ft, gid, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
  return static_cast<int>(std::lround(1000.0 * static_cast<double>(advance) / face.units_per_em));
}

struct Glyph {
  int slot = -1;  // -1: no face at all
  FT_UInt gid = 0;
  bool missing = false;
};

// Which face shows a character: the font's own, else the CJK face; a character neither holds
// is the font's "?".
Glyph glyph_for(int font_index, char32_t c) {
  // A tab is drawn as a space. Other control characters are not looked up: they take the "?" glyph
  // below but are not counted as missing.
  if (c == U'\t') c = U' ';
  const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
  for (int slot : {font_index, kCjkFace}) {
    // Glyph 0 means the face lacks the character, so the search goes on to the CJK face.
    if (Face* face = face_at(slot); face && !control)
      if (const FT_UInt gid = font_calls().FT_Get_Char_Index(face->ft, c); gid != 0) return {slot, gid, false};
  }
  for (int slot : {font_index, kCjkFace})
    if (Face* face = face_at(slot)) return {slot, font_calls().FT_Get_Char_Index(face->ft, '?'), !control};
  return {};
}

// Ask this before glyph_for: with no face at all it gives slot -1, which must not be used as an
// index.
bool has_face(int font_index) { return face_at(font_index) != nullptr || face_at(kCjkFace) != nullptr; }

std::string hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

// The buffer starts at zlib's worst case for this length, so the packed data always fits, and is
// then cut to the real size. A failure gives an empty string.
std::string deflate(const std::string& bytes) {
  uLongf length = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(length, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), 9) != Z_OK)
    return {};
  out.resize(length);
  return out;
}

// The face cut to the glyphs used, glyph ids kept; the whole face when the cut fails.
std::string subset_face(const Face& face, const std::map<std::uint16_t, char32_t>& glyphs) {
  // The blob points at the face's own bytes and copies nothing, so the face must stay loaded until
  // the blob is destroyed at the end.
  hb_blob_t* blob = font_calls().hb_blob_create(face.bytes.data(), static_cast<unsigned>(face.bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hb_face = font_calls().hb_face_create(blob, static_cast<unsigned>(face.ft->face_index));
  std::string out;
  if (hb_subset_input_t* input = font_calls().hb_subset_input_create_or_fail()) {
    hb_set_t* set = font_calls().hb_subset_input_glyph_set(input);
    for (const auto& [gid, ch] : glyphs) font_calls().hb_set_add(set, gid);
    // Pages already written name glyphs by their old ids, so renumbering them here would show
    // wrong characters. Hinting is dropped to make the file smaller.
    font_calls().hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    if (hb_face_t* cut = font_calls().hb_subset_or_fail(hb_face, input)) {
      hb_blob_t* result = font_calls().hb_face_reference_blob(cut);
      unsigned length = 0;
      const char* data = font_calls().hb_blob_get_data(result, &length);
      // Copied out before the result blob is destroyed, as the data belongs to it.
      out.assign(data, length);
      font_calls().hb_blob_destroy(result);
      font_calls().hb_face_destroy(cut);
    }
    font_calls().hb_subset_input_destroy(input);
  }
  font_calls().hb_face_destroy(hb_face);
  font_calls().hb_blob_destroy(blob);
  if (out.empty() && face.ft->face_index == 0) out = face.bytes;
  return out;
}

// Maps glyph ids back to text, so that a reader can search and copy it.
std::string to_unicode_cmap(const std::map<std::uint16_t, char32_t>& glyphs) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<std::uint16_t, char32_t>> entries(glyphs.begin(), glyphs.end());
  // A bfchar block may hold at most 100 entries, so 250 glyphs go out as blocks of 100, 100 and
  // 50, each opening with its count.
  for (std::size_t i = 0; i < entries.size(); i += 100) {
    const std::size_t end = std::min(entries.size(), i + 100);
    out += std::to_string(end - i) + " beginbfchar\n";
    for (std::size_t k = i; k < end; ++k) {
      char32_t c = entries[k].second;
      std::string units;
      if (c > 0xFFFF) {
        // Characters above U+FFFF are written as a UTF-16 surrogate pair: U+1F600 leaves 0xF600,
        // which gives D83D and DE00.
        units = hex4(0xD800 + ((c - 0x10000) >> 10)) + hex4(0xDC00 + ((c - 0x10000) & 0x3FF));
      } else {
        units = hex4(c);
      }
      out += "<" + hex4(entries[k].first) + "> <" + units + ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

std::string stream_object(const std::string& dict_entries, const std::string& data) {
  // The length counts the data alone, without the line feed put before endstream.
  return "<< " + dict_entries + "/Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

}  // namespace

bool fits_winansi(std::string_view utf8) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    if (static_cast<unsigned char>(utf8[pos]) < 0x80) {  // ASCII: every byte prints or is a control
      ++pos;
      continue;
    }
    const char32_t c = core::decode_utf8(utf8, pos);
    // winansi_byte answers "?" for a character it cannot show, so a real "?" must be passed over
    // before that test. Control characters are passed over too, so that they alone never call for
    // an embedded face.
    if (c < 0x20 || c == 0x7F || c == '?' || (c >= 0x80 && c <= 0x9F)) continue;
    if (winansi_byte(c) == '?') return false;
  }
  return true;
}

// Gives the font and text operators for a whole string and notes the glyphs used on the page.
// font_index must be 0 to 11, as draw_text ensures. The lock is taken once here and the helpers
// take none, because the mutex cannot be locked twice by one thread.
std::optional<std::string> embedded_text_operators(PdfPage& page, int font_index, float size, std::string_view utf8) {
  std::lock_guard lock(face_set().mutex);
  if (!has_face(font_index)) {
    // With no face to draw in, the characters that WinAnsi lacks are still counted, so the caller
    // learns that text was lost.
    for (std::size_t pos = 0; pos < utf8.size();)
      if (const char32_t c = core::decode_utf8(utf8, pos); c >= 0xA0 && winansi_byte(c) == '?') ++page.missing_characters;
    return std::nullopt;
  }
  std::string out;
  int current = -1;
  std::string run;
  // Ends a run of glyphs in one face. Before the first glyph there is no current face and nothing
  // is written. Fonts are named by slot plus one, so the CJK face in slot 12 is /E13.
  auto flush = [&] {
    if (current < 0) return;
    if (!out.empty()) out += '\n';
    out += "/E" + std::to_string(current + 1) + " " + number_text(size) + " Tf\n<" + run + "> Tj";
    run.clear();
  };
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = core::decode_utf8(utf8, pos);
    const Glyph g = glyph_for(font_index, c);
    if (g.slot != current) {
      flush();
      current = g.slot;
    }
    // Four hex digits make one two-byte code, which under Identity-H is the glyph id itself.
    run += hex4(g.gid);
    auto& glyphs = page.embedded_glyphs[g.slot];
    // The first character seen for a glyph is kept: if two characters share a glyph, copied text
    // gives the first one for both.
    glyphs.try_emplace(static_cast<std::uint16_t>(g.gid), g.missing ? U'?' : (c == U'\t' ? U' ' : c));
    if (g.missing) ++page.missing_characters;
  }
  flush();
  return out;
}

// Picks glyphs just as embedded_text_operators does, so the width matches what is drawn. Two
// advances of 600 at size 10 make 1200 * 10 / 1000 = 12 points. No value means no face is
// installed.
std::optional<float> embedded_text_width(int font_index, float size, std::string_view utf8) {
  if (font_index < 0 || font_index > 11) font_index = 0;
  std::lock_guard lock(face_set().mutex);
  if (!has_face(font_index)) return std::nullopt;
  std::int64_t sum = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const Glyph g = glyph_for(font_index, core::decode_utf8(utf8, pos));
    sum += advance_of(face_set().faces[static_cast<std::size_t>(g.slot)], g.gid);
  }
  return static_cast<float>(sum) * size / 1000.0f;
}

// Writes five linked objects for each face used. The glyph ids in `used` belong to the faces
// loaded while drawing, so the font root must not change between drawing and this call.
void write_embedded_fonts(const std::map<int, std::map<std::uint16_t, char32_t>>& used,
                          const std::function<int(int)>& root_of, const std::function<int()>& reserve,
                          const std::function<void(int, std::string)>& set) {
  if (used.empty()) return;
  std::lock_guard lock(face_set().mutex);
  for (const auto& [slot, glyphs] : used) {
    const Face* face = face_at(slot);
    if (!face) continue;
    // A tag of six capitals from the glyph set, so one set always gives one name.
    std::uint32_t hash = 2166136261u;
    // The map is sorted by glyph id, so the hash does not depend on the order in which the text
    // was drawn.
    for (const auto& [gid, ch] : glyphs) hash = (hash ^ gid) * 16777619u;
    std::string name;
    // Base 26 digits, lowest first: a hash of 27 would give BBAAAA.
    for (int i = 0; i < 6; ++i, hash /= 26) name += static_cast<char>('A' + hash % 26);
    name += "+" + face->name;

    // All the numbers are taken before anything is written, because the objects refer to each
    // other: the Type0 font names its descendant and its character map before either exists.
    const int type0 = root_of(slot), cid = reserve(), descriptor = reserve(), file = reserve(), cmap = reserve();
    set(type0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts [" +
                   std::to_string(cid) + " 0 R] /ToUnicode " + std::to_string(cmap) + " 0 R >>");
    // One entry for each glyph used, such as "36 [684]", so the default width of 1000 is not
    // needed for text that was drawn.
    std::string widths;
    for (const auto& [gid, ch] : glyphs)
      widths += std::to_string(gid) + " [" + std::to_string(advance_of(*face, gid)) + "] ";
    set(cid, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                 " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
                 std::to_string(descriptor) + " 0 R /DW 1000 /W [" + widths + "] /CIDToGIDMap /Identity >>");
    set(descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + (face->italic ? "68" : "4") +
                        " /FontBBox [" + std::to_string(face->bbox[0]) + " " + std::to_string(face->bbox[1]) + " " +
                        std::to_string(face->bbox[2]) + " " + std::to_string(face->bbox[3]) + "] /ItalicAngle " +
                        (face->italic ? "-12" : "0") + " /Ascent " + std::to_string(face->ascent) + " /Descent " +
                        std::to_string(face->descent) + " /CapHeight " + std::to_string(face->ascent) +
                        " /StemV 80 /FontFile2 " + std::to_string(file) + " 0 R >>");
    // Kept unpacked first, because Length1 must give the font's size before compression.
    const std::string font_bytes = subset_face(*face, glyphs);
    set(file, stream_object("/Filter /FlateDecode /Length1 " + std::to_string(font_bytes.size()) + " ",
                            deflate(font_bytes)));
    set(cmap, stream_object("", to_unicode_cmap(glyphs)));
  }
}

// The old faces are closed under the lock, so no other thread can be using one. The sheet metrics
// are reset while the lock is still held, so that call must not take the same mutex.
void set_font_root(const std::filesystem::path& root) {
  FaceSet& set = face_set();
  std::lock_guard lock(set.mutex);
  set.drop();
  set.root = root;
  reset_sheet_metrics(root);
}

}  // namespace tabulon::pdf
