// The EncryptionInfo reader: versions, Standard headers, Agile descriptors, base64, and the
// compound-file level refusals.
#include "crypto/encryption_info.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <variant>

#include "read_file.hpp"

namespace tabulon::xlsx::crypto {
namespace {

using Kind = DecryptError::Kind;

std::string le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

std::string version(std::uint16_t major, std::uint16_t minor) {
  return {static_cast<char>(major), static_cast<char>(major >> 8), static_cast<char>(minor),
          static_cast<char>(minor >> 8)};
}

struct StandardFields {
  std::uint32_t flags = 0x24;
  std::uint32_t algorithm = 0x660E;
  std::uint32_t hash = 0x8004;
  std::uint32_t key_bits = 128;
  std::uint32_t salt_size = 16;
  std::size_t cut = 0;  // bytes removed from the end
};

// A Standard EncryptionInfo with a 32-byte header (no provider name).
std::string standard_info(const StandardFields& f) {
  std::string header = le32(f.flags) + le32(0) + le32(f.algorithm) + le32(f.hash) + le32(f.key_bits) +
                       le32(0x18) + le32(0) + le32(0);
  std::string info = version(4, 2) + le32(f.flags) + le32(static_cast<std::uint32_t>(header.size())) + header +
                     le32(f.salt_size) + std::string(16, 's') + std::string(16, 'v') + le32(20) +
                     std::string(32, 'h');
  return info.substr(0, info.size() - f.cut);
}

constexpr std::string_view kUri = kPasswordKeyEncryptorUri;

std::string agile_info(std::string_view key_data_attrs, std::string_view encryptor,
                       std::string_view key_attrs = R"(spinCount="100000" blockSize="16" keyBits="256" )"
                                                    R"(hashAlgorithm="SHA512" saltValue="AAECAwQFBgcICQoLDA0ODw==" )"
                                                    R"(encryptedVerifierHashInput="AAAA" )"
                                                    R"(encryptedVerifierHashValue="AAAA" encryptedKeyValue="AAAA")") {
  std::string xml = "<encryption><keyData " +
                    std::string(key_data_attrs) + "/><keyEncryptors><keyEncryptor uri=\"" + std::string(encryptor) +
                    "\"><p:encryptedKey xmlns:p=\"x\" " + std::string(key_attrs) +
                    "/></keyEncryptor></keyEncryptors></encryption>";
  return version(4, 4) + le32(0x40) + xml;
}

constexpr std::string_view kKeyData =
    R"(blockSize="16" keyBits="128" saltValue="AAECAwQFBgcICQoLDA0ODw==")";

TEST(EncryptionInfo, RefusalsCarryTheirKindAndText) {
  struct Case {
    const char* what;
    std::string info;
    Kind kind;
    std::string text;
  };
  const Case kCases[] = {
      {"short", version(4, 4).substr(0, 3), Kind::Damaged, "truncated EncryptionInfo"},
      {"agile short", version(4, 4) + "ab", Kind::Damaged, "truncated EncryptionInfo"},
      {"extensible 3.3", version(3, 3) + le32(0), Kind::Unsupported, "Extensible"},
      {"extensible 4.3", version(4, 3) + le32(0), Kind::Unsupported, "Extensible"},
      {"version 1.1", version(1, 1) + le32(0), Kind::Unsupported, "version 1.1"},
      {"version 2.3", version(2, 3) + le32(0), Kind::Unsupported, "version 2.3"},
      {"external", standard_info({.flags = 0x34}), Kind::Unsupported, "external"},
      {"RC4 CryptoAPI", standard_info({.flags = 0x04}), Kind::Unsupported, "RC4"},
      {"RC4 id", standard_info({.algorithm = 0x6801}), Kind::Unsupported, "cipher 0x6801"},
      {"id 0 with 256 bits", standard_info({.algorithm = 0, .key_bits = 256}), Kind::Unsupported, "cipher 0x0000"},
      {"AES-128 id, 256 bits", standard_info({.key_bits = 256}), Kind::Damaged, "AES with a 256-bit key"},
      {"MD5", standard_info({.hash = 0x8003}), Kind::Unsupported, "hash 0x8003"},
      {"salt size", standard_info({.salt_size = 12}), Kind::Damaged, "a Standard salt that isn't 16 bytes"},
      {"cut verifier", standard_info({.cut = 1}), Kind::Damaged, "truncated Standard encryption header"},
      {"header size beyond", version(4, 2) + le32(0x24) + le32(0xFFFFFFF0) + std::string(20, '\0'), Kind::Damaged,
       "truncated Standard encryption header"},
      {"not XML", version(4, 4) + le32(0x40) + "<a", Kind::Damaged, "the file contains invalid XML: no root element"},
      {"descriptor over 1 MiB", version(4, 4) + le32(0x40) + "<encryption>" + std::string(1u << 20, ' ') + "</encryption>",
       Kind::Damaged, "an encryption descriptor larger than 1 MiB"},
      {"no keyData", version(4, 4) + le32(0x40) + "<encryption/>", Kind::Damaged, "no keyData"},
      {"DES", agile_info(std::string(kKeyData) + R"( cipherAlgorithm="DES")", kUri), Kind::Unsupported, "DES"},
      {"ECB", agile_info(std::string(kKeyData) + R"( cipherChaining="ChainingModeECB")", kUri), Kind::Unsupported,
       "AES ChainingModeECB"},
      {"block size", agile_info(R"(keyBits="128" saltValue="AAAA")", kUri), Kind::Damaged,
       "an AES block size that isn't 16"},
      {"key bits", agile_info(R"(blockSize="16" keyBits="64" saltValue="AAAA")", kUri), Kind::Damaged,
       "AES with keyBits 64"},
      {"MD5 hash", agile_info(std::string(kKeyData) + R"( hashAlgorithm="MD5")", "certificate-only"),
       Kind::Unsupported, "MD5 hash"},
      {"no salt", agile_info(R"(blockSize="16" keyBits="128")", kUri), Kind::Damaged, "no saltValue"},
      {"bad base64", agile_info(R"(blockSize="16" keyBits="128" saltValue="AA*A")", kUri), Kind::Damaged,
       "invalid base64"},
      {"empty salt", agile_info(R"(blockSize="16" keyBits="128" saltValue="==")", kUri), Kind::Damaged,
       "a salt that isn't 1 to 64 bytes"},
      {"certificate", agile_info(kKeyData, std::string(kUri.substr(0, kUri.rfind('/'))) + "/certificate"),
       Kind::Unsupported, "certificate"},
      {"spin 10000001",
       agile_info(kKeyData, kUri,
                  R"(spinCount="10000001" blockSize="16" keyBits="128" saltValue="AAAA" )"
                  R"(encryptedVerifierHashInput="" encryptedVerifierHashValue="" encryptedKeyValue="")"),
       Kind::Damaged, "a spin count of 10000001, more than the 10000000 allowed"},
      {"no spin", agile_info(kKeyData, kUri, R"(blockSize="16" keyBits="128" saltValue="AAAA")"), Kind::Damaged,
       "no spinCount"},
      {"no key value",
       agile_info(kKeyData, kUri,
                  R"(spinCount="1" blockSize="16" keyBits="128" saltValue="AAAA" )"
                  R"(encryptedVerifierHashInput="" encryptedVerifierHashValue="")"),
       Kind::Damaged, "no encryptedKeyValue"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    auto read = parse_encryption_info(c.info);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, c.kind);
    EXPECT_EQ(read.error().text, c.text);
  }
}

TEST(EncryptionInfo, StandardAndAgileDescriptors) {
  auto standard = parse_encryption_info(standard_info({.algorithm = 0}));
  ASSERT_TRUE(standard) << standard.error().text;
  const auto& s = std::get<StandardEncryption>(*standard);
  EXPECT_EQ(s.key_bytes, 16u);
  EXPECT_EQ(s.salt, std::vector<std::uint8_t>(16, 's'));
  EXPECT_EQ(s.encrypted_verifier_hash, std::vector<std::uint8_t>(32, 'h'));

  // keyData without algorithm names reads as AES, CBC and SHA-1; the spin ceiling is accepted.
  auto agile = parse_encryption_info(
      agile_info(kKeyData, kUri,
                 R"(spinCount="10000000" blockSize="16" keyBits="192" hashAlgorithm="SHA-384" )"
                 R"(saltValue="AAEC" encryptedVerifierHashInput="AQID" )"
                 R"(encryptedVerifierHashValue="" encryptedKeyValue="/w")"));
  ASSERT_TRUE(agile) << agile.error().text;
  const auto& a = std::get<AgileEncryption>(*agile);
  EXPECT_EQ(a.key_data.hash, HashAlgorithm::Sha1);
  EXPECT_EQ(a.key_data.key_bytes, 16u);
  EXPECT_EQ(a.key_data.salt.size(), 16u);
  EXPECT_EQ(a.key_encryptor.hash, HashAlgorithm::Sha384);
  EXPECT_EQ(a.key_encryptor.key_bytes, 24u);
  EXPECT_EQ(a.spin_count, 10'000'000u);
  EXPECT_EQ(a.encrypted_verifier_hash_input, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(a.encrypted_key_value, std::vector<std::uint8_t>{0xFF});
}

TEST(Base64, LenientAboutSpaceAndPadding) {
  const std::vector<std::uint8_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (std::string_view text : {"AAECAwQFBgcICQoLDA0ODw==", "AAECAwQF\r\nBgcICQoL\n\tDA0ODw", "A=AEC AwQFBgcICQoLDA0ODw"}) {
    auto decoded = decode_base64(text);
    ASSERT_TRUE(decoded) << text;
    EXPECT_EQ(*decoded, expected) << text;
  }
  EXPECT_EQ(decode_base64("AAECAwQ-").error().text, "invalid base64");
  EXPECT_EQ(decode_base64("+/8").value(), (std::vector<std::uint8_t>{0xFB, 0xFF}));
}

TEST(ReadEncryptionInfo, StreamsOfTheCompoundFile) {
  const std::string dir = std::string(TABULON_TEST_DATA_DIR) + "/tests/data/";
  struct Case {
    const char* file;
    Kind kind;
    const char* text;
  };
  const Case kCases[] = {
      {"cfb/streams_v3.cfb", Kind::Damaged, "no EncryptedPackage stream"},
      {"cfb/package_only.cfb", Kind::Unsupported, "rights-management"},
      {"cfb/fat_self_loop.cfb", Kind::Damaged, "damaged compound file: sector chain loops"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    auto read = read_encryption_info(testing::read_file(dir + c.file));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), (DecryptError{c.kind, c.text}));
  }
  auto agile = read_encryption_info(testing::read_file(dir + "encrypted/agile_sha512_aes256.xlsx"));
  ASSERT_TRUE(agile) << agile.error().text;
  EXPECT_EQ(std::get<AgileEncryption>(agile->descriptor).spin_count, 100'000u);
  EXPECT_EQ(std::get<AgileEncryption>(agile->descriptor).key_data.hash, HashAlgorithm::Sha512);
}

}  // namespace
}  // namespace tabulon::xlsx::crypto
