// A strict XML event reader for the parts whose structure is trusted only when it is exact
// (binary-workbook package metadata, OpenDocument content and manifest): end tags must match
// their start tags, references are the five predefined entities and character references
// only, a document type declaration is reported (never interpreted) and depth and attribute
// counts are bounded. Namespace prefixes resolve against the declarations in scope.
//
//   StrictXmlReader reader(bytes);
//   for (;;) { TB_TRY(StrictXmlEvent event, reader.next()); if (event.kind == StrictXmlEventKind::Eof) break; }
//   auto [ns, local] = reader.resolve_element(event.name);
//
// A part read in slices as it is inflated is fed to a reader made empty: `feed` each slice,
// `finish` after the last; an Eof with `needs_bytes()` asks for the next slice.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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
  /// Reads what `feed` hands over: the same events and faults as the bytes read whole. A
  /// view from an event lasts only until the next `feed`.
  StrictXmlReader();

  /// The next bytes of the document, copied.
  void feed(std::string_view more);
  /// As `feed`, the next bytes being `buffer`'s from `at` on: the buffer is taken over instead
  /// of copied when the bytes still unread fit in the `at` before them. Returns the buffer
  /// let go of (this one or the one held before), for the caller to fill again.
  [[nodiscard]] std::string feed_taking(std::string buffer, std::size_t at);
  /// All the bytes have been fed.
  void finish();
  /// The last Eof only ended the bytes fed so far: feed more, then read on.
  [[nodiscard]] bool needs_bytes() const noexcept { return !finished_; }

  /// The next event, or the syntax fault that ends the reading.
  [[nodiscard]] XlsxResult<StrictXmlEvent> next();
  /// The attributes of the last Start or Empty event, namespace declarations included.
  [[nodiscard]] std::span<const StrictXmlAttribute> attributes() const noexcept { return attributes_; }
  /// Elements open after the last event (an Empty event opens none).
  [[nodiscard]] std::size_t depth() const noexcept { return open_starts_.size(); }

  /// Counts the changes of the namespace declarations in scope, and each `feed` (which moves
  /// the bytes names are viewed in): what a caller resolved, and the names it resolved, stay
  /// true while this stays the same.
  [[nodiscard]] std::uint64_t binding_changes() const noexcept { return bindings_changes_; }

  /// The bytes in view that no event has read, once the last event's element has closed;
  /// empty while more bytes are awaited. A caller that reads a run of whole, balanced elements
  /// itself (declaring no namespace in them) hands back how far it read with `skip`.
  [[nodiscard]] std::string_view unread() noexcept;
  /// Moves past the first `bytes` of `unread()`.
  void skip(std::size_t bytes) noexcept;

  [[nodiscard]] ResolvedName resolve_element(std::string_view qualified) const noexcept;
  /// An unprefixed attribute has no namespace.
  [[nodiscard]] ResolvedName resolve_attribute(std::string_view qualified) const noexcept;

 private:
  // Owned, so that they outlive the slice they were declared in.
  struct Binding {
    std::string prefix;
    std::string uri;
  };
  XlsxResult<StrictXmlEvent> event();
  void close_scope() noexcept;
  void set_window();
  XlsxResult<StrictXmlEvent> tag();
  XlsxResult<StrictXmlEvent> markup_declaration();
  XlsxStatus read_attributes(std::size_t& p, bool& empty);
  XlsxResult<StrictXmlEvent> text();
  [[nodiscard]] std::optional<std::string_view> namespace_of(std::string_view prefix) const noexcept;
  [[nodiscard]] std::optional<std::string_view> lookup_binding(std::string_view prefix) const noexcept;
  [[nodiscard]] XlsxError fault(std::string_view what) const;

  [[nodiscard]] std::string_view open_back() const noexcept;

  std::string_view in_;
  std::size_t pos_ = 0;
  // Fed in slices: the bytes not yet read, from the start of the construct under way; `in_`
  // views them up to the last "<", so that every construct whole in `in_` is read as it
  // would be whole. `dropped_` bytes came before `buffer_`, counted in fault positions.
  std::string buffer_;
  std::size_t dropped_ = 0;
  std::size_t last_lt_ = std::string_view::npos;  // the last "<" in `buffer_`
  std::size_t retry_below_ = 0;   // a construct ran past `in_`: more bytes are awaited first
  bool finished_ = true;
  bool bom_checked_ = true;
  std::string open_names_;                        // names of open elements, innermost last
  std::vector<std::size_t> open_starts_;          // where each begins in open_names_
  std::vector<std::size_t> scope_marks_;          // bindings_ size before each open element
  std::vector<Binding> bindings_;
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
