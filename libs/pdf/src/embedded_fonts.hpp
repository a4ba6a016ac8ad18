// Text the standard fonts cannot show: drawn in TrueType faces found under the font root and
// embedded as subsets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/pdf/pdf.hpp"

namespace tabulon::pdf {

/// True when every character prints in the standard fonts (control characters print as "?"
/// there, as they would anywhere).
bool fits_winansi(std::string_view utf8);

/// The text-showing operators of a run in embedded faces, from the font selection on; the
/// glyphs are recorded on the page. Empty when no face is installed for the font.
std::optional<std::string> embedded_text_operators(PdfPage& page, int font_index, float size, std::string_view utf8);

/// The width of a run drawn in embedded faces; empty when no face is installed for the font.
std::optional<float> embedded_text_width(int font_index, float size, std::string_view utf8);

/// Writes the font objects of every face drawn in (by its number, with the glyphs used), the
/// face's root font object under the number `root_of` gives for it, the others under new ones.
void write_embedded_fonts(const std::map<int, std::map<std::uint16_t, char32_t>>& used,
                          const std::function<int(int)>& root_of, const std::function<int()>& reserve,
                          const std::function<void(int, std::string)>& set);

/// The standard fonts' width of a text.
float standard_text_width(int font_index, float size, std::string_view utf8);

/// A face file's bytes; none when it is missing, not a regular file or too large for a face.
std::optional<std::string> read_face_file(const std::filesystem::path& path);

/// The width of WinAnsi text in the face the window draws the sans style with (font indexes 0
/// to 3); none for the other families or when no such face is installed.
std::optional<float> sheet_text_width(int font_index, float size, std::string_view utf8);
/// Forgets the measured faces; they are read again under `root` on next use.
void reset_sheet_metrics(const std::filesystem::path& root);

}  // namespace tabulon::pdf
