// Turns the raw bytes of a part into the UTF-8 text the XML reader tokenises.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tabulon/xlsx/error.hpp"

namespace tabulon::xlsx::detail {

/// The UTF-8 text of a part: a view of `bytes` when they are UTF-8 already, else a view of
/// `storage`, which receives the converted text (UTF-16, ISO-8859-1, windows-1252).
XlsxResult<std::string_view> decode_xml_input(std::string_view bytes, std::string& storage);

/// For a part read in slices, from its first bytes (1,024 or more, or all of them): where
/// its text starts (after a byte-order mark) when `decode_xml_input` would take the bytes as
/// they are; nothing when it would convert them or refuse them.
std::optional<std::size_t> utf8_text_start(std::string_view head);

/// Appends character data (UTF-8 already checked) as the XML reader reads it into an
/// element's text: line ends normalised, references resolved where they can be and kept as
/// written where they cannot.
void append_character_data(std::string& out, std::string_view chunk);

}  // namespace tabulon::xlsx::detail
