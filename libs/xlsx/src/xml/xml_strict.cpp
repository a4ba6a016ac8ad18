// Strict XML events. Every construct is read whole from the bytes in view, so an event's
// views stay valid until the reader is dropped (or, fed in slices, until the next `feed`),
// except `text` of a Text event that held a carriage return, which lives until the next event.

#include "xml/xml_strict.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"
#include "xml/xml_bytes.hpp"

namespace tabulon::xlsx {

namespace {

// Turns XML bytes into a flat run of events, one per `next`. `next` first closes the scope of an
// element that has ended, then `event` picks a reader by the byte at hand: `tag`, `text` or a
// reference. They share `in_`, the window of bytes that may be read, and `pos_`, the place reached
// in it, while `open_names_`, `scope_marks_` and `bindings_` follow the nesting. In sliced use
// `feed` or `feed_taking` adds bytes, `set_window` decides how far they may be read, and a fault
// is undone and retried until `finish`, after which it is returned.
constexpr std::size_t npos = std::string_view::npos;

using xml::is_space;

bool ends_name(char c) { return xml::ends_strict_name(c); }

// `base` is where `bytes` begins in the document, so that the message gives a document position
// and not one within the chunk.
XlsxStatus check_utf8(std::string_view bytes, std::size_t base) {
  std::size_t bad = core::utf8_invalid_at(bytes);
  if (bad == npos) return {};
  return std::unexpected(XlsxError::xml("cannot decode input using UTF-8: invalid byte at byte index " +
                                        std::to_string(base + bad)));
}

std::string_view prefix_of(std::string_view qualified) {
  std::size_t colon = qualified.find(':');
  return colon == npos ? std::string_view() : qualified.substr(0, colon);
}

// Splits at the first colon only: "a:b:c" has the prefix "a" and the local name "b:c".
std::string_view local_of(std::string_view qualified) {
  std::size_t colon = qualified.find(':');
  return colon == npos ? qualified : qualified.substr(colon + 1);
}

}  // namespace

XlsxResult<char32_t> strict_reference(std::string_view name) {
  const bool numeric = !name.empty() && name[0] == '#';
  // Unlike the tree parser, more than eight digits are refused even when leading zeros keep
  // the value small.
  const std::size_t digits = numeric ? name.size() - (name.size() > 1 && name[1] == 'x' ? 2 : 1) : 0;
  // Digits are counted after "#" or "#x": "#x42" has 2, and "#000000065" has 9 and is refused
  // although its value is 65. A named reference counts as 0 and always goes on to the lookup.
  if (digits <= 8) {
    if (auto cp = xml::reference_char(name)) return *cp;
  }
  if (!numeric) return std::unexpected(XlsxError::xml("unsupported XML entity"));
  return std::unexpected(XlsxError::xml("invalid character reference &" + std::string(name) + ";"));
}

XlsxStatus strict_unescape(std::string_view raw, std::string& out) {
  // One pass settles the common case: if no byte has its high bit set, the value is ASCII and so
  // valid UTF-8, and without "&", tab or line break it can be copied as it stands.
  bool plain = true;
  unsigned char high = 0;
  for (char c : raw) {
    high |= static_cast<unsigned char>(c);
    plain &= c != '&' && c != '\t' && c != '\n' && c != '\r';
  }
  if (plain && high < 0x80) {
    out.assign(raw);
    return {};
  }
  // The base is 0, so a bad byte is reported by its index within the value. `out` is still
  // untouched here, while a bad reference further down leaves it partly filled.
  if (auto valid = check_utf8(raw, 0); !valid) return valid;
  out.clear();
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\r') {
      // CR LF counts as one line break and gives one space: "a\r\nb" becomes "a b".
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      out.push_back(' ');
    } else if (c == '\t' || c == '\n') {
      out.push_back(' ');
    } else if (c == '&') {
      const std::size_t semi = raw.find(';', i + 1);
      if (semi == npos) return std::unexpected(XlsxError::xml("unterminated reference in attribute value"));
      auto cp = strict_reference(raw.substr(i + 1, semi - i - 1));
      if (!cp) return std::unexpected(std::move(cp).error());
      // The expanded character is appended without passing through the tests above, so a tab or
      // line feed written as a character reference stays what it is, while a literal one becomes a
      // space.
      core::append_utf8(out, *cp);
      i = semi;
    } else {
      out.push_back(c);
    }
  }
  return {};
}

// `in_` views the caller's bytes and `buffer_` stays empty. `feed` and `finish` belong to the
// other constructor: both call `set_window`, which points `in_` at `buffer_` instead.
StrictXmlReader::StrictXmlReader(std::string_view bytes) : in_(bytes) {
  if (in_.starts_with("\xEF\xBB\xBF")) in_.remove_prefix(3);
}

StrictXmlReader::StrictXmlReader() : finished_(false), bom_checked_(false) {}

void StrictXmlReader::feed(std::string_view more) {
  buffer_.erase(0, pos_);
  dropped_ += pos_;
  // Rebased while `pos_` still holds the old offset: with `pos_` 10, a "<" at 25 moves to 15. One
  // that has already been read is forgotten.
  last_lt_ = last_lt_ == npos || last_lt_ < pos_ ? npos : last_lt_ - pos_;
  pos_ = 0;
  // Only the new bytes are searched, so that a long run of text costs one look at each.
  if (const std::size_t lt = more.rfind('<'); lt != npos) last_lt_ = buffer_.size() + lt;
  buffer_.append(more);
  ++bindings_changes_;  // the names callers keep views of have moved
  set_window();
}

std::string StrictXmlReader::feed_taking(std::string buffer, std::size_t at) {
  const std::size_t unread = buffer_.size() - pos_;
  // The unread bytes go just before the new ones, and the bytes before them are never read:
  // `dropped_` counts from the buffer's start, so at least as many must have been read.
  if (!bom_checked_ || at > buffer.size() || unread > at || dropped_ + pos_ < at - unread) {
    // Copying is the fallback. It is also needed until the byte-order mark has been looked for,
    // since `set_window` looks at the very start of `buffer_`, where the other path leaves bytes
    // that are not part of the unread document.
    feed(std::string_view(buffer).substr(std::min(at, buffer.size())));
    return buffer;
  }
  // With 3 bytes unread and `at` 16, they are written over bytes 13 to 15 and reading resumes at
  // 13.
  const std::size_t start = at - unread;
  const std::size_t lt = std::string_view(buffer).substr(at).rfind('<');
  if (lt != npos) {
    last_lt_ = at + lt;
  } else if (last_lt_ != npos && last_lt_ >= pos_) {
    // The last "<" lies among the unread bytes, so it keeps its distance from the read position as
    // that moves from `pos_` to `start`.
    last_lt_ = start + (last_lt_ - pos_);
  } else {
    last_lt_ = npos;
  }
  // Replaces as many bytes as it writes, so the new bytes from `at` on stay where they are.
  buffer.replace(start, unread, buffer_, pos_, unread);
  // Keeps `dropped_ + pos_` unchanged, which fault positions rely on: 100 dropped with `pos_` 7
  // and `start` 13 gives 94, and both 100 + 7 and 94 + 13 are 107.
  dropped_ = dropped_ + pos_ - start;
  buffer_.swap(buffer);
  pos_ = start;
  ++bindings_changes_;  // the names callers keep views of have moved
  set_window();
  return buffer;
}

void StrictXmlReader::finish() {
  finished_ = true;
  set_window();
}

// Text ends at a "<" and a tag at its ">", which cannot stand in a value: whatever begins
// before the last "<" fed and holds no "<" of its own is whole. The rest (comments, CDATA,
// a tag cut short) faults in view and is read again once the bytes have doubled.
void StrictXmlReader::set_window() {
  // A slice may cut the mark in two, so nothing is put in view until three bytes are there or the
  // document has ended.
  if (!bom_checked_ && (buffer_.size() >= 3 || finished_)) {
    if (buffer_.starts_with("\xEF\xBB\xBF")) {
      // The mark is not added to `dropped_`, so positions count from the byte after it, as they do
      // in a reader made from whole bytes.
      buffer_.erase(0, 3);
      if (last_lt_ != npos) last_lt_ -= 3;
    }
    bom_checked_ = true;
  }
  std::size_t end = buffer_.size();
  if (!bom_checked_) {
    end = 0;
  } else if (!finished_) {
    // Given "<a>text<b", the window is "<a>text" and "<b" waits. If the last "<" is at `pos_`
    // itself the window is empty, so even a complete tag is held back until another "<" or
    // `finish` arrives.
    end = last_lt_ == npos || last_lt_ < pos_ ? pos_ : last_lt_;
  }
  in_ = std::string_view(buffer_).substr(0, end);
}

// Needs at least one open element; `back()` on an empty vector is undefined.
std::string_view StrictXmlReader::open_back() const noexcept {
  return std::string_view(open_names_).substr(open_starts_.back());
}

XlsxError StrictXmlReader::fault(std::string_view what) const {
  return XlsxError::xml(std::string(what) + " at byte " + std::to_string(dropped_ + pos_));
}

std::optional<std::string_view> StrictXmlReader::namespace_of(std::string_view prefix) const noexcept {
  // Cached entries are views into `bindings_` and into the bytes names were read from. Any change
  // to either raises the counter, and the cache is emptied here before a stale view can be
  // compared.
  if (cache_made_at_ != bindings_changes_) {
    cache_used_ = cache_next_ = 0;
    cache_made_at_ = bindings_changes_;
  }
  for (std::size_t i = 0; i < cache_used_; ++i)
    if (cache_[i].prefix == prefix) return cache_[i].ns;
  const auto ns = lookup_binding(prefix);
  // Unbound prefixes are cached too. The four slots are filled in turn, so a fifth prefix replaces
  // the first.
  cache_[cache_next_] = {prefix, ns};
  cache_next_ = (cache_next_ + 1) % cache_.size();
  cache_used_ = std::min(cache_used_ + 1, cache_.size());
  return ns;
}

std::optional<std::string_view> StrictXmlReader::lookup_binding(std::string_view prefix) const noexcept {
  if (prefix == "xml") return std::string_view("http://www.w3.org/XML/1998/namespace");
  // Walks from the newest declaration back, so an inner element's declaration hides an outer one
  // for the same prefix.
  for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
    if (it->prefix == prefix) {
      // An empty default declaration undeclares the default namespace.
      if (prefix.empty() && it->uri.empty()) return std::nullopt;
      return std::string_view(it->uri);
    }
  return std::nullopt;
}

ResolvedName StrictXmlReader::resolve_element(std::string_view qualified) const noexcept {
  return {namespace_of(prefix_of(qualified)), local_of(qualified)};
}

ResolvedName StrictXmlReader::resolve_attribute(std::string_view qualified) const noexcept {
  std::string_view prefix = prefix_of(qualified);
  if (prefix.empty()) return {std::nullopt, qualified};
  return {namespace_of(prefix), local_of(qualified)};
}

void StrictXmlReader::close_scope() noexcept {
  // Closing waits for the call after the End or Empty event, so that the caller can still resolve
  // that event's name with the declarations made on the element itself.
  if (!pop_scope_) return;
  if (bindings_.size() != scope_marks_.back()) ++bindings_changes_;
  bindings_.resize(scope_marks_.back());
  scope_marks_.pop_back();
  pop_scope_ = false;
}

std::string_view StrictXmlReader::unread() noexcept {
  close_scope();
  attributes_.clear();
  // Bytes beyond the window also count towards `retry_below_`, as in `next`; in sliced use an
  // empty result may just mean that more must be fed.
  if (pos_ >= in_.size() || (!finished_ && buffer_.size() - pos_ < retry_below_)) return {};
  return in_.substr(pos_);
}

void StrictXmlReader::skip(std::size_t bytes) noexcept {
  pos_ += bytes;
  // The threshold was set for a construct at the old position and says nothing about the new one.
  retry_below_ = 0;
}

XlsxResult<StrictXmlEvent> StrictXmlReader::next() {
  close_scope();
  attributes_.clear();
  const StrictXmlEvent more{StrictXmlEventKind::Eof, {}, {}};
  if (finished_) {
    if (pos_ >= in_.size()) return more;
    return event();
  }
  if (pos_ >= in_.size() || buffer_.size() - pos_ < retry_below_) return more;
  // A fault here may be a construct cut short: it is undone, and read again with more bytes.
  const std::size_t at = pos_, scopes = scope_marks_.size(), bindings = bindings_.size();
  auto read = event();
  if (read) {
    retry_below_ = 0;
    return read;
  }
  pos_ = at;
  scope_marks_.resize(scopes);
  bindings_.resize(bindings);
  attributes_.clear();
  // Waiting for twice the bytes keeps rereading linear overall: a comment that fails with 1000
  // bytes unread is tried again at 2000, then 4000, not at every slice. A real syntax fault takes
  // the same path and is reported after `finish`.
  retry_below_ = 2 * (buffer_.size() - pos_);
  return more;
}

// Requires `pos_` to be inside `in_`, which `next` checks before calling.
XlsxResult<StrictXmlEvent> StrictXmlReader::event() {
  if (in_[pos_] == '<') return tag();
  if (in_[pos_] == '&') {
    // A reference name is short: the scan for its ";" is bounded so that text full of "&"
    // stays linear.
    const std::size_t limit = std::min(in_.size(), pos_ + xml::kMostReferenceBytes);
    const std::size_t semi = xml::reference_end(in_, pos_, limit);
    if (semi >= limit || in_[semi] != ';') return std::unexpected(fault("unterminated reference"));
    StrictXmlEvent event{StrictXmlEventKind::Reference, in_.substr(pos_ + 1, semi - pos_ - 1), {}};
    pos_ = semi + 1;
    return event;
  }
  return text();
}

// Stops at the nearest "<" or "&", so "ab&amp;c" comes as Text "ab", a Reference "amp" and Text
// "c". The window never ends in the middle of text before `finish`, so a CR LF pair is not split
// between two events by a slice boundary.
XlsxResult<StrictXmlEvent> StrictXmlReader::text() {
  const std::size_t start = pos_;
  const char* base = in_.data();
  const std::size_t n = in_.size();
  const void* lt = std::memchr(base + start, '<', n - start);
  const std::size_t lt_at = lt ? static_cast<std::size_t>(static_cast<const char*>(lt) - base) : n;
  const void* amp = std::memchr(base + start, '&', lt_at - start);
  const std::size_t end = amp ? static_cast<std::size_t>(static_cast<const char*>(amp) - base) : lt_at;
  std::string_view chunk = in_.substr(start, end - start);
  // Checked before `pos_` moves, so a failure leaves the reader at the start of the text.
  if (auto valid = check_utf8(chunk, dropped_ + start); !valid) return std::unexpected(std::move(valid).error());
  pos_ = end;
  if (chunk.find('\r') == npos) return StrictXmlEvent{StrictXmlEventKind::Text, {}, chunk};
  text_.clear();
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    if (chunk[i] == '\r') {
      text_.push_back('\n');
      // Skips the LF of a CR LF pair, whose line feed is already written; a lone CR becomes a line
      // feed as well.
      if (i + 1 < chunk.size() && chunk[i + 1] == '\n') ++i;
    } else {
      text_.push_back(chunk[i]);
    }
  }
  return StrictXmlEvent{StrictXmlEventKind::Text, {}, text_};
}

XlsxResult<StrictXmlEvent> StrictXmlReader::markup_declaration() {
  std::string_view rest = in_.substr(pos_);
  if (rest.starts_with("<!--")) {
    // The search starts after the opening four bytes, so the dashes of "<!-->" cannot serve as the
    // closing ones too.
    const std::size_t end = in_.find("-->", pos_ + 4);
    if (end == npos) return std::unexpected(fault("unterminated comment"));
    pos_ = end + 3;
    return StrictXmlEvent{StrictXmlEventKind::Comment, {}, {}};
  }
  if (rest.starts_with("<![CDATA[")) {
    const std::size_t end = in_.find("]]>", pos_ + 9);
    if (end == npos) return std::unexpected(fault("unterminated CDATA section"));
    std::string_view data = in_.substr(pos_ + 9, end - pos_ - 9);
    if (auto valid = check_utf8(data, dropped_ + pos_ + 9); !valid) return std::unexpected(std::move(valid).error());
    pos_ = end + 3;
    // Carriage returns are left as they are here, unlike in `text`.
    return StrictXmlEvent{StrictXmlEventKind::CData, {}, data};
  }
  if (rest.starts_with("<!DOCTYPE")) {
    // Skipped whole, past quoted literals and an internal subset; nothing in it is used.
    std::size_t p = pos_ + 9;
    // In `<!DOCTYPE a [<!ENTITY b ">">]>` the quoted ">" is jumped over, the next one is passed
    // because a bracket is open, and only the last one, with `brackets` back at 0, ends the
    // declaration.
    int brackets = 0;
    while (p < in_.size()) {
      const char c = in_[p];
      if (c == '"' || c == '\'') {
        const std::size_t close = in_.find(c, p + 1);
        if (close == npos) break;
        p = close + 1;
        continue;
      }
      if (c == '[') ++brackets;
      if (c == ']' && brackets > 0) --brackets;
      if (c == '>' && brackets == 0) {
        pos_ = p + 1;
        return StrictXmlEvent{StrictXmlEventKind::Doctype, {}, {}};
      }
      ++p;
    }
    return std::unexpected(fault("unterminated document type declaration"));
  }
  return std::unexpected(fault("invalid markup declaration"));
}

XlsxResult<StrictXmlEvent> StrictXmlReader::tag() {
  const std::size_t n = in_.size();
  if (pos_ + 1 >= n) return std::unexpected(fault("unexpected end of input in a tag"));
  const char c = in_[pos_ + 1];
  if (c == '!') return markup_declaration();
  if (c == '?') {
    const std::size_t end = in_.find("?>", pos_ + 2);
    if (end == npos) return std::unexpected(fault("unterminated processing instruction"));
    std::size_t p = pos_ + 2;
    while (p < end && !is_space(in_[p])) ++p;
    const std::string_view target = in_.substr(pos_ + 2, p - pos_ - 2);
    if (target.empty()) return std::unexpected(fault("processing instruction without a target"));
    pos_ = end + 2;
    // The target must be exactly "xml": "<?xml-stylesheet ...?>" is a ProcessingInstruction.
    return StrictXmlEvent{target == "xml" ? StrictXmlEventKind::Declaration : StrictXmlEventKind::ProcessingInstruction,
                          target, {}};
  }
  if (c == '/') {
    std::size_t p = pos_ + 2;
    while (p < n && !ends_name(in_[p])) ++p;
    const std::string_view name = in_.substr(pos_ + 2, p - pos_ - 2);
    while (p < n && is_space(in_[p])) ++p;
    if (p >= n || in_[p] != '>') return std::unexpected(fault("malformed end tag"));
    // With nothing open the tag is still reported as End, but no scope is closed, since there is
    // no mark to pop.
    if (!open_starts_.empty()) {
      if (open_back() != name)
        return std::unexpected(fault("end tag </" + std::string(name) + "> does not match <" +
                                     std::string(open_back()) + ">"));
      // Names are stored end to end: with "root" and "row" open, `open_names_` is "rootrow" and
      // the starts are 0 and 4, so cutting at 4 leaves "root".
      open_names_.resize(open_starts_.back());
      open_starts_.pop_back();
      pop_scope_ = true;
    }
    pos_ = p + 1;
    return StrictXmlEvent{StrictXmlEventKind::End, name, {}};
  }
  std::size_t p = pos_ + 1;
  while (p < n && !ends_name(in_[p])) ++p;
  const std::string_view name = in_.substr(pos_ + 1, p - pos_ - 1);
  if (name.empty()) return std::unexpected(fault("missing element name"));
  // Marked before the attributes are read, so that closing the scope removes the declarations this
  // tag makes.
  scope_marks_.push_back(bindings_.size());
  bool empty = false;
  if (auto read = read_attributes(p, empty); !read) return std::unexpected(std::move(read).error());
  // `pos_` stays on the "<" while attributes are read, so their faults name the byte where the tag
  // begins.
  pos_ = p;
  if (empty) {
    // An empty element has a scope mark but no entry in `open_starts_`; the next call drops the
    // mark.
    pop_scope_ = true;
    return StrictXmlEvent{StrictXmlEventKind::Empty, name, {}};
  }
  if (open_starts_.size() >= kMaxDepth) return std::unexpected(fault("XML nested too deeply"));
  open_starts_.push_back(open_names_.size());
  open_names_.append(name);
  return StrictXmlEvent{StrictXmlEventKind::Start, name, {}};
}

XlsxStatus StrictXmlReader::read_attributes(std::size_t& p, bool& empty) {
  const std::size_t n = in_.size();
  for (;;) {
    // White space is required before an attribute but not before ">" or "/>", so it is noted here
    // and tested only once both endings are ruled out.
    const bool spaced = p < n && is_space(in_[p]);
    while (p < n && is_space(in_[p])) ++p;
    if (p >= n) return std::unexpected(fault("unexpected end of input in a tag"));
    if (in_[p] == '>') {
      ++p;
      return {};
    }
    if (in_[p] == '/') {
      if (p + 1 < n && in_[p + 1] == '>') {
        p += 2;
        empty = true;
        return {};
      }
      return std::unexpected(fault("malformed tag"));
    }
    if (!spaced) return std::unexpected(fault("attributes must be separated by white space"));
    const std::size_t key_start = p;
    while (p < n && !ends_name(in_[p])) ++p;
    const std::string_view key = in_.substr(key_start, p - key_start);
    while (p < n && is_space(in_[p])) ++p;
    if (key.empty() || p >= n || in_[p] != '=') return std::unexpected(fault("malformed attribute"));
    ++p;
    while (p < n && is_space(in_[p])) ++p;
    if (p >= n || (in_[p] != '"' && in_[p] != '\'')) return std::unexpected(fault("unquoted attribute value"));
    const char quote = in_[p];
    // Values are short: one plain scan finds the closing quote and any "<" before it.
    std::size_t close = p + 1;
    while (close < n && in_[close] != quote && in_[close] != '<') ++close;
    if (close >= n) return std::unexpected(fault("unterminated attribute value"));
    if (in_[close] == '<') return std::unexpected(fault("\"<\" in an attribute value"));
    const std::string_view raw = in_.substr(p + 1, close - p - 1);
    p = close + 1;
    // The limit also bounds the duplicate check below, which compares each new name, prefix
    // included, with all earlier ones.
    if (attributes_.size() >= kMaxAttributes) return std::unexpected(fault("too many attributes"));
    for (const StrictXmlAttribute& seen : attributes_)
      if (seen.name == key) return std::unexpected(fault("duplicate attribute " + std::string(key)));
    attributes_.push_back({key, raw});
    if (key == "xmlns" || key.starts_with("xmlns:")) {
      std::string uri(raw);
      // The value is already copied into `uri`; it is unescaped only if it holds something to
      // replace.
      if (raw.find_first_of("&\t\n\r") != npos) {
        if (auto valid = strict_unescape(raw, uri); !valid) return valid;
      }
      // "xmlns:r" binds the prefix "r"; plain "xmlns", five characters long, binds the empty
      // prefix, the default namespace.
      bindings_.push_back({std::string(key.size() > 5 ? key.substr(6) : std::string_view()), std::move(uri)});
      // Growing `bindings_` may move the strings that cached results view, so the counter must
      // rise with every push.
      ++bindings_changes_;
    }
  }
}

}  // namespace tabulon::xlsx
