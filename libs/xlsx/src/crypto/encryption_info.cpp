/*
 * Opens the compound file, takes out its two streams and turns the EncryptionInfo stream into
 * Standard or Agile parameters. The version numbers at the front of that stream choose the reader:
 * a binary layout for Standard, an XML document for Agile. Lengths that come from the file are
 * checked before they serve as offsets, and the key derivation later relies on the salt, key and
 * spin-count limits set here. Failures come in two kinds, damaged for input that breaks its own
 * form and unsupported for a form that isn't handled, and the first one met is returned.
 */
#include "crypto/encryption_info.hpp"

#include <optional>

#include "cfb/compound_file.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx::crypto {

namespace {

std::unexpected<DecryptError> damaged_info(std::string text) { return std::unexpected(DecryptError::damaged(std::move(text))); }
std::unexpected<DecryptError> unsupported(std::string text) {
  return std::unexpected(DecryptError::unsupported(std::move(text)));
}

std::uint32_t u32(std::string_view bytes, std::size_t at) { return detail::cfb_u32(bytes, at); }
// Does no bounds check: the caller must know that at + 1 lies inside the view.
std::uint16_t u16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// "0x" and at least four upper-case hexadecimal digits.
std::string hex_id(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  // The loop body runs at least once, so zero still gives a digit. 0x66 yields "66", which is
  // padded to "0066" and returned as "0x0066".
  do {
    digits.insert(digits.begin(), kDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return "0x" + digits;
}

std::vector<std::uint8_t> byte_vector(std::string_view bytes) { return {bytes.begin(), bytes.end()}; }

// The header size h stands at offset 8 and the header itself starts at 12, so the verifier part
// starts at h + 12. From there come the salt size, the salt at h + 16, the encrypted verifier at h
// + 32 and its encrypted hash at h + 52.
DecryptResult<EncryptionDescriptor> read_standard(std::string_view info) {
  // 64-bit arithmetic throughout: H comes from the file and may be anything up to 2^32 - 1.
  const std::uint64_t n = info.size();
  if (n < 8) return damaged_info("truncated Standard encryption header");
  const std::uint32_t flags = u32(info, 4);
  // Tested before the other two bits, so a file with this bit set is reported as external even
  // when they are clear. The flags are also judged before the header size is needed, which lets a
  // short stream still get the more telling refusal.
  if (flags & 0x10) return unsupported("external");
  if (!(flags & 0x04) || !(flags & 0x20)) return unsupported("RC4");
  if (n < 12) return damaged_info("truncated Standard encryption header");
  const std::uint64_t h = u32(info, 8);
  // With h at least 20 the stream has at least 32 bytes, which covers the reads at 20, 24 and 28.
  if (n < h + 12 || h < 20) return damaged_info("truncated Standard encryption header");
  const std::uint32_t algorithm = u32(info, 20);
  const std::uint32_t hash = u32(info, 24);
  const std::uint32_t key_bits = u32(info, 28);
  StandardEncryption standard;
  // Algorithm 0 passes only with a 128-bit key; with 256 bits it ends as the unsupported cipher
  // 0x0000. A known AES number with the wrong key length, such as 0x660E with 256, counts as
  // damage instead.
  if (key_bits == 128 && (algorithm == 0x660E || algorithm == 0)) {
    standard.key_bytes = 16;
  } else if (key_bits == 192 && algorithm == 0x660F) {
    standard.key_bytes = 24;
  } else if (key_bits == 256 && algorithm == 0x6610) {
    standard.key_bytes = 32;
  } else if (algorithm >= 0x660E && algorithm <= 0x6610) {
    return damaged_info("AES with a " + std::to_string(key_bits) + "-bit key");
  } else {
    return unsupported("cipher " + hex_id(algorithm));
  }
  if (hash != 0 && hash != 0x8004) return unsupported("hash " + hex_id(hash));
  // The length test must come first, because the salt size is read from h + 12 to h + 15.
  if (n < h + 16 || u32(info, static_cast<std::size_t>(h + 12)) != 16)
    return damaged_info("a Standard salt that isn't 16 bytes");
  // The last field ends at h + 52 + 32. For h = 20 the stream needs 104 bytes, and every substr
  // below is then full length.
  if (n < h + 84) return damaged_info("truncated Standard encryption header");
  const auto at = static_cast<std::size_t>(h);
  standard.salt = byte_vector(info.substr(at + 16, 16));
  standard.encrypted_verifier = byte_vector(info.substr(at + 32, 16));
  // The four bytes from h + 48 to h + 51 are skipped unread.
  standard.encrypted_verifier_hash = byte_vector(info.substr(at + 52, 32));
  return standard;
}

DecryptResult<std::vector<std::uint8_t>> base64_attr(const XmlElement& element, std::string_view name) {
  const auto text = element.attr_raw(name);
  if (!text) return damaged_info("no " + std::string(name));
  return decode_base64(*text);
}

// Serves both keyData and encryptedKey. Cipher, chaining and hash fall back to defaults when
// absent, while blockSize, keyBits and saltValue must be there.
DecryptResult<AgileKeyParams> read_key_params(const XmlElement& element) {
  const std::string_view cipher = element.attr_raw("cipherAlgorithm").value_or("AES");
  if (cipher != "AES") return unsupported(std::string(cipher));
  const std::string_view chaining = element.attr_raw("cipherChaining").value_or("ChainingModeCBC");
  if (chaining != "ChainingModeCBC") return unsupported("AES " + std::string(chaining));
  // An absent attribute compares unequal to 16 and is refused too.
  if (element.attr_u32("blockSize") != 16u) return damaged_info("an AES block size that isn't 16");
  AgileKeyParams params;
  const std::uint32_t key_bits = element.attr_u32("keyBits").value_or(0);
  if (key_bits != 128 && key_bits != 192 && key_bits != 256) return damaged_info("AES with keyBits " + std::to_string(key_bits));
  params.key_bytes = key_bits / 8;
  const std::string_view hash = element.attr_raw("hashAlgorithm").value_or("SHA1");
  if (hash == "SHA1" || hash == "SHA-1") {
    params.hash = HashAlgorithm::Sha1;
  } else if (hash == "SHA256" || hash == "SHA-256") {
    params.hash = HashAlgorithm::Sha256;
  } else if (hash == "SHA384" || hash == "SHA-384") {
    params.hash = HashAlgorithm::Sha384;
  } else if (hash == "SHA512" || hash == "SHA-512") {
    params.hash = HashAlgorithm::Sha512;
  } else {
    return unsupported(std::string(hash) + " hash");
  }
  if (!element.attr_raw("saltValue")) return damaged_info("no saltValue");
  auto salt = base64_attr(element, "saltValue");
  if (!salt) return std::unexpected(std::move(salt).error());
  // Base64 text made only of white space or "=" decodes without an error to nothing, so emptiness
  // has to be caught here.
  if (salt->empty() || salt->size() > 64) return damaged_info("a salt that isn't 1 to 64 bytes");
  params.salt = std::move(*salt);
  return params;
}

// Real descriptors hold a few kilobytes; the bound keeps a hostile one from growing into a
// tree many times its size before any field is checked.
constexpr std::size_t kMaxAgileDescriptorBytes = std::size_t{1} << 20;

// The caller must have checked for 8 bytes: with fewer, the subtraction wraps round. The XML
// starts at offset 8, and bytes 4 to 7 are not looked at.
DecryptResult<EncryptionDescriptor> read_agile(std::string_view info) {
  if (info.size() - 8 > kMaxAgileDescriptorBytes) return damaged_info("an encryption descriptor larger than 1 MiB");
  auto root = parse_xml(info.substr(8));
  if (!root) return damaged_info(root.error().display());
  const XmlElement* key_data = root->child("keyData");
  if (!key_data) return damaged_info("no keyData");
  AgileEncryption agile;
  auto data_params = read_key_params(*key_data);
  if (!data_params) return std::unexpected(std::move(data_params).error());
  agile.key_data = std::move(*data_params);

  const XmlElement* password_encryptor = nullptr;
  if (const XmlElement* encryptors = root->child("keyEncryptors")) {
    // The first password encryptor wins and others are passed over. If none is found, or there is
    // no keyEncryptors element, the file is reported as certificate-protected.
    for (const XmlElement& encryptor : encryptors->children) {
      if (encryptor.name == "keyEncryptor" && encryptor.attr_raw("uri") == kPasswordKeyEncryptorUri) {
        password_encryptor = &encryptor;
        break;
      }
    }
  }
  if (!password_encryptor) return unsupported("certificate");
  const XmlElement* key = password_encryptor->child("encryptedKey");
  if (!key) return damaged_info("no encryptedKey");
  auto key_params = read_key_params(*key);
  if (!key_params) return std::unexpected(std::move(key_params).error());
  agile.key_encryptor = std::move(*key_params);

  const auto spin = key->attr_u32("spinCount");
  if (!spin) return damaged_info("no spinCount");
  // Checked here because decrypt_agile hands the count to hash_password as it stands. Zero is
  // accepted.
  if (*spin > kMaxSpinCount)
    return damaged_info("a spin count of " + std::to_string(*spin) + ", more than the " + std::to_string(kMaxSpinCount) + " allowed");
  agile.spin_count = *spin;
  struct Field {
    std::string_view name;
    std::vector<std::uint8_t> AgileEncryption::*member;
  };
  static constexpr Field kFields[] = {
      {"encryptedVerifierHashInput", &AgileEncryption::encrypted_verifier_hash_input},
      {"encryptedVerifierHashValue", &AgileEncryption::encrypted_verifier_hash_value},
      {"encryptedKeyValue", &AgileEncryption::encrypted_key_value},
  };
  // A missing attribute is reported under its own name. Lengths aren't checked here; decrypt_agile
  // compares the decrypted hash and key with the sizes it needs.
  for (const Field& field : kFields) {
    auto value = base64_attr(*key, field.name);
    if (!value) return std::unexpected(std::move(value).error());
    agile.*field.member = std::move(*value);
  }
  return agile;
}

}  // namespace

DecryptResult<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  std::vector<std::uint8_t> out;
  // Four characters make three bytes, and the extra 3 cover an incomplete last group.
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    int value;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '+') value = 62;
    else if (c == '/') value = 63;
    else if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ' || c == '=') continue;
    else return damaged_info("invalid base64");
    // At most 6 bits wait from earlier characters, so 24 bits are ample and the mask only drops
    // bits already written. For "TWFu", T and W give 19 << 6 | 22 = 1238, and 1238 >> 4 = 77 is
    // the first byte, with 4 bits left over.
    bits = (bits << 6 | static_cast<std::uint32_t>(value)) & 0xFFFFFF;
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return out;
}

DecryptResult<EncryptionDescriptor> parse_encryption_info(std::string_view info) {
  if (info.size() < 4) return damaged_info("truncated EncryptionInfo");
  const std::uint16_t major = u16(info, 0);
  const std::uint16_t minor = u16(info, 2);
  // The minor number settles the form before the major one is weighed, so 4.2 is Standard while
  // 4.4 is Agile.
  if (minor == 2 && (major == 2 || major == 3 || major == 4)) return read_standard(info);
  if (major == 4 && minor == 4) {
    if (info.size() < 8) return damaged_info("truncated EncryptionInfo");
    return read_agile(info);
  }
  if (minor == 3 && (major == 3 || major == 4)) return unsupported("Extensible");
  return unsupported("version " + std::to_string(major) + "." + std::to_string(minor));
}

DecryptResult<EncryptionInfo> read_encryption_info(std::string_view file_bytes) {
  auto file = cfb_open(file_bytes);
  if (!file) return damaged_info(std::move(file).error());
  auto info = cfb_read_stream(*file, "EncryptionInfo");
  if (!info) return damaged_info(std::move(info).error());
  auto package = cfb_read_stream(*file, "EncryptedPackage");
  if (!package) return damaged_info(std::move(package).error());
  // Tested before the missing EncryptionInfo, so a file with neither stream is damaged. Only one
  // that has the package without its descriptor is reported as rights-management.
  if (!*package) return damaged_info("no EncryptedPackage stream");
  if (!*info) return unsupported("rights-management");
  auto descriptor = parse_encryption_info(**info);
  if (!descriptor) return std::unexpected(std::move(descriptor).error());
  return EncryptionInfo{std::move(*descriptor), std::move(**package)};
}

}  // namespace tabulon::xlsx::crypto
