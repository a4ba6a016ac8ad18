// The interface's font families: which font files they draw with, and the toolkit fonts that
// draw them.
//
//   set_fonts(install_fonts(Language::English, {}));   // before ImGui::NewFrame()
//   ImFont* font = font_for_family(font_family_for("Calibri", true, false), 14.0f);
//   float width = text_width("cell", 14.0f, "Total");
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/pdf/face_candidates.hpp"
#include "tabulon/ui/language.hpp"

struct ImFont;

namespace tabulon::ui {

/// The fonts' state: where the font folders are looked for, and what the installed atlas was
/// built for.
struct FontState {
  /// Where the font folders are looked for: the machine's own at "/".
  std::filesystem::path root = "/";
  std::vector<std::string> workbook;  ///< the workbook font names the atlas was built with
  std::pair<std::uint64_t, std::uint64_t> list_doc{0, 0};
  std::optional<bool> non_japanese;
  /// The language whose table texts' characters the atlas was last given.
  std::optional<Language> noted_language;
};

/// The fixed families the interface draws with.
inline constexpr std::array<std::string_view, 14> kFontFamilies = {
    "ui",          "ui-bold",          "cell",               "cell-bold",               "cell-italic", "cell-bold-italic",
    "cell-narrow", "cell-narrow-bold", "cell-narrow-italic", "cell-narrow-bold-italic", "serif",       "mono",
    "serif-bold",  "mono-bold"};

/// One loaded face: the whole font file and the face's index inside it. Without bytes it is
/// the toolkit's built-in face.
struct FontData {
  std::shared_ptr<const std::vector<unsigned char>> bytes;
  std::uint32_t index = 0;
  [[nodiscard]] bool is_builtin() const noexcept { return bytes == nullptr; }
};

/// Faces by name and families as ordered fallback lists of face names: a character is drawn
/// by the first face of the list that has it.
struct FontDefinitions {
  std::map<std::string, FontData, std::less<>> faces;
  std::map<std::string, std::vector<std::string>, std::less<>> families;
  std::vector<std::string> proportional;  ///< the toolkit's default family
  std::vector<std::string> monospace;     ///< the toolkit's default fixed-pitch family
};

/// Where the families and scripts look for their faces: one list, read by the printed page too.
using FontCandidate = pdf::FaceCandidate;
using ScriptFallback = pdf::ScriptFallback;
using pdf::family_candidates;
using pdf::find_system_fonts;

/// The first candidate that reads and parses, its path taken under `root`. A missing file is
/// passed over silently, one that does not parse with a warning.
[[nodiscard]] std::optional<FontData> load_first_font(const std::vector<FontCandidate>& candidates,
                                                      const std::filesystem::path& root = "/");
/// Builds every family from the fonts found under `root` (the machine's own at "/"), and
/// makes the usable ones known to `font_family_for`.
[[nodiscard]] FontDefinitions install_fonts(Language language, const std::vector<std::string>& workbook_fonts,
                                            const std::filesystem::path& root = "/");
/// Where font warnings go (a file that does not parse, a face the toolkit cannot use); none
/// by default.
using FontWarningHandler = void (*)(std::string_view message);
void set_font_warning_handler(FontWarningHandler handler) noexcept;

/// Whether the catalogue of the machine's installed faces exists; it is never built, so a
/// workbook's own font names map to the fixed families.
[[nodiscard]] bool catalogue_ready() noexcept;

/// Hands the definitions to the toolkit; call between frames. The atlas holds the families
/// and sizes drawn so far; a family, size or character it lacks is added at the next
/// `refresh_fonts`.
void set_fonts(FontDefinitions definitions);
/// Rebuilds the atlas when the last frame asked for a family, size or character it lacks, or
/// the screen's scale changed. Call between frames; true when it rebuilt.
bool refresh_fonts();

/// The toolkit font of a family, the "ui" font for an unknown name.
[[nodiscard]] ImFont* font_for_family(std::string_view family);
/// The toolkit font of a family that draws best at `size` points.
[[nodiscard]] ImFont* font_for_family(std::string_view family, float size);
/// As `font_for_family`, noting the text's characters so that the next refresh adds those
/// the atlas lacks.
[[nodiscard]] ImFont* font_for_text(std::string_view family, float size, std::string_view text);
/// Notes the characters of a text the toolkit's widgets draw, so that the next refresh adds
/// those the atlas lacks.
void note_drawn_text(std::string_view text);

/// The family that draws a workbook font: its own family when the last font build made one,
/// else one of the fixed families by the name ("mono", "serif", "cell", "cell-bold",
/// "cell-italic", "cell-bold-italic", and the "cell-narrow" four for narrow and condensed
/// names). Never fails.
[[nodiscard]] std::string font_family_for(std::string_view name, bool bold, bool italic);
/// Width in points of a text laid out on one line in a family at `size` points (the widest
/// line when it holds line feeds). Needs a toolkit context.
[[nodiscard]] float text_width(std::string_view family, float size, std::string_view text);
/// Width in unzoomed chart points of a chart text drawn at `size` × `zoom` points.
[[nodiscard]] float chart_text_width(float zoom, std::string_view text, float size, bool bold);

/// The font names the font pickers offer.
[[nodiscard]] std::vector<std::string> font_names_for_pickers();

/// Whether the last font build left the family usable.
[[nodiscard]] bool is_registered_family(std::string_view family);
/// Replaces the set of usable family names.
void publish_registered_families(const std::vector<std::string>& families);

}  // namespace tabulon::ui
