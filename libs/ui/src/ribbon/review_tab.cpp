// The Review tab: proofing, comments and notes, protection. Protect Sheet follows the active
// sheet's protection and Show Comments the comments pane, both as read when the frame began.
#include <imgui.h>

#include <array>

#include <string>

#include "fileview/fileview_pages.hpp"
#include "paint/ui_palette.hpp"
#include "ribbon/home_menus.hpp"
#include "ribbon/keytip_badges.hpp"
#include "sent/ribbon_sends.hpp"
#include "widgets/keytip_table.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "ribbon/tab_body.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using S = ControlShape;

void protect_workbook(App& app, const RibbonControl&) { toggle_workbook_protection(app); }

// The letters of the Notes menu's entries, which open it.
constexpr std::array<std::string_view, 3> kNotesTargets = {"review.showNote", "review.showAllNotes",
                                                           "review.convertToComments"};

void notes_menu(App& app) { menu_items(app, ribbon::menu_list(ribbon::Menu::Notes)); }

enum ReviewRow : std::size_t {
  kSpelling, kStatistics, kAccessibility, kNewComment, kDelete, kPrevious, kNext, kShowComments, kNotes,
  kProtectSheet, kUnprotectSheet, kProtectWorkbook, kAllowEditRanges, kReviewRows
};

// clang-format off
// Previous, Next and Show Comments show no badge; Notes stands for the next-comment key tip.
constexpr RibbonControl kReviewControls[] = {
    {.label = "Spelling", .icon = IconKind::SpellCheck, .command = {"spelling"}, .tooltip = "Spelling (F7)",
     .tooltip_chord = "review.spelling", .opens_dialog = true},
    {.label = "Workbook\nStatistics", .icon = IconKind::Info, .command = {"statistics"},
     .tooltip = "Workbook Statistics", .opens_dialog = true},
    {.label = "Check\nAccessibility", .icon = IconKind::Check, .command = {"accessibility"},
     .tooltip = "Check Accessibility", .opens_dialog = true},
    {.label = "New\nComment", .icon = IconKind::Comment,
     .command = {"comment", [] { return JsonValue{{"threaded", true}}; }}, .tooltip = "New Comment",
     .opens_dialog = true},
    {.label = "Delete", .icon = IconKind::Close, .command = {"review.deleteComment"},
     .tooltip = "Delete Comment"},
    {.label = "Previous", .icon = IconKind::ChevronLeft, .command = {"review.previousComment"}, .shape = S::Small,
     .tooltip = "Previous Comment", .badge = false},
    {.label = "Next", .icon = IconKind::ChevronRight, .command = {"review.nextComment"}, .shape = S::Small,
     .tooltip = "Next Comment", .badge = false},
    {.label = "Show\nComments", .icon = IconKind::Comment,
     .command = {"review.showComments", [] { return JsonValue{{"on", true}}; }}, .tooltip = "Comments pane",
     .badge = false},
    {.label = "Notes", .icon = IconKind::Note, .command = {"review.nextComment"},
     .menu = notes_menu, .keytip_targets = kNotesTargets},
    {.label = "Protect\nSheet", .icon = IconKind::Lock, .command = {"protectSheet"}, .tooltip = "Protect Sheet",
     .opens_dialog = true},
    // Protect Sheet's other face: the same key tip, which opens the protect dialog either way.
    {.label = "Unprotect\nSheet", .icon = IconKind::Lock, .command = {"unprotectSheet"}, .tooltip = "Protect Sheet",
     .opens_dialog = true},
    {.label = "Protect\nWorkbook", .icon = IconKind::Book, .command = {"review.protectWorkbook"},
     .tooltip = "Protect Workbook structure", .on_click = protect_workbook},
    {.label = "Allow Edit\nRanges", .icon = IconKind::Lock, .command = {"allowEditRanges"},
     .tooltip = "Allow Edit Ranges", .opens_dialog = true},
};
static_assert(std::size(kReviewControls) == kReviewRows);
// clang-format on

const RibbonControl& review_row(ReviewRow r) { return kReviewControls[r]; }

bool active_sheet_protected(const App& app) {
  auto doc = app.engine.active_document();
  if (!doc) return false;
  const model::Workbook& book = *(*doc)->workbook;
  return book.active_sheet < book.sheets.size() && book.sheets[book.active_sheet]->protection.has_value();
}

// A large button whose badge is that of another target.
void badged_button(App& app, const RibbonControl& control, std::string_view target) {
  const Response r = ribbon_large_button(control.icon, control.label, control_tooltip(control), control.menu != nullptr);
  if (app.keytips.typed)
    if (const std::optional<std::string> keys = keytip_remaining_keys(*app.keytips.typed, target))
      draw_keytip_badge(app, *keys, (r.min.x + r.max.x) / 2.0f, r.max.y);
  ImGui::SameLine();
  if (control.menu)
    control_menu(app, control, r);
  else if (r.clicked)
    run_tab_control(app, control);
}

void show_comments(App& app) {
  const RibbonControl& control = review_row(kShowComments);
  const bool shown = app.engine.review_display.comments_pane;
  const Response r = tab_large_button(app, control);
  if (shown)
    ImGui::GetWindowDrawList()->AddRect(ImVec2(r.min.x + 1.0f, r.min.y + 1.0f), ImVec2(r.max.x - 1.0f, r.max.y - 1.0f),
                                        paint::UiPalette::current().accent, 5.0f, 0, 2.0f);
  if (!r.clicked) return;
  app.dispatch(sent::switched(control.command, !shown));
  // The comments pane takes the task-pane area from any other pane.
  if (app.engine.review_display.comments_pane) app.panes.task_pane.reset();
}

}  // namespace

std::span<const RibbonControl> review_controls() noexcept { return kReviewControls; }

void review_comment_nav_column(App& app) {
  begin_tab_column();
  tab_small_control(app, review_row(kPrevious));
  tab_small_control(app, review_row(kNext));
  end_tab_column();
}

void ribbon_review_tab(App& app) {
  const bool sheet_protected = active_sheet_protected(app);
  for (const ReviewRow r : {kSpelling, kStatistics, kAccessibility}) tab_button(app, review_row(r));
  tab_separator();
  tab_button(app, review_row(kNewComment));
  tab_button(app, review_row(kDelete));
  review_comment_nav_column(app);
  show_comments(app);
  tab_button(app, review_row(kNotes));
  tab_separator();
  // The badge is the protect dialog's on either face: its key tip opens that one.
  badged_button(app, review_row(sheet_protected ? kUnprotectSheet : kProtectSheet), "dialog:protectSheet");
  tab_button(app, review_row(kProtectWorkbook));
  tab_button(app, review_row(kAllowEditRanges));
  ImGui::NewLine();
}

}  // namespace tabulon::ui
