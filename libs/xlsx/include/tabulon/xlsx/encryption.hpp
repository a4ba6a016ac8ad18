// Password-protected workbook packages: recognising them, checking that their encryption is a
// form this library opens, and turning them back into the plain package with a password.
//
//   if (cfb_is_encrypted_package(bytes)) {
//     auto plain = decrypt_package(bytes, password);  // std::expected<std::string, DecryptError>
//   }
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tabulon::xlsx {

/// Why an encrypted package does not open. WrongPassword has no text; an Unsupported text
/// names the encryption form refused ("RC4"), a Damaged text what is wrong with the file.
struct DecryptError {
  enum class Kind : std::uint8_t { WrongPassword, Unsupported, Damaged };
  Kind kind = Kind::Damaged;
  std::string text;

  static DecryptError wrong_password() { return {Kind::WrongPassword, {}}; }
  static DecryptError unsupported(std::string text) { return {Kind::Unsupported, std::move(text)}; }
  static DecryptError damaged(std::string text) { return {Kind::Damaged, std::move(text)}; }
  friend bool operator==(const DecryptError&, const DecryptError&) = default;
};

template <class T>
using DecryptResult = std::expected<T, DecryptError>;

/// Whether the bytes look like a compound file holding an encrypted package. Never fails.
[[nodiscard]] bool cfb_is_encrypted_package(std::string_view bytes);

/// Reads the encryption information without a password: success means a password can open it.
[[nodiscard]] std::expected<void, DecryptError> check_encrypted_package(std::string_view bytes);

/// The plain package the file protects. The password is hashed as UTF-16LE, unnormalised.
[[nodiscard]] DecryptResult<std::string> decrypt_package(std::string_view bytes, std::string_view password);

}  // namespace tabulon::xlsx
