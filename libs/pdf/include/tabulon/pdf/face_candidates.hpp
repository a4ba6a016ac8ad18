// Where each font family and each script fallback looks for a face, in the order tried: the
// window draws with the first that loads, and a printed page measures its text with the same
// face, so that what fits a column on screen fits it on paper.
//
//   for (const pdf::FaceCandidate& c : pdf::family_candidates("cell"))
//     if (auto bytes = read(root / c.path)) return load(*bytes, c.index);
//   // "cell", "cell-bold", … "cell-narrow-bold-italic", "ui", "serif", "mono" and their bolds
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::pdf {

/// One place to look for a face: a full path as the system writes it and the face's index.
struct FaceCandidate {
  std::string path;
  std::uint32_t index = 0;
  bool operator==(const FaceCandidate&) const = default;
};

/// The faces tried for one script ("sys-cjk-han-ja", "sys-thai", ...).
struct ScriptFallback {
  std::string name;
  std::vector<FaceCandidate> candidates;
};

/// The seven script fallbacks in fallback order; Japanese Han first only for a Japanese
/// interface. Reads nothing.
[[nodiscard]] std::vector<ScriptFallback> find_system_fonts(bool non_japanese);
/// Where a fixed family looks for its face, in order; empty for other names. Reads nothing.
[[nodiscard]] std::vector<FaceCandidate> family_candidates(std::string_view family);

}  // namespace tabulon::pdf
