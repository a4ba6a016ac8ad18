// Package decryption on arbitrary bytes with a fixed password: no crash, and a package that
// decrypts is never longer than the ciphertext it came from. Spin counts above 1,000 are
// skipped so that each run stays short.
#include <cstdint>
#include <string_view>
#include <variant>

#include "../core/fuzz_check.hpp"
#include "crypto/encryption_info.hpp"

using namespace tabulon::xlsx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (4u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto info = crypto::read_encryption_info(bytes);
  if (!info) return 0;
  if (const auto* agile = std::get_if<crypto::AgileEncryption>(&info->descriptor); agile && agile->spin_count > 1000)
    return 0;
  auto plain = decrypt_package(bytes, "P\xC3\xA4ssw\xC3\xB6rd1");
  if (plain) check(plain->size() <= info->encrypted_package.size(), "the package fits in its ciphertext");
  else check(plain.error().kind != DecryptError::Kind::Unsupported, "what reads as supported stays supported");
  return 0;
}
