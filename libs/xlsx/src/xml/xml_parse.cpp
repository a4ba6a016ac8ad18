// A lenient, single-pass XML reader that builds the element tree directly.
//
// It accepts what damaged or hand-written parts contain rather than refusing the part: end tags
// are not matched against start tags, an end tag with nothing open is ignored, an "&" that does
// not begin a reference is text, unknown references stay as written, and input that stops
// inside markup ends there with every open element closed. A document type declaration is
// skipped whole, so no entity it declares is ever expanded (no billion-laughs growth, no
// external fetch). Memory is bounded by the input: depth is capped and nothing is copied twice.

#include <algorithm>
#include <array>
#include <cstring>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/xlsx/xml.hpp"
#include "xml/xml_input.hpp"
#include "xml/xml_stream.hpp"
#include "xml/xml_bytes.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::size_t npos = std::string_view::npos;

using xml::ends_name;
using xml::is_space;

std::string_view local_name(std::string_view qualified) {
  std::size_t colon = qualified.rfind(':');
  return colon == npos ? qualified : qualified.substr(colon + 1);
}

void append_name(std::string& out, std::string_view name) {
  if (core::is_ascii(name) || core::utf8_invalid_at(name) == npos) {
    out.append(name);
  } else {
    core::append_repaired_utf8(out, name);
  }
}

// Attribute value normalisation: references resolved and literal tab, line feed and carriage
// return (a CR LF pair as one) turned into a space. A value holding any reference that cannot
// be resolved is kept exactly as written.
void normalise_attribute(std::string& out, std::string_view raw) {
  // One pass decides between the common case (plain ASCII, copied as is) and the rest.
  unsigned char high = 0;
  bool plain = true;
  for (char c : raw) {
    high |= static_cast<unsigned char>(c);
    plain &= c != '&' && c != '\t' && c != '\n' && c != '\r';
  }
  if (plain) {
    if (high < 0x80) {
      out.append(raw);
    } else {
      append_name(out, raw);
    }
    return;
  }
  std::string value;
  value.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\r') {
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      value.push_back(' ');
    } else if (c == '\t' || c == '\n') {
      value.push_back(' ');
    } else if (c == '&') {
      std::size_t semi = raw.find(';', i + 1);
      std::optional<char32_t> cp;
      if (semi != npos) cp = xml::reference_char(raw.substr(i + 1, semi - i - 1));
      if (!cp) {
        append_name(out, raw);
        return;
      }
      core::append_utf8(value, *cp);
      i = semi;
    } else {
      value.push_back(c);
    }
  }
  append_name(out, value);
}

class TreeBuilder {
 public:
  TreeBuilder(std::string_view input, std::span<const std::string_view> intercepted,
              const XmlVisitor& visitor, const XmlChildFilter& keep_child)
      : in_(input), intercepted_(intercepted), visitor_(visitor), keep_child_(keep_child) {
    stack_.reserve(16);
  }

  void keep_only(const XmlElementFilter& keep) { keep_element_ = &keep; }

  // The input's elements become the children of an unnamed root, already open.
  void open_fragment_root() {
    root_.emplace();
    root_complete_ = true;
    stack_.push_back({&*root_, 0});
    fragment_ = true;
  }

  XlsxResult<XmlElement> run() {
    if (auto status = consume(true); !status) return std::unexpected(std::move(status).error());
    return close_all();
  }

  // The input ended before the root's end tag: elements were still open when it was closed.
  bool cut_short() const { return cut_short_; }

  // Reads the constructs the input holds whole. Unless `last`, it stops before a construct
  // the input ends inside (text included, which must end at a "<"), so that the same
  // construct is read whole once more input has come; the result is the one-string read's.
  XlsxStatus consume(bool last) {
    const std::size_t n = in_.size();
    while (pos_ < n) {
      if (in_[pos_] != '<') {
        std::size_t end = find_byte('<', pos_);
        if (end == n && !last) return {};
        if (auto status = text(pos_, end); !status) return status;
        pos_ = end;
        continue;
      }
      std::optional<XlsxStatus> step = markup();
      if (!step) {
        return {};  // at the end, what is open is closed and the rest never read
      }
      if (!*step) return std::move(*step);
    }
    return {};
  }

  XlsxResult<XmlElement> close_all() {
    cut_short_ = stack_.size() > (fragment_ ? 1u : 0u);
    while (!stack_.empty()) {
      if (auto status = close_innermost(); !status)
        return std::unexpected(std::move(status).error());
    }
    if (!root_) return std::unexpected(XlsxError::xml("no root element"));
    return std::move(*root_);
  }

  // Reading in slices: the input is now `input`, which starts at byte `base` of the document.
  void set_input(std::string_view input, std::size_t base) {
    in_ = input;
    base_ = base;
    pos_ = 0;
  }
  std::size_t position() const { return pos_; }

 private:
  std::size_t find(std::string_view what, std::size_t from) const { return in_.find(what, from); }

  // The next `c` at or after `from`, or the input size. Most runs in a part are a few bytes
  // (a value, an end tag), where a plain loop beats a library call; long runs go to memchr.
  std::size_t find_byte(char c, std::size_t from) const {
    const std::size_t n = in_.size();
    const std::size_t near = std::min(n, from + 16);
    for (std::size_t i = from; i < near; ++i)
      if (in_[i] == c) return i;
    if (near == n) return n;
    const void* hit = std::memchr(in_.data() + near, c, n - near);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - in_.data()) : n;
  }
  bool starts_at(std::size_t at, std::string_view what) const {
    return in_.substr(at, what.size()) == what;
  }

  // One markup construct at pos_. Nothing when the input ends inside it.
  std::optional<XlsxStatus> markup() {
    std::size_t p = pos_ + 1;
    if (p >= in_.size()) return std::nullopt;
    char c = in_[p];
    std::size_t end;
    if (c == '/') {
      if ((end = find_byte('>', p)) == in_.size()) return std::nullopt;
      pos_ = end + 1;
      if (stack_.empty()) return XlsxStatus{};
      return close_innermost();
    }
    if (c == '?') {
      if ((end = find("?>", p)) == npos) return std::nullopt;
      pos_ = end + 2;
      return XlsxStatus{};
    }
    if (c == '!') {
      if (starts_at(pos_, "<!--")) {
        if ((end = find("-->", pos_ + 4)) == npos) return std::nullopt;
        pos_ = end + 3;
      } else if (starts_at(pos_, "<![CDATA[")) {
        if ((end = find("]]>", pos_ + 9)) == npos) return std::nullopt;
        if (!stack_.empty())
          core::append_repaired_utf8(stack_.back().element->text, in_.substr(pos_ + 9, end - pos_ - 9));
        pos_ = end + 3;
      } else {
        if ((end = declaration_end(pos_ + 2)) == npos) return std::nullopt;
        pos_ = end + 1;
      }
      return XlsxStatus{};
    }
    return start_tag();
  }

  // The ">" closing a document type (or other "<!") declaration, past quoted literals and an
  // internal subset in brackets; the declarations inside are never interpreted.
  std::size_t declaration_end(std::size_t p) const {
    int brackets = 0;
    while (p < in_.size()) {
      char c = in_[p];
      // Comments and processing instructions inside the subset may hold lone quotes.
      if (starts_at(p, "<!--") || starts_at(p, "<?")) {
        bool comment = in_[p + 1] == '!';
        std::size_t close = in_.find(comment ? "-->" : "?>", p + 2);
        if (close == npos) return npos;
        p = close + (comment ? 3 : 2);
        continue;
      }
      if (c == '"' || c == '\'') {
        std::size_t close = in_.find(c, p + 1);
        if (close == npos) return npos;
        p = close + 1;
        continue;
      }
      if (c == '[') ++brackets;
      if (c == ']' && brackets > 0) --brackets;
      if (c == '>' && brackets == 0) return p;
      ++p;
    }
    return npos;
  }

  std::optional<XlsxStatus> start_tag() {
    const std::size_t n = in_.size();
    std::size_t p = pos_ + 1;
    std::size_t name_start = p;
    while (p < n && !ends_name(in_[p])) ++p;
    // The element is built in its final place, so nothing is moved when it closes.
    const std::size_t depth = stack_.size();
    XmlElement& element = place_new_element();
    append_name(element.name, local_name(in_.substr(name_start, p - name_start)));
    auto drop_partial = [&] {
      unplace_last_element();
      return std::nullopt;
    };
    bool empty = false;
    for (;;) {
      while (p < n && is_space(in_[p])) ++p;
      if (p >= n) return drop_partial();
      char c = in_[p];
      if (c == '>') {
        ++p;
        break;
      }
      if (c == '/') {
        ++p;
        if (p < n && in_[p] == '>') {
          ++p;
          empty = true;
          break;
        }
        continue;  // a stray "/" inside the tag is passed over
      }
      std::size_t key_start = p;
      while (p < n && !ends_name(in_[p])) ++p;
      std::string_view key = in_.substr(key_start, p - key_start);
      while (p < n && is_space(in_[p])) ++p;
      if (p >= n) return drop_partial();
      if (in_[p] != '=') continue;  // an attribute without a value is malformed: left out
      ++p;
      while (p < n && is_space(in_[p])) ++p;
      if (p >= n) return drop_partial();
      char quote = in_[p];
      if (quote != '"' && quote != '\'') {
        // An unquoted value is malformed: skip it and leave the attribute out.
        while (p < n && !is_space(in_[p]) && in_[p] != '>') ++p;
        continue;
      }
      std::size_t close = find_byte(quote, p + 1);
      if (close == n) return drop_partial();
      std::string_view raw = in_.substr(p + 1, close - p - 1);
      p = close + 1;
      if (key.empty() || key == "xmlns" || key.starts_with("xmlns:")) continue;
      if (element.attributes.empty())
        element.attributes.reserve(std::max<std::uint32_t>(attr_hint_[depth], 1));
      auto& attribute = element.attributes.emplace_back();
      append_name(attribute.first, local_name(key));
      normalise_attribute(attribute.second, raw);
    }
    pos_ = p;
    attr_hint_[depth] = static_cast<std::uint32_t>(element.attributes.size());
    trim_capacity(element.attributes);
    if (depth == 0) root_complete_ = true;
    if (empty) {
      element.children.clear();  // slots left from a reused subtree
      return finish(element);
    }
    if (stack_.size() >= kMaxXmlDepth)
      return XlsxStatus(std::unexpected(XlsxError::xml("XML nested too deeply")));
    stack_.push_back({&element, 0});
    return XlsxStatus{};
  }

  // A hint taken from a larger sibling must not leave unused room behind: input that
  // alternates long and short elements would otherwise multiply the tree's memory.
  template <class Vector>
  static void trim_capacity(Vector& v) {
    if (v.capacity() > 2 * v.size() + 4) v.shrink_to_fit();
  }

  XlsxStatus close_innermost() {
    Open done = stack_.back();
    stack_.pop_back();
    auto& children = done.element->children;
    // Slots past the live count are left over from a reused subtree.
    if (children.size() > done.live) children.erase(children.begin() + done.live, children.end());
    child_hint_[stack_.size()] = done.live;
    trim_capacity(children);
    return finish(*done.element);
  }

  // A new element as the next child of the innermost open one, as the root, or (for a second
  // top-level element, which is dropped) in a scratch slot. A child slot left from a reused
  // subtree is taken first, then the spare subtree, so steady input allocates nothing.
  XmlElement& place_new_element() {
    if (!stack_.empty()) {
      Open& parent = stack_.back();
      auto& siblings = parent.element->children;
      XmlElement* slot;
      if (parent.live < siblings.size()) {
        slot = &siblings[parent.live];
        reset(*slot);
      } else {
        if (siblings.capacity() == 0)
          siblings.reserve(std::max<std::uint32_t>(child_hint_[stack_.size() - 1], 1));
        if (spare_) {
          siblings.push_back(std::move(*spare_));
          spare_.reset();
          reset(siblings.back());
        } else {
          siblings.emplace_back();
        }
        slot = &siblings.back();
      }
      ++parent.live;
      return *slot;
    }
    if (!root_) return root_.emplace();
    dropped_ = XmlElement();
    return dropped_;
  }

  // Clears an element for reuse; its children stay as slots for its own children.
  static void reset(XmlElement& element) {
    element.name.clear();
    element.attributes.clear();
    if (element.text.capacity() > 256) {
      // A large text is released, not kept for later (assigning an empty string would keep it).
      std::string().swap(element.text);
    } else {
      element.text.clear();
    }
  }

  // Takes back the element just placed, when the input ends inside its tag.
  void unplace_last_element() {
    if (!stack_.empty()) {
      --stack_.back().live;
    } else if (!root_complete_) {
      root_.reset();
    }
  }

  // A finished element: an intercepted one below the root leaves the tree for the visitor.
  // What the visitor leaves of it (all of it when it only reads) becomes the spare subtree.
  XlsxStatus finish(XmlElement& element) {
    if (stack_.empty()) return {};
    if (keep_element_ != nullptr && !(*keep_element_)(*stack_.back().element, element)) {
      --stack_.back().live;  // its slot is reused by the next sibling
      return {};
    }
    if (keep_child_ && is_intercepted(stack_.back().element->name) && !keep_child_(element)) {
      --stack_.back().live;  // its slot is reused by the next sibling
      return {};
    }
    for (std::string_view name : intercepted_) {
      if (name != element.name) continue;
      Open& parent = stack_.back();
      XmlElement handed = std::move(element);
      parent.element->children.erase(parent.element->children.begin() + (parent.live - 1));
      --parent.live;
      XlsxStatus status = visitor_ ? visitor_(std::move(handed)) : XlsxStatus{};
      spare_ = std::move(handed);
      return status;
    }
    return {};
  }

  bool is_intercepted(std::string_view name) const {
    return std::find(intercepted_.begin(), intercepted_.end(), name) != intercepted_.end();
  }

  // Character data between markup: checked as UTF-8, line ends normalised, references
  // resolved where they can be and kept as written where they cannot.
  XlsxStatus text(std::size_t begin, std::size_t end) {
    if (stack_.empty()) return {};
    std::string_view chunk = in_.substr(begin, end - begin);
    if (std::size_t bad =
            chunk.size() < 32 && core::is_ascii(chunk) ? npos : core::utf8_invalid_at(chunk);
        bad != npos) {
      return std::unexpected(XlsxError::xml("cannot decode input using UTF-8: invalid byte " +
                                            hex_byte(chunk[bad]) + " at byte index " +
                                            std::to_string(base_ + begin + bad)));
    }
    detail::append_character_data(stack_.back().element->text, chunk);
    return {};
  }

  static std::string hex_byte(char c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    auto b = static_cast<unsigned char>(c);
    return std::string{'0', 'x', kDigits[b >> 4], kDigits[b & 15]};
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  std::size_t base_ = 0;  // where `in_` starts in the document, when read in slices
  std::span<const std::string_view> intercepted_;
  const XmlVisitor& visitor_;
  const XmlChildFilter& keep_child_;
  const XmlElementFilter* keep_element_ = nullptr;
  // Open elements, innermost last, each with the number of its children in use. A parent
  // gains no child while one of its children is open, so these pointers stay valid.
  struct Open {
    XmlElement* element;
    std::uint32_t live;
  };
  std::vector<Open> stack_;
  std::optional<XmlElement> spare_;  // the last subtree a visitor left behind, for reuse
  // Sizes seen last at each depth: the next element there reserves as much at once, so rows
  // of a sheet grow their cell list in one allocation. Each hint is a count the input really
  // held, so it never reserves more than a previous element used.
  std::array<std::uint32_t, kMaxXmlDepth + 1> child_hint_{};
  std::array<std::uint32_t, kMaxXmlDepth + 1> attr_hint_{};
  std::optional<XmlElement> root_;
  bool root_complete_ = false;  // the root's start tag was read whole
  bool fragment_ = false;
  bool cut_short_ = false;
  XmlElement dropped_;
};

}  // namespace

void detail::append_character_data(std::string& out, std::string_view chunk) {
  std::size_t i = 0;
  const std::size_t n = chunk.size();
  while (i < n) {
    std::size_t j = i;
    while (j < n && chunk[j] != '&' && chunk[j] != '\r') ++j;
    out.append(chunk.data() + i, j - i);
    if (j == n) break;
    if (chunk[j] == '\r') {
      out.push_back('\n');
      i = j + 1;
      if (i < n && chunk[i] == '\n') ++i;
      continue;
    }
    // A reference is "&", a run without white space, "&" or "<", and ";"; any other "&"
    // is text.
    const std::size_t semi = xml::reference_end(chunk, j, n);
    if (semi == n || chunk[semi] != ';') {
      out.push_back('&');
      i = j + 1;
      continue;
    }
    std::string_view name = chunk.substr(j + 1, semi - j - 1);
    if (auto cp = xml::reference_char(name)) {
      core::append_utf8(out, *cp);
    } else {
      out.append(chunk.substr(j, semi - j + 1));
    }
    i = semi + 1;
  }
}

XlsxResult<XmlElement> parse_xml(std::string_view bytes,
                                 std::span<const std::string_view> intercepted,
                                 const XmlVisitor& visitor, const XmlChildFilter& keep_child, bool* cut_short) {
  std::string storage;
  auto input = detail::decode_xml_input(bytes, storage);
  if (!input) return std::unexpected(std::move(input).error());
  TreeBuilder builder(*input, intercepted, visitor, keep_child);
  auto root = builder.run();
  if (cut_short != nullptr) *cut_short = builder.cut_short();
  return root;
}

XlsxResult<XmlElement> parse_xml_filtered(std::string_view bytes, const XmlElementFilter& keep) {
  std::string storage;
  auto input = detail::decode_xml_input(bytes, storage);
  if (!input) return std::unexpected(std::move(input).error());
  static const XmlVisitor kNoVisitor;
  static const XmlChildFilter kNoChildFilter;
  TreeBuilder builder(*input, {}, kNoVisitor, kNoChildFilter);
  builder.keep_only(keep);
  return builder.run();
}

XlsxResult<XmlElement> parse_xml_fragment(std::string_view bytes, std::span<const std::string_view> intercepted,
                                          const XmlVisitor& visitor, const XmlChildFilter& keep_child,
                                          bool* cut_short) {
  TreeBuilder builder(bytes, intercepted, visitor, keep_child);
  builder.open_fragment_root();
  auto root = builder.run();
  if (cut_short != nullptr) *cut_short = builder.cut_short();
  return root;
}

struct XmlStreamParser::State {
  State(std::span<const std::string_view> intercepted, XmlVisitor v, XmlChildFilter k)
      : visitor(std::move(v)), keep_child(std::move(k)), builder({}, intercepted, visitor, keep_child) {}
  XmlVisitor visitor;
  XmlChildFilter keep_child;
  TreeBuilder builder;  // reads through the two above
  std::string pending;  // bytes of constructs not yet complete
  std::size_t base = 0;         // where `pending` starts in the document
  std::size_t stalled_at = 0;   // the size of `pending` when a read last stopped short
};

XmlStreamParser::XmlStreamParser(std::span<const std::string_view> intercepted, XmlVisitor visitor,
                                 XmlChildFilter keep_child)
    : state_(std::make_unique<State>(intercepted, std::move(visitor), std::move(keep_child))) {}
XmlStreamParser::~XmlStreamParser() = default;

XlsxStatus XmlStreamParser::feed(std::string_view bytes) {
  State& s = *state_;
  s.pending.append(bytes);
  // A construct longer than a slice is read again only once the input has doubled, so even
  // one huge text costs linear time.
  if (s.stalled_at != 0 && s.pending.size() < 2 * s.stalled_at) return {};
  s.builder.set_input(s.pending, s.base);
  XlsxStatus status = s.builder.consume(false);
  const std::size_t read = s.builder.position();
  s.pending.erase(0, read);
  s.base += read;
  s.stalled_at = s.pending.size();
  return status;
}

XlsxResult<XmlElement> XmlStreamParser::finish() {
  State& s = *state_;
  s.builder.set_input(s.pending, s.base);
  if (auto status = s.builder.consume(true); !status) return std::unexpected(std::move(status).error());
  return s.builder.close_all();
}

bool XmlStreamParser::cut_short() const { return state_->builder.cut_short(); }

}  // namespace tabulon::xlsx
