/*
 * Reads an anchor mode from loosely written text by reducing it to bare lower-case letters and
 * looking that up in a fixed word list, and gives the standard name back for results.
 */
#include "helpers/anchor_mode.hpp"

#include <array>
#include <utility>

#include "tabulon/core/ascii.hpp"

namespace tabulon::engine {
namespace {

std::optional<model::AnchorMode> read_mode(std::string_view text) {
  using model::AnchorMode;
  std::string word;
  for (const char c : text) {
    // "Move but don't size with cells" becomes "movebutdontsizewithcells". Only the plain ASCII
    // apostrophe is dropped.
    if (c == ' ' || c == '\'' || c == '-' || c == '_') continue;
    word += core::ascii_lower(c);
  }
  static constexpr std::array<std::pair<std::string_view, AnchorMode>, 11> kWords{{
      {"moveandsize", AnchorMode::MoveAndSize},
      {"twocell", AnchorMode::MoveAndSize},
      {"moveandsizeandcells", AnchorMode::MoveAndSize},
      {"moveonly", AnchorMode::MoveOnly},
      {"onecell", AnchorMode::MoveOnly},
      {"movebutdontsize", AnchorMode::MoveOnly},
      {"movebutdontsizewithcells", AnchorMode::MoveOnly},
      {"absolute", AnchorMode::Absolute},
      {"none", AnchorMode::Absolute},
      {"dontmoveorsize", AnchorMode::Absolute},
      {"dontmoveorsizewithcells", AnchorMode::Absolute},
  }};
  // The whole word must match, so "move" alone finds nothing and the order of the entries does not
  // matter.
  for (const auto& [name, mode] : kWords) {
    if (word == name) return mode;
  }
  return std::nullopt;
}

}  // namespace

std::optional<model::AnchorMode> anchor_mode_param(const std::optional<std::string>& mode,
                                                   const std::optional<std::string>& anchor_mode) {
  // A given `mode` decides alone: if it cannot be read, `anchor_mode` is not tried.
  if (mode) return read_mode(*mode);
  if (anchor_mode) return read_mode(*anchor_mode);
  return std::nullopt;
}

std::string_view anchor_mode_name(model::AnchorMode mode) noexcept {
  switch (mode) {
    case model::AnchorMode::MoveAndSize: return "moveAndSize";
    case model::AnchorMode::MoveOnly: return "moveOnly";
    case model::AnchorMode::Absolute: return "absolute";
  }
  // Reached only by a value outside the enumerators.
  return "moveAndSize";
}

}  // namespace tabulon::engine
