// Copy, cut and paste through the system clipboard. A copy or cut keeps its block in the
// engine and puts HTML and text on the clipboard; a paste hands the clipboard's text (and
// HTML) back to the engine, which knows its own block by the text.
#include <imgui.h>

#include "sent/editor_sends.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

std::string crlf_as_lf(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// The text as a cut's comparison sees it: no CR anywhere, no trailing line ends.
std::string comparable(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

std::optional<std::string> App::read_clipboard_text() {
  if (!host.get_clipboard_text) return std::nullopt;
  std::optional<std::string> text = host.get_clipboard_text();
  if (!text || text->empty()) return std::nullopt;
  return crlf_as_lf(std::move(*text));
}

void App::copy_to_clipboard(std::string_view id) {
  const bool html_wanted = static_cast<bool>(host.set_clipboard);
  SentCommand copy = sent::copy_block(id, html_wanted);
  auto copied = run_command(copy.id, std::move(copy.params));
  if (!copied) {
    show_command_error(std::move(copied).error());
    return;
  }
  const auto text = copied->is_object() ? copied->find("text") : copied->end();
  if (!copied->is_object() || text == copied->end() || !text->is_string()) return;
  const std::string& block = text->get_ref<const std::string&>();
  clipboard.last_copy.reset();
  clipboard.cut_text = id == "edit.cut" ? std::optional<std::string>(crlf_as_lf(block)) : std::nullopt;
  const auto html = copied->find("html");
  if (html != copied->end() && html->is_string() && host.set_clipboard) {
    const std::optional<std::string> fault = host.set_clipboard(html->get_ref<const std::string&>(), block);
    if (!fault) return;
    if (host.log_warning) host.log_warning("HTML clipboard unavailable; copying plain text: " + *fault);
  }
  ImGui::SetClipboardText(block.c_str());
}

void App::paste() {
  std::optional<std::string> clip = read_clipboard_text();
  if (!clip || (engine.clipboard && clipboard.last_copy && *clip == *clipboard.last_copy)) {
    dispatch("edit.paste");
    return;
  }
  paste_text(std::move(*clip));
}

void App::paste_text(std::string clip) {
  if (clipboard.cut_text) {
    if (comparable(clip) == comparable(*clipboard.cut_text)) {
      // A cut pasted into its own workbook empties the engine's clipboard: the same text
      // again reports that nothing is left to paste instead of pasting it as new cells.
      if (!engine.clipboard) {
        dispatch("edit.paste");
        return;
      }
    } else {
      clipboard.cut_text.reset();
    }
  }
  dispatch(sent::paste_clipboard(std::move(clip), host.get_clipboard_html ? host.get_clipboard_html() : std::nullopt));
}

}  // namespace tabulon::ui
