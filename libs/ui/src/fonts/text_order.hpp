// The order a line's characters are drawn in. The toolkit draws characters left to right as
// they come; right-to-left scripts are stored in reading order, so their runs are reordered
// first, and Arabic letters take the forms that join them to their neighbours.
//
//   std::string shown = visual_line("שלום 123");   // the Hebrew run reversed, the digits not
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::ui {

/// Whether the text holds a character of a right-to-left script (Hebrew, Arabic, Syriac,
/// Thaana, N'Ko and their presentation forms).
[[nodiscard]] bool has_right_to_left(std::string_view text) noexcept;

/// Whether the text's first strong character is of a right-to-left script, which makes it a
/// right-to-left paragraph.
[[nodiscard]] bool reads_right_to_left(std::string_view text) noexcept;

/// One line laid out in drawing order, with the way back to the stored order: a caret at a
/// stored position and a selection of stored positions are drawn where their characters are.
struct VisualOrder {
  /// The characters left to right (brackets mirrored, Arabic letters joined), one per stored
  /// character: where two letters became one ligature the second is U+FEFF, drawn as nothing.
  std::u32string shown;
  std::vector<std::size_t> logical_of;  ///< by drawn position: the stored position drawn there
  std::vector<std::size_t> visual_of;   ///< by stored position: where it is drawn
  std::vector<bool> right_to_left;      ///< by stored position: it reads right to left
  bool right_to_left_paragraph = false;  ///< the line reads right to left as a whole
};

/// The drawing order of one line (no line feeds) by the Unicode bidirectional algorithm, the
/// paragraph's direction taken from its first strong character. A line without right-to-left
/// characters is drawn as stored.
[[nodiscard]] VisualOrder visual_order(std::u32string_view line);

/// One line (no line feeds) in drawing order, left to right, as `visual_order` lays it out,
/// without the ligatures' placeholders. A text without right-to-left characters comes back
/// unchanged.
[[nodiscard]] std::string visual_line(std::string_view line);

}  // namespace tabulon::ui
