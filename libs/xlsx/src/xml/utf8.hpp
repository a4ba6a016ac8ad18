// UTF-8 checks and conversions the XML reader needs on its hot path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon::xlsx::detail {

/// The index of the first byte that does not start a valid UTF-8 sequence, or npos.
std::size_t utf8_invalid_at(std::string_view text) noexcept;
/// Appends the text with every invalid byte replaced by U+FFFD.
void append_utf8_lossy(std::string& out, std::string_view text);

}  // namespace tabulon::xlsx::detail
