// The EncryptedPackage stream (an 8-byte stated size, then the ciphertext) and its decryption
// once the key is known.
#pragma once

#include <cstdint>
#include <string_view>

#include "crypto/cipher.hpp"
#include "tabulon/xlsx/encryption.hpp"

namespace tabulon::xlsx::crypto {

struct PackageSplit {
  std::uint64_t stated_size = 0;  ///< the plain package's length; never more than the ciphertext
  std::string_view ciphertext;
};

/// Splits the stream, refusing a stated size beyond the ciphertext before anything is reserved.
[[nodiscard]] DecryptResult<PackageSplit> split_encrypted_package(std::string_view stream);

/// Standard: the package decrypted with AES-ECB under the derived key.
[[nodiscard]] DecryptResult<std::string> decrypt_standard_package(ByteSpan key, std::string_view package_stream);
/// Agile: the package decrypted in 4096-byte segments, each AES-CBC with its own IV.
[[nodiscard]] DecryptResult<std::string> decrypt_agile_package(ByteSpan package_key, const AgileKeyParams& key_data,
                                                               std::string_view package_stream);

}  // namespace tabulon::xlsx::crypto
