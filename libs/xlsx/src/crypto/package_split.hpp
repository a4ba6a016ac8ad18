// The EncryptedPackage stream: an 8-byte stated size, then the ciphertext.
#pragma once

#include <cstdint>
#include <string_view>

#include "tabulon/xlsx/encryption.hpp"

namespace tabulon::xlsx::crypto {

struct PackageSplit {
  std::uint64_t stated_size = 0;  ///< the plain package's length; never more than the ciphertext
  std::string_view ciphertext;
};

/// Splits the stream, refusing a stated size beyond the ciphertext before anything is reserved.
[[nodiscard]] DecryptResult<PackageSplit> split_encrypted_package(std::string_view stream);

}  // namespace tabulon::xlsx::crypto
