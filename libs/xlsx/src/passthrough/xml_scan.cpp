/*
 * Splits raw XML into consecutive tokens by byte position, building no tree and copying no text.
 * Each call of next() classifies what stands at pos_ and moves pos_ to the token's end, so tokens
 * join up without gaps and a caller can copy the bytes between them unchanged. The first damage
 * sets failed_, after which next() yields nothing more. scan_attributes() works separately on the
 * text of one tag. Names and values are views into the scanned text, which must outlive them.
 */
#include "passthrough/xml_scan.hpp"
#include "xml/xml_bytes.hpp"

namespace tabulon::xlsx::detail {

namespace {

constexpr std::size_t npos = std::string_view::npos;

using xml::is_space;

// The end of a tag beginning at `from` (just after "<"): the position after its ">", quotes
// respected; npos when the input ends first.
std::size_t tag_end(std::string_view text, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return npos;
}

}  // namespace

std::string_view scan_local_name(std::string_view qualified) noexcept {
  const std::size_t colon = qualified.find(':');
  return colon == npos ? qualified : qualified.substr(colon + 1);
}

std::optional<ScanToken> XmlScanner::next() {
  if (failed_ || pos_ >= text_.size()) return std::nullopt;
  ScanToken token;
  token.begin = pos_;
  if (text_[pos_] != '<') {
    const std::size_t lt = text_.find('<', pos_);
    pos_ = lt == npos ? text_.size() : lt;
    token.end = pos_;
    return token;
  }
  // Finishes a token of kind Other just past `closing`, with its name left empty. A construct that
  // is never closed counts as damage, and pos_ then stays at its "<".
  auto skip_to = [&](std::string_view closing, std::size_t from) -> std::optional<ScanToken> {
    const std::size_t at = text_.find(closing, from);
    if (at == npos) {
      failed_ = true;
      return std::nullopt;
    }
    pos_ = at + closing.size();
    token.end = pos_;
    return token;
  };
  const std::string_view rest = text_.substr(pos_);
  // The search begins behind the opening mark, so "<!-->" is not taken as closed by its own
  // dashes.
  if (rest.starts_with("<!--")) return skip_to("-->", pos_ + 4);
  if (rest.starts_with("<![CDATA[")) return skip_to("]]>", pos_ + 9);
  if (rest.starts_with("<?")) return skip_to("?>", pos_ + 2);
  if (rest.starts_with("<!")) {
    // A document type declaration, with its internal subset when it has one.
    const std::size_t gt = text_.find('>', pos_);
    const std::size_t bracket = text_.find('[', pos_);
    // A "[" before the first ">" opens an internal subset, whose declarations have ">" of their
    // own. The first skip moves pos_ past the "]", and the second starts from there and sets the
    // final token end.
    if (bracket != npos && (gt == npos || bracket < gt)) return skip_to("]", bracket) ? skip_to(">", pos_) : std::nullopt;
    return skip_to(">", pos_);
  }
  const bool closing = rest.starts_with("</");
  const std::size_t name_start = pos_ + (closing ? 2 : 1);
  const std::size_t end = tag_end(text_, name_start);
  if (end == npos) {
    failed_ = true;
    return std::nullopt;
  }
  std::size_t name_end = name_start;
  while (name_end < end - 1 && !is_space(text_[name_end]) && text_[name_end] != '/' && text_[name_end] != '>')
    ++name_end;
  token.name = text_.substr(name_start, name_end - name_start);
  if (token.name.empty()) {
    failed_ = true;
    return std::nullopt;
  }
  // `end` is one past the ">", so end - 2 is the character before it: in "<a/>" end is 4 and index
  // 2 holds the "/".
  token.kind = closing ? ScanToken::Kind::End
               : text_[end - 2] == '/' ? ScanToken::Kind::Empty
                                       : ScanToken::Kind::Start;
  pos_ = end;
  token.end = end;
  return token;
}

std::optional<std::vector<RawAttribute>> scan_attributes(std::string_view tag) {
  std::vector<RawAttribute> out;
  std::size_t i = 1;
  while (i < tag.size() && !is_space(tag[i]) && tag[i] != '/' && tag[i] != '>') ++i;
  for (;;) {
    while (i < tag.size() && is_space(tag[i])) ++i;
    if (i >= tag.size() || tag[i] == '/' || tag[i] == '>') return out;
    const std::size_t name_start = i;
    while (i < tag.size() && !is_space(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/') ++i;
    const std::string_view name = tag.substr(name_start, i - name_start);
    while (i < tag.size() && is_space(tag[i])) ++i;
    if (name.empty() || i >= tag.size() || tag[i] != '=') return std::nullopt;
    ++i;
    while (i < tag.size() && is_space(tag[i])) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) return std::nullopt;
    const char quote = tag[i];
    // Only the quote that opened the value closes it, so the other kind may stand inside. The
    // quote is returned too, because the undecoded value can only be written back between the same
    // kind.
    const std::size_t close = tag.find(quote, i + 1);
    if (close == npos) return std::nullopt;
    out.push_back({name, tag.substr(i + 1, close - i - 1), quote});
    i = close + 1;
  }
}

}  // namespace tabulon::xlsx::detail
