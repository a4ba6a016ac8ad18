// Reads a file's bytes whole for the file-command tests.
#pragma once

#include <string>

#include "helpers/file_bytes.hpp"

namespace tabulon::engine::testing {

/// The file's bytes, or an empty string when it cannot be read.
inline std::string slurp(const std::string& path) { return read_file_bytes(path).value_or(std::string()); }

}  // namespace tabulon::engine::testing
