// The editors' state between frames: the editing mode, the open cell edit and the open
// text-box edit, each edit none while not open.
//
//   app.editing.cell_edit->text;              // the entry as the user sees it
//   app.editing.entry_mode == EntryMode::Edit;
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tabulon/core/cell_ref.hpp"

namespace tabulon::ui {

/// The interface's editing mode, shown in the status bar.
enum class EntryMode : std::uint8_t { Ready, Enter, Edit, Point };

/// The open cell edit. The editor widget's own working state arrives with the widget.
struct Editor {
  std::string text;  ///< as the user sees it, in the interface language
  std::size_t caret = 0;  ///< in characters, not bytes
  std::size_t sheet = 0;  ///< the active sheet when the edit began
  core::CellRef cell;     ///< the active cell, or the top-left cell of its merged range
  std::optional<std::string> autocomplete;
  std::optional<core::CellRef> pointed;
  bool spanish = false;
  bool started_by_typing = false;
  bool in_formula_bar = false;
};

/// The open edit of a text-box shape, stored through "shape.setText" when committed.
struct TextBoxEdit {
  std::string text;          ///< as currently edited
  std::string initial_text;  ///< the shape's text when the edit began
  std::uint64_t document_id = 0;
  std::size_t sheet = 0;  ///< index of the sheet holding the shape
  std::uint32_t shape_id = 0;
  bool just_began = true;  ///< set when the edit begins; the overlay clears it
};

struct EditingState {
  EntryMode entry_mode = EntryMode::Ready;
  std::optional<Editor> cell_edit;
  std::optional<TextBoxEdit> text_box_edit;
};

}  // namespace tabulon::ui
