// Reads a file's bytes whole for the file-command tests.
#pragma once

#include <fstream>
#include <string>

namespace tabulon::engine::testing {

/// The file's bytes, or an empty string when it cannot be opened.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

}  // namespace tabulon::engine::testing
