// Building the font definitions: each script fallback and each fixed family takes the first
// face that loads from its candidate list; a family then falls back through the toolkit's
// built-in face and the script faces.
#include <stb_truetype.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "fonts/font_internal.hpp"
#include "tabulon/ui/fonts.hpp"

namespace tabulon::ui {
namespace {

std::atomic<FontWarningHandler> warning_handler{nullptr};

void warn(const std::string& message) {
  if (FontWarningHandler handler = warning_handler.load()) handler(message);
}

std::uint32_t read_u32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint16_t read_u16(const unsigned char* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

// A character map of at least 4 bytes whose encoding records, and the start of each subtable
// they point to, lie inside it.
bool cmap_in_bounds(const unsigned char* cmap, std::size_t length) {
  if (length < 4) return false;
  const std::size_t records = read_u16(cmap + 2);
  if (4 + records * 8 > length) return false;
  for (std::size_t r = 0; r < records; ++r) {
    const std::size_t subtable = read_u32(cmap + 4 + r * 8 + 4);
    if (subtable > length || length - subtable < 4) return false;
  }
  return true;
}

// The font parser trusts the offsets in a file; a damaged file must not send it past the end.
// True when the face's table directory lies inside the file, every table too, and the
// character map is at least 4 bytes long.
bool tables_in_bounds(const std::vector<unsigned char>& bytes, std::uint32_t index) {
  const std::size_t size = bytes.size();
  if (size < 12) return false;
  std::size_t directory = 0;
  if (read_u32(bytes.data()) == 0x74746366u) {  // "ttcf": a collection of faces
    const std::uint32_t count = read_u32(bytes.data() + 8);
    if (index >= count || 12 + 4 * std::size_t{index} + 4 > size) return false;
    directory = read_u32(bytes.data() + 12 + 4 * std::size_t{index});
  } else if (index != 0) {
    return false;
  }
  if (directory + 12 > size) return false;
  const std::size_t tables = read_u16(bytes.data() + directory + 4);
  if (directory + 12 + tables * 16 > size) return false;
  bool has_cmap = false;
  for (std::size_t t = 0; t < tables; ++t) {
    const unsigned char* record = bytes.data() + directory + 12 + t * 16;
    const std::size_t offset = read_u32(record + 8), length = read_u32(record + 12);
    if (offset > size || length > size - offset) return false;
    if (read_u32(record) == 0x636D6170u) {  // "cmap"
      if (has_cmap || !cmap_in_bounds(bytes.data() + offset, length)) return false;
      has_cmap = true;
    }
  }
  return has_cmap;
}

std::optional<std::vector<unsigned char>> read_file(const std::filesystem::path& path) {
  // One read of the whole file: a script face runs to tens of megabytes, and reading it a
  // character at a time held up every start of the window.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

std::filesystem::path under_root(const std::filesystem::path& root, const std::string& path) {
  const std::filesystem::path p(path);
  return p.is_absolute() ? root / p.relative_path() : root / p;
}

bool contains(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

std::vector<std::string> matched_workbook_families(const std::vector<std::string>&) {
  return {};  // the catalogue of installed faces is never built
}

}  // namespace

void set_font_warning_handler(FontWarningHandler handler) noexcept { warning_handler.store(handler); }

bool catalogue_ready() noexcept { return false; }

bool is_usable_face(const FontData& face) {
  if (face.is_builtin()) return true;
  const std::vector<unsigned char>& bytes = *face.bytes;
  if (!tables_in_bounds(bytes, face.index)) return false;
  const int offset = stbtt_GetFontOffsetForIndex(bytes.data(), static_cast<int>(face.index));
  if (offset < 0) return false;
  stbtt_fontinfo info;
  return stbtt_InitFont(&info, bytes.data(), offset) != 0;
}

std::vector<std::string> collect_unusable_fonts(const std::map<std::string, FontData, std::less<>>& faces) {
  std::vector<std::string> names;
  for (const auto& [name, face] : faces)
    if (!is_usable_face(face)) names.push_back(name);
  return names;
}

std::optional<FontData> load_first_font(const std::vector<FontCandidate>& candidates,
                                        const std::filesystem::path& root) {
  for (const FontCandidate& candidate : candidates) {
    auto bytes = read_file(under_root(root, candidate.path));
    if (!bytes) continue;
    FontData face{std::make_shared<const std::vector<unsigned char>>(std::move(*bytes)), candidate.index};
    if (!is_usable_face(face)) {
      warn("fonts: " + candidate.path + " (face " + std::to_string(candidate.index) +
           ") is not a font file the toolkit can read");
      continue;
    }
    return face;
  }
  return std::nullopt;
}

FontDefinitions install_fonts(Language language, const std::vector<std::string>& workbook_fonts,
                              const std::filesystem::path& root) {
  FontDefinitions defs;
  defs.faces.emplace(std::string(kBuiltinFace), FontData{});
  defs.proportional = {std::string(kBuiltinFace)};
  defs.monospace = {std::string(kBuiltinFace)};
  const std::vector<std::string> proportional = defs.proportional, monospace = defs.monospace;

  // A collection serving several scripts is loaded once, by the first script that reaches it.
  std::vector<std::string> loaded_paths, loaded_scripts;
  for (const ScriptFallback& script : find_system_fonts(language != Language::Japanese)) {
    for (const FontCandidate& candidate : script.candidates) {
      if (contains(loaded_paths, candidate.path)) break;
      if (auto face = load_first_font({candidate}, root)) {
        defs.faces[script.name] = std::move(*face);
        loaded_scripts.push_back(script.name);
        loaded_paths.push_back(candidate.path);
        break;
      }
    }
  }

  std::vector<std::string> to_register;
  for (std::string_view family : kFontFamilies) {
    const std::string own = "sys-" + std::string(family);
    std::vector<std::string> list;
    if (auto face = load_first_font(family_candidates(family), root)) {
      defs.faces[own] = std::move(*face);
      list.push_back(own);
    } else if (family == "ui-bold") {
      list.emplace_back("sys-ui");
    } else if (family.starts_with("cell-")) {
      list.emplace_back("sys-cell");
    } else if (family.ends_with("-bold")) {
      list.push_back("sys-" + std::string(family.substr(0, family.size() - 5)));  // the regular face
    }
    const std::vector<std::string>& defaults = family.starts_with("mono") ? monospace : proportional;
    list.insert(list.end(), defaults.begin(), defaults.end());
    list.insert(list.end(), loaded_scripts.begin(), loaded_scripts.end());
    std::erase_if(list, [&](const std::string& name) { return !defs.faces.contains(name); });
    defs.families[std::string(family)] = std::move(list);
    to_register.emplace_back(family);
  }
  for (const std::string& name : matched_workbook_families(workbook_fonts)) to_register.push_back(name);

  // Characters the interface, serif and mono faces lack are looked up in the cell face before
  // the script faces.
  if (defs.faces.contains("sys-cell")) {
    for (std::string_view family : {"ui", "ui-bold", "serif", "mono", "serif-bold", "mono-bold"}) {
      auto it = defs.families.find(family);
      if (it == defs.families.end() || contains(it->second, "sys-cell")) continue;
      auto at = std::find_if(it->second.begin(), it->second.end(),
                             [&](const std::string& name) { return contains(loaded_scripts, name); });
      it->second.insert(at, "sys-cell");
    }
  }
  if (auto ui = defs.families.find("ui"); ui != defs.families.end()) defs.proportional = ui->second;

  const std::vector<std::string> unusable = collect_unusable_fonts(defs.faces);
  for (const std::string& name : unusable) {
    warn("fonts: the toolkit cannot parse the face " + name + "; it is left out");
    defs.faces.erase(name);
  }
  if (!unusable.empty()) {
    auto strip = [&](std::vector<std::string>& list) {
      std::erase_if(list, [&](const std::string& name) { return contains(unusable, name); });
    };
    for (auto& [family, list] : defs.families) strip(list);
    strip(defs.proportional);
    strip(defs.monospace);
  }

  std::erase_if(to_register, [&](const std::string& family) {
    auto it = defs.families.find(family);
    return it == defs.families.end() || it->second.empty();
  });
  publish_registered_families(to_register);
  return defs;
}

}  // namespace tabulon::ui
