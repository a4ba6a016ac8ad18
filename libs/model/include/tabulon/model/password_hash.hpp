// Protection password verifiers: the 16-bit legacy verifier and salted,
// iterated SHA-2 digests. The password itself is never stored.
//
//   auto hash = PasswordHash::new_iterated("secret", salt_from_seed(seed_bytes));
//   auto ok = verify_protection_password(hash, "secret");   // Result<bool>: true
//   legacy_password_hash("");                                // 0xCE4B
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tabulon/core/result.hpp"

namespace tabulon::model {

/// Spin count of every hash this system makes.
inline constexpr std::uint32_t kNewHashSpinCount = 100'000;
/// The largest spin count verified; larger ones are refused before any hashing.
inline constexpr std::uint32_t kMaxSpinCount = 10'000'000;
/// Length of the salts the protection commands make.
inline constexpr std::size_t kSaltLength = 16;

/// A stored password verifier: the legacy 16-bit form or an iterated SHA-2 digest.
struct PasswordHash {
  /// The 16-bit verifier older files carry.
  struct Legacy {
    std::uint16_t verifier = 0;
    friend bool operator==(const Legacy&, const Legacy&) = default;
  };
  /// A salted digest iterated `spin_count` extra times; texts are base64.
  struct Iterated {
    std::string algorithm;  ///< digest name as stored, e.g. "SHA-512"
    std::string hash;       ///< base64 of the final digest
    std::string salt;       ///< base64 of the salt bytes
    std::uint32_t spin_count = 0;
    friend bool operator==(const Iterated&, const Iterated&) = default;
  };

  // Initialised explicitly so the hash has a default constructor under GCC (see FilterCriterion).
  std::variant<Legacy, Iterated> kind = Legacy{};

  /// A SHA-512 hash of the password with this salt and 100,000 iterations.
  [[nodiscard]] static PasswordHash new_iterated(std::string_view password,
                                                 std::span<const std::uint8_t> salt);

  friend bool operator==(const PasswordHash&, const PasswordHash&) = default;
};

/// True when the password matches the hash; an error text when the stored hash
/// is damaged, uses an unsupported digest or too large a spin count.
[[nodiscard]] core::Result<bool> verify_protection_password(const PasswordHash& hash,
                                                            std::string_view password);

/// Iterated digest: H = D(salt + UTF-16LE password), then H = D(H + i as LE u32) per spin.
[[nodiscard]] std::vector<std::uint8_t> iterated_sha256(std::string_view password,
                                                        std::span<const std::uint8_t> salt,
                                                        std::uint32_t spin_count);
[[nodiscard]] std::vector<std::uint8_t> iterated_sha384(std::string_view password,
                                                        std::span<const std::uint8_t> salt,
                                                        std::uint32_t spin_count);
[[nodiscard]] std::vector<std::uint8_t> iterated_sha512(std::string_view password,
                                                        std::span<const std::uint8_t> salt,
                                                        std::uint32_t spin_count);

/// The 16-bit legacy verifier of a password (UTF-16 code units, constant 0xCE4B).
[[nodiscard]] std::uint16_t legacy_password_hash(std::string_view password);

/// 16 salt bytes: the head of the SHA-512 digest of the seed.
[[nodiscard]] std::vector<std::uint8_t> salt_from_seed(std::span<const std::uint8_t> seed);

}  // namespace tabulon::model
