// The key-tip table: every letter sequence that reaches a ribbon command from the keyboard,
// and the pure lookups the shortcut pass, the tab strip, the tab bodies and the menus ask it.
//
//   keytip_exact("HAL");                                  // {Command, "home.alignLeft"}
//   keytip_remaining_keys("H", "home.bold");              // "H1": the Bold badge shows "1"
//   keytip_badges("H", targets);                          // {"HB"} for the borders drop-down
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/engine/json.hpp"

namespace tabulon::ui {

/// What completing a sequence does; the table stores them as the codes 1 to 6.
enum class KeyTipKind : std::uint8_t {
  Command = 1,          ///< run `target` with no parameters
  Dialog,               ///< open the dialog named `target`
  CommandIfRegistered,  ///< run `target` only when some handler knows the id
  OpenMenu,             ///< open the drop-down of the control whose command id is `target`
  Tab,                  ///< switch the ribbon to the tab named `target`
  PrefixOnly,           ///< nothing: the letters only open a further level
};

/// One row: `keys` are one to five upper-case letters or digits, unique across the table.
struct KeyTip {
  std::string_view keys;
  KeyTipKind kind;
  std::string_view target;  ///< empty for `PrefixOnly`
  /// The fixed parameters of a command or dialog row that stands for one entry of a drop-down
  /// ("HBA": All Borders); none: an empty object.
  engine::JsonValue (*params)() = nullptr;
  [[nodiscard]] engine::JsonValue make_params() const { return params ? params() : engine::JsonValue::object(); }
};

/// Every row, in the table's fixed order (lookups that take the first match depend on it).
[[nodiscard]] std::span<const KeyTip> keytip_rows() noexcept;

/// Whether some row's keys are strictly longer than `typed` and begin with it.
[[nodiscard]] bool keytip_prefix_exists(std::string_view typed);
/// The kind and target of the first row whose keys equal `typed`.
[[nodiscard]] std::optional<std::pair<KeyTipKind, std::string_view>> keytip_exact(std::string_view typed);
/// The first row whose keys equal `typed`.
[[nodiscard]] const KeyTip* keytip_exact_row(std::string_view typed);
/// Whether the letters open a further level: a `PrefixOnly` row, or no row at all but longer
/// rows that begin with them.
[[nodiscard]] bool keytip_is_open_prefix(std::string_view letters);
/// The first `Tab` row's keys for a tab name; none for the tabs without one.
[[nodiscard]] std::optional<std::string_view> keytip_of_tab(std::string_view tab);

/// The keys of a control target (a command id, or "dialog:" and a dialog name), in table
/// order: its `Command`, `CommandIfRegistered` and `OpenMenu` rows, and the `Dialog` rows of
/// the dialog it names.
[[nodiscard]] std::span<const std::string_view> collect_keytips_matching(std::string_view control_target);
/// The keys of exactly `length` bytes, in their order.
[[nodiscard]] std::vector<std::string_view> collect_keytips_of_length(std::span<const std::string_view> keys,
                                                                      std::size_t length);
/// The keys strictly longer than `typed` that begin with it, list after list, in order.
[[nodiscard]] std::vector<std::string_view> collect_keytip_extensions(
    std::span<const std::span<const std::string_view>> lists, std::string_view typed);

/// A walk over several control targets' keys: where the next search goes on.
struct KeytipSearch {
  std::span<const std::string_view> scopes;  ///< the control targets still to look in
  std::size_t scope = 0;
  std::size_t position = 0;  ///< within the current scope's keys
};
/// The next key, scope after scope, that is longer than `typed` and begins with it.
[[nodiscard]] std::optional<std::string_view> keytip_extensions_step(KeytipSearch& search, std::string_view typed);

/// The start every key shares (the key itself when there is one); none for no keys.
[[nodiscard]] std::optional<std::string_view> keytips_common_start(std::span<const std::string_view> keys);
/// The sequence to badge one control with: its one key extending `typed`, or the common
/// prefix of several when that is longer than `typed`. None while nothing is typed.
[[nodiscard]] std::optional<std::string> keytip_remaining_keys(std::string_view typed, std::string_view target);
/// The one next-level sequence for a button that stands for several controls.
[[nodiscard]] std::optional<std::string> keytip_lookup(std::string_view typed,
                                                       std::span<const std::string_view> targets);
/// Every open next-level prefix among the controls of a drop-down, in order of appearance.
[[nodiscard]] std::vector<std::string> keytip_badges(std::string_view typed, std::span<const std::string_view> targets);
/// A menu entry's badge: the first key of its target one letter longer than `typed` whose row
/// stands for the entry: a row with parameters for the entry with those parameters, one
/// without for an entry without any, so a badge runs exactly what its entry does.
[[nodiscard]] std::optional<std::string_view> keytip_menu_entry_key(std::string_view typed, std::string_view target,
                                                                    const engine::JsonValue& params = {});

}  // namespace tabulon::ui
