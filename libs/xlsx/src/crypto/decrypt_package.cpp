// Password to package: the key derivations of Standard and Agile encryption, the password
// check against the stored verifier, and the decryption of the EncryptedPackage stream.
// Nothing here checks a keyed integrity digest: tampered ciphertext reaches the ZIP reader,
// which treats its input as hostile anyway.
#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

#include "crypto/cipher.hpp"
#include "crypto/encryption_info.hpp"
#include "crypto/package_split.hpp"

namespace tabulon::xlsx {

namespace crypto {
namespace {

// StandardEncryption has no spin-count field, so the count is fixed here. Changing it derives a
// different key, and the verifier check then turns down every password.
constexpr std::uint32_t kStandardSpinCount = 50'000;
constexpr std::size_t kSegmentBytes = 4096;
// The segment index goes into the IV hash as four bytes, so index 2^32 would repeat the IV of
// segment 0. At 4096 bytes a segment, the bound is 16 TiB.
constexpr std::uint64_t kMaxSegments = std::uint64_t{1} << 32;
constexpr std::uint8_t kPadByte = 0x36;
// These three constants are hashed after the one password hash, giving the verifier input, the
// verifier hash and the package key an AES key each. Swapping two of them makes the right password
// fail.
constexpr std::uint8_t kBlockVerifierInput[] = {0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79};
constexpr std::uint8_t kBlockVerifierValue[] = {0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e};
constexpr std::uint8_t kBlockKeyValue[] = {0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6};

using Status = std::expected<void, DecryptError>;

std::unexpected<DecryptError> damaged(std::string text) { return std::unexpected(DecryptError::damaged(std::move(text))); }

std::span<std::uint8_t> writable(std::string& text) {
  return {reinterpret_cast<std::uint8_t*>(text.data()), text.size()};
}

// Sizes are compared first so that CRYPTO_memcmp never reads past the shorter span. Its running
// time doesn't depend on where the bytes differ.
bool same_bytes(ByteSpan a, ByteSpan b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The password hash is hashed again with a zero block number to give f. SHA-1 over f XORed into 64
// bytes of 0x36, then into 64 bytes of 0x5C, gives two halves, and the key is cut from the front
// of them. The package is decrypted only after the verifier has matched.
DecryptResult<std::string> decrypt_standard(const StandardEncryption& standard, ByteSpan password,
                                            std::string_view package_stream) {
  Digest sha1(HashAlgorithm::Sha1);
  const SecretBytes h = hash_password(sha1, standard.salt, password, kStandardSpinCount);
  const std::uint8_t block0[4] = {0, 0, 0, 0};
  const SecretBytes f = sha1.hash({h, block0});
  // f holds 20 bytes, so bytes 20 to 63 of the two buffers stay plain 0x36 and 0x5C.
  SecretBytes inner(64), outer(64);
  for (std::size_t i = 0; i < 64; ++i) {
    inner.data()[i] = static_cast<std::uint8_t>(0x36 ^ (i < f.size() ? f.data()[i] : 0));
    outer.data()[i] = static_cast<std::uint8_t>(0x5C ^ (i < f.size() ? f.data()[i] : 0));
  }
  // Two 20-byte digests side by side cover the longest key, 32 bytes. A 16-byte key uses only part
  // of the first digest.
  SecretBytes key(40);
  sha1.hash({inner}, key.data());
  sha1.hash({outer}, key.data() + 20);
  key.fit(standard.key_bytes, 0);

  auto aes = AesDecryptor::create(key, AesDecryptor::Mode::Ecb);
  if (!aes) return std::unexpected(std::move(aes).error());
  // Decryption works in place, so it runs on copies and leaves the descriptor as it was read.
  SecretBytes verifier(standard.encrypted_verifier);
  SecretBytes verifier_hash(standard.encrypted_verifier_hash);
  if (auto done = aes->decrypt({verifier.data(), verifier.size()}); !done) return std::unexpected(done.error());
  if (auto done = aes->decrypt({verifier_hash.data(), verifier_hash.size()}); !done)
    return std::unexpected(done.error());
  const SecretBytes expected = sha1.hash({verifier});
  // The stored hash fills two AES blocks, 32 bytes, but a SHA-1 digest has 20. The last 12 are
  // padding, and comparing them too would fail on size alone.
  if (!same_bytes(expected, ByteSpan(verifier_hash).first(20))) return std::unexpected(DecryptError::wrong_password());

  return decrypt_standard_package(key, package_stream);
}

// A stored Agile value decrypted under the key H(h ‖ block key) and the key-encryptor IV.
DecryptResult<SecretBytes> decrypt_value(Digest& digest, const SecretBytes& h, ByteSpan block_key,
                                         const AgileKeyParams& params, ByteSpan iv, ByteSpan value) {
  SecretBytes key = digest.hash({h, block_key});
  // Digest and key lengths are independent. A 20-byte SHA-1 digest for a 32-byte key gains 12
  // bytes of 0x36, while a 64-byte SHA-512 digest is cut to 32.
  key.fit(params.key_bytes, kPadByte);
  auto aes = AesDecryptor::create(key, AesDecryptor::Mode::Cbc);
  if (!aes) return std::unexpected(std::move(aes).error());
  SecretBytes out(value);
  if (auto done = aes->decrypt({out.data(), out.size()}, iv); !done) return std::unexpected(done.error());
  return out;
}

// The key encryptor's parameters apply to the password side and key_data's to the package; the two
// may differ in hash, salt and key length. The verifier is checked before the key value is
// decrypted, so a wrong password is reported as such and not as damage.
DecryptResult<std::string> decrypt_agile(const AgileEncryption& agile, ByteSpan password,
                                         std::string_view package_stream) {
  const AgileKeyParams& encryptor = agile.key_encryptor;
  Digest digest(encryptor.hash);
  const SecretBytes h = hash_password(digest, encryptor.salt, password, agile.spin_count);
  SecretBytes iv(encryptor.salt);
  // CBC needs a 16-byte IV, but the salt may have 1 to 64 bytes: an 8-byte salt gains eight bytes
  // of 0x36.
  iv.fit(16, kPadByte);

  auto input = decrypt_value(digest, h, kBlockVerifierInput, encryptor, iv, agile.encrypted_verifier_hash_input);
  if (!input) return std::unexpected(std::move(input).error());
  auto value = decrypt_value(digest, h, kBlockVerifierValue, encryptor, iv, agile.encrypted_verifier_hash_value);
  if (!value) return std::unexpected(std::move(value).error());
  // The verifier input is as long as the salt, but CBC stores whole blocks. With a 20-byte salt it
  // decrypts to 32 bytes, and the 12 extra ones must stay out of the hash.
  if (input->size() > encryptor.salt.size()) input->fit(encryptor.salt.size(), 0);
  const SecretBytes input_hash = digest.hash({*input});
  // The length test comes first because taking more bytes than the span holds is undefined. A
  // 20-byte digest is compared with the front of a 32-byte value.
  if (input_hash.size() > value->size() || !same_bytes(input_hash, ByteSpan(*value).first(input_hash.size())))
    return std::unexpected(DecryptError::wrong_password());

  auto key_value = decrypt_value(digest, h, kBlockKeyValue, encryptor, iv, agile.encrypted_key_value);
  if (!key_value) return std::unexpected(std::move(key_value).error());
  // A longer value is normal, as a 24-byte key is stored in 32 bytes. A shorter one is refused,
  // not padded.
  if (key_value->size() < agile.key_data.key_bytes) return damaged("a short encryptedKeyValue");
  key_value->fit(agile.key_data.key_bytes, 0);

  return decrypt_agile_package(*key_value, agile.key_data, package_stream);
}

}  // namespace

DecryptResult<std::string> decrypt_standard_package(ByteSpan key, std::string_view package_stream) {
  auto split = split_encrypted_package(package_stream);
  if (!split) return std::unexpected(std::move(split).error());
  // N cannot overflow: the stated size is at most the ciphertext's length.
  const std::uint64_t whole_blocks = (split->stated_size + 15) / 16 * 16;
  // A stated size of 17 needs 32 bytes of ciphertext, so a stream with 17 to 31 passes the split
  // and stops here. Bytes after the last needed block are ignored.
  if (split->ciphertext.size() < whole_blocks) return damaged("the package isn't whole AES blocks");
  auto aes = AesDecryptor::create(key, AesDecryptor::Mode::Ecb);
  if (!aes) return std::unexpected(std::move(aes).error());
  std::string out(split->ciphertext.substr(0, static_cast<std::size_t>(whole_blocks)));
  if (auto done = aes->decrypt(writable(out)); !done) return std::unexpected(done.error());
  out.resize(static_cast<std::size_t>(split->stated_size));
  return out;
}

DecryptResult<std::string> decrypt_agile_package(ByteSpan package_key, const AgileKeyParams& key_data,
                                                 std::string_view package_stream) {
  auto split = split_encrypted_package(package_stream);
  if (!split) return std::unexpected(std::move(split).error());
  auto aes = AesDecryptor::create(package_key, AesDecryptor::Mode::Cbc);
  if (!aes) return std::unexpected(std::move(aes).error());
  Digest segment_digest(key_data.hash);
  // Sized for the whole digest because hash writes all of it; only the first 16 bytes serve as the
  // IV.
  SecretBytes segment_iv(segment_digest.size());
  // Reserved once at the stated size, which the split has checked against the ciphertext.
  std::string out;
  // The last segment is appended whole before the cut to the stated size, and the extra 4096 bytes
  // keep that append from reallocating.
  out.reserve(static_cast<std::size_t>(split->stated_size) + kSegmentBytes);
  std::string_view rest = split->ciphertext;
  // With a stated size of 5000 and 8192 bytes of ciphertext, two segments are decrypted and the
  // result is cut to 5000.
  for (std::uint64_t index = 0; out.size() < split->stated_size && !rest.empty(); ++index) {
    if (index >= kMaxSegments) return damaged("too many segments");
    const std::string_view segment = rest.substr(0, kSegmentBytes);
    rest.remove_prefix(segment.size());
    // Little-endian, whatever the host's byte order: index 258 becomes 02 01 00 00.
    const std::uint8_t index_le[4] = {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8),
                                      static_cast<std::uint8_t>(index >> 16), static_cast<std::uint8_t>(index >> 24)};
    segment_digest.hash({key_data.salt, index_le}, segment_iv.data());
    const std::size_t at = out.size();
    out.append(segment);
    // The span is taken after the append, since growing the string could move its buffer.
    std::span<std::uint8_t> target = writable(out).subspan(at);
    const ByteSpan segment_iv_block = ByteSpan(segment_iv).first(std::min<std::size_t>(16, segment_iv.size()));
    if (auto done = aes->decrypt(target, segment_iv_block); !done) return std::unexpected(done.error());
  }
  if (out.size() > split->stated_size) out.resize(static_cast<std::size_t>(split->stated_size));
  return out;
}

DecryptResult<PackageSplit> split_encrypted_package(std::string_view stream) {
  if (stream.size() < 8) return damaged("truncated EncryptedPackage");
  std::uint64_t stated = 0;
  // Read from the last byte down, so the first byte ends up lowest: 10 02 followed by six zero
  // bytes gives 0x0210, or 528. The cast keeps bytes above 0x7F from being sign-extended.
  for (int i = 7; i >= 0; --i) stated = stated << 8 | static_cast<unsigned char>(stream[static_cast<std::size_t>(i)]);
  const std::string_view ciphertext = stream.substr(8);
  if (stated > ciphertext.size()) return damaged("the package is shorter than its stated size");
  // The ciphertext is a view into the caller's stream, which must outlive the split.
  return PackageSplit{stated, ciphertext};
}

}  // namespace crypto

// Tries no password and decrypts nothing: success means the descriptor was read and its form is
// supported.
std::expected<void, DecryptError> check_encrypted_package(std::string_view bytes) {
  auto info = crypto::read_encryption_info(bytes);
  if (!info) return std::unexpected(std::move(info).error());
  return {};
}

DecryptResult<std::string> decrypt_package(std::string_view bytes, std::string_view password) {
  auto info = crypto::read_encryption_info(bytes);
  if (!info) return std::unexpected(std::move(info).error());
  const crypto::SecretBytes password_bytes = crypto::password_utf16le(password);
  // The variant has two alternatives, so whatever isn't Standard is Agile. A third would make
  // std::get throw below.
  if (const auto* standard = std::get_if<crypto::StandardEncryption>(&info->descriptor))
    return crypto::decrypt_standard(*standard, password_bytes, info->encrypted_package);
  return crypto::decrypt_agile(std::get<crypto::AgileEncryption>(info->descriptor), password_bytes,
                               info->encrypted_package);
}

}  // namespace tabulon::xlsx
