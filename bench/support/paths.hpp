// Files a benchmark needs, found from the folder its own program lies in, so that no path of
// the checkout is compiled in and a build folder works wherever it is.
//
//   const std::string exe = bench::beside_program(TABULON_EXE);  // "../../apps/tabulon/tabulon"
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace tabulon::bench {

/// `relative` resolved against the running program's folder (as given when that is unknown).
inline std::string beside_program(const char* relative) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return relative;
  return (self.parent_path() / relative).lexically_normal().string();
}

}  // namespace tabulon::bench
