// The EncryptionInfo stream of a protected package, read into the parameters the decryption
// needs, with every form this library cannot open refused by name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tabulon/xlsx/encryption.hpp"

namespace tabulon::xlsx::crypto {

enum class HashAlgorithm : std::uint8_t { Sha1, Sha256, Sha384, Sha512 };

/// The `uri` of the key encryptor that holds a password's parameters, matched exactly.
inline constexpr std::string_view kPasswordKeyEncryptorUri =
    "http://schemas.microsoft.com/office/2006/keyEncryptor/password";

/// The highest spin count accepted: it bounds the work of one password attempt.
inline constexpr std::uint32_t kMaxSpinCount = 10'000'000;

/// The cipher parameters of an Agile `keyData` or `encryptedKey` element (always AES-CBC).
struct AgileKeyParams {
  std::vector<std::uint8_t> salt;  ///< 1 to 64 bytes
  std::uint32_t key_bytes = 16;    ///< 16, 24 or 32
  HashAlgorithm hash = HashAlgorithm::Sha1;
};

struct StandardEncryption {
  std::vector<std::uint8_t> salt;                     ///< 16 bytes
  std::vector<std::uint8_t> encrypted_verifier;       ///< 16 bytes
  std::vector<std::uint8_t> encrypted_verifier_hash;  ///< 32 bytes
  std::uint32_t key_bytes = 16;
};

struct AgileEncryption {
  AgileKeyParams key_data;
  AgileKeyParams key_encryptor;
  std::uint32_t spin_count = 0;
  std::vector<std::uint8_t> encrypted_verifier_hash_input;
  std::vector<std::uint8_t> encrypted_verifier_hash_value;
  std::vector<std::uint8_t> encrypted_key_value;
};

using EncryptionDescriptor = std::variant<StandardEncryption, AgileEncryption>;

/// The descriptor and the EncryptedPackage stream of a protected file.
struct EncryptionInfo {
  EncryptionDescriptor descriptor;
  std::string encrypted_package;
};

[[nodiscard]] DecryptResult<EncryptionInfo> read_encryption_info(std::string_view file_bytes);
/// The descriptor of an EncryptionInfo stream's bytes.
[[nodiscard]] DecryptResult<EncryptionDescriptor> parse_encryption_info(std::string_view info);
/// Lenient base64: white space and "=" are skipped anywhere, leftover bits dropped.
[[nodiscard]] DecryptResult<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace tabulon::xlsx::crypto
