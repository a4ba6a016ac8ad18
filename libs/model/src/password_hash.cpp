/*
 * Makes and checks password hashes of two kinds: a 16-bit rotating checksum and a salted SHA-2
 * digest fed back into itself many times. Both start from the password's UTF-16 code units. New
 * hashes use SHA-512 and keep digest, salt and spin count in one record, from which
 * verify_protection_password repeats the same steps and compares.
 */
#include "tabulon/model/password_hash.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <memory>

#include "tabulon/core/ascii.hpp"
#include "tabulon/model/base64.hpp"
#include "utf16.hpp"

namespace tabulon::model {
namespace {

using core::ErrorCode;

constexpr std::uint16_t kLegacyConstant = 0xCE4B;
constexpr std::string_view kDamaged = "the stored password hash is damaged";

// EVP_MD_fetch and EVP_MD_CTX_new hand over ownership, so unique_ptr with these deleters frees
// both on every return.
struct MdCtxDeleter {
  void operator()(EVP_MD_CTX* ctx) const noexcept { EVP_MD_CTX_free(ctx); }
};
struct MdDeleter {
  void operator()(EVP_MD* md) const noexcept { EVP_MD_free(md); }
};

// Low byte first whatever the machine's byte order, so "A" gives 41 00 in hex.
std::vector<std::uint8_t> password_bytes_le(std::string_view password) {
  const std::u16string units = utf8_to_utf16(password);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(units.size() * 2);
  for (char16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

// One SHA-2 scheme; `name` is an OpenSSL digest name. The context is reused
// across iterations because a hash costs up to ten million digests.
std::vector<std::uint8_t> iterated_digest(const char* name, std::string_view password,
                                          std::span<const std::uint8_t> salt,
                                          std::uint32_t spin_count) {
  std::unique_ptr<EVP_MD, MdDeleter> md(EVP_MD_fetch(nullptr, name, nullptr));
  std::unique_ptr<EVP_MD_CTX, MdCtxDeleter> ctx(EVP_MD_CTX_new());
  if (!md || !ctx) return {};
  std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  const std::vector<std::uint8_t> pw = password_bytes_le(password);
  // The order is part of the hash: salt first, then password. A failed step gives an empty result.
  if (EVP_DigestInit_ex(ctx.get(), md.get(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), salt.data(), salt.size()) != 1 ||
      EVP_DigestUpdate(ctx.get(), pw.data(), pw.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1) {
    return {};
  }
  for (std::uint32_t i = 0; i < spin_count; ++i) {
    // The round number follows the previous digest as four bytes, lowest first: round 258 adds 02
    // 01 00 00. A spin count of 0 leaves the first digest as the result.
    const std::array<std::uint8_t, 4> counter = {
        static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8),
        static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 24)};
    // A null type keeps the digest already set in the context, so it isn't looked up again each
    // round.
    if (EVP_DigestInit_ex(ctx.get(), nullptr, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), digest.data(), length) != 1 ||
        EVP_DigestUpdate(ctx.get(), counter.data(), counter.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1) {
      return {};
    }
  }
  // The buffer fits the largest digest; just the bytes written are returned, 32 for SHA-256.
  return {digest.begin(), digest.begin() + length};
}

std::vector<std::uint8_t> sha512_of(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha512(), nullptr) != 1) {
    return {};
  }
  return {digest.begin(), digest.begin() + length};
}

// Turns 15 bits, not 16: bit 14 comes back as bit 0 and bit 15 is dropped, so 0x4001 becomes
// 0x0003.
std::uint16_t rotate_left_15(std::uint16_t h) {
  return static_cast<std::uint16_t>(((h & 0x3FFF) << 1) | ((h >> 14) & 1));
}

// Lets stored names vary in case and separator: sha_512 becomes SHA-512. SHA512 gets no dash and
// so matches none of the names compared later.
std::string normalized_algorithm(std::string_view algorithm) {
  std::string out(algorithm);
  for (char& c : out) {
    c = c == '_' ? '-' : core::ascii_upper(c);
  }
  return out;
}

}  // namespace

// The salt and spin count are stored beside the digest because the check needs the same values to
// reach the same bytes.
PasswordHash PasswordHash::new_iterated(std::string_view password,
                                        std::span<const std::uint8_t> salt) {
  const auto digest = iterated_sha512(password, salt, kNewHashSpinCount);
  return PasswordHash{Iterated{"SHA-512", base64_encode(digest), base64_encode(salt),
                               kNewHashSpinCount}};
}

std::vector<std::uint8_t> iterated_sha256(std::string_view password,
                                          std::span<const std::uint8_t> salt,
                                          std::uint32_t spin_count) {
  return iterated_digest("SHA2-256", password, salt, spin_count);
}

std::vector<std::uint8_t> iterated_sha384(std::string_view password,
                                          std::span<const std::uint8_t> salt,
                                          std::uint32_t spin_count) {
  return iterated_digest("SHA2-384", password, salt, spin_count);
}

std::vector<std::uint8_t> iterated_sha512(std::string_view password,
                                          std::span<const std::uint8_t> salt,
                                          std::uint32_t spin_count) {
  return iterated_digest("SHA2-512", password, salt, spin_count);
}

// Takes the code units from last to first. For "A" the loop gives 0x41, the last turn 0x82, and
// with length 1 and the constant the result is 0xCEC8; an empty password gives the constant
// itself.
std::uint16_t legacy_password_hash(std::string_view password) {
  const std::u16string units = utf8_to_utf16(password);
  std::uint16_t h = 0;
  for (auto it = units.rbegin(); it != units.rend(); ++it) {
    h = static_cast<std::uint16_t>(rotate_left_15(h) ^ *it);
  }
  return static_cast<std::uint16_t>(rotate_left_15(h) ^ units.size() ^ kLegacyConstant);
}

std::vector<std::uint8_t> salt_from_seed(std::span<const std::uint8_t> seed) {
  std::vector<std::uint8_t> digest = sha512_of(seed);
  digest.resize(kSaltLength);
  return digest;
}

// A wrong password is a plain false; errors are for records that can't be checked at all, such as
// damaged text or an unknown algorithm.
core::Result<bool> verify_protection_password(const PasswordHash& hash,
                                              std::string_view password) {
  if (const auto* legacy = std::get_if<PasswordHash::Legacy>(&hash.kind)) {
    return legacy_password_hash(password) == legacy->verifier;
  }
  const auto& iterated = std::get<PasswordHash::Iterated>(hash.kind);
  if (iterated.algorithm.empty()) return core::fail(ErrorCode::Corrupt, std::string(kDamaged));
  // Checked before any hashing, since the stored count decides how much work the loop does.
  if (iterated.spin_count > kMaxSpinCount) {
    return core::fail(ErrorCode::OutOfRange,
                      "the password uses a spin count of " + std::to_string(iterated.spin_count) +
                          ", more than the " + std::to_string(kMaxSpinCount) + " allowed");
  }
  const auto stored = base64_decode(iterated.hash);
  const auto salt = base64_decode(iterated.salt);
  if (!stored || !salt) return core::fail(ErrorCode::Corrupt, std::string(kDamaged));
  const std::string algorithm = normalized_algorithm(iterated.algorithm);
  std::vector<std::uint8_t> computed;
  if (algorithm == "SHA-512") {
    computed = iterated_sha512(password, *salt, iterated.spin_count);
  } else if (algorithm == "SHA-384") {
    computed = iterated_sha384(password, *salt, iterated.spin_count);
  } else if (algorithm == "SHA-256") {
    computed = iterated_sha256(password, *salt, iterated.spin_count);
  } else {
    // Names the algorithm as stored, not in its normalized form.
    return core::fail(ErrorCode::Unsupported,
                      "passwords hashed with " + iterated.algorithm + " aren't supported");
  }
  // Constant time, so the comparison reveals nothing about how much matched.
  return computed.size() == stored->size() &&
         CRYPTO_memcmp(computed.data(), stored->data(), computed.size()) == 0;
}

}  // namespace tabulon::model
