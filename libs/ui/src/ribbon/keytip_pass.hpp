// The shortcut pass: each frame, before the toolkit sees the input, it reads the key events,
// enters and leaves key-tip mode (Alt released alone, or F10), turns typed letters into key-tip
// actions and removes every event it consumed, so that no widget, editor or the grid sees them.
//
//   std::vector<KeyTipAction> actions = collect_shortcut_actions(app.keytips, events, allowed, false);
//   // events no longer hold the letters typed in the mode; "HAL" gave {Command, "home.alignLeft"}
#pragma once

#include <vector>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/raw_input.hpp"

namespace tabulon::ui {

/// A key's name when it is one character (the letters and the digits); '\0' for any other key.
[[nodiscard]] char keytip_letter(Key key) noexcept;

/// Toggles key-tip mode: on with no letters typed, or off; Alt is no longer pending.
void keytip_reset(KeyTips& tips);
/// Leaves key-tip mode and appends the action.
void keytip_finish(KeyTips& tips, KeyTipAction action, std::vector<KeyTipAction>& actions);

/// Advances key-tip mode over this frame's events, in order, erases the events it consumed
/// and returns the actions they completed. With keys not allowed, or the window without the
/// keyboard, the mode ends and nothing is consumed. `mac`: Alt never starts the mode.
[[nodiscard]] std::vector<KeyTipAction> collect_shortcut_actions(KeyTips& tips, std::vector<RawEvent>& events,
                                                                 bool keys_allowed, bool mac);

/// Whether the keyboard may reach key tips now: no editor, dialog, message box, text field,
/// grid gesture or pending drop-down, and with the mode off no pop-up open either.
[[nodiscard]] bool keytip_keys_allowed(const App& app);
/// The pass as the frame runs it on the events about to reach the toolkit.
void keytip_pass(App& app, std::vector<RawEvent>& events);
/// Carries out the queued actions, and closes the pop-ups when the letters changed.
void run_keytip_actions(App& app);
/// After the ribbon drew: a drop-down a key tip asked for that no control opened is dropped.
void drop_unclaimed_keytip_menu(App& app);
/// Whether a key tip may run the id: the engine or the interface has a handler for it.
[[nodiscard]] bool keytip_command_registered(std::string_view id);

}  // namespace tabulon::ui
