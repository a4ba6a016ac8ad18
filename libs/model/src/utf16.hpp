// UTF-8 to UTF-16 code units, for the password digests.
#pragma once

#include <string>
#include <string_view>

namespace tabulon::model {

/// The UTF-16 code units of UTF-8 text; each malformed byte becomes U+FFFD.
[[nodiscard]] std::u16string utf8_to_utf16(std::string_view text);

}  // namespace tabulon::model
