// The pieces the text functions share: the result-length rule and character positions.
#include "tabulon/core/unicode.hpp"
#include "text_family.hpp"

namespace tabulon::functions::text {

FnResult text_result(std::string text) {
  // A text of at most 32,767 bytes cannot hold more characters than that.
  if (text.size() > kMaxTextChars && core::utf8_length(text) > kMaxTextChars) {
    return std::unexpected(CellError::Value);
  }
  return Value::text_from_string(std::move(text));
}

std::size_t skip_chars(std::string_view text, std::size_t from, std::size_t count) noexcept {
  std::size_t pos = from;
  for (std::size_t skipped = 0; skipped < count && pos < text.size(); ++skipped) {
    core::decode_utf8(text, pos);
  }
  return pos;
}

std::size_t find_on_boundary(std::string_view hay, std::string_view needle,
                             std::size_t from) noexcept {
  // A byte that is not a continuation byte never sits inside a decoded character (a valid
  // sequence holds only continuation bytes after its lead; a stray byte is a character of
  // its own), so only a needle starting with a continuation byte needs the boundary walk.
  // The walk never goes back, so the search stays linear.
  if (needle.empty() || (static_cast<unsigned char>(needle[0]) & 0xC0) != 0x80) {
    return hay.find(needle, from);
  }
  std::size_t boundary = from;
  for (;;) {
    const std::size_t pos = hay.find(needle, from);
    if (pos == std::string_view::npos) return pos;
    while (boundary < pos) core::decode_utf8(hay, boundary);
    if (boundary == pos) return pos;
    from = pos + 1;
  }
}

CharText decode_chars(std::string_view text) {
  CharText out;
  out.chars.reserve(text.size());
  out.offsets.reserve(text.size() + 1);
  std::size_t pos = 0;
  while (pos < text.size()) {
    out.offsets.push_back(pos);
    out.chars.push_back(core::decode_utf8(text, pos));
  }
  out.offsets.push_back(text.size());
  return out;
}

}  // namespace tabulon::functions::text
