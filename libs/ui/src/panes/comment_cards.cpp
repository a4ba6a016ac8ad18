// The Comments pane: one card per comment thread of the active sheet, in cell order, each with
// its replies and a row of actions. Only the cards in view are drawn; the others take the
// height they had when last drawn, so a sheet with many threads costs what its visible part does.
#include <imgui.h>

#include <algorithm>

#include "panes/pane_widgets.hpp"
#include "panes/task_panes.hpp"
#include "paint/ui_palette.hpp"
#include "sent/grid_sends.hpp"
#include "sent/panes_sends.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// Draws the threaded comments of the active sheet and turns clicks on them into commands within
// the same frame. comments_pane_body gives each card its own ID scope, framed_card either reserves
// space or draws the frame, and comment_card fills it with header, text, replies and action row.
// Two things outlive a frame: card heights in ImGui's window storage, and unfinished replies in
// app.panes.unsent_replies.
constexpr float kCardMargin = 6.0f;
constexpr float kCardRounding = 8.0f;
constexpr float kCardGap = 6.0f;
constexpr float kUnmeasuredCard = 96.0f;

// Matches SmallButton, which drops only the vertical padding: a label 40 wide with a padding of 6
// gives 52.
float small_button_width(std::string_view label) {
  return ImGui::CalcTextSize(std::string(label).c_str()).x + 2.0f * ImGui::GetStyle().FramePadding.x;
}

void comment_card_header(App& app, const std::string& cell, const std::string& author, bool resolved) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_Text, palette.accent);
  const std::string link = cell + "##link";
  const bool go = ImGui::SmallButton(link.c_str());
  ImGui::PopStyleColor(2);
  describe_control("link", cell, true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  if (go) {
    // Brought into view whatever the selection answered: the cell is where the user looks.
    SentCommand select = sent::select_cell(cell);
    (void)app.run_command(select.id, std::move(select.params));
    app.grid_panel.reveal_request = 0;
  }
  ImGui::SameLine();
  pane_text(author, palette.text_muted, false);
  if (resolved) {
    ImGui::SameLine();
    pane_text("Resolved", palette.accent, false);
  }
}

void comment_card(App& app, const core::CellRef& at, const model::Comment& comment, float width) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  const std::string cell = at.to_a1();
  comment_card_header(app, cell, comment.author, comment.resolved);
  pane_text(comment.text, palette.text);
  for (const auto& [author, text] : comment.replies) pane_text("\u21B3 " + author + ": " + text, palette.text_muted);
  const std::string key = "reply" + cell;
  auto& replies = app.panes.unsent_replies;
  // The draft is edited as a local copy and stored back after the row has been drawn, so the next
  // frame starts from it. An emptied or just sent reply leaves no entry behind.
  const auto kept = replies.find(key);
  std::string reply = kept != replies.end() ? kept->second : std::string();
  ImGui::PushItemWidth(width);
  comment_card_actions(app, cell, comment.resolved, reply);
  ImGui::PopItemWidth();
  if (reply.empty()) {
    replies.erase(key);
  } else {
    replies.insert_or_assign(key, std::move(reply));
  }
}

// The frame around a card's contents, drawn behind them once their height is known.
void framed_card(App& app, const core::CellRef& at, const model::Comment& comment) {
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  // Resolves to a separate slot per card because the caller has pushed the row and column as IDs.
  const ImGuiID height_key = ImGui::GetID("height");
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  const float known = storage.GetFloat(height_key, kUnmeasuredCard);
  // The Dummy keeps the cards below in place and the scroll range intact; without it, cards out of
  // view would collapse.
  if (!ImGui::IsRectVisible(ImVec2(width, known))) {
    ImGui::Dummy(ImVec2(width, known));
    return;
  }
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  // Contents go to channel 1 and the frame, drawn later, to channel 0; merging paints 0 first.
  // Without the split the fill would cover the text.
  draw.ChannelsSplit(2);
  draw.ChannelsSetCurrent(1);
  const float inner = std::max(1.0f, width - 2.0f * kCardMargin);
  ImGui::SetCursorScreenPos(ImVec2(top.x + kCardMargin, top.y + kCardMargin));
  ImGui::BeginGroup();
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + inner);
  comment_card(app, at, comment, inner);
  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  // The group is the last item here, so its rectangle spans the whole contents. With top.y at 100
  // and contents ending at 174, bottom is 180 and the stored height 80.
  const float bottom = ImGui::GetItemRectMax().y + kCardMargin;
  draw.ChannelsSetCurrent(0);
  const ImVec2 end(top.x + width, bottom);
  draw.AddRectFilled(top, end, comment.resolved ? palette.panel_fill : palette.card_fill, kCardRounding);
  draw.AddRect(top, end, palette.card_stroke, kCardRounding, 0, 1.0f);
  draw.ChannelsMerge();
  ImGui::SetCursorScreenPos(top);
  ImGui::Dummy(ImVec2(width, bottom - top.y));
  storage.SetFloat(height_key, bottom - top.y);
}

}  // namespace

// Lays out the reply box and three buttons in one row and acts on clicks only after all four are
// drawn. `reply` is edited in place and cleared once sent, which makes comment_card drop the
// draft.
void comment_card_actions(App& app, std::string_view cell, bool resolved, std::string& reply) {
  const float width = ImGui::CalcItemWidth();
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const std::string_view resolve = resolved ? "Reopen" : "Resolve";
  // Three gaps separate the four items. text_line_box keeps the remaining width at 1 or more in a
  // narrow pane.
  const float buttons = small_button_width("Delete") + small_button_width(resolve) + small_button_width("Send") + 3.0f * spacing;
  const bool entered = text_line_box("reply" + std::string(cell), "Reply\u2026", reply, width - buttons);
  ImGui::SameLine();
  const bool send = pane_button("Send", true);
  ImGui::SameLine();
  const bool toggle = pane_button(resolve, true);
  ImGui::SameLine();
  const bool remove = pane_button("Delete", true);
  // Enter and Send share one branch, so a card sends at most one reply in a frame, and an empty
  // one is not sent.
  if ((send || entered) && !reply.empty()) {
    sent::send(app, sent::reply_comment(cell, reply));
    reply.clear();
  }
  if (toggle) sent::send(app, sent::resolve_comment(cell, !resolved));
  if (remove) sent::send(app, sent::delete_comment(cell));
}

void comments_pane_body(App& app) {
  auto doc = app.engine.active_document();
  if (!doc) return;
  // Held while the cards draw: a card's action replaces the document's snapshot.
  const engine::WorkbookPtr snapshot = (*doc)->workbook;
  const model::Workbook& book = *snapshot;
  if (book.active_sheet >= book.sheets.size()) return;
  const model::Sheet& sheet = *book.sheets[book.active_sheet];
  bool any = false;
  for (const auto& [at, comment] : sheet.comments) {
    if (!comment.threaded) continue;
    any = true;
    // Two ID levels keep (1, 2) and (2, 1) apart; the cards repeat labels such as Send, which
    // would otherwise collide.
    ImGui::PushID(static_cast<int>(at.row));
    ImGui::PushID(static_cast<int>(at.col));
    framed_card(app, at, comment);
    ImGui::PopID();
    ImGui::PopID();
    ImGui::Dummy(ImVec2(0.0f, kCardGap));
  }
  if (!any)
    pane_text("No comments on this sheet yet. Select a cell and choose New Comment.", paint::UiPalette::current().text_muted);
}

}  // namespace tabulon::ui
