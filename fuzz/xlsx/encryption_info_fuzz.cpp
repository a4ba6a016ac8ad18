// EncryptionInfo on arbitrary bytes, read as the stream itself and as a whole file: no crash,
// and every refusal is Unsupported or Damaged with a text.
#include <cstdint>
#include <string_view>

#include "../core/fuzz_check.hpp"
#include "crypto/encryption_info.hpp"

using namespace tabulon::xlsx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto descriptor = crypto::parse_encryption_info(bytes);
  if (!descriptor) {
    check(descriptor.error().kind != DecryptError::Kind::WrongPassword, "reading never judges a password");
    check(!descriptor.error().text.empty() || descriptor.error().kind == DecryptError::Kind::Unsupported,
          "a damaged descriptor says why");
  } else if (const auto* agile = std::get_if<crypto::AgileEncryption>(&*descriptor)) {
    check(agile->spin_count <= crypto::kMaxSpinCount, "the spin count is bounded");
    check(!agile->key_data.salt.empty() && agile->key_data.salt.size() <= 64, "salts are 1 to 64 bytes");
  }
  auto checked = check_encrypted_package(bytes);
  check(checked || checked.error().kind != DecryptError::Kind::WrongPassword, "checking never judges a password");
  return 0;
}
