// The shortcut pass. It reads raw events before the toolkit does, so that an event it
// consumes never reaches the toolkit's key state: a letter typed in key-tip mode, its repeats
// and its release type nothing into the grid, and a lone Alt never reaches a widget.
#include "ribbon/keytip_pass.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/interface_commands.hpp"
#include "ribbon/ribbon_tabs.hpp"
#include "sent/ribbon_sends.hpp"
#include "widgets/keytip_table.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::ui {
namespace {

using Kind = KeyTipAction::Kind;

#ifdef __APPLE__
constexpr bool kMac = true;
#else
constexpr bool kMac = false;
#endif

std::uint8_t key_code(Key key) { return static_cast<std::uint8_t>(key); }

bool is_modifier_key(Key key) {
  switch (key) {
    case Key::LeftCtrl: case Key::RightCtrl: case Key::LeftAlt: case Key::RightAlt:
    case Key::LeftSuper: case Key::RightSuper:
      return true;
    default:
      return false;
  }
}

void leave(KeyTips& tips) {
  tips.typed.reset();
  tips.alt_pending = false;
  tips.held_keys.clear();
}

bool held(const KeyTips& tips, Key key) { return std::ranges::find(tips.held_keys, key_code(key)) != tips.held_keys.end(); }

std::optional<Kind> action_kind(KeyTipKind kind) {
  switch (kind) {
    case KeyTipKind::Command: return Kind::Command;
    case KeyTipKind::Dialog: return Kind::Dialog;
    case KeyTipKind::CommandIfRegistered: return Kind::CommandIfRegistered;
    case KeyTipKind::OpenMenu: return Kind::OpenMenu;
    case KeyTipKind::Tab: case KeyTipKind::PrefixOnly: break;
  }
  return std::nullopt;
}

// A letter typed in the mode: a complete sequence acts, a level or a prefix of one is kept,
// anything else is ignored.
void type_letter(KeyTips& tips, char letter, std::vector<KeyTipAction>& actions) {
  const std::string candidate = *tips.typed + letter;
  const KeyTip* exact = keytip_exact_row(candidate);
  if (exact == nullptr) {
    if (keytip_prefix_exists(candidate)) tips.typed = candidate;
    return;
  }
  const KeyTipKind kind = exact->kind;
  const std::string_view target = exact->target;
  if (kind == KeyTipKind::PrefixOnly) {
    tips.typed = candidate;
  } else if (kind == KeyTipKind::Tab) {
    actions.push_back({Kind::Tab, std::string(target)});
    // "H" stays in the mode so that the next letters address the tab it shows.
    if (keytip_prefix_exists(candidate))
      tips.typed = candidate;
    else
      leave(tips);
  } else {
    keytip_finish(tips, {*action_kind(kind), std::string(target), exact->make_params()}, actions);
  }
}

// One key event; true when it is consumed.
bool key_event(KeyTips& tips, const KeyEvent& e, bool mac, std::vector<KeyTipAction>& actions) {
  const Modifiers& m = e.modifiers;
  if (e.key == Key::LeftAlt && !m.ctrl && !m.shift && !m.command && !mac) {
    if (e.pressed && !e.repeat) {
      tips.alt_pending = true;
      return true;
    }
    if (!e.pressed && tips.alt_pending) {
      keytip_reset(tips);
      return true;
    }
  }
  tips.alt_pending = false;
  if (m.ctrl || m.alt || m.command || is_modifier_key(e.key)) {
    leave(tips);
    return false;
  }
  if (!e.pressed) {
    if (!held(tips, e.key)) return false;
    std::erase(tips.held_keys, key_code(e.key));
    return true;
  }
  if (held(tips, e.key) || (e.repeat && tips.typed)) return true;
  if (e.key == Key::F10 && !m.shift) {
    keytip_reset(tips);
    tips.held_keys.push_back(key_code(e.key));
    return true;
  }
  if (e.key == Key::LeftShift || e.key == Key::RightShift || !tips.typed) return false;
  if (e.key == Key::Escape) {
    if (tips.typed->empty())
      leave(tips);
    else
      tips.typed->pop_back();
  } else if (const char letter = keytip_letter(e.key)) {
    type_letter(tips, letter, actions);
  }
  tips.held_keys.push_back(key_code(e.key));
  return true;
}

}  // namespace

char keytip_letter(Key key) noexcept {
  const int k = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return static_cast<char>('A' + (k - static_cast<int>(Key::A)));
  if (key >= Key::Num0 && key <= Key::Num9) return static_cast<char>('0' + (k - static_cast<int>(Key::Num0)));
  return '\0';
}

void keytip_reset(KeyTips& tips) {
  if (tips.typed)
    tips.typed.reset();
  else
    tips.typed = std::string();
  tips.alt_pending = false;
}

void keytip_finish(KeyTips& tips, KeyTipAction action, std::vector<KeyTipAction>& actions) {
  tips.typed.reset();
  tips.alt_pending = false;
  actions.push_back(std::move(action));
}

std::vector<KeyTipAction> collect_shortcut_actions(KeyTips& tips, std::vector<RawEvent>& events, bool keys_allowed,
                                                   bool mac) {
  std::vector<KeyTipAction> actions;
  tips.focused = focused_after(events, tips.focused);
  if (!keys_allowed || !tips.focused) {
    leave(tips);
    return actions;
  }
  std::vector<bool> consumed(events.size(), false);
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (const auto* key = std::get_if<KeyEvent>(&events[i])) {
      consumed[i] = key_event(tips, *key, mac, actions);
      // The text a key press typed goes with it.
      if (key->pressed && i + 1 < events.size() && std::holds_alternative<TextEvent>(events[i + 1])) {
        consumed[i + 1] = consumed[i] || tips.typed.has_value();
        ++i;
      }
    } else if (std::holds_alternative<TextEvent>(events[i])) {
      tips.alt_pending = false;
      consumed[i] = tips.typed.has_value();
    } else if (const auto* button = std::get_if<PointerButton>(&events[i]); button && button->pressed) {
      // A click anywhere ends the mode, as a modified key does; the click itself goes on.
      leave(tips);
    } else if (std::holds_alternative<Scroll>(events[i])) {
      tips.alt_pending = false;  // Alt held to scroll sideways is no lone Alt
    }
  }
  std::size_t at = 0;
  std::erase_if(events, [&](const RawEvent&) { return consumed[at++]; });
  return actions;
}

bool keytip_keys_allowed(const App& app) {
  const ImGuiIO& io = ImGui::GetIO();
  if (app.backstage || app.editing.cell_edit || app.editing.text_box_edit || app.dialog || app.widgets.message_box ||
      app.formula_bar.name_box || io.WantTextInput || app.grid_panel.drag.kind != DragKind::None ||
      app.grid_panel.selection_dragging || app.grid_panel.renaming_sheet)
    return false;
  // A pop-up the grid asked for and has not yet shown.
  const GridPopupRequests& popups = app.grid_panel.popups;
  if (popups.filter_dropdown || popups.list_dropdown || popups.cell_menu || popups.object_menu ||
      popups.header_menu != GridPopupRequests::Header::Closed)
    return false;
  return app.keytips.typed || !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId);
}

void keytip_pass(App& app, std::vector<RawEvent>& events) {
  const std::optional<std::string> before = app.keytips.typed;
  std::vector<KeyTipAction> actions = collect_shortcut_actions(app.keytips, events, keytip_keys_allowed(app), kMac);
  for (KeyTipAction& action : actions) app.keytips.queued.push_back(std::move(action));
  // Entering the mode closes nothing; a change of letters in it closes the open menus.
  if (before && app.keytips.typed != before) app.keytips.close_popups = true;
}

void drop_unclaimed_keytip_menu(App& app) {
  // The control that would open it is not on the screen: the request goes, or it would keep
  // the keyboard from the key tips.
  if (const std::optional<std::string> asked = std::exchange(app.keytips.menu_asked, std::nullopt);
      asked && app.ribbon.pending_popup == asked)
    app.ribbon.pending_popup.reset();
}

namespace {

// An entry of a split button's drop-down chosen by its letters is remembered as a click on it
// would be, so the main half repeats it.
void remember_split_choice(App& app, const KeyTipAction& action) {
  for (const RibbonControl& control : home_controls()) {
    if (!control.last || control.command.id != action.target) continue;
    const auto chosen = action.params.find(std::string(control.last_key));
    if (chosen != action.params.end() && chosen->is_string()) app.ribbon.*control.last = chosen->get<std::string>();
  }
}

}  // namespace

bool keytip_command_registered(std::string_view id) {
  if (engine::command_spec_by_id(id) != nullptr) return true;
  return std::ranges::any_of(interface_commands(), [&](const InterfaceCommand& row) { return row.id == id; });
}

void run_keytip_actions(App& app) {
  if (std::exchange(app.keytips.close_popups, false) && !GImGui->OpenPopupStack.empty()) ImGui::ClosePopupToLevel(0, true);
  const std::vector<KeyTipAction> actions = std::exchange(app.keytips.queued, {});
  for (const KeyTipAction& action : actions) {
    switch (action.kind) {
      case Kind::Tab:
        sent::send(app, sent::ribbon_tab(action.target));
        app.ui.ribbon_collapsed = false;
        break;
      case Kind::Command:
        if (action.target == "edit.cut" || action.target == "edit.copy")
          app.copy_to_clipboard(action.target);
        else if (action.target == "edit.paste")
          app.paste();
        else
          app.dispatch(sent::keytip_entry(action.target, action.params));
        remember_split_choice(app, action);
        break;
      case Kind::Dialog:
        app.open_dialog(action.target, action.params);
        break;
      case Kind::CommandIfRegistered:
        if (keytip_command_registered(action.target)) app.dispatch(action.target);
        break;
      case Kind::OpenMenu:
        app.ribbon.pending_popup = action.target;
        app.ribbon.pending_submenu.reset();
        if (const auto submenu = action.params.find("submenu"); submenu != action.params.end() && submenu->is_string())
          app.ribbon.pending_submenu = submenu->get<std::string>();
        app.keytips.menu_asked = action.target;
        break;
    }
  }
}

}  // namespace tabulon::ui
