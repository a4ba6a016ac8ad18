// Text passes over kept XML: relationship ids renamed in a fragment, and the shapes of a
// legacy VML drawing found and the notes among them removed.

#include <unordered_set>

#include "passthrough/passthrough.hpp"
#include "passthrough/xml_scan.hpp"
#include "tabulon/core/unicode.hpp"
#include "xml/utf8.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::size_t kMaxFragmentDepth = 256;
constexpr std::string_view kRelationshipNamespaces[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships"};

bool valid_utf8(std::string_view text) { return detail::utf8_invalid_at(text) == std::string_view::npos; }

// A start or empty tag with every relationship attribute passed through `map`.
std::optional<std::string> rebuild_tag(std::string_view tag, std::string_view name, bool empty,
                                       std::unordered_set<std::string>& prefixes, const RelationshipIdMap& map) {
  auto attrs = detail::scan_attributes(tag);
  if (!attrs) return std::nullopt;
  for (const detail::RawAttribute& a : *attrs)
    if (a.name.starts_with("xmlns:"))
      for (std::string_view uri : kRelationshipNamespaces)
        if (a.value == uri) prefixes.insert(std::string(a.name.substr(6)));
  std::string out = "<" + std::string(name);
  for (const detail::RawAttribute& a : *attrs) {
    out += ' ';
    out += a.name;
    out += "=\"";
    const std::size_t colon = a.name.find(':');
    if (!a.name.starts_with("xmlns") && colon != std::string_view::npos &&
        prefixes.contains(std::string(a.name.substr(0, colon)))) {
      if (!valid_utf8(a.value)) return std::nullopt;
      auto renamed = map(a.value);
      if (!renamed) return std::nullopt;
      out += xml_escape_attr(*renamed);
    } else if (a.quote == '\'') {
      for (char c : a.value) {
        if (c == '"')
          out += "&quot;";
        else
          out += c;
      }
    } else {
      out += a.value;
    }
    out += '"';
  }
  out += empty ? "/>" : ">";
  return out;
}

bool is_unicode_space_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  char32_t cp = 0;
  std::size_t length = 0;
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85;
  const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  if (at + n > text.size()) return false;
  cp = c & (0x3F >> (n - 1));
  for (length = 1; length < n; ++length) cp = (cp << 6) | (static_cast<unsigned char>(text[at + length]) & 0x3F);
  return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
         cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

}  // namespace

std::optional<std::string> rewrite_relationship_ids(std::string_view fragment, const RelationshipIdMap& map) {
  std::unordered_set<std::string> prefixes;
  std::string out;
  out.reserve(fragment.size());
  detail::XmlScanner scanner(fragment);
  std::size_t depth = 0;
  while (auto token = scanner.next()) {
    const std::string_view text = fragment.substr(token->begin, token->end - token->begin);
    using Kind = detail::ScanToken::Kind;
    switch (token->kind) {
      case Kind::Start:
      case Kind::Empty: {
        if (token->kind == Kind::Start && ++depth > kMaxFragmentDepth) return std::nullopt;
        auto tag = rebuild_tag(text, token->name, token->kind == Kind::Empty, prefixes, map);
        if (!tag) return std::nullopt;
        out += *tag;
        break;
      }
      case Kind::End:
        out += text;
        if (depth > 0) --depth;
        break;
      case Kind::Other:
        out += text;
        break;
    }
  }
  if (scanner.failed() || !valid_utf8(out)) return std::nullopt;
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> vml_shape_ranges(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  constexpr std::string_view kOpen = "<v:shape";
  std::size_t from = 0;
  for (;;) {
    const std::size_t start = text.find(kOpen, from);
    if (start == std::string_view::npos) break;
    const std::size_t after = start + kOpen.size();
    if (after < text.size() && text[after] != '>' && text[after] != '/' && !is_unicode_space_at(text, after)) {
      from = after;
      continue;
    }
    const std::size_t gt = text.find('>', start);
    if (gt == std::string_view::npos) break;
    std::size_t end;
    if (gt > start && text[gt - 1] == '/') {
      end = gt + 1;
    } else {
      const std::size_t close = text.find("</v:shape>", gt);
      if (close == std::string_view::npos) break;
      end = close + 10;
    }
    out.emplace_back(start, end);
    from = end;
  }
  return out;
}

std::string strip_note_shapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  for (const auto& [start, end] : vml_shape_ranges(text)) {
    if (text.substr(start, end - start).find("ObjectType=\"Note\"") == std::string_view::npos) continue;
    out += text.substr(copied, start - copied);
    copied = end;
  }
  out += text.substr(copied);
  return out;
}

}  // namespace tabulon::xlsx
