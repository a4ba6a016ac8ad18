// The badge painter and the Home controls' key tips. A control stands for its own command (or
// "dialog:" and the dialog it opens) unless its row here names the targets of its drop-down.
#include "ribbon/keytip_badges.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "paint/ui_palette.hpp"
#include "ribbon/keytip_table.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

constexpr float kBadgeFontSize = 10.5f;
using L = ControlKeyTips::Lookup;

constexpr std::array<std::string_view, 3> kPaste = {"edit.paste", "edit.pasteSpecial", "dialog:pasteSpecial"};
constexpr std::array<std::string_view, 2> kPasteLetters = {"E", "HV"};
constexpr std::array<std::string_view, 3> kConditional = {"home.conditionalFormat", "home.manageRules",
                                                          "home.clearRules"};
constexpr std::array<std::string_view, 1> kTableStyle = {"table.style"};
constexpr std::array<std::string_view, 1> kCellStyle = {"home.newCellStyle"};
constexpr std::array<std::string_view, 4> kInsert = {"dialog:insertCells", "home.insertRows", "home.insertColumns",
                                                     "home.insertSheet"};
constexpr std::array<std::string_view, 4> kDeleteTargets = {"dialog:deleteCells", "home.deleteRows", "home.deleteColumns",
                                                     "home.deleteSheet"};
constexpr std::array<std::string_view, 16> kFormat = {
    "dialog:rowHeight",    "home.autofitRowHeight", "dialog:columnWidth", "home.autofitColumnWidth",
    "dialog:defaultWidth", "home.hideRows",         "home.hideColumns",   "home.unhideRows",
    "home.unhideColumns",  "sheet.hide",            "sheet.unhide",       "dialog:renameSheet",
    "dialog:moveSheet",    "dialog:protectSheet",   "home.lockCell",      "dialog:formatCells"};
constexpr std::array<std::string_view, 2> kFormatLetters = {"HO", "OC"};
constexpr std::array<std::string_view, 6> kFill = {"edit.fillDown", "edit.fillRight", "edit.fillUp",
                                                   "edit.fillLeft", "dialog:series",  "edit.flashFill"};
constexpr std::array<std::string_view, 5> kClear = {"edit.clearAll", "edit.clearFormats", "edit.clearContents",
                                                    "edit.clearComments", "edit.clearHyperlinks"};
constexpr std::array<std::string_view, 6> kSortFilter = {"data.sortAscending", "data.sortDescending", "dialog:sort",
                                                         "data.filter",        "data.clearFilter",    "data.reapply"};
constexpr std::array<std::string_view, 4> kFindSelect = {"dialog:find", "dialog:goTo", "dialog:goToSpecial",
                                                         "edit.goToSpecial"};

constexpr ControlKeyTips kHomeKeyTips[] = {
    {"Paste", L::EachOf, kPaste, kPasteLetters},
    {"Conditional\nFormatting", L::OneOf, kConditional},
    {"Format\nas Table", L::OneOf, kTableStyle},
    {"Cell\nStyles", L::OneOf, kCellStyle},
    {"Insert", L::EachOf, kInsert},
    {"Delete", L::EachOf, kDeleteTargets},
    {"Format", L::EachOf, kFormat, kFormatLetters},
    {"Fill", L::EachOf, kFill},
    {"Clear", L::EachOf, kClear},
    {"Sort &\nFilter", L::EachOf, kSortFilter},
    {"Find &\nSelect", L::EachOf, kFindSelect},
};

// The rows name Home's controls; another tab's control of the same label ("Clear") has its own.
const ControlKeyTips* keytips_of(const RibbonControl& control) {
  const std::span<const RibbonControl> home = home_controls();
  if (std::ranges::none_of(home, [&](const RibbonControl& c) { return &c == &control; })) return nullptr;
  for (const ControlKeyTips& row : kHomeKeyTips)
    if (row.label == control.label) return &row;
  return nullptr;
}

std::string own_target(const RibbonControl& control) {
  return control.opens_dialog ? "dialog:" + std::string(control.command.id) : std::string(control.command.id);
}

}  // namespace

std::span<const ControlKeyTips> home_control_keytips() noexcept { return kHomeKeyTips; }

void draw_keytip_badge(const App& app, std::string_view keys, float x, float y) {
  if (!app.keytips.typed) return;
  const std::string& typed = *app.keytips.typed;
  if (!keys.starts_with(typed) || keys.size() == typed.size()) return;
  const std::string text(keys.substr(typed.size()));
  const paint::UiPalette& palette = paint::UiPalette::current();
  ImFont* font = font_for_text("ui-bold", kBadgeFontSize, text);
  const ImVec2 extent = font ? font->CalcTextSizeA(kBadgeFontSize, 1e9f, 0.0f, text.c_str()) : ImVec2(0.0f, 0.0f);
  const ImVec2 size(extent.x + 7.0f, extent.y + 3.0f);
  const ImVec2 lo(x - size.x / 2.0f, y - size.y / 2.0f), hi(lo.x + size.x, lo.y + size.y);
  // Above the ribbon and its pop-ups, never clipped by the control or its panel.
  ImDrawList& draw = *ImGui::GetForegroundDrawList();
  draw.AddRectFilled(lo, hi, palette.button_fill, 2.0f);
  draw.AddRect(lo, hi, palette.text_muted, 2.0f, 0, 1.0f);
  if (font) draw.AddText(font, kBadgeFontSize, ImVec2(lo.x + 3.5f, lo.y + 1.5f), palette.text, text.c_str());
  describe_control("key tip", text, true, std::nullopt, lo, hi);
}

void draw_tab_keytip(const App& app, std::string_view tab, ImVec2 lo, ImVec2 hi) {
  if (!app.keytips.typed || !app.keytips.typed->empty()) return;
  if (const std::optional<std::string_view> keys = keytip_of_tab(tab))
    draw_keytip_badge(app, *keys, (lo.x + hi.x) / 2.0f, hi.y - 1.0f);
}

void draw_control_keytip(const App& app, const RibbonControl& control, ImVec2 lo, ImVec2 hi) {
  if (!app.keytips.typed) return;
  const std::string& typed = *app.keytips.typed;
  const float x = (lo.x + hi.x) / 2.0f;
  if (!control.badge) return;
  const ControlKeyTips* row = keytips_of(control);
  std::span<const std::string_view> targets = control.keytip_targets;
  bool each = control.keytip_each;
  if (row != nullptr) {
    targets = row->targets;
    each = row->lookup == L::EachOf;
  }
  if (targets.empty()) {
    const std::string target = !control.keytip_target.empty() ? std::string(control.keytip_target)
                               : !control.menu_request.empty() ? std::string(control.menu_request)
                                                                : own_target(control);
    if (const std::optional<std::string> keys = keytip_remaining_keys(typed, target)) draw_keytip_badge(app, *keys, x, hi.y);
    return;
  }
  if (each) {
    for (const std::string& keys : keytip_badges(typed, targets)) draw_keytip_badge(app, keys, x, hi.y);
  } else if (const std::optional<std::string> keys = keytip_lookup(typed, targets)) {
    draw_keytip_badge(app, *keys, x, hi.y);
  }
}

void draw_menu_entry_keytip(const App& app, std::string_view target, ImVec2 lo, ImVec2 hi) {
  if (!app.keytips.typed) return;
  if (const std::optional<std::string_view> keys = keytip_menu_entry_key(*app.keytips.typed, target))
    draw_keytip_badge(app, *keys, hi.x - 10.0f, (lo.y + hi.y) / 2.0f);
}

bool keytip_opens_menu(App& app, const RibbonControl& control) {
  if (app.ribbon.pending_popup && *app.ribbon.pending_popup == menu_request_of(control)) {
    app.ribbon.pending_popup.reset();
    return true;
  }
  const ControlKeyTips* row = keytips_of(control);
  return row && app.keytips.typed && std::ranges::find(row->opens_menu_at, *app.keytips.typed) != row->opens_menu_at.end();
}

}  // namespace tabulon::ui
