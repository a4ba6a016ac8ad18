// The one rule set for following a link: a reference or path inside the program's reach, a
// web or mail address that may be handed to the system, or a refusal to show.
//
//   check_link_target(" https://example.com ");  // Web, "https://example.com"
//   check_link_target("Sheet2!A1");              // Local
//   check_link_target("file:///etc/passwd");     // Refused: "Links of type \"file:\" aren't
//   opened. ..."
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon::engine {

struct LinkTarget {
  enum class Kind : std::uint8_t {
    Local,    ///< a cell, range, sheet or name reference, or a file name or path
    Web,      ///< an http, https or mailto address
    Refused,  ///< `text` is the message to show
  };
  Kind kind = Kind::Local;
  std::string text;  ///< the trimmed target, or the refusal message
  friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
};

/// Sorts a link target: control characters and network paths are refused, an A1 reference or
/// a text without a scheme is local, http, https and mailto with something after the colon
/// are web, any other scheme is refused.
[[nodiscard]] LinkTarget check_link_target(std::string_view text);

/// Whether the text holds a character other than an ASCII letter, digit, "+", "-" or ".".
[[nodiscard]] bool contains_non_scheme_char(std::string_view text) noexcept;

}  // namespace tabulon::engine
