// The digests and the AES decryption the package decryption needs, over OpenSSL's EVP
// interface, and a byte buffer that wipes itself.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "crypto/encryption_info.hpp"

typedef struct evp_md_st EVP_MD;
typedef struct evp_md_ctx_st EVP_MD_CTX;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace tabulon::xlsx::crypto {

using ByteSpan = std::span<const std::uint8_t>;

/// Bytes that hold key material: wiped when they go.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(std::size_t size) : bytes_(size) {}
  SecretBytes(ByteSpan bytes) : bytes_(bytes.begin(), bytes.end()) {}
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) {}
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  ~SecretBytes();

  [[nodiscard]] std::uint8_t* data() noexcept { return bytes_.data(); }
  [[nodiscard]] const std::uint8_t* data() const noexcept { return bytes_.data(); }
  [[nodiscard]] std::size_t size() const noexcept { return bytes_.size(); }
  operator ByteSpan() const noexcept { return bytes_; }
  /// Cuts to `size` bytes, or pads with `fill` up to it.
  void fit(std::size_t size, std::uint8_t fill);

 private:
  std::vector<std::uint8_t> bytes_;
};

/// The UTF-16LE code units of a UTF-8 password, without terminator or normalisation.
[[nodiscard]] SecretBytes password_utf16le(std::string_view password);

/// One digest algorithm, fetched once, with one context reused for every digest taken.
class Digest {
 public:
  explicit Digest(HashAlgorithm algorithm);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  /// The digest of the parts joined, written to `out` (size() bytes).
  void hash(std::initializer_list<ByteSpan> parts, std::uint8_t* out);
  [[nodiscard]] SecretBytes hash(std::initializer_list<ByteSpan> parts);

 private:
  EVP_MD* md_ = nullptr;
  EVP_MD_CTX* ctx_ = nullptr;
  std::size_t size_ = 0;
};

/// The iterated password hash: H(salt ‖ password), then H(i ‖ h) for i below the spin count.
[[nodiscard]] SecretBytes hash_password(Digest& digest, ByteSpan salt, ByteSpan password,
                                        std::uint32_t spin_count);

/// AES decryption without padding, in place, under one key.
class AesDecryptor {
 public:
  enum class Mode : std::uint8_t { Ecb, Cbc };
  /// A key of 16, 24 or 32 bytes; any other gives Damaged "a {n}-byte AES key".
  [[nodiscard]] static DecryptResult<AesDecryptor> create(ByteSpan key, Mode mode);
  AesDecryptor(AesDecryptor&& other) noexcept;
  AesDecryptor& operator=(AesDecryptor&&) = delete;
  ~AesDecryptor();

  /// ECB: the data must be whole blocks. CBC: a fresh chain from this 16-byte IV.
  [[nodiscard]] std::expected<void, DecryptError> decrypt(std::span<std::uint8_t> data, ByteSpan iv = {});

 private:
  AesDecryptor(EVP_CIPHER_CTX* ctx, Mode mode) : ctx_(ctx), mode_(mode) {}
  EVP_CIPHER_CTX* ctx_ = nullptr;
  Mode mode_ = Mode::Ecb;
};

}  // namespace tabulon::xlsx::crypto
