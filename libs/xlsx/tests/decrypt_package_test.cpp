// Package decryption over workbooks encrypted by the project's own encryptor
// (tests/data/encrypted/make_encrypted_books.py), and the iterated hash against hashlib.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "crypto/cipher.hpp"
#include "crypto/package_split.hpp"
#include "read_file.hpp"
#include "tabulon/xlsx/encryption.hpp"

namespace tabulon::xlsx {
namespace {

constexpr std::string_view kPassword = "P\xC3\xA4sswo\xCC\x88rd1";  // not the fixtures' password
constexpr std::string_view kRight = "P\xC3\xA4ssw\xC3\xB6rd1";       // "Pässwörd1", precomposed

std::string fixture(const std::string& name) {
  std::string bytes = testing::read_file(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/encrypted/" + name);
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

TEST(DecryptPackage, EveryFixtureOpensEqualToItsSource) {
  struct Case {
    const char* file;
    std::string_view password;
    const char* source;
  };
  const Case kCases[] = {
      {"agile_sha512_aes256.xlsx", kRight, "source.xlsx"},
      {"agile_sha1_aes128.xlsx", "", "source.xlsx"},
      {"standard_aes128.xlsx", kRight, "source.xlsx"},
      {"standard_aes256.xlsx", "", "source.xlsx"},
      {"tiny_agile.xlsx", kRight, "tiny.xlsx"},
      {"tiny_standard.xlsx", kRight, "tiny.xlsx"},
      // Ciphertext past the stated size is never decrypted: 5 stray bytes after the last
      // block (Standard) or after the segment that reaches the stated size (Agile) would not
      // make whole AES blocks.
      {"tiny_standard_trailing.xlsx", kRight, "tiny.xlsx"},
      {"tiny_agile_trailing.xlsx", kRight, "tiny.xlsx"},
      {"nested.xlsx", kRight, "tiny_standard.xlsx"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = fixture(c.file);
    EXPECT_TRUE(cfb_is_encrypted_package(bytes));
    EXPECT_TRUE(check_encrypted_package(bytes));
    auto plain = decrypt_package(bytes, c.password);
    ASSERT_TRUE(plain) << plain.error().text;
    EXPECT_TRUE(*plain == fixture(c.source));
    // Another password, or the same letters in decomposed form, is wrong: nothing is normalised.
    const std::string_view wrong = c.password.empty() ? kRight : kPassword;
    EXPECT_EQ(decrypt_package(bytes, wrong).error(), DecryptError::wrong_password());
  }
  auto empty = decrypt_package(fixture("tiny_agile_empty.xlsx"), kRight);
  ASSERT_TRUE(empty) << empty.error().text;
  EXPECT_EQ(*empty, "");
}

TEST(DecryptPackage, WrongPasswordIsToldBeforeACutPackage) {
  const std::string cut = fixture("agile_cut.xlsx");
  EXPECT_EQ(decrypt_package(cut, "wrong").error(), DecryptError::wrong_password());
  EXPECT_EQ(decrypt_package(cut, kRight).error(), DecryptError::damaged("the package is shorter than its stated size"));
  // A damaged compound file is told before any password check.
  const std::string whole = fixture("agile_sha512_aes256.xlsx");
  EXPECT_EQ(decrypt_package(whole.substr(0, 600), "wrong").error().kind, DecryptError::Kind::Damaged);
}

TEST(SplitEncryptedPackage, StatedSizeIsCheckedAgainstTheCiphertext) {
  using crypto::split_encrypted_package;
  EXPECT_EQ(split_encrypted_package("1234567").error().text, "truncated EncryptedPackage");
  const std::string huge = std::string(7, '\xFF') + '\x7F' + std::string(32, 'c');
  EXPECT_EQ(split_encrypted_package(huge).error().text, "the package is shorter than its stated size");
  const std::string zero = std::string(8, '\0') + "abc";
  auto split = split_encrypted_package(zero);
  ASSERT_TRUE(split);
  EXPECT_EQ(split->stated_size, 0u);
  EXPECT_EQ(split->ciphertext, "abc");
}

std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  if (hex == "-") return out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(HashPassword, MatchesHashlibKnownAnswers) {
  std::ifstream in(std::string(TABULON_TEST_DATA_DIR) + "/tests/data/encrypted/hash_known_answers.txt");
  ASSERT_TRUE(in);
  const std::pair<std::string_view, crypto::HashAlgorithm> kNames[] = {{"SHA1", crypto::HashAlgorithm::Sha1},
                                                                        {"SHA256", crypto::HashAlgorithm::Sha256},
                                                                        {"SHA384", crypto::HashAlgorithm::Sha384},
                                                                        {"SHA512", crypto::HashAlgorithm::Sha512}};
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    SCOPED_TRACE(line);
    std::istringstream fields(line);
    std::string name, salt, password, digest;
    std::uint32_t spin = 0;
    fields >> name >> spin >> salt >> password >> digest;
    crypto::HashAlgorithm algorithm{};
    for (const auto& [text, value] : kNames)
      if (text == name) algorithm = value;
    const std::vector<std::uint8_t> password_utf8 = from_hex(password);
    const auto units = crypto::password_utf16le(std::string(password_utf8.begin(), password_utf8.end()));
    crypto::Digest hasher(algorithm);
    const auto got = crypto::hash_password(hasher, from_hex(salt), units, spin);
    EXPECT_EQ(std::vector<std::uint8_t>(got.data(), got.data() + got.size()), from_hex(digest));
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(PasswordUtf16le, KeepsTheCodeUnitsAsTyped) {
  const auto units = crypto::password_utf16le("\xC3\xA4\xF0\x9F\x98\x80\xFF");
  const std::vector<std::uint8_t> expected = {0xE4, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0xFD, 0xFF};
  EXPECT_EQ(std::vector<std::uint8_t>(units.data(), units.data() + units.size()), expected);
}

}  // namespace
}  // namespace tabulon::xlsx
