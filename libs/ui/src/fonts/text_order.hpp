// The order a line's characters are drawn in. The toolkit draws characters left to right as
// they come; right-to-left scripts are stored in reading order, so their runs are reordered
// first, and Arabic letters take the forms that join them to their neighbours.
//
//   std::string shown = visual_line("שלום 123");   // the Hebrew run reversed, the digits not
#pragma once

#include <string>
#include <string_view>

namespace tabulon::ui {

/// Whether the text holds a character of a right-to-left script (Hebrew, Arabic, Syriac,
/// Thaana, N'Ko and their presentation forms).
[[nodiscard]] bool has_right_to_left(std::string_view text) noexcept;

/// Whether the text's first strong character is of a right-to-left script, which makes it a
/// right-to-left paragraph.
[[nodiscard]] bool reads_right_to_left(std::string_view text) noexcept;

/// One line (no line feeds) in drawing order, left to right: reordered by the Unicode
/// bidirectional algorithm, the paragraph's direction taken from its first strong character,
/// brackets mirrored, Arabic letters joined. A text without right-to-left characters comes
/// back unchanged.
[[nodiscard]] std::string visual_line(std::string_view line);

}  // namespace tabulon::ui
