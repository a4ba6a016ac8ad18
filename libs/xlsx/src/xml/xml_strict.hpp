// A strict XML event reader for the parts whose structure is trusted only when it is exact
// (binary-workbook package metadata, OpenDocument content and manifest): end tags must match
// their start tags, references are the five predefined entities and character references
// only, a document type declaration is reported (never interpreted) and depth and attribute
// counts are bounded. Namespace prefixes resolve against the declarations in scope.
//
//   StrictXmlReader reader(bytes);
//   for (;;) { TB_TRY(StrictXmlEvent event, reader.next()); if (event.kind == StrictXmlEventKind::Eof) break; }
//   auto [ns, local] = reader.resolve_element(event.name);
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/xlsx/error.hpp"

namespace tabulon::xlsx {

enum class StrictXmlEventKind : std::uint8_t {
  Start,        ///< an element start tag; its attributes are `attributes()`
  End,          ///< an end tag (also one with nothing open: the caller decides)
  Empty,        ///< an empty-element tag, one event
  Text,         ///< character data, checked as UTF-8, CR LF as LF; references come apart
  CData,        ///< the bytes of a CDATA section, checked as UTF-8
  Comment,
  Declaration,  ///< the XML declaration
  ProcessingInstruction,
  Doctype,      ///< a document type declaration, skipped whole
  Reference,    ///< "&name;" in text: `name` is what stands between "&" and ";"
  Eof,
};

struct StrictXmlEvent {
  StrictXmlEventKind kind = StrictXmlEventKind::Eof;
  std::string_view name;  ///< qualified element name, or a reference's name
  std::string_view text;  ///< Text and CData content
};

/// One attribute of the last start or empty tag: its qualified name and its value as written.
struct StrictXmlAttribute {
  std::string_view name;
  std::string_view raw;
};

/// A name split at its first ":" with the prefix resolved; `ns` is empty when unbound.
struct ResolvedName {
  std::optional<std::string_view> ns;
  std::string_view local;
};

class StrictXmlReader {
 public:
  /// Open elements the reader itself allows; callers bound depth more tightly with their own
  /// messages.
  static constexpr std::size_t kMaxDepth = 1024;
  static constexpr std::size_t kMaxAttributes = 512;

  /// Reads `bytes` (a UTF-8 byte-order mark dropped); they stay alive while it exists.
  explicit StrictXmlReader(std::string_view bytes);

  /// The next event, or the syntax fault that ends the reading.
  [[nodiscard]] XlsxResult<StrictXmlEvent> next();
  /// The attributes of the last Start or Empty event, namespace declarations included.
  [[nodiscard]] std::span<const StrictXmlAttribute> attributes() const noexcept { return attributes_; }
  /// Elements open after the last event (an Empty event opens none).
  [[nodiscard]] std::size_t depth() const noexcept { return open_.size(); }

  /// Counts the changes of the namespace declarations in scope: what a caller resolved stays
  /// true while this stays the same.
  [[nodiscard]] std::uint64_t binding_changes() const noexcept { return bindings_changes_; }

  [[nodiscard]] ResolvedName resolve_element(std::string_view qualified) const noexcept;
  /// An unprefixed attribute has no namespace.
  [[nodiscard]] ResolvedName resolve_attribute(std::string_view qualified) const noexcept;

 private:
  struct Binding {
    std::string_view prefix;
    std::string_view uri;
  };
  XlsxResult<StrictXmlEvent> tag();
  XlsxResult<StrictXmlEvent> markup_declaration();
  XlsxStatus read_attributes(std::size_t& p, bool& empty);
  XlsxResult<StrictXmlEvent> text();
  [[nodiscard]] std::optional<std::string_view> namespace_of(std::string_view prefix) const noexcept;
  [[nodiscard]] std::optional<std::string_view> lookup_binding(std::string_view prefix) const noexcept;
  [[nodiscard]] XlsxError fault(std::string_view what) const;

  std::string_view in_;
  std::size_t pos_ = 0;
  std::vector<std::string_view> open_;            // names of open elements, innermost last
  std::vector<std::size_t> scope_marks_;          // bindings_ size before each open element
  std::vector<Binding> bindings_;
  std::deque<std::string> owned_;                 // namespace names that held references
  // The last prefixes resolved, valid while the bindings stay as they were: most documents
  // declare every namespace once on the root, so lookups rarely walk the bindings.
  struct CachedPrefix {
    std::string_view prefix;
    std::optional<std::string_view> ns;
  };
  mutable std::array<CachedPrefix, 4> cache_{};
  mutable std::size_t cache_used_ = 0;
  mutable std::size_t cache_next_ = 0;
  std::uint64_t bindings_changes_ = 0;             // counts every change of bindings_
  mutable std::uint64_t cache_made_at_ = UINT64_MAX;
  std::vector<StrictXmlAttribute> attributes_;
  std::string text_;                              // text with CR LF turned into LF
  bool pop_scope_ = false;                        // the last event ended an element
};

/// Expands the predefined entities and character references of an attribute value and turns
/// literal tab, line feed and carriage return into spaces. Fails on any other reference and
/// on bytes that are not UTF-8.
[[nodiscard]] XlsxStatus strict_unescape(std::string_view raw, std::string& out);

/// The character a reference names ("amp", "#65", "#x42"). A name that is not one of the five
/// predefined entities fails with "unsupported XML entity"; a bad character reference with
/// its own description.
[[nodiscard]] XlsxResult<char32_t> strict_reference(std::string_view name);

}  // namespace tabulon::xlsx
