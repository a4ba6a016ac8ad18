// The commands the editors send (an entry checked or stored, the moves that end it, text boxes, the
// clipboard), one builder each.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/core/cell_ref.hpp"
#include "sent/sent_command.hpp"

namespace tabulon::ui::sent {

/// "data.validate": what the cell's validation rule says of the entry.
[[nodiscard]] SentCommand validate_entry(const core::CellRef& cell, const std::string& input);

/// "cell.set" of the editor's entry; `array` stores a formula over the selection as one.
[[nodiscard]] SentCommand store_entry(const core::CellRef& cell, const std::string& input,
                                      bool array);

/// "range.fill" of the entry over the selection.
[[nodiscard]] SentCommand fill_entry(const std::string& input);

/// "selection.move" of the active cell by rows and columns.
[[nodiscard]] SentCommand move_active_cell(std::int64_t rows, std::int64_t cols);

/// "selection.next": the next cell within the selection.
[[nodiscard]] SentCommand next_in_selection(bool forward, bool by_row);

/// "shape.setText" of an edited text box.
[[nodiscard]] SentCommand store_text_box(std::uint32_t shape, const std::string& text);

/// "edit.copy" or "edit.cut" (by id), asking for the block as HTML too when the host can take it.
[[nodiscard]] SentCommand copy_block(std::string_view id, bool html);

/// "edit.paste" of a clipboard's text, with its HTML when the host gave it.
[[nodiscard]] SentCommand paste_clipboard(std::string text, std::optional<std::string> html);

}  // namespace tabulon::ui::sent
