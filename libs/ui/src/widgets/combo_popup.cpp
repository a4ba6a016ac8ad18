// The filter pop-up: matching folds letter case over the Latin, Greek and Cyrillic letters a
// font or format name is written in, so "é" finds "É".
#include "widgets/combo_popup.hpp"

#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "paint/ui_palette.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

// One code point from UTF-8 at `at`, which it moves past; a stray byte stands for itself.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and break the
  // comparisons and shifts below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // The top bits of the lead byte give the sequence length; a continuation byte or an invalid lead
  // falls through to 1.
  const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  // A sequence cut off by the end of the text is not read past it: its lead byte is returned
  // alone.
  if (length == 1 || at + length > text.size()) return byte(at++);
  // The mask strips the length bits: 0x1F for two bytes, 0x0F for three, 0x07 for four. "é" is C3
  // A9, so 3 shifted by six, joined with 0x29, gives 0xE9.
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    // `at` has not moved yet, so only the lead byte is consumed and the bytes after it are decoded
    // afresh.
    if ((byte(at + i) & 0xC0) != 0x80) return byte(at++);
    cp = (cp << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return cp;
}

char32_t fold(char32_t cp) {
  if (cp >= U'A' && cp <= U'Z') return cp + 32;
  // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case. "É",
  // 0xC9, becomes 0xE9.
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
  if (cp >= 0x100 && cp <= 0x17F && cp % 2 == 0 && cp != 0x138) return cp + 1;
  if (cp >= 0x391 && cp <= 0x3A9) return cp + 32;
  if (cp >= 0x410 && cp <= 0x42F) return cp + 32;
  // These Cyrillic capitals lie 80 below their small letters, not 32: 0x401 becomes 0x451.
  if (cp >= 0x400 && cp <= 0x40F) return cp + 80;
  return cp;
}

std::u32string folded(std::string_view text) {
  std::u32string out;
  // No increment is needed: each call moves `at` on by at least one byte, so malformed text also
  // ends the loop.
  for (std::size_t at = 0; at < text.size();) out.push_back(fold(next_code_point(text, at)));
  return out;
}

// Strips only the space character and returns a view into the caller's text, which must outlive
// it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool pressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); }

}  // namespace

bool filter_matches(std::string_view entry, std::string_view filter) {
  // The filter is used with its spaces, and an empty one matches every entry.
  return folded(entry).find(folded(filter)) != std::u32string::npos;
}

std::vector<std::size_t> filtered_entries(std::span<const std::string> entries, std::string_view filter) {
  // Folded once, ahead of the loop; the result holds indexes into `entries`, in their order.
  const std::u32string wanted = folded(trimmed(filter));
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (wanted.empty() || folded(entries[i]).find(wanted) != std::u32string::npos) out.push_back(i);
  return out;
}

std::size_t wrapped_step(std::size_t at, std::size_t count, int step) {
  if (count == 0) return 0;
  // Signed arithmetic lets a step go below zero, and a stale position is first pulled back to the
  // last entry.
  const long long moved = static_cast<long long>(std::min(at, count - 1)) + step;
  const long long n = static_cast<long long>(count);
  // From 0 of 5, a step of -1 gives -1 % 5 = -1, plus 5 is 4: the last entry.
  return static_cast<std::size_t>(((moved % n) + n) % n);
}

std::optional<std::string> filter_pick(std::span<const std::string> entries, std::span<const std::size_t> matches,
                                       std::size_t highlighted, std::string_view filter) {
  const std::string_view typed = trimmed(filter);
  // Spaces alone are no choice, even though they narrow nothing.
  if (typed.empty() && !filter.empty()) return std::nullopt;
  // The highlight may exceed a list that has shrunk, so it is capped at the last match.
  if (!matches.empty()) return entries[matches[std::min(highlighted, matches.size() - 1)]];
  if (typed.empty()) return std::nullopt;
  // Text matching no entry is itself the choice, without its outer spaces.
  return std::string(typed);
}

float filter_list_height(std::size_t rows) {
  // An empty list still gets the height of one row.
  return std::min(kFilterListMaxHeight, kFilterRowHeight * static_cast<float>(std::max<std::size_t>(rows, 1)));
}

void open_filter_popup(FilterPopupState& state, std::span<const std::string> entries, std::string_view current) {
  state = FilterPopupState{};
  const auto found = std::find(entries.begin(), entries.end(), current);
  // This is an index into `entries`; it agrees with the index among the matches as long as the
  // filter is empty.
  state.highlighted = found == entries.end() ? 0 : static_cast<std::size_t>(found - entries.begin());
}

std::optional<std::string> filter_popup(std::string_view id, std::span<const std::string> entries,
                                        FilterPopupState& state, float width) {
  const std::string field_id = "##filter_" + std::string(id);
  // The focus request applies to the next widget, so it must come before the text field, and it is
  // cleared to act once.
  if (state.focus_field) {
    ImGui::SetKeyboardFocusHere();
    state.focus_field = false;
  }
  ImGui::SetNextItemWidth(width);
  // A copy, because the field edits the buffer in place and the old text is needed to notice a
  // change.
  const std::string before = state.field.data();
  const bool entered = ImGui::InputText(field_id.c_str(), state.field.data(), state.field.size(),
                                        ImGuiInputTextFlags_EnterReturnsTrue);
  describe_control("text field", std::string(id) + " filter", true, std::nullopt, ImGui::GetItemRectMin(),
                   ImGui::GetItemRectMax());
  const std::string_view filter = state.field.data();
  // New text means a new set of matches, so the highlight returns to the first before the arrows
  // move it.
  if (filter != before) state.highlighted = 0;
  const std::vector<std::size_t> matches = filtered_entries(entries, filter);
  if (pressed(ImGuiKey_DownArrow)) {
    state.highlighted = wrapped_step(state.highlighted, matches.size(), 1);
    state.reveal_highlight = true;
  }
  if (pressed(ImGuiKey_UpArrow)) {
    state.highlighted = wrapped_step(state.highlighted, matches.size(), -1);
    state.reveal_highlight = true;
  }
  // Enter answers before the list is drawn, using the matches and highlight just updated.
  if (entered) {
    std::optional<std::string> picked = filter_pick(entries, matches, state.highlighted, filter);
    // Enter lets go of the field; one that picked nothing keeps it for more typing.
    if (!picked) state.focus_field = true;
    return picked;
  }

  std::optional<std::string> clicked;
  const std::string list_id = "##list_" + std::string(id);
  ImGui::BeginChild(list_id.c_str(), ImVec2(width, filter_list_height(matches.size())), false);
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const std::string& entry = entries[matches[i]];
    const bool highlighted = i == state.highlighted;
    // The row number keeps entries with equal text from sharing a widget id.
    ImGui::PushID(static_cast<int>(i));
    note_drawn_text(entry);
    if (ImGui::Selectable(entry.c_str(), highlighted, 0, ImVec2(0.0f, kFilterRowHeight - 4.0f))) clicked = entry;
    // Scrolls only after an arrow key, so the user can otherwise scroll the highlighted row out of
    // view; it must follow the row it scrolls to.
    if (highlighted && state.reveal_highlight) {
      ImGui::SetScrollHereY();
      state.reveal_highlight = false;
    }
    describe_control("list item", entry, true, highlighted, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::PopID();
  }
  // The toolkit requires this call whatever BeginChild returned.
  ImGui::EndChild();
  return clicked;
}

}  // namespace tabulon::ui
