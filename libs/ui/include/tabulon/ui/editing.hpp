// The editors' state between frames: the editing mode, the open cell edit and the open
// text-box edit, each edit none while not open.
//
//   app.editing.cell_edit->text;              // the entry as the user sees it
//   app.editing.entry_mode == EntryMode::Edit;
//   if (editor.can_point()) editor.point_move(0, 1, false);   // Right inserts the next cell
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/core/cell_ref.hpp"

namespace tabulon::ui {

/// The interface's editing mode, shown in the status bar.
enum class EntryMode : std::uint8_t { Ready, Enter, Edit, Point };

/// The colours of highlighted references by colour index, shared by the formula text and the
/// grid's reference outlines.
inline constexpr std::array<std::array<std::uint8_t, 3>, 8> kReferencePalette = {{
    {46, 111, 216}, {208, 60, 60}, {122, 79, 201}, {43, 154, 74},
    {194, 94, 30}, {29, 146, 166}, {184, 59, 142}, {138, 122, 31},
}};

/// One reference of a formula text, found for colouring: byte offsets in the whole text (the
/// sheet part included), the range normalised, and its colour index.
struct HighlightRef {
  std::optional<std::string> sheet;
  std::size_t start = 0;
  std::size_t end = 0;
  core::RangeRef range;
  std::uint8_t color = 0;
};

/// The references of a formula text ("=" or "+" first, English conventions) in text order;
/// the same reference, "$" and letter case aside, keeps one colour. Empty when it does not lex.
[[nodiscard]] std::vector<HighlightRef> highlight_references(std::string_view text);

/// The function a caret sits in: its name in ASCII upper case and the zero-based argument.
struct CallContext {
  std::string name;
  std::size_t argument = 0;
};

/// The open cell edit: the text as the user sees it and how the keys treat it.
struct Editor {
  /// The bytes of `text` holding the reference pointed at last; none before any pointing.
  std::optional<std::pair<std::size_t, std::size_t>> pointed;
  std::string text;  ///< in the interface language
  std::vector<std::string> suggestions;  ///< function names for the word before the caret
  std::optional<std::string> completion;  ///< the column's proposal for a plain entry
  std::size_t sheet = 0;  ///< the active sheet when the edit began
  core::CellRef cell;     ///< the active cell, or the top-left cell of its merged range
  std::size_t caret = 0;  ///< in characters, not bytes
  std::size_t selected_suggestion = 0;
  bool point_active = false;
  core::CellRef point;    ///< the cell the arrow keys reached last while pointing
  bool semicolons = false;  ///< the Spanish conventions: ";" separates arguments
  bool keys_move_selection = false;  ///< Enter mode: arrows point or commit
  bool in_formula_bar = false;
  bool focus_request = true;  ///< the active box takes the keyboard on its next frame
  bool past_validation = false;  ///< a warning or information rule was answered: store as typed
  bool caret_dirty = true;    ///< `caret` must be pushed into the box on its next frame
  /// Events of this frame already used before the edit began (the typed first character).
  std::size_t frame_events_used = 0;

  [[nodiscard]] static Editor make(std::size_t sheet, core::CellRef cell, std::string text, bool keys_move_selection,
                                   bool in_formula_bar);
  /// "=" first, "+" with anything after it, "-" followed by something other than a digit.
  [[nodiscard]] bool is_formula_text() const noexcept;
  /// Whether a reference may be inserted at the caret now: right after the reference pointed
  /// at last, or after an operator, a separator or an opening bracket.
  [[nodiscard]] bool can_point() const noexcept;
  /// Inserts at the caret, replacing the reference pointed at last when the caret follows it.
  void insert_reference(std::string_view reference);
  /// Points with an arrow key from the point cursor (else the edit cell), clamped to the sheet;
  /// `extend` makes a range from the pointed range's far corner. The prefix ("Sheet2!") names
  /// the sheet pointed at when it is not the edit's own.
  void point_move(std::int64_t row_step, std::int64_t col_step, bool extend, std::string_view sheet_prefix = {});
  /// The first 12 candidates beginning with the word before the caret, for a formula.
  void refresh_suggestions(std::span<const std::string> candidates);
  /// Puts the selected suggestion and "(" in place of the word before the caret.
  void accept_suggestion();
  /// The call whose parentheses hold the caret, for a formula.
  [[nodiscard]] std::optional<CallContext> call_context() const;
  /// Cycles the reference holding the caret through $A$1, A$1, $A1 and A1; false when none.
  bool cycle_reference_at_caret();
  /// Byte offset of the caret.
  [[nodiscard]] std::size_t caret_byte() const noexcept;
};

/// The edit box's working state kept between frames (the toolkit's caret and selection).
struct EditBoxState;

/// The open edit of a text-box shape, stored through "shape.setText" when committed.
struct TextBoxEdit {
  std::string text;          ///< as currently edited
  std::string initial_text;  ///< the shape's text when the edit began
  std::uint64_t document_id = 0;
  std::size_t sheet = 0;  ///< index of the sheet holding the shape
  std::uint32_t shape_id = 0;
  bool just_began = true;  ///< set when the edit begins; the overlay clears it
  /// Where the overlay stood in the last frame (left, top, right, bottom); not valid while the
  /// box is out of view, when any press lies outside it.
  std::array<float, 4> rect{};
  bool rect_valid = false;
};

struct EditingState {
  EntryMode entry_mode = EntryMode::Ready;
  std::optional<Editor> cell_edit;
  std::optional<TextBoxEdit> text_box_edit;
  /// The caret and selection of the cell editor's box, kept across frames.
  std::shared_ptr<EditBoxState> box;
  /// Where the in-cell box was drawn last frame; a click there belongs to the box.
  std::optional<std::array<float, 4>> cell_box_rect;
  /// Where the edit's box drew its caret last frame (screen points: x, the line's top) and its
  /// selection, one (left, right) piece per run of drawn characters, left to right.
  struct DrawnCaret {
    float x = 0.0f, y = 0.0f;
    std::vector<std::array<float, 2>> selection;
  };
  std::optional<DrawnCaret> drawn_caret;
  /// The toolkit frame whose keys an edit box used up; the grid then leaves them alone.
  std::optional<int> keys_used_in_frame;
  /// A run of Tabs: the column it began in and the cell the last Tab moved to. Enter from that
  /// cell goes down to the run's first column.
  struct TabRun {
    std::uint32_t first_col = 0;
    core::CellRef reached;
  };
  std::optional<TabRun> tab_run;
};

/// The text with every "!"-free cell part moved one step along A1 → $A$1 → A$1 → $A1 → A1.
[[nodiscard]] std::string toggle_reference_part(std::string_view part);

}  // namespace tabulon::ui
