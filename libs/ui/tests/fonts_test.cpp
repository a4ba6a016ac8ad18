/*
 * Checks how font files are found and grouped into families, how Dear ImGui's atlas is filled from
 * them, and how right-to-left text is ordered for drawing. install_fonts turns a language and a
 * root folder into definitions, and set_fonts hands these to the atlas. Measuring text or asking
 * for a font then notes the families, sizes and characters wanted, and refresh_fonts adds them,
 * after which the atlas has to be built again. Many tests place copies of real fonts under a
 * temporary root so that the outcome does not hang on the machine; others use the machine's own
 * fonts. Registered families and the warning handler outlast a test, so the fixture resets them.
 */
#include "language_rows.hpp"
#include "tabulon/ui/fonts.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include "fonts/icon_text.hpp"
#include "fonts/text_order.hpp"
#include "grid/grid_geometry.hpp"
#include "i18n/translations.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

namespace fs = std::filesystem;

// Two different fonts serve as sources, so a test can tell by file size or text width which one
// was loaded. Copied under another font's name, they stand in for it.
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kCarlito = "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf";

// A file that cannot be opened gives an empty vector, not an error.
std::vector<unsigned char> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, so the file is flushed and closed when the statement ends and can
  // be loaded straight away. An existing file is overwritten.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
}

// Font files store numbers with the high byte first: 0x00010000 is written as 00 01 00 00. The
// four bytes must already exist, as nothing is appended.
void put_u32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + static_cast<std::size_t>(k)] = static_cast<unsigned char>(value >> (24 - 8 * k));
}
std::uint32_t get_u32(const std::vector<unsigned char>& bytes, std::size_t at) {
  // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a high byte of 0x80
  // or more would be shifted into the sign bit.
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) | (std::uint32_t{bytes[at + 2]} << 8) |
         bytes[at + 3];
}

// A collection of `count` copies of one single-face font: each copy's table offsets moved by
// where the copy starts.
std::vector<unsigned char> make_collection(const std::vector<unsigned char>& face, std::uint32_t count) {
  // The header is a tag, a version and a count, 12 bytes in all, followed by one 4-byte offset for
  // each face: 24 bytes for three faces.
  const std::size_t header = 12 + 4 * std::size_t{count};
  std::vector<unsigned char> bytes(header, 0);
  put_u32(bytes, 0, 0x74746366u);  // "ttcf"
  put_u32(bytes, 4, 0x00010000u);
  put_u32(bytes, 8, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    // Taken after the padding, so every face begins on a multiple of four, and this is the offset
    // recorded in the header.
    const auto start = static_cast<std::uint32_t>(bytes.size());
    put_u32(bytes, 12 + 4 * std::size_t{i}, start);
    bytes.insert(bytes.end(), face.begin(), face.end());
    // The number of tables is a 16-bit value at bytes 4 and 5 of the face.
    const std::size_t tables = (std::size_t{bytes[start + 4]} << 8) | bytes[start + 5];
    for (std::size_t t = 0; t < tables; ++t) {
      // The table records follow the face's 12-byte header, 16 bytes each, with the table's offset
      // 8 bytes in. For a face at 24, record 1 has its offset field at 24 + 12 + 16 + 8 = 60.
      // Offsets in a collection count from the start of the whole file, so `start` is added to
      // each; without it every copy would point at the wrong bytes.
      const std::size_t record = start + 12 + 16 * t + 8;
      put_u32(bytes, record, get_u32(bytes, record) + start);
    }
  }
  return bytes;
}

// A temporary folder tree standing for the machine's root, holding copies of real fonts.
class FontTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here leaves root_ empty, and TearDown still runs after a skip, which is why it
    // checks root_ before removing anything.
    if (!fs::exists(kDejaVu) || !fs::exists(kCarlito)) GTEST_SKIP() << "DejaVu Sans or Carlito is not installed";
    // The process id and the test's name keep tests running in parallel out of each other's
    // folders.
    root_ = fs::temp_directory_path() / ("tabulon-fonts-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
  }
  void TearDown() override {
    if (!root_.empty()) fs::remove_all(root_);
    // Both settings belong to the process, so they are put back for the tests that follow.
    publish_registered_families({});
    set_font_warning_handler(nullptr);
  }
  // `to` is written as an absolute path. Its leading slash has to go, because joining a path with
  // an absolute one drops the left side, and the copy would land in the machine's real font folder
  // instead of under root_.
  void copy(const fs::path& from, const std::string& to) { write_bytes(root_ / fs::path(to).relative_path(), read_bytes(from)); }
  // The file exists and is not empty, so it is refused for its content and not as a missing file.
  void junk(const std::string& to) { write_bytes(root_ / fs::path(to).relative_path(), {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't', 0, 0, 0, 0}); }
  fs::path root_;
};

std::vector<std::string> names(std::initializer_list<const char*> list) { return {list.begin(), list.end()}; }

TEST_F(FontTree, HanFacesFollowTheInterfaceLanguage) {
  copy(kDejaVu, "/usr/share/fonts/opentype/noto/NotoSansCJKjp-Regular.otf");
  copy(kDejaVu, "/usr/share/fonts/opentype/noto/NotoSansCJKsc-Regular.otf");
  copy(kCarlito, "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf");
  struct Case {
    Language language;
    std::vector<std::string> cell;
  };
  const Case cases[] = {
      {Language::Japanese, names({"sys-cell", "toolkit-default", "sys-cjk-han-ja", "sys-cjk-han-zh"})},
      {Language::English, names({"sys-cell", "toolkit-default", "sys-cjk-han-zh", "sys-cjk-han-ja"})},
      {Language::Chinese, names({"sys-cell", "toolkit-default", "sys-cjk-han-zh", "sys-cjk-han-ja"})},
      {Language::Korean, names({"sys-cell", "toolkit-default", "sys-cjk-han-zh", "sys-cjk-han-ja"})},
  };
  // Both Han faces hold the same bytes, so only the order of the names can tell the languages
  // apart: Japanese puts its own face first, and the other three put the Chinese one first.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(language_code(c.language)));
    const FontDefinitions defs = install_fonts(c.language, {}, root_);
    EXPECT_EQ(defs.families.at("cell"), c.cell);
    EXPECT_EQ(defs.families.at("cell-bold"), c.cell);  // no bold cell face: the regular one stands in
    // The flag asks for Chinese before Japanese. The first script returned must be the family's
    // third entry, right after the cell face and the built-in one.
    EXPECT_EQ(find_system_fonts(c.language != Language::Japanese)[0].name, c.cell[2]);
  }
}

TEST_F(FontTree, ACollectionServingSeveralScriptsLoadsOnce) {
  // Three copies, so that face indexes 0, 1 and 2 all exist.
  const auto collection = make_collection(read_bytes(kDejaVu), 3);
  write_bytes(root_ / "usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", collection);
  struct Case {
    Language language;
    std::string_view loaded;
    std::uint32_t index;
  };
  for (const Case c : {Case{Language::English, "sys-cjk-han-zh", 2}, Case{Language::Japanese, "sys-cjk-han-ja", 0}}) {
    SCOPED_TRACE(std::string(c.loaded));
    const FontDefinitions defs = install_fonts(c.language, {}, root_);
    // One file could serve all three scripts, but only the leading script's face is defined. The
    // index tells which face of the collection it is.
    int cjk_faces = 0;
    for (std::string_view script : {"sys-cjk-han-ja", "sys-cjk-han-zh", "sys-cjk-hangul"})
      cjk_faces += defs.faces.contains(script) ? 1 : 0;
    EXPECT_EQ(cjk_faces, 1);
    ASSERT_TRUE(defs.faces.contains(c.loaded));
    EXPECT_EQ(defs.faces.at(std::string(c.loaded)).index, c.index);
    // The whole collection is kept in memory, not a single face cut out of it.
    EXPECT_EQ(defs.faces.at(std::string(c.loaded)).bytes->size(), collection.size());
  }
}

TEST_F(FontTree, NarrowFamiliesDrawWithANarrowFaceElseTheCellFace) {
  copy(kCarlito, "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf");
  FontDefinitions defs = install_fonts(Language::English, {}, root_);
  // With no narrow font under the root, the narrow family begins with the ordinary cell face.
  EXPECT_EQ(defs.families.at("cell-narrow").front(), "sys-cell");
  copy(kCarlito, "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf");
  copy(kDejaVu, "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf");
  // Definitions reflect the files present when they were made, so the new copies need another
  // install.
  defs = install_fonts(Language::English, {}, root_);
  EXPECT_EQ(defs.families.at("cell-narrow").front(), "sys-cell-narrow");
  EXPECT_EQ(defs.families.at("cell-narrow-bold").front(), "sys-cell-narrow-bold");
  // The size shows that the bold narrow face came from its own file: the regular narrow face is a
  // copy of the other font.
  EXPECT_EQ(defs.faces.at("sys-cell-narrow-bold").bytes->size(), fs::file_size(kDejaVu));
  // With no narrow italic file, the family goes back to the ordinary cell face, not to the regular
  // narrow one.
  EXPECT_EQ(defs.families.at("cell-narrow-italic").front(), "sys-cell");
}

TEST_F(FontTree, MissingFacesFallBackAndTheCellFaceComesBeforeTheScripts) {
  copy(kDejaVu, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");  // "ui" and the symbols script
  copy(kCarlito, "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf");
  copy(kDejaVu, "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf");
  const FontDefinitions defs = install_fonts(Language::English, {}, root_);
  // The order is the family's own face, the built-in one, the cell face, then the scripts. A
  // character is drawn by the first face that has it, so the cell face wins over the script faces.
  EXPECT_EQ(defs.families.at("ui"), names({"sys-ui", "toolkit-default", "sys-cell", "sys-hebrew", "sys-symbols"}));
  EXPECT_EQ(defs.families.at("ui-bold"), names({"sys-ui", "toolkit-default", "sys-cell", "sys-hebrew", "sys-symbols"}));
  EXPECT_EQ(defs.families.at("mono"), names({"toolkit-default", "sys-cell", "sys-hebrew", "sys-symbols"}));
  // The cell face already leads this family, so it is not listed a second time further on.
  EXPECT_EQ(defs.families.at("cell-italic"), names({"sys-cell", "toolkit-default", "sys-hebrew", "sys-symbols"}));
  EXPECT_EQ(defs.proportional, defs.families.at("ui"));
  EXPECT_FALSE(defs.faces.contains("sys-ui-bold"));
  // A second build starts afresh and inserts the cell face only once.
  const FontDefinitions again = install_fonts(Language::English, {}, root_);
  // Neither family has a face of its own here, so their lists are the same.
  EXPECT_EQ(again.families.at("serif"), defs.families.at("mono"));
  for (std::string_view family : kFontFamilies) EXPECT_TRUE(is_registered_family(family)) << family;
}

// A static list, as the handler lambda captures nothing. It lives as long as the process, so it is
// cleared before each use.
std::vector<std::string>& warnings() {
  static std::vector<std::string> list;
  return list;
}

TEST_F(FontTree, AFileThatIsNoFontIsPassedOverWithAWarning) {
  warnings().clear();
  set_font_warning_handler([](std::string_view message) { warnings().emplace_back(message); });
  // This path is tried before DejaVu Sans for the interface face. The refusal gives one warning
  // that names the path and face, and the search goes on to the next candidate.
  junk("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  copy(kDejaVu, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  const FontDefinitions defs = install_fonts(Language::English, {}, root_);
  EXPECT_EQ(defs.families.at("ui").front(), "sys-ui");
  EXPECT_EQ(defs.faces.at("sys-ui").bytes->size(), fs::file_size(kDejaVu));
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf (face 0)"), std::string::npos);

  // Damaged files are refused before the parser reads past their end.
  const auto good = read_bytes(kDejaVu);
  auto truncated = good;
  // The table directory at the start survives, but it points at tables past the new end.
  truncated.resize(4096);
  auto bad_cmap = good;
  // The table count and 16-byte records are read as in make_collection, here to find the character
  // map among the tables.
  const std::size_t tables = (std::size_t{good[4]} << 8) | good[5];
  for (std::size_t t = 0; t < tables; ++t) {
    const std::size_t record = 12 + 16 * t;
    if (get_u32(good, record) != 0x636D6170u) continue;
    const std::size_t cmap = get_u32(good, record + 8);
    // Bytes 2 and 3 of this table hold its number of encoding records. 0xFFFF means 65535 records
    // of 8 bytes, or 524280 bytes.
    bad_cmap[cmap + 2] = 0xFF;  // more encoding records than the table holds
    bad_cmap[cmap + 3] = 0xFF;
  }
  for (const auto& [name, bytes] : {std::pair{"truncated", truncated}, std::pair{"bad cmap", bad_cmap}}) {
    SCOPED_TRACE(name);
    write_bytes(root_ / "damaged.ttf", bytes);
    warnings().clear();
    EXPECT_FALSE(load_first_font({{"/damaged.ttf", 0}}, root_));
    EXPECT_EQ(warnings().size(), 1u);
  }

  // A face index past the collection's end does not parse either.
  write_bytes(root_ / "c.ttc", make_collection(read_bytes(kDejaVu), 2));
  // Two faces have the indexes 0 and 1, so 2 is the first one past the end.
  EXPECT_FALSE(load_first_font({{"/c.ttc", 2}}, root_));
  EXPECT_TRUE(load_first_font({{"/missing.ttf", 0}, {"/c.ttc", 1}}, root_));
  // A folder in a font's place is passed over like a missing file.
  std::filesystem::create_directories(root_ / "folder.ttf");
  EXPECT_TRUE(load_first_font({{"/folder.ttf", 0}, {"/c.ttc", 1}}, root_));
}

TEST_F(FontTree, WithoutAnyFontFileEveryFamilyDrawsWithTheBuiltInFace) {
  const FontDefinitions defs = install_fonts(Language::English, {}, root_);
  // The built-in face needs no file, so no family is ever left with an empty list.
  for (std::string_view family : kFontFamilies) EXPECT_EQ(defs.families.at(std::string(family)), names({"toolkit-default"}));
  // Made before any ImGui call, as GetIO needs a current context and the test creates none itself.
  HeadlessPlatform platform;
  set_fonts(defs);
  ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
  EXPECT_GT(text_width("cell", 13.0f, "abc"), 0.0f);
}

TEST_F(FontTree, TheAppDrawsWithTheFontsUnderItsRootAndAddsTypedCharacters) {
  // Only an interface face: the cell family has the built-in face alone, which lacks Cyrillic.
  copy(kDejaVu, "/usr/share/fonts/abattis-cantarell-fonts/Cantarell-Regular.otf");
  HeadlessPlatform platform;
  App app(engine::Engine{}, HostCallbacks{});
  // Set before the first frame, so the app reads its fonts from the tree.
  app.fonts.root = root_;
  for (int i = 0; i < 3; ++i) platform.run_frame(app);
  ASSERT_TRUE(app.drew_last_frame());
  (void)font_for_family("cell", 13.0f);
  // Asking for the cell font above only notes the wish; this frame brings it into the atlas.
  platform.run_frame(app);
  // FindGlyphNoFallback gives null for a missing character, where FindGlyph would return the
  // fallback glyph and hide the difference.
  EXPECT_NE(font_for_family("ui", 13.0f)->FindGlyphNoFallback(0x0416), nullptr);
  EXPECT_EQ(font_for_family("cell", 13.0f)->FindGlyphNoFallback(0x0416), nullptr);

  // A typed character outside the base ranges joins the atlas by the next frame.
  EXPECT_EQ(ImGui::GetIO().FontDefault->FindGlyphNoFallback(0x263A), nullptr);
  platform.inject(TextEvent{"\u263A"});
  platform.run_frame(app);
  platform.run_frame(app);
  EXPECT_NE(ImGui::GetIO().FontDefault->FindGlyphNoFallback(0x263A), nullptr);
}

TEST(FontCandidates, FoldersComeFromTheEnvironment) {
  const char* home = std::getenv("HOME");
  // Copied, because the text getenv points to may be changed or released by the setenv below.
  const std::string saved_home = home ? home : "";
  ::unsetenv("WINDIR");
  ::setenv("HOME", "/home/ann", 1);
  const auto zh = find_system_fonts(true)[0];
  EXPECT_EQ(zh.candidates[0], (FontCandidate{"C:\\Windows\\Fonts\\msyh.ttc", 0}));
  const auto cell = family_candidates("cell");
  EXPECT_EQ(cell[0].path, "/Library/Fonts/Calibri.ttf");
  EXPECT_EQ(cell[1].path, "/home/ann/Library/Fonts/Calibri.ttf");
  EXPECT_EQ(cell[3].path, "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf");
  ::setenv("WINDIR", "D:\\Win", 1);
  // The variable is read on each call, so the new folder shows up without any reset.
  EXPECT_EQ(family_candidates("ui-bold")[1].path, "D:\\Win\\Fonts\\segoeuib.ttf");
  EXPECT_EQ(family_candidates("ui-bold")[0], (FontCandidate{"/System/Library/Fonts/HelveticaNeue.ttc", 1}));
  ::unsetenv("WINDIR");
  if (home) ::setenv("HOME", saved_home.c_str(), 1);

  // Collection faces pick the regional design: 0 Japanese, 1 Korean, 2 simplified Chinese.
  for (const ScriptFallback& script : find_system_fonts(false)) {
    for (const FontCandidate& c : script.candidates) {
      if (!c.path.ends_with("/NotoSansCJK-Regular.ttc")) continue;
      // The index has to fit the script, as all the regional designs share one path.
      const std::uint32_t expected = script.name == "sys-cjk-han-ja" ? 0 : script.name == "sys-cjk-hangul" ? 1 : 2;
      EXPECT_EQ(c.index, expected) << script.name;
    }
  }
  EXPECT_TRUE(family_candidates("Garamond").empty());
}

TEST(FontFamilyFor, NameRulesPickAFixedFamily) {
  // With no workbook family registered, the name rules alone decide.
  publish_registered_families({});
  struct Case {
    std::string_view name;
    bool bold, italic;
    std::string_view family;
  };
  // The rules look for words inside the name, whatever the case: "Monotype Corsiva" counts as mono
  // and "CONSOLAS" is recognised. "Sans" outweighs "Serif", so "Generic Sans Serif" goes to the
  // cell family, as does an empty name. The mono and serif families have no italic form, so bold
  // italic becomes plain bold there, while the cell families keep both styles.
  constexpr Case kCases[] = {
      {"Liberation Mono", true, false, "mono-bold"}, {"Courier New", true, false, "mono-bold"},
      {"Monotype Corsiva", false, true, "mono"},    {"DejaVu Serif", true, true, "serif-bold"},
      {"Cambria", true, false, "serif-bold"},       {"Georgia", false, true, "serif"},
      {"Liberation Serif", false, false, "serif"},
      {"Cambria Math", false, false, "serif"},      {"Garamond", false, false, "serif"},
      {"Liberation Sans", true, false, "cell-bold"}, {"Generic Sans Serif", false, false, "cell"},
      {"Calibri", false, true, "cell-italic"},      {"Calibri", true, true, "cell-bold-italic"},
      {"", false, false, "cell"},                   {"CONSOLAS", false, false, "mono"},
      {"Aptos Narrow", false, false, "cell-narrow"}, {"Arial Narrow", true, true, "cell-narrow-bold-italic"},
      {"Roboto Condensed", true, false, "cell-narrow-bold"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
    EXPECT_EQ(font_family_for(c.name, c.bold, c.italic), c.family);
  }
}

TEST(FontFamilyFor, ARegisteredWorkbookFamilyWins) {
  publish_registered_families({"fnt:Garamond:bn"});
  // The registered entry answers for the bold upright style only; the regular style of the same
  // name still follows the name rules.
  EXPECT_EQ(font_family_for("Garamond", true, false), "fnt:Garamond:bn");
  EXPECT_EQ(font_family_for("Garamond", false, false), "serif");
  EXPECT_EQ(font_family_for("garamond", true, false), "serif-bold");  // the name is taken as written
  // Publishing replaces the earlier list, so an empty one takes the workbook family away again.
  publish_registered_families({});
  EXPECT_EQ(font_family_for("Garamond", true, false), "serif-bold");
}

TEST(FontNames, PickersOfferTheFixedNames) {
  const auto names = font_names_for_pickers();
  ASSERT_EQ(names.size(), 17u);
  EXPECT_EQ(names.front(), "Aptos");
  EXPECT_EQ(names[3], "Calibri");
  EXPECT_EQ(names.back(), "Verdana");
  // The fixed names are offered even while the catalogue is not ready.
  EXPECT_FALSE(catalogue_ready());
}

// What the platform does between frames: refresh the atlas and build it when it changed.
bool refresh_and_build() {
  // False means that nothing new was asked for since the last refresh; the tests use that to show
  // that a repeated request costs no rebuild.
  if (!refresh_fonts()) return false;
  return ImGui::GetIO().Fonts->Build();
}

TEST_F(FontTree, TheAtlasAddsFamiliesSizesAndCharactersAsTheyAreDrawn) {
  copy(kDejaVu, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  copy(kCarlito, "/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf");
  const fs::path han = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
  // The Han font is optional. Without it the test still runs and leaves out only the check that
  // needs the glyph.
  const bool has_han = fs::exists(han);
  if (has_han) copy(han, "/usr/share/fonts/opentype/noto/NotoSansCJKsc-Regular.otf");
  HeadlessPlatform platform;
  set_fonts(install_fonts(Language::English, {}, root_));
  ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
  EXPECT_FALSE(refresh_and_build());

  // Latin, Greek and Cyrillic are there from the start; the interface face draws them.
  ImFont* ui = font_for_family("ui", 13.0f);
  for (ImWchar c : {ImWchar{'A'}, ImWchar{0x00E9}, ImWchar{0x03A9}, ImWchar{0x0416}})
    EXPECT_NE(ui->FindGlyphNoFallback(c), nullptr) << c;
  EXPECT_EQ(ImGui::GetIO().FontDefault, ui);

  // The cell family at another size is drawn with a stand-in until the next refresh.
  const float stand_in = text_width("cell", 30.0f, "Width");
  EXPECT_GT(stand_in, 0.0f);
  EXPECT_TRUE(refresh_and_build());
  ImFont* cell = font_for_family("cell", 30.0f);
  // Fetching the font again at a size already in the atlas asks for nothing new.
  EXPECT_FALSE(refresh_and_build());
  EXPECT_NE(cell, font_for_family("ui", 30.0f));
  EXPECT_NEAR(cell->FontSize, 32.0f, 0.01f);  // the size step at or above 30
  // Carlito is narrower than DejaVu Sans.
  EXPECT_LT(text_width("cell", 30.0f, "Width"), text_width("ui", 30.0f, "Width"));
  // A chart's 15 points at scale 2 are measured at 2 × 15 = 30, and the result is divided by the
  // scale again, so twice that width equals the width at 30.
  EXPECT_NEAR(chart_text_width(2.0f, "Width", 15.0f, false) * 2.0f, text_width("ui", 30.0f, "Width"), 0.01f);
  // A scale of zero gives a width of zero.
  EXPECT_EQ(chart_text_width(0.0f, "Width", 15.0f, false), 0.0f);

  // Another screen scale bakes the body font for it; widgets still draw it at 13 points.
  ImGui::GetIO().DisplayFramebufferScale = ImVec2(1.5f, 1.5f);
  EXPECT_TRUE(refresh_and_build());
  // 13 points at scale 1.5 are 19.5 pixels, baked at 20. The global scale of 13 / 20 = 0.65 then
  // brings the widgets back to 13.
  EXPECT_NEAR(ImGui::GetIO().FontDefault->FontSize * ImGui::GetIO().FontGlobalScale, 13.0f, 0.01f);
  EXPECT_NEAR(ImGui::GetIO().FontDefault->FontSize, 20.0f, 0.01f);
  // 30 × 1.5 = 45 pixels, so the cell font is baked for the screen's real size and not stretched.
  EXPECT_NEAR(font_for_family("cell", 30.0f)->FontSize, 45.0f, 0.01f);
  EXPECT_FALSE(refresh_and_build());
  ImGui::GetIO().DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  EXPECT_TRUE(refresh_and_build());

  // Zooming through every size keeps the atlas to the fonts drawn lately.
  for (float points = 6.0f; points <= 60.0f; points += 6.0f) {
    (void)text_width("cell", points, "Width");
    (void)text_width("ui", 13.0f, "Ready");
    (void)refresh_and_build();
  }
  // The loop asked for ten cell sizes, but sizes no longer drawn are dropped, which keeps both the
  // number of fonts and the texture within bounds.
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  EXPECT_LE(atlas.Fonts.Size, 16);
  EXPECT_LE(atlas.TexWidth * atlas.TexHeight, 4096 * 4096);
  EXPECT_NE(font_for_family("cell", 60.0f), nullptr);

  // A Han character joins the atlas at the next refresh when a face has it.
  (void)text_width("cell", 30.0f, "\u6F22");
  EXPECT_TRUE(refresh_and_build());
  // Fetched again, since the refresh may have replaced the font object.
  cell = font_for_family("cell", 30.0f);
  if (has_han) {
    EXPECT_NE(cell->FindGlyphNoFallback(0x6F22), nullptr);
  }
  // The neighbouring character was never drawn, so it is absent even when the face has it: only
  // the characters asked for are added.
  EXPECT_EQ(cell->FindGlyphNoFallback(0x6F23), nullptr);
  EXPECT_FALSE(refresh_and_build());
}

// A family merges a face only when it holds a character the faces before it lack (the toolkit
// copies every face it is handed, whole, on every build): each character keeps the glyph that
// merging every face of the family gives it, with the machine's own fonts.
TEST(FontAtlas, FacesAddingNoCharacterAreLeftOutAndNoGlyphChanges) {
  HeadlessPlatform platform;
  const FontDefinitions defs = install_fonts(Language::English, {});
  set_fonts(defs);
  bool some_left_out = false;
  // The second text adds Han, Hiragana and Hebrew, so script faces may be needed where the first
  // text needs none.
  for (const char* text : {"Ready", "Ready \u6F22\u5B57 \u3042 \u05D0"}) {
    for (const char* family : {"ui", "cell"}) {
      SCOPED_TRACE(std::string(family) + " " + text);
      (void)text_width(family, 13.0f, text);
      (void)refresh_fonts();
      ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
      ImFont* ours = font_for_family(family, 13.0f);
      ASSERT_NE(ours, nullptr);
      // The reference font copies its size, ranges and oversampling from here, so that only the
      // set of merged faces can make a difference.
      const ImFontConfig& made = *ours->ConfigData;

      ImFontAtlas every;
      bool merge = false;
      for (const std::string& name : defs.families.at(family)) {
        ImFontConfig config;
        config.SizePixels = made.SizePixels;
        // The first face starts the font and the later ones merge into it, in the family's order,
        // where an earlier face keeps any character it has.
        config.MergeMode = merge;
        config.GlyphRanges = made.GlyphRanges;
        config.OversampleH = made.OversampleH;
        config.OversampleV = made.OversampleV;
        const FontData& face = defs.faces.at(name);
        if (face.is_builtin()) {
          every.AddFontDefault(&config);
        } else {
          // ImGui's field is not const, hence the cast. With FontDataOwnedByAtlas off, the local
          // atlas does not free bytes that belong to the definitions.
          config.FontData = const_cast<unsigned char*>(face.bytes->data());
          config.FontDataSize = static_cast<int>(face.bytes->size());
          config.FontDataOwnedByAtlas = false;
          config.FontNo = static_cast<int>(face.index);
          every.AddFont(&config);
        }
        merge = true;
      }
      ASSERT_TRUE(every.Build());
      const ImFont* all = every.Fonts[0];
      int handed = 0;  // faces handed to the toolkit for our font
      // The atlas holds several fonts, so only the faces whose target is our font are counted.
      for (const ImFontConfig& config : ImGui::GetIO().Fonts->ConfigData) handed += config.DstFont == ours ? 1 : 0;
      EXPECT_LE(handed, every.ConfigData.Size);
      some_left_out = some_left_out || handed < every.ConfigData.Size;
      int differ = 0;
      // Ranges come as pairs of first and last character, and a zero ends the list.
      for (const ImWchar* range = made.GlyphRanges; range[0] != 0; range += 2) {
        // The counter is wider than ImWchar, which could wrap round after 0xFFFF and never pass
        // the end of a range.
        for (unsigned c = range[0]; c <= range[1]; ++c) {
          const ImFontGlyph* a = ours->FindGlyphNoFallback(static_cast<ImWchar>(c));
          const ImFontGlyph* b = all->FindGlyphNoFallback(static_cast<ImWchar>(c));
          // Either both fonts lack the character, or both have it with the same advance and box.
          // Texture positions are left out, as the two atlases are packed differently.
          const bool same = (a == nullptr) == (b == nullptr) &&
                            (a == nullptr || (a->AdvanceX == b->AdvanceX && a->X0 == b->X0 && a->Y0 == b->Y0 &&
                                              a->X1 == b->X1 && a->Y1 == b->Y1));
          // At most five characters are named for each font, which is enough to fail without
          // flooding the log.
          if (!same && ++differ <= 5) ADD_FAILURE() << "U+" << std::hex << c << " draws differently";
        }
      }
    }
  }
  // The script faces of this machine hold Latin too, which the first face already has.
  if (defs.families.at("ui").size() > 2) {
    EXPECT_TRUE(some_left_out);
  }
}

// With the machine's own fonts, the atlas built for a language draws every character of its
// table's texts with a glyph of its own, in both interface families: none falls back to the box.
TEST(FontsForLanguages, EveryTableCharacterHasAGlyph) {
  HeadlessPlatform platform;
  for (const Language language : translated_languages()) {
    SCOPED_TRACE(std::string(language_code(language)));
    set_fonts(install_fonts(language, {}));
    std::set<char32_t> characters;
    for (const i18n::Pair& pair : translation_table(language)) {
      // Notes the characters as if the text had been drawn, so the refresh below adds them.
      note_drawn_text(pair.text);
      for (std::size_t at = 0; at < pair.text.size();) {
        // decode_utf8 moves `at` past the character it reads, which is why the loop has no step of
        // its own.
        const char32_t c = core::decode_utf8(pair.text, at);
        // Control characters, such as the line breaks in button labels, have no glyph to look for.
        if (c >= 0x20) characters.insert(c);
      }
    }
    ASSERT_FALSE(characters.empty());
    for (std::string_view family : {"ui", "ui-bold"}) {
      (void)font_for_family(family, 13.0f);
      (void)refresh_fonts();  // adds the characters and sizes asked for; the platform then builds
      ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
      ImFont* font = font_for_family(family, 13.0f);
      ASSERT_NE(font, nullptr);
      std::string missing;
      for (char32_t c : characters) {
        // A character above 0xFFFF counts as missing: cut to 16 bits it would be looked up as
        // another one, U+1F600 as U+F600.
        if (c <= 0xFFFF && font->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) continue;
        char hex[16];
        std::snprintf(hex, sizeof hex, " U+%04X ", static_cast<unsigned>(c));
        missing += hex;
        core::append_utf8(missing, c);
      }
      EXPECT_TRUE(missing.empty()) << family << " lacks" << missing;
    }
  }
  // Puts the English fonts back in place of the last language's.
  set_fonts(install_fonts(Language::English, {}));
}

TEST(IconText, CentredOnTheScaledPointInTheCellFamily) {
  struct Case {
    bool bold, italic;
    std::string_view family;
  };
  // Bold wins when both styles are asked for: bold italic text uses the plain bold family.
  for (const Case c : {Case{true, true, "cell-bold"}, Case{false, true, "cell-italic"}, Case{false, false, "cell"}}) {
    SCOPED_TRACE(c.family);
    paint::PaintList list;
    paint::Painter painter(list, grid::RectF{0, 0, 100, 100});
    icon_text(IconCanvas{&painter, ImVec2(40, 20), 0.5f}, ImVec2(10, 30), "B", 12.0f, paint::rgb(1, 2, 3), c.bold,
              c.italic);
    ASSERT_EQ(list.shapes.size(), 1u);
    const paint::Shape& shape = list.shapes[0];
    EXPECT_EQ(shape.kind, paint::ShapeKind::Text);
    EXPECT_EQ(shape.family, c.family);
    // The canvas starts at 40, 20 with scale 0.5, so the point 10, 30 lands at 40 + 5 = 45 and 20
    // + 15 = 35, and size 12 becomes 6.
    EXPECT_FLOAT_EQ(shape.a.x, 45.0f);
    EXPECT_FLOAT_EQ(shape.a.y, 35.0f);
    EXPECT_FLOAT_EQ(shape.size, 6.0f);
    EXPECT_EQ(shape.text, "B");
  }
}

}  // namespace
}  // namespace tabulon::ui

namespace tabulon::ui {
namespace {

// The expected strings hold the characters in the order they are drawn from left to right, so
// Hebrew words appear reversed, and Arabic letters are replaced by their joined forms.
TEST(VisualLine, RightToLeftRunsAreReorderedAndArabicJoined) {
  struct Case {
    const char* logical;
    const char* visual;
  };
  const Case kCases[] = {
      {"", ""},
      {"plain text 12", "plain text 12"},
      {"\u05E9\u05DC\u05D5\u05DD", "\u05DD\u05D5\u05DC\u05E9"},
      // A right-to-left paragraph keeps its number's digits in order, on the left.
      {"\u05E9\u05DC\u05D5\u05DD 123", "123 \u05DD\u05D5\u05DC\u05E9"},
      {"abc \u05D0\u05D1 (d)", "abc \u05D1\u05D0 (d)"},
      // Digits after a right-to-left run join it in a left-to-right paragraph.
      {"abc \u05D0\u05D1 12", "abc 12 \u05D1\u05D0"},
      // Seen, lam, alef, meem: seen's initial form, the lam-alef ligature, an isolated meem.
      {"\u0633\u0644\u0627\u0645", "\uFEE1\uFEFC\uFEB3"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.logical);
    EXPECT_EQ(visual_line(c.logical), c.visual);
  }
  // Accented Latin and Han are outside ASCII but still run left to right.
  EXPECT_FALSE(has_right_to_left("caf\u00E9 \u6F22"));
  EXPECT_TRUE(has_right_to_left("x\u0627"));
  // The paragraph's direction is its first strong character's.
  EXPECT_TRUE(reads_right_to_left("12 \u05D0bc"));
  EXPECT_FALSE(reads_right_to_left("bc \u05D0"));
  // Digits are not strong characters, so a text of digits alone falls back to left to right.
  EXPECT_FALSE(reads_right_to_left("123"));
}

// The faces are the definitions' own bytes, read in place: the toolkit neither copies them on
// a build nor frees them when the atlas is cleared or rebuilt (the sanitizer pass would fail
// on a free of memory it never allocated).
TEST(FontAtlas, FacesAreReadInPlaceAndLeftToTheirOwner) {
  HeadlessPlatform platform;
  const FontDefinitions defs = install_fonts(Language::English, {});
  // The second round hands over the same definitions again after the atlas has been built from
  // them, so bytes freed by the first round would be noticed.
  for (int round = 0; round < 2; ++round) {
    set_fonts(defs);
    (void)text_width("cell", 11.0f, "Ready");
    (void)refresh_fonts();
    ASSERT_TRUE(ImGui::GetIO().Fonts->Build());
    int in_place = 0;
    for (const ImFontConfig& config : ImGui::GetIO().Fonts->ConfigData) {
      for (const auto& [name, face] : defs.faces) {
        // Equal pointers show that the atlas reads the definitions' own bytes and not a copy.
        if (!face.is_builtin() && config.FontData == face.bytes->data()) {
          EXPECT_FALSE(config.FontDataOwnedByAtlas) << name;
          ++in_place;
        }
      }
    }
    int faces = 0;
    for (const auto& [name, face] : defs.faces) faces += face.is_builtin() ? 0 : 1;
    // On a machine without font files only the built-in face is defined, and there is nothing to
    // read in place.
    if (faces > 0) {
      EXPECT_GT(in_place, 0);
    }
  }
}

}  // namespace
}  // namespace tabulon::ui
