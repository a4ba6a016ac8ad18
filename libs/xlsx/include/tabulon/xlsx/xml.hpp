// The XML element tree every package part is read through, and the XML text functions every
// part writer uses.
//
//   auto root = parse_xml(bytes);                       // XlsxResult<XmlElement>
//   std::optional<std::uint32_t> count = root->attr_u32("count");
//   std::string cell = "<v>" + xml_number(2.5) + "</v>";
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/xlsx/error.hpp"

namespace tabulon::xlsx {

/// One parsed element. Names are local names (prefixes dropped), attributes keep document
/// order without namespace declarations, and `text` joins all character data directly
/// inside the element wherever it stood between the children.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlElement> children;
  std::string text;

  /// The first attribute with that key, as stored.
  [[nodiscard]] std::optional<std::string_view> attr_raw(std::string_view key) const noexcept;
  /// Trimmed unsigned 32-bit decimal with an optional "+".
  [[nodiscard]] std::optional<std::uint32_t> attr_u32(std::string_view key) const noexcept;
  /// Trimmed signed 64-bit decimal with an optional sign.
  [[nodiscard]] std::optional<std::int64_t> attr_i64(std::string_view key) const noexcept;
  /// Trimmed finite decimal number (".5", "5.", "+1e3").
  [[nodiscard]] std::optional<double> attr_f64(std::string_view key) const noexcept;
  /// Trimmed "1", "t", "on", "true" or "0", "f", "off", "false"; anything else gives nothing.
  [[nodiscard]] std::optional<bool> attr_bool(std::string_view key) const noexcept;
  [[nodiscard]] bool attr_bool_or(std::string_view key, bool fallback) const noexcept;

  /// The first child with that name, or null.
  [[nodiscard]] const XmlElement* child(std::string_view child_name) const noexcept;
  /// Follows first children by name; an empty path gives the element itself.
  [[nodiscard]] const XmlElement* child_path(
      std::span<const std::string_view> names) const noexcept;
  [[nodiscard]] std::vector<const XmlElement*> children_named(std::string_view child_name) const;
  [[nodiscard]] std::vector<XmlElement> children_named_cloned(std::string_view child_name) const;
  /// The `val` attribute of the first child with that name.
  [[nodiscard]] std::optional<std::string_view> child_val(
      std::string_view child_name) const noexcept;

  friend bool operator==(const XmlElement&, const XmlElement&) = default;
};

/// Receives each finished intercepted element; an error stops the parse and is its result.
/// A visitor that takes the element (by value, or by moving from it) owns it; one that only
/// reads it lets the parser reuse its storage for the elements that follow.
using XmlVisitor = std::function<XlsxStatus(XmlElement&&)>;

/// Asked for each finished child of an intercepted element while that element is open:
/// false drops the child at once, so a huge element never holds what its reader drops.
using XmlChildFilter = std::function<bool(const XmlElement&)>;

/// Asked for each finished element below the root, with the element it belongs to (still
/// open): false drops the element at once, so what a reader never uses is never held.
using XmlElementFilter = std::function<bool(const XmlElement& parent, const XmlElement& element)>;

/// The most elements that may be open at once.
inline constexpr std::size_t kMaxXmlDepth = 256;

/// Parses the bytes of a part. Elements named in `intercepted` are handed to `visitor` when
/// finished instead of joining their parent, so a large part is read with flat memory. The
/// reading is lenient: end tags are not matched, stray end tags and bare "&" are kept going,
/// unknown references stay literal text, and truncated input is closed silently (`cut_short`,
/// when given, says whether it was). Entities are never expanded beyond the predefined five and
/// character references.
[[nodiscard]] XlsxResult<XmlElement> parse_xml(std::string_view bytes,
                                               std::span<const std::string_view> intercepted = {},
                                               const XmlVisitor& visitor = {},
                                               const XmlChildFilter& keep_child = {},
                                               bool* cut_short = nullptr);

/// As `parse_xml` without intercepted elements, each finished element kept only when `keep`
/// says so.
[[nodiscard]] XlsxResult<XmlElement> parse_xml_filtered(std::string_view bytes, const XmlElementFilter& keep);

/// As `parse_xml`, for a run of sibling elements cut from inside a document (the rows of a
/// sheet's data, read in pieces): they are parsed as the children of an unnamed root, which
/// is the result; `cut_short` says whether the bytes ended inside one of them.
[[nodiscard]] XlsxResult<XmlElement> parse_xml_fragment(std::string_view bytes,
                                                        std::span<const std::string_view> intercepted,
                                                        const XmlVisitor& visitor,
                                                        const XmlChildFilter& keep_child = {},
                                                        bool* cut_short = nullptr);

/// The text of a string item (`si`, `is`, a note's `text`): `t` children and the `t` children
/// of `r` runs, joined, then `_xHHHH_` escapes decoded.
[[nodiscard]] std::string string_item_text(const XmlElement& element);

/// Element text content: escapes "&", "<", ">", writes carriage return as "&#13;" (XML
/// reading would make a raw one a line feed) and drops characters XML cannot carry.
[[nodiscard]] std::string xml_escape_text(std::string_view text);
/// Attribute value for double quotes: also escapes quotes and tab, line feed, carriage return.
[[nodiscard]] std::string xml_escape_attr(std::string_view text);
/// The number form written into cell values and numeric attributes ("3", "0.1", "1E16").
[[nodiscard]] std::string xml_number(double value);
/// Appends `xml_number(value)` to `out`, without a temporary for the common numbers.
void append_xml_number(std::string& out, double value);
/// Writes characters XML cannot carry, and "_" before an escape-shaped run, as `_xHHHH_`.
[[nodiscard]] std::string encode_xstring_escapes(std::string_view text);
/// Replaces each `_xHHHH_` by its character (surrogate codes stay as written).
[[nodiscard]] std::string decode_xstring_escapes(std::string_view text);
/// A complete `<t>` element, with `xml:space="preserve"` when white space would be lost.
[[nodiscard]] std::string write_t_element(std::string_view text);
/// Appends `write_t_element(text)` to `out`, without a temporary for a plain text.
void append_t_element(std::string& out, std::string_view text);

}  // namespace tabulon::xlsx
