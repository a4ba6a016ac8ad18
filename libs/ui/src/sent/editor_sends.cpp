// The parameter objects of the commands the editors send (an entry checked or stored, the moves
// that end it, text boxes, the clipboard).
#include "sent/editor_sends.hpp"

#include "sent/built.hpp"

namespace tabulon::ui::sent {

using engine::JsonValue;

// Builds the commands for an entry's check, its storing and the move that follows, and for text
// boxes and the clipboard. Cells are turned into A1 text here, while row and column steps stay
// numbers, and built joins the parameters to the id.
SentCommand validate_entry(const core::CellRef& cell, const std::string& input) {
  return built("data.validate", JsonValue{{"cell", cell.to_a1()}, {"input", input}});
}

// The array flag is sent even when false, unlike optional keys that are left out.
SentCommand store_entry(const core::CellRef& cell, const std::string& input, bool array) {
  return built("cell.set", JsonValue{{"cell", cell.to_a1()}, {"input", input}, {"array", array}});
}

SentCommand fill_entry(const std::string& input) {
  return built("range.fill", JsonValue{{"input", input}});
}

SentCommand move_active_cell(std::int64_t rows, std::int64_t cols) {
  return built("selection.move", JsonValue{{"dr", rows}, {"dc", cols}});
}

SentCommand next_in_selection(bool forward, bool by_row) {
  return built("selection.next", JsonValue{{"forward", forward}, {"byRow", by_row}});
}

SentCommand store_text_box(std::uint32_t shape, const std::string& text) {
  return built("shape.setText", JsonValue{{"id", shape}, {"text", text}});
}

SentCommand copy_block(std::string_view id, bool html) { return built(id, JsonValue{{"html", html}}); }

SentCommand paste_clipboard(std::string text, std::optional<std::string> html) {
  JsonValue params{{"text", std::move(text)}};
  // With no HTML the key is absent, not null; an empty but present string is still sent.
  if (html) params["html"] = std::move(*html);
  return built("edit.paste", std::move(params));
}

}  // namespace tabulon::ui::sent
