// The per-user token of a running window. The channel can open, read and write any file its
// user can, so only that user may drive it: the window writes a random token to a file only
// the user can read, and refuses requests without it; clients read the file themselves.
//
//   auto folders = token_folders();               // where a window may have written it
//   auto written = write_token_file(folders.front(), 7979, make_token());
//   std::optional<std::string> token = find_token(7979);   // what a client sends
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::control {

/// The user's preference folder: $APPDATA/Tabulon, else $XDG_CONFIG_HOME/Tabulon, else
/// $HOME/.config/Tabulon; none when nothing names one.
[[nodiscard]] std::optional<std::filesystem::path> preference_folder();
/// The preference folder's "logs" subfolder when the user has a preference folder and
/// TABULON_NO_PREFS is not set, then $XDG_RUNTIME_DIR/tabulon when that is set; in this order.
[[nodiscard]] std::vector<std::filesystem::path> token_folders();
/// "control-{port}.token" in the folder.
[[nodiscard]] std::filesystem::path token_path(const std::filesystem::path& folder, std::uint16_t port);
/// 32 random bytes from the system's generator as 64 hexadecimal digits; none when the
/// generator cannot be read.
[[nodiscard]] std::optional<std::string> make_token();
/// Makes the folder (its parents as usual) with the user's bits only (0700); an existing one
/// the user owns loses any bits of others. A link is left as it is. The system's text on failure.
[[nodiscard]] std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder);
/// Writes the token into the folder (made for the user alone, `make_private_folder`), readable and
/// writable by the user only, replacing any old file; the file's path, or the system's text.
[[nodiscard]] std::expected<std::filesystem::path, std::string> write_token_file(
    const std::filesystem::path& folder, std::uint16_t port, std::string_view token);
/// The token of the window on this port: the first file of `token_folders()` that reads.
[[nodiscard]] std::optional<std::string> find_token(std::uint16_t port);
/// Compares in time independent of where the texts differ.
[[nodiscard]] bool tokens_equal(std::string_view a, std::string_view b) noexcept;

}  // namespace tabulon::control
