// The runs of a string item: read from `<r><rPr>…</rPr><t>…</t></r>` children, and written
// back as the body of a shared string.
//
//   model::RichTextPtr runs = string_item_runs(si);     // null for plain text
//   std::string body = rich_string_item_body(*runs);     // "<r><rPr><b/>…</rPr><t>…</t></r>…"
#pragma once

#include <string>

#include "tabulon/model/rich_text.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

/// The runs of a string item (`si` or `is`) when one of its `r` runs carries `rPr`; null
/// otherwise. Plain `t` children and runs without `rPr` take the cell's font; phonetic
/// runs are left out, as they are from the text. Indexed colours take the default palette,
/// since shared strings are read before a file's own palette may be known.
[[nodiscard]] model::RichTextPtr string_item_runs(const XmlElement& item);

/// The `r` elements of the runs, each with its `rPr` when it has a font of its own.
[[nodiscard]] std::string rich_string_item_body(const model::RichText& rich);

}  // namespace tabulon::xlsx
