// Turns the raw bytes of a part into the UTF-8 text the XML reader tokenises.
#pragma once

#include <string>
#include <string_view>

#include "tabulon/xlsx/error.hpp"

namespace tabulon::xlsx::detail {

/// The UTF-8 text of a part: a view of `bytes` when they are UTF-8 already, else a view of
/// `storage`, which receives the converted text (UTF-16, ISO-8859-1, windows-1252).
XlsxResult<std::string_view> decode_xml_input(std::string_view bytes, std::string& storage);

}  // namespace tabulon::xlsx::detail
