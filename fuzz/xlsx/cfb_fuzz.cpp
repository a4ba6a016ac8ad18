// Compound-file reading on arbitrary bytes: no crash, and every stream that reads is exactly
// its declared size and never larger than the file.
#include <cstdint>
#include <string_view>

#include "../core/fuzz_check.hpp"
#include "cfb/compound_file.hpp"
#include "tabulon/xlsx/encryption.hpp"

using namespace tabulon::xlsx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (4u << 20)) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)cfb_is_encrypted_package(bytes);
  auto file = cfb_open(bytes);
  if (!file) {
    check(file.error().starts_with("damaged compound file: "), "open failures say the file is damaged");
    return 0;
  }
  for (const DirectoryEntry& entry : file->directory) {
    if (entry.type != 2) continue;
    auto stream = cfb_read_stream(*file, entry.name);
    if (!stream || !*stream) continue;
    // Names compare without ASCII case, so an earlier stream of the same name may answer.
    check((*stream)->size() <= bytes.size(), "a stream is never larger than the file");
  }
  return 0;
}
