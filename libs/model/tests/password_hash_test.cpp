/*
 * Checks password verification for sheet protection in two forms, a 16-bit legacy verifier and a
 * salted digest repeated for a spin count, along with the base64 coding that carries hash and salt
 * as text. Verification returns a result with two levels: an error if the stored hash cannot be
 * used, otherwise whether the password matches. Fixed salts keep the expected digests
 * reproducible.
 */
#include "tabulon/model/password_hash.hpp"

#include <gtest/gtest.h>

#include <numeric>

#include "tabulon/model/base64.hpp"

namespace tabulon::model {
namespace {

std::vector<std::uint8_t> bytes_0_to_15() {
  std::vector<std::uint8_t> salt(16);
  std::iota(salt.begin(), salt.end(), std::uint8_t{0});
  return salt;
}

// Hash and salt are given as base64 text, not raw bytes, so tests can pass malformed text as well.
PasswordHash iterated(std::string algorithm, std::string hash, std::string salt,
                      std::uint32_t spin) {
  return PasswordHash{PasswordHash::Iterated{std::move(algorithm), std::move(hash),
                                             std::move(salt), spin}};
}

TEST(LegacyPasswordHash, KnownVerifiers) {
  struct Case {
    std::string_view password;
    std::uint16_t verifier;
  };
  constexpr Case kCases[] = {
      {"", 0xCE4B},
      {"test", 0xCBEB},
      {"password", 0x83AF},
      {"abc", 0xCC1A},
      {"a\xF0\x9F\x98\x80", 0xDE79},  // a + U+1F600: a surrogate pair, three units counted
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(legacy_password_hash(c.password), c.verifier);
    // The outer result says whether the check could run and the inner bool whether the password
    // matched, so both are tested.
    auto ok = verify_protection_password(PasswordHash{PasswordHash::Legacy{c.verifier}},
                                         c.password);
    ASSERT_TRUE(ok.has_value());
    EXPECT_TRUE(*ok);
  }
  // This verifier belongs to "test"; the capital letter alone must make it fail.
  auto wrong = verify_protection_password(PasswordHash{PasswordHash::Legacy{0xCBEB}}, "Test");
  ASSERT_TRUE(wrong.has_value());
  EXPECT_FALSE(*wrong);
}

TEST(IteratedDigest, KnownAnswers) {
  const auto salt = bytes_0_to_15();
  // The verification table further down reuses this digest, with the same password, salt and spin
  // count.
  EXPECT_EQ(base64_encode(iterated_sha256("secret", salt, 3)),
            "IA5X3HuS5WyJh2kOdMPKZJcUsFolu5ALb2H0veqgICA=");
  EXPECT_EQ(base64_encode(iterated_sha384("secret", salt, 0)),
            "VvUM9AIQLOnGioRa4XQNir6KrblrWSzy76xoqVX7Ulq/8k7BNuFB8n7z4+g4Hz7V");
  EXPECT_EQ(base64_encode(iterated_sha512("a\xF0\x9F\x98\x80", salt, 10)),
            "/ng5ouq+lt01a1YFirUdgrbstymi1rd2Ct8F266EqhuMEcMPxAkKm2gI1oJ/sVjTNdB9lI+k87sqa4B/"
            "Exu+8Q==");
  // Empty password, empty salt and zero rounds still give a full-length digest: 32, 48 or 64
  // bytes.
  EXPECT_EQ(iterated_sha256("", {}, 0).size(), 32u);
  EXPECT_EQ(iterated_sha384("", {}, 0).size(), 48u);
  EXPECT_EQ(iterated_sha512("", {}, 0).size(), 64u);
}

TEST(PasswordHash, NewIteratedVerifiesOnlyTheSamePassword) {
  const auto salt = bytes_0_to_15();
  const PasswordHash hash = PasswordHash::new_iterated("secret", salt);
  // std::get throws if new_iterated produced the other kind, which fails the test.
  const auto& it = std::get<PasswordHash::Iterated>(hash.kind);
  EXPECT_EQ(it.algorithm, "SHA-512");
  EXPECT_EQ(it.spin_count, 100000u);
  // Sixteen salt bytes encode to 24 characters including two of padding.
  EXPECT_EQ(it.salt, "AAECAwQFBgcICQoLDA0ODw==");
  EXPECT_EQ(it.hash,
            "M5SOVnbQG4SHyBnRVAYzAx8mPtxyyzMuWxcMv7tkyFO3MBXX9OJjklwPglNHdoHVkKPm4MPfUblqHmAsXfF5"
            "HA==");
  auto same = verify_protection_password(hash, "secret");
  auto other_case = verify_protection_password(hash, "Secret");
  ASSERT_TRUE(same.has_value());
  ASSERT_TRUE(other_case.has_value());
  EXPECT_TRUE(*same);
  EXPECT_FALSE(*other_case);
}

TEST(PasswordHash, SaltFromSeedIsTheDigestHead) {
  const std::string_view seed = "seed";
  // The seed characters are viewed as bytes without copying, so the seed has to outlive the call.
  // The expected text decodes to 16 bytes, the same salt length used in the other tests.
  const auto salt = salt_from_seed(
      std::span(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size()));
  EXPECT_EQ(base64_encode(salt), "fPLlcwzeoi98L26PuSb/cw==");
}

TEST(VerifyProtectionPassword, AlgorithmNamesAndErrors) {
  // SHA-256 of "secret" with salt 0..15 and spin count 3.
  const std::string hash256 = "IA5X3HuS5WyJh2kOdMPKZJcUsFolu5ALb2H0veqgICA=";
  const std::string salt = "AAECAwQFBgcICQoLDA0ODw==";
  struct Case {
    std::string name;
    PasswordHash hash;
    // False means verification must return an error, in which case only the error text is
    // compared; matches counts only when this is true.
    bool ok;
    bool matches;
    std::string error;
  };
  // Names match regardless of case and with "_" in place of "-", but dropping the separator is
  // refused, and the message repeats the name as given. The rows also fix the order of checks: an
  // empty algorithm is reported before an excessive spin count, and that before bad base64. A
  // 32-byte hash labelled SHA-512 is a plain mismatch, not an error.
  const Case kCases[] = {
      {"canonical", iterated("SHA-256", hash256, salt, 3), true, true, ""},
      {"lower with underscore", iterated("sha_256", hash256, salt, 3), true, true, ""},
      {"mixed case", iterated("Sha-256", hash256, salt, 3), true, true, ""},
      {"white space in texts", iterated("SHA-256", "IA5X3HuS5WyJh2kO\r\ndMPKZJcUsFolu5ALb2H0veqgICA=",
                                        "  AAECAwQFBgcI\nCQoLDA0ODw==  ", 3),
       true, true, ""},
      {"other length is a mismatch", iterated("SHA-512", hash256, salt, 3), true, false, ""},
      {"no hyphen", iterated("SHA512", hash256, salt, 3), false, false,
       "passwords hashed with SHA512 aren't supported"},
      {"sha-1", iterated("SHA-1", hash256, salt, 3), false, false,
       "passwords hashed with SHA-1 aren't supported"},
      {"md5", iterated("MD5", hash256, salt, 3), false, false,
       "passwords hashed with MD5 aren't supported"},
      {"empty algorithm wins over spin count", iterated("", hash256, salt, 10'000'001), false,
       false, "the stored password hash is damaged"},
      {"spin count before base64", iterated("SHA-256", "!!", "!!", 10'000'001), false, false,
       "the password uses a spin count of 10000001, more than the 10000000 allowed"},
      {"bad hash text", iterated("SHA-256", "IA5X!", salt, 3), false, false,
       "the stored password hash is damaged"},
      {"bad salt text", iterated("SHA-256", hash256, "AA!", 3), false, false,
       "the stored password hash is damaged"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto result = verify_protection_password(c.hash, "secret");
    // This has to stop the test on failure, because the branches below read either the value or
    // the error.
    ASSERT_EQ(result.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*result, c.matches);
    } else {
      EXPECT_EQ(result.error().message, c.error);
    }
  }
}

TEST(VerifyProtectionPassword, SpinCountAtTheCapIsComputed) {
  // Ten million SHA-256 rounds: slow but allowed, so only check it is not refused.
  const auto hash = iterated("SHA-256", "AAAA", "AAAA", 10'000'000);
  auto result = verify_protection_password(hash, "x");
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(*result);
}

TEST(Base64, EncodePadding) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string_view text;
  };
  // One left-over byte gives two characters and "==", two give three and "=". FF EE DD splits into
  // the six-bit values 63, 62, 59 and 29, which print as "/+7d" and so cover the last two symbols
  // of the alphabet.
  const Case kCases[] = {
      {{}, ""},
      {{0xFF}, "/w=="},
      {{0xFF, 0xEE}, "/+4="},
      {{0xFF, 0xEE, 0xDD}, "/+7d"},
      {{'M', 'a', 'n', 'M'}, "TWFuTQ=="},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base64_encode(c.bytes), c.text);
    // Decoding the expected text, not the encoder's output, tests the decoder independently.
    auto back = base64_decode(c.text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, c.bytes);
  }
}

TEST(Base64, LenientDecode) {
  struct Case {
    std::string_view text;
    std::optional<std::vector<std::uint8_t>> bytes;
  };
  // White space and "=" are skipped, while other characters outside the alphabet, including the
  // "-" of the URL-safe variant, reject the whole text. TWFuT holds 30 bits: three bytes, with six
  // bits dropped.
  const Case kCases[] = {
      {" T W\tF\nu\fT\rQ = = ", std::vector<std::uint8_t>{'M', 'a', 'n', 'M'}},
      {"TWFuTQ", std::vector<std::uint8_t>{'M', 'a', 'n', 'M'}},   // no padding needed
      {"T=W=F=u", std::vector<std::uint8_t>{'M', 'a', 'n'}},      // "=" skipped anywhere
      {"TWFuT", std::vector<std::uint8_t>{'M', 'a', 'n'}},         // left-over bits dropped
      {"TWFu!", std::nullopt},
      {"TW-u", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // Comparing optionals covers both outcomes, so rejected texts need no separate branch.
    EXPECT_EQ(base64_decode(c.text), c.bytes);
  }
}

}  // namespace
}  // namespace tabulon::model
