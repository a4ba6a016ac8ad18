/*
 * Derives password hashes and decrypts AES data through OpenSSL, keeping key material in buffers
 * that are wiped on release. A password becomes UTF-16LE bytes, hash_password spins them through
 * one reused Digest, and AesDecryptor takes a finished key and works on the caller's buffer in
 * place. Faults in the input, such as a wrong key length, come back as DecryptError, while an
 * OpenSSL that can't supply an algorithm throws. Digest and AesDecryptor each hold one mutable
 * context, so one object must not be used from two threads at once.
 */
#include "crypto/cipher.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "tabulon/core/unicode.hpp"

namespace tabulon::xlsx::crypto {

namespace {

const char* digest_name(HashAlgorithm algorithm) {
  switch (algorithm) {
    case HashAlgorithm::Sha1: return "SHA1";
    case HashAlgorithm::Sha256: return "SHA2-256";
    case HashAlgorithm::Sha384: return "SHA2-384";
    case HashAlgorithm::Sha512: return "SHA2-512";
  }
  return "SHA1";
}

// The library is built with every digest and AES; a fetch that fails is a broken install.
template <class T>
T* require(T* p, const char* what) {
  if (!p) throw std::runtime_error(std::string("OpenSSL cannot provide ") + what);
  return p;
}

constexpr std::string_view kBlockError = "ciphertext isn't whole AES blocks";

}  // namespace

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    // The vector's move assignment would release the old buffer with its contents intact, so it is
    // wiped first.
    if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

SecretBytes::~SecretBytes() {
  if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

void SecretBytes::fit(std::size_t size, std::uint8_t fill) {
  if (size < bytes_.size()) OPENSSL_cleanse(bytes_.data() + size, bytes_.size() - size);
  // Growing may move the bytes: copy into a fresh buffer so the old one is wiped, not freed as is.
  SecretBytes grown(size);
  // Fitting 20 bytes to 32 keeps the 20 and adds 12 of fill; fitting to 16 copies the first 16.
  for (std::size_t i = 0; i < size; ++i) grown.bytes_[i] = i < bytes_.size() ? bytes_[i] : fill;
  *this = std::move(grown);
}

SecretBytes password_utf16le(std::string_view password) {
  // Two bytes per UTF-8 byte is enough for valid text: a four-byte sequence makes two units,
  // shorter ones make one. The buffer therefore needn't grow while it is filled.
  SecretBytes out(password.size() * 2);
  std::size_t at = 0;
  auto put = [&](char32_t unit) {
    out.data()[at++] = static_cast<std::uint8_t>(unit & 0xFF);
    out.data()[at++] = static_cast<std::uint8_t>(unit >> 8);
  };
  for (std::size_t i = 0; i < password.size();) {
    const char32_t cp = core::decode_utf8(password, i);
    if (cp >= 0x10000) {
      // U+10348 leaves 0x348 after the subtraction, which gives the units D800 and DF48.
      put(0xD800 + ((cp - 0x10000) >> 10));
      put(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      put(cp);
    }
  }
  out.fit(at, 0);
  return out;
}

Digest::Digest(HashAlgorithm algorithm)
    : md_(require(EVP_MD_fetch(nullptr, digest_name(algorithm), nullptr), "a digest")),
      ctx_(require(EVP_MD_CTX_new(), "a digest context")),
      size_(static_cast<std::size_t>(EVP_MD_get_size(md_))) {}

Digest::~Digest() {
  EVP_MD_CTX_free(ctx_);
  EVP_MD_free(md_);
}

void Digest::hash(std::initializer_list<ByteSpan> parts, std::uint8_t* out) {
  // Starting anew on each call is what lets one context serve many digests.
  EVP_DigestInit_ex2(ctx_, md_, nullptr);
  for (const ByteSpan part : parts) EVP_DigestUpdate(ctx_, part.data(), part.size());
  EVP_DigestFinal_ex(ctx_, out, nullptr);
}

SecretBytes Digest::hash(std::initializer_list<ByteSpan> parts) {
  SecretBytes out(size_);
  hash(parts, out.data());
  return out;
}

SecretBytes hash_password(Digest& digest, ByteSpan salt, ByteSpan password, std::uint32_t spin_count) {
  SecretBytes h = digest.hash({salt, password});
  std::uint8_t counter[4];
  for (std::uint32_t i = 0; i < spin_count; ++i) {
    // The counter goes in as four little-endian bytes ahead of the hash: round 258 is 02 01 00 00.
    // A spin count of 0 leaves the plain salted hash.
    counter[0] = static_cast<std::uint8_t>(i);
    counter[1] = static_cast<std::uint8_t>(i >> 8);
    counter[2] = static_cast<std::uint8_t>(i >> 16);
    counter[3] = static_cast<std::uint8_t>(i >> 24);
    // Reading and writing the same buffer is safe: the input is consumed before Final writes.
    digest.hash({ByteSpan(counter), ByteSpan(h)}, h.data());
  }
  return h;
}

DecryptResult<AesDecryptor> AesDecryptor::create(ByteSpan key, Mode mode) {
  const char* name = nullptr;
  switch (key.size()) {
    case 16: name = mode == Mode::Ecb ? "AES-128-ECB" : "AES-128-CBC"; break;
    case 24: name = mode == Mode::Ecb ? "AES-192-ECB" : "AES-192-CBC"; break;
    case 32: name = mode == Mode::Ecb ? "AES-256-ECB" : "AES-256-CBC"; break;
    default: return std::unexpected(DecryptError::damaged("a " + std::to_string(key.size()) + "-byte AES key"));
  }
  EVP_CIPHER* cipher = require(EVP_CIPHER_fetch(nullptr, name, nullptr), "AES");
  EVP_CIPHER_CTX* ctx = require(EVP_CIPHER_CTX_new(), "a cipher context");
  // The IV is left out here because decrypt sets it for each CBC call.
  const int ok = EVP_DecryptInit_ex2(ctx, cipher, key.data(), nullptr, nullptr);
  // The context holds its own reference to the cipher after the setup, so this one can go on both
  // paths.
  EVP_CIPHER_free(cipher);
  if (!ok) {
    EVP_CIPHER_CTX_free(ctx);
    throw std::runtime_error("OpenSSL cannot set up AES");
  }
  // With padding on, OpenSSL would hold back the last block, and decrypt's check that written
  // equals n would fail.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  return AesDecryptor(ctx, mode);
}

AesDecryptor::AesDecryptor(AesDecryptor&& other) noexcept : ctx_(other.ctx_), mode_(other.mode_) {
  // Leaves the moved-from object with null, which EVP_CIPHER_CTX_free accepts, so the context is
  // freed once.
  other.ctx_ = nullptr;
}

AesDecryptor::~AesDecryptor() { EVP_CIPHER_CTX_free(ctx_); }  // frees and wipes the key schedule

std::expected<void, DecryptError> AesDecryptor::decrypt(std::span<std::uint8_t> data, ByteSpan iv) {
  if (mode_ == Mode::Cbc) {
    if (iv.size() != 16) return std::unexpected(DecryptError::damaged("an IV that isn't one AES block"));
    // Null cipher and key keep those already set; the new IV alone restarts the chain.
    EVP_DecryptInit_ex2(ctx_, nullptr, nullptr, iv.data(), nullptr);
  }
  if (data.size() % 16 != 0) return std::unexpected(DecryptError::damaged(std::string(kBlockError)));
  // EVP takes int lengths: large packages go through in pieces, which ECB and CBC both allow.
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  // The piece size is a multiple of 16 and fits an int. The context carries the CBC chain from one
  // piece to the next, so the IV must not be set again inside the loop. Empty data succeeds
  // without a pass.
  for (std::size_t at = 0; at < data.size(); at += kPiece) {
    const int n = static_cast<int>(std::min(kPiece, data.size() - at));
    int written = 0;
    if (!EVP_DecryptUpdate(ctx_, data.data() + at, &written, data.data() + at, n) || written != n)
      return std::unexpected(DecryptError::damaged(std::string(kBlockError)));
  }
  return {};
}

}  // namespace tabulon::xlsx::crypto
