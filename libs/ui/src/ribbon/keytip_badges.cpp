// The ribbon controls' key tips. A control stands for its own command (or
// "dialog:" and the dialog it opens) unless its row here names the targets of its drop-down.
#include "ribbon/keytip_badges.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "paint/ui_palette.hpp"
#include "widgets/keytip_table.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/fonts.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

using L = ControlKeyTips::Lookup;

constexpr std::array<std::string_view, 3> kPaste = {"edit.paste", "edit.pasteSpecial", "dialog:pasteSpecial"};
constexpr std::array<std::string_view, 2> kPasteLetters = {"E", "HV"};
constexpr std::array<std::string_view, 4> kConditional = {"home.conditionalFormat", "dialog:cfQuick",
                                                          "dialog:manageRules", "home.clearRules"};
constexpr std::array<std::string_view, 1> kConditionalLevels = {"HLC"};  // Clear Rules' list
constexpr std::array<std::string_view, 1> kTableStyle = {"home.formatAsTable"};
constexpr std::array<std::string_view, 1> kCellStyle = {"home.cellStyle"};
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
    {"Conditional\nFormatting", L::OneOf, kConditional, kConditionalLevels},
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

// The control targets a control's badges stand for, and whether each gets a badge of its own.
std::vector<std::string> control_targets(const RibbonControl& control, bool& each) {
  const ControlKeyTips* row = keytips_of(control);
  std::span<const std::string_view> targets = control.keytip_targets;
  each = control.keytip_each;
  if (row != nullptr) {
    targets = row->targets;
    each = row->lookup == L::EachOf;
  }
  if (!targets.empty()) return {targets.begin(), targets.end()};
  return {!control.keytip_target.empty() ? std::string(control.keytip_target)
          : !control.menu_request.empty() ? std::string(control.menu_request)
                                          : own_target(control)};
}

// The keys of `target` leading on from `typed` that the control itself runs. A dialog's rows
// with parameters stand for the entries that open it so: a control opening it with its own
// parameters takes the rows of those (Print Titles' among Page Setup's), any other the rows
// without (New Comment's, not New Note's).
std::optional<std::string> own_remaining_keys(std::string_view typed, std::string_view target,
                                              const engine::JsonValue& own) {
  if (typed.empty() || !target.starts_with("dialog:")) return keytip_remaining_keys(typed, target);
  const bool plain_own = own.is_null() || (own.is_object() && own.empty());
  std::vector<std::string_view> exact, plain;
  for (std::string_view key : collect_keytips_matching(target)) {
    if (key.size() <= typed.size() || !key.starts_with(typed)) continue;
    const KeyTip* row = keytip_exact_row(key);
    if (row == nullptr || row->params == nullptr)
      plain.push_back(key);
    else if (!plain_own && row->params() == own)
      exact.push_back(key);
  }
  const std::optional<std::string_view> common = keytips_common_start(exact.empty() ? plain : exact);
  if (!common || common->size() <= typed.size()) return std::nullopt;
  return std::string(*common);
}

// The sequences a control's badges show after `typed`.
std::vector<std::string> control_badges(const RibbonControl& control, std::string_view typed) {
  std::vector<std::string> badges;
  if (!control.badge) return badges;
  bool each = false;
  const std::vector<std::string> targets = control_targets(control, each);
  const std::vector<std::string_view> views(targets.begin(), targets.end());
  if (views.size() == 1 && !each && control.keytip_targets.empty() && !keytips_of(control)) {
    if (std::optional<std::string> keys = own_remaining_keys(typed, views[0], control.command.make_params()))
      badges.push_back(std::move(*keys));
    return badges;
  }
  if (each) {
    badges = keytip_badges(typed, views);
    // A control whose drop-down opens at named letters wears those, not a level another of its
    // entries shares with other controls (Format Cells' letters under Format).
    if (const ControlKeyTips* row = keytips_of(control); row != nullptr && !row->opens_menu_at.empty())
      std::erase_if(badges, [&](const std::string& keys) {
        return std::ranges::none_of(row->opens_menu_at, [&](std::string_view at) {
          return at.starts_with(keys) || std::string_view(keys).starts_with(at);
        });
      });
    return badges;
  }
  if (std::optional<std::string> keys = keytip_lookup(typed, views)) badges.push_back(std::move(*keys));
  return badges;
}

// How many of a control's keys lead on from `typed`.
std::size_t keys_beyond(const RibbonControl& control, std::string_view typed) {
  bool each = false;
  std::size_t count = 0;
  for (const std::string& target : control_targets(control, each))
    for (std::string_view key : collect_keytips_matching(target))
      if (key.size() > typed.size() && key.starts_with(typed)) ++count;
  return count;
}

}  // namespace

std::span<const ControlKeyTips> home_control_keytips() noexcept { return kHomeKeyTips; }

void draw_control_keytip(const App& app, const RibbonControl& control, ImVec2 lo, ImVec2 hi) {
  if (!app.keytips.typed) return;
  const float x = (lo.x + hi.x) / 2.0f;
  for (const std::string& keys : control_badges(control, *app.keytips.typed)) draw_keytip_badge(app, keys, x, hi.y);
}

bool keytip_opens_menu(App& app, const RibbonControl& control) {
  if (app.ribbon.pending_popup && *app.ribbon.pending_popup == menu_request_of(control)) {
    app.ribbon.pending_popup.reset();
    return true;
  }
  if (!app.keytips.typed) return false;
  const std::string& typed = *app.keytips.typed;
  const ControlKeyTips* row = keytips_of(control);
  if (row && std::ranges::find(row->opens_menu_at, typed) != row->opens_menu_at.end()) return true;
  // The letters of the control's badge, typed past the tab's letter, open its drop-down with
  // the entries' badges, unless they lead to a further level of its own or another control of
  // the tab that showed them too has as many keys beyond them.
  if (typed.size() < 2) return false;
  const std::string_view before = std::string_view(typed).substr(0, typed.size() - 1);
  const auto claims = [&](const RibbonControl& c) {
    const std::vector<std::string> badges = control_badges(c, before);
    return std::ranges::find(badges, typed) != badges.end();
  };
  if (!claims(control)) return false;
  if (std::ranges::any_of(control_badges(control, typed), [](const std::string& keys) { return keytip_is_open_prefix(keys); }))
    return false;
  const RibbonTab* tab = ribbon_tab_named(app.ui.ribbon_tab);
  if (!tab) return true;
  const std::size_t own = keys_beyond(control, typed);
  return std::ranges::none_of(tab->controls, [&](const RibbonControl& c) {
    return &c != &control && claims(c) && keys_beyond(c, typed) >= own;
  });
}

}  // namespace tabulon::ui
