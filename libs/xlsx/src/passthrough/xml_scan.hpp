// A raw XML tag scanner for kept fragments: tags with their byte positions and attributes as
// written, everything else passed over as one token, nothing decoded.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tabulon::xlsx::detail {

struct ScanToken {
  enum class Kind { Start, End, Empty, Other } kind = Kind::Other;
  std::size_t begin = 0, end = 0;  ///< the token's bytes
  std::string_view name;           ///< a tag's qualified name
};

struct RawAttribute {
  std::string_view name;
  std::string_view value;  ///< between the quotes, as written
  char quote = '"';
};

class XmlScanner {
 public:
  explicit XmlScanner(std::string_view text) : text_(text) {}
  /// The next token; nothing at the end of input or on damage (then `failed()`).
  std::optional<ScanToken> next();
  [[nodiscard]] bool failed() const noexcept { return failed_; }
  [[nodiscard]] std::size_t position() const noexcept { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

/// The attributes of a start or empty tag's text, or nothing when they are malformed.
[[nodiscard]] std::optional<std::vector<RawAttribute>> scan_attributes(std::string_view tag);

/// The text after the first ":" of a qualified name (the whole name without one).
[[nodiscard]] std::string_view scan_local_name(std::string_view qualified) noexcept;

}  // namespace tabulon::xlsx::detail
