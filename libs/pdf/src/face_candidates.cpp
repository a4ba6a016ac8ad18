// Where each font family and each script fallback looks for a face, in the order tried. The
// lists name the usual files of the three desktop systems; a list is rebuilt on every call
// because the folders depend on the environment.
#include "tabulon/pdf/face_candidates.hpp"

#include <cstdlib>

#include "tabulon/core/utf8.hpp"

namespace tabulon::pdf {
namespace {

// These folders are joined with a slash in at(), so they carry no trailing one.
constexpr std::string_view kSystemFonts = "/System/Library/Fonts";
constexpr std::string_view kSupplementalFonts = "/System/Library/Fonts/Supplemental";
// Roots to which a file name with its own subfolder is added: "/usr/share/fonts/truetype" and
// "dejavu/DejaVuSans.ttf" make "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf". An earlier root
// wins over a later one.
constexpr std::string_view kLinuxFolders[] = {"/usr/share/fonts/truetype", "/usr/share/fonts",
                                              "/usr/local/share/fonts", "/usr/share/fonts/TTF",
                                              "/usr/share/fonts/chromeos"};
constexpr std::string_view kCjkFolders[] = {
    "/usr/share/fonts/opentype/noto", "/usr/share/fonts/google-noto-cjk", "/usr/share/fonts/noto-cjk",
    "/usr/share/fonts/truetype/noto", "/usr/share/fonts/noto",           "/usr/share/fonts/truetype",
    "/usr/share/fonts/TTF",           "/usr/share/fonts",                "/usr/local/share/fonts",
    "/usr/local/share/fonts/noto-cjk", "/usr/share/fonts/chromeos/notocjk"};
constexpr std::string_view kNotoFolders[] = {"/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto",
                                             "/usr/share/fonts/truetype", "/usr/share/fonts",
                                             "/usr/share/fonts/chromeos/noto"};

// An environment variable's value, empty when unset or not valid UTF-8.
std::string environment_text(const char* name) {
  // The value is returned as a copy, because the storage getenv points to may change when the
  // environment does.
  const char* value = std::getenv(name);
  if (value == nullptr || !core::is_valid_utf8(value)) return {};
  return value;
}

// When WINDIR is unset, as it normally is outside Windows, the usual folder stands in, so Windows
// candidates are listed on every system.
std::string windows_fonts() {
  const char* value = std::getenv("WINDIR");
  if (value == nullptr || !core::is_valid_utf8(value)) return "C:\\Windows\\Fonts";
  return std::string(value) + "\\Fonts";
}

// Builds one candidate list.
class Candidates {
 public:
  // The index selects a face inside a collection file (.ttc); a file with a single face uses 0.
  // Nothing is looked up on disk here, the path is only recorded.
  Candidates& at(std::string_view folder, std::string_view file, std::uint32_t index = 0) {
    list_.push_back({std::string(folder) + "/" + std::string(file), index});
    return *this;
  }
  Candidates& windows(std::string_view file, std::uint32_t index = 0) {
    list_.push_back({windows_ + "\\" + std::string(file), index});
    return *this;
  }
  // With HOME unset the path becomes "/Library/Fonts/" and the file, the machine-wide folder
  // instead of the user's own.
  Candidates& user(std::string_view file) {
    list_.push_back({home_ + "/Library/Fonts/" + std::string(file), 0});
    return *this;
  }
  Candidates& path(std::string_view full) {
    list_.push_back({std::string(full), 0});
    return *this;
  }
  // The folder loop is the outer one: all files are tried in the first folder before any in the
  // second, so folder order outweighs file order. With the "ui" files, DejaVu Sans under
  // /usr/share/fonts/truetype comes ahead of Cantarell under /usr/share/fonts. Four files in five
  // folders give twenty candidates.
  template <std::size_t N>
  Candidates& each(const std::string_view (&folders)[N], std::initializer_list<FaceCandidate> files) {
    for (std::string_view folder : folders)
      for (const FaceCandidate& file : files) at(folder, file.path, file.index);
    return *this;
  }
  // Moves the list out, so it has to be the last call on a builder.
  std::vector<FaceCandidate> take() { return std::move(list_); }

 private:
  // Read anew for each builder, so a change of the environment shows in the next list built.
  std::string windows_ = windows_fonts();
  std::string home_ = environment_text("HOME");
  std::vector<FaceCandidate> list_;
};

// The four cell families share one pattern: the primary face under its two system names, its
// metric-compatible substitute, a secondary face, then a Linux sans face and a last resort.
struct CellFiles {
  std::string_view family, primary_mac, primary_windows, substitute, secondary_mac, secondary_windows, linux_sans,
      last_resort;
};
// Each row fills all eight fields, so cell_candidates needs no special case. The narrow rows have
// no distinct secondary face and repeat their primary and substitute names; their candidate lists
// therefore hold some paths twice, which costs only a repeated attempt.
constexpr CellFiles kCellFiles[] = {
    {"cell", "Calibri.ttf", "calibri.ttf", "Carlito-Regular.ttf", "Arial.ttf", "arial.ttf",
     "LiberationSans-Regular.ttf", "DejaVuSans.ttf"},
    {"cell-bold", "Calibri Bold.ttf", "calibrib.ttf", "Carlito-Bold.ttf", "Arial Bold.ttf", "arialbd.ttf",
     "LiberationSans-Bold.ttf", "DejaVuSans-Bold.ttf"},
    {"cell-italic", "Calibri Italic.ttf", "calibrii.ttf", "Carlito-Italic.ttf", "Arial Italic.ttf", "ariali.ttf",
     "LiberationSans-Italic.ttf", "DejaVuSans-Oblique.ttf"},
    {"cell-bold-italic", "Calibri Bold Italic.ttf", "calibriz.ttf", "Carlito-BoldItalic.ttf",
     "Arial Bold Italic.ttf", "arialbi.ttf", "LiberationSans-BoldItalic.ttf", "DejaVuSans-BoldOblique.ttf"},
    {"cell-narrow", "Arial Narrow.ttf", "ARIALN.TTF", "LiberationSansNarrow-Regular.ttf", "Arial Narrow.ttf",
     "ARIALN.TTF", "LiberationSansNarrow-Regular.ttf", "DejaVuSansCondensed.ttf"},
    {"cell-narrow-bold", "Arial Narrow Bold.ttf", "ARIALNB.TTF", "LiberationSansNarrow-Bold.ttf",
     "Arial Narrow Bold.ttf", "ARIALNB.TTF", "LiberationSansNarrow-Bold.ttf", "DejaVuSansCondensed-Bold.ttf"},
    {"cell-narrow-italic", "Arial Narrow Italic.ttf", "ARIALNI.TTF", "LiberationSansNarrow-Italic.ttf",
     "Arial Narrow Italic.ttf", "ARIALNI.TTF", "LiberationSansNarrow-Italic.ttf", "DejaVuSansCondensed-Oblique.ttf"},
    {"cell-narrow-bold-italic", "Arial Narrow Bold Italic.ttf", "ARIALNBI.TTF", "LiberationSansNarrow-BoldItalic.ttf",
     "Arial Narrow Bold Italic.ttf", "ARIALNBI.TTF", "LiberationSansNarrow-BoldItalic.ttf",
     "DejaVuSansCondensed-BoldOblique.ttf"},
};

// Goes from the closest match to the loosest: primary, substitute, secondary, Linux sans, last
// resort. For "cell" that is Calibri in three places, Carlito in ten, Carlito in the user's
// folder, Arial in two, then Liberation Sans and DejaVu Sans in five each, 26 candidates in all.
std::vector<FaceCandidate> cell_candidates(const CellFiles& f) {
  Candidates c;
  c.at("/Library/Fonts", f.primary_mac).user(f.primary_mac).windows(f.primary_windows);
  // The substitute comes ahead of the secondary face because it keeps the primary's metrics, and
  // so the text widths. Its subfolder is tried under two names in each root.
  for (std::string_view folder : kLinuxFolders)
    c.at(folder, "crosextra/" + std::string(f.substitute)).at(folder, "carlito/" + std::string(f.substitute));
  c.user(f.substitute).at(kSupplementalFonts, f.secondary_mac).windows(f.secondary_windows);
  // Liberation precedes DejaVu only within one root: DejaVu under /usr/share/fonts/truetype is
  // still tried before Liberation under /usr/share/fonts.
  for (std::string_view folder : kLinuxFolders)
    c.at(folder, "liberation/" + std::string(f.linux_sans)).at(folder, "dejavu/" + std::string(f.last_resort));
  return c.take();
}

}  // namespace

// Returns seven script entries, each with its own ordered list of paths; whether a file exists is
// not checked here. The flag drops nothing, it only decides which of the two Han entries comes
// first.
std::vector<ScriptFallback> find_system_fonts(bool non_japanese) {
  Candidates ja;
  // The last name is Japanese text, so this source must stay UTF-8 for the path to match the file.
  ja.windows("YuGothR.ttc").windows("msgothic.ttc").at(kSystemFonts, "ヒラギノ角ゴシック W3.ttc");
  // The collection holds one face per language, and index 0 is the Japanese one. The Chinese and
  // Korean lists below name the same file with other indexes, so an index must not be changed on
  // its own.
  ja.each(kCjkFolders, {{"NotoSansCJKjp-Regular.otf", 0}, {"NotoSansCJK-Regular.ttc", 0}});
  Candidates zh;
  zh.windows("msyh.ttc").windows("simsun.ttc").windows("simhei.ttf");
  zh.at(kSystemFonts, "Hiragino Sans GB.ttc").at(kSystemFonts, "PingFang.ttc");
  // Index 2 is the Simplified Chinese face of the shared collection.
  zh.each(kCjkFolders, {{"NotoSansCJKsc-Regular.otf", 0}, {"NotoSansCJK-Regular.ttc", 2}});
  // A separate call, so these files come after the Noto ones of every folder rather than after
  // those of the same folder.
  zh.each(kCjkFolders, {{"wqy/wqy-microhei.ttc", 0}, {"wenquanyi/wqy-microhei.ttc", 0}, {"wqy-microhei.ttc", 0}});
  Candidates hangul;
  hangul.windows("malgun.ttf").at(kSystemFonts, "AppleSDGothicNeo.ttc");
  // Index 1 is the Korean face of the shared collection.
  hangul.each(kCjkFolders, {{"NotoSansCJKkr-Regular.otf", 0}, {"NotoSansCJK-Regular.ttc", 1}});
  Candidates thai;
  thai.windows("LeelawUI.ttf").windows("tahoma.ttf").windows("micross.ttf");
  thai.at(kSupplementalFonts, "Thonburi.ttc").at(kSystemFonts, "SukhumvitSet.ttc");
  thai.each(kNotoFolders, {{"NotoSansThai-Regular.ttf", 0}, {"tlwg/Garuda.ttf", 0}, {"garuda/Garuda.ttf", 0}});
  Candidates hebrew;
  hebrew.windows("david.ttf").windows("frank.ttf").windows("tahoma.ttf");
  hebrew.at(kSystemFonts, "ArialHB.ttc").at(kSystemFonts, "SFHebrew.ttf");
  hebrew.at(kSupplementalFonts, "Arial Hebrew.ttf").at(kSupplementalFonts, "David.ttf");
  hebrew.at(kSystemFonts, "LucidaGrande.ttc").at(kSystemFonts, "Lucida Grande.ttc");
  // DejaVu Sans and FreeSans are general faces that also cover Hebrew, so they follow the
  // dedicated one in each folder.
  hebrew.each(kNotoFolders,
              {{"NotoSansHebrew-Regular.ttf", 0}, {"dejavu/DejaVuSans.ttf", 0}, {"freefont/FreeSans.ttf", 0}});
  Candidates symbols;
  symbols.windows("seguisym.ttf").path("/System/Library/Fonts/Apple Symbols.ttf");
  // Here the folder holds the file directly, unlike kLinuxFolders, where the subfolder is part of
  // the file name.
  for (std::string_view folder :
       {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu-sans-fonts", "/usr/share/fonts/TTF",
        "/usr/share/fonts/dejavu", "/usr/share/fonts/truetype/ttf-dejavu", "/usr/local/share/fonts/dejavu",
        "/usr/local/share/fonts"})
    symbols.at(folder, "DejaVuSans.ttf");
  // Kept as a script entry of its own rather than as further paths of the previous list, where it
  // would be an alternative to DejaVu Sans instead of an addition.
  Candidates symbols2;
  for (std::string_view folder :
       {"/usr/share/fonts/noto", "/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto",
        "/usr/share/fonts/google-noto-sans-symbols-2-fonts", "/usr/share/fonts/google-noto",
        "/usr/local/share/fonts/noto", "/usr/share/fonts/chromeos/noto"})
    symbols2.at(folder, "NotoSansSymbols2-Regular.ttf");

  std::vector<ScriptFallback> scripts;
  ScriptFallback ja_entry{"sys-cjk-han-ja", ja.take()};
  ScriptFallback zh_entry{"sys-cjk-han-zh", zh.take()};
  // Chinese and Japanese share Han code points but draw many of them differently, so the order
  // states which shapes are preferred.
  if (non_japanese) {
    scripts.push_back(std::move(zh_entry));
    scripts.push_back(std::move(ja_entry));
  } else {
    scripts.push_back(std::move(ja_entry));
    scripts.push_back(std::move(zh_entry));
  }
  scripts.push_back({"sys-cjk-hangul", hangul.take()});
  scripts.push_back({"sys-thai", thai.take()});
  scripts.push_back({"sys-hebrew", hebrew.take()});
  scripts.push_back({"sys-symbols", symbols.take()});
  scripts.push_back({"sys-symbols-2", symbols2.take()});
  return scripts;
}

// Names are compared exactly, the cell families first. A family that is not known here gives an
// empty list, not a default face.
std::vector<FaceCandidate> family_candidates(std::string_view family) {
  for (const CellFiles& files : kCellFiles)
    if (files.family == family) return cell_candidates(files);
  Candidates c;
  if (family == "ui") {
    c.at(kSystemFonts, "SFNS.ttf").at(kSystemFonts, "HelveticaNeue.ttc").windows("segoeui.ttf");
    c.each(kLinuxFolders, {{"cantarell/Cantarell-Regular.otf", 0},
                           {"noto/NotoSans-Regular.ttf", 0},
                           {"dejavu/DejaVuSans.ttf", 0},
                           {"liberation/LiberationSans-Regular.ttf", 0}});
    // These folders are named after packages, and no root and subfolder pair above forms them, so
    // the paths are given in full.
    c.path("/usr/share/fonts/abattis-cantarell-fonts/Cantarell-Regular.otf")
        .path("/usr/share/fonts/google-noto/NotoSans-Regular.ttf")
        .path("/usr/share/fonts/dejavu-sans-fonts/DejaVuSans.ttf")
        .path("/usr/share/fonts/liberation-sans-fonts/LiberationSans-Regular.ttf");
  } else if (family == "ui-bold") {
    // Index 1 takes the bold face of the same collection that "ui" opens at index 0; "mono-bold"
    // does the same with Menlo.
    c.at(kSystemFonts, "HelveticaNeue.ttc", 1).windows("segoeuib.ttf");
    c.each(kLinuxFolders, {{"noto/NotoSans-Bold.ttf", 0},
                           {"dejavu/DejaVuSans-Bold.ttf", 0},
                           {"liberation/LiberationSans-Bold.ttf", 0}});
    c.path("/usr/share/fonts/google-noto/NotoSans-Bold.ttf")
        .path("/usr/share/fonts/dejavu-sans-fonts/DejaVuSans-Bold.ttf")
        .path("/usr/share/fonts/liberation-sans-fonts/LiberationSans-Bold.ttf");
  } else if (family == "serif") {
    c.at(kSupplementalFonts, "Times New Roman.ttf").windows("times.ttf");
    c.each(kLinuxFolders, {{"liberation/LiberationSerif-Regular.ttf", 0}, {"dejavu/DejaVuSerif.ttf", 0}});
  } else if (family == "serif-bold") {
    c.at(kSupplementalFonts, "Times New Roman Bold.ttf").windows("timesbd.ttf");
    c.each(kLinuxFolders, {{"liberation/LiberationSerif-Bold.ttf", 0}, {"dejavu/DejaVuSerif-Bold.ttf", 0}});
  } else if (family == "mono") {
    c.at(kSystemFonts, "SFNSMono.ttf").at(kSystemFonts, "Menlo.ttc").windows("consola.ttf");
    c.each(kLinuxFolders, {{"dejavu/DejaVuSansMono.ttf", 0}});
  } else if (family == "mono-bold") {
    c.at(kSystemFonts, "Menlo.ttc", 1).windows("consolab.ttf");
    c.each(kLinuxFolders, {{"dejavu/DejaVuSansMono-Bold.ttf", 0}, {"liberation/LiberationMono-Bold.ttf", 0}});
  }
  return c.take();
}

}  // namespace tabulon::pdf
