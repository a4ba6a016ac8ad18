// An XML document read in slices as they come (a part being inflated), for parts too large
// to hold whole beside what is read from them.
//
//   XmlStreamParser parser(kRow, [&](XmlElement&& row) { return read_row(row); });
//   for (std::string_view slice : slices) if (!parser.feed(slice)) break;
//   auto root = parser.finish();
#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

/// Reads as `parse_xml` reads the same bytes whole: the same tree, the same elements handed
/// to the visitor in the same order, the same error. Between slices it keeps only the bytes
/// of the construct still incomplete. The bytes are UTF-8 (a byte-order mark removed).
class XmlStreamParser {
 public:
  XmlStreamParser(std::span<const std::string_view> intercepted, XmlVisitor visitor,
                  XmlChildFilter keep_child = {});
  XmlStreamParser(const XmlStreamParser&) = delete;
  XmlStreamParser& operator=(const XmlStreamParser&) = delete;
  ~XmlStreamParser();

  /// The next bytes of the document. An error stops the reading and is its result.
  XlsxStatus feed(std::string_view bytes);
  /// The document has ended: what is open is closed, as at the end of a whole read.
  [[nodiscard]] XlsxResult<XmlElement> finish();
  /// After `finish`: the document ended before its root's end tag.
  [[nodiscard]] bool cut_short() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tabulon::xlsx
