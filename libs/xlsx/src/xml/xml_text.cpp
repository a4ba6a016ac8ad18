// The XML text functions of the part writers, and the `_xHHHH_` escapes of string items.

#include <charconv>
#include <cmath>
#include <cstdio>

#include "tabulon/core/unicode.hpp"
#include "tabulon/xlsx/xml.hpp"
#include "xml/xml_bytes.hpp"

namespace tabulon::xlsx {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code of an `_xHHHH_` run at `i`, or -1.
int escape_code_at(std::string_view text, std::size_t i) {
  if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return -1;
  int code = 0;
  for (std::size_t k = 2; k < 6; ++k) {
    int digit = hex_value(text[i + k]);
    if (digit < 0) return -1;
    code = code * 16 + digit;
  }
  return code;
}

// Length of U+FFFE or U+FFFF at `i` (3 bytes), else 0.
std::size_t noncharacter_at(std::string_view text, std::size_t i) {
  return i + 2 < text.size() && text[i] == '\xEF' && text[i + 1] == '\xBF' &&
                 (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')
             ? 3
             : 0;
}

bool is_disallowed_control(unsigned char b) {
  return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
}

// The byte length of a character at `i` that string items carry as an escape (controls other
// than tab and line feed, U+007F to U+009F, U+FFFE, U+FFFF), else 0. A raw carriage return
// would read back as a line feed, so it is escaped too.
std::size_t escaped_length_at(std::string_view text, std::size_t i) {
  auto b = static_cast<unsigned char>(text[i]);
  if (is_disallowed_control(b) || b == 0x7F || b == '\r') return 1;
  if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
      static_cast<unsigned char>(text[i + 1]) <= 0x9F)
    return 2;
  return noncharacter_at(text, i);
}

unsigned escaped_code_at(std::string_view text, std::size_t i, std::size_t len) {
  if (len == 1) return static_cast<unsigned char>(text[i]);
  if (len == 2) return static_cast<unsigned char>(text[i + 1]);
  return text[i + 2] == '\xBE' ? 0xFFFE : 0xFFFF;
}

// Whether the text, once encoded, would hold an escape-shaped run starting at the "_" at `i`:
// either the run is already there, or "_xHHHH" is followed by a character whose own escape
// supplies the closing "_" ("_x000D" then U+0001 would read back as a carriage return).
bool begins_escape_shape(std::string_view text, std::size_t i) {
  if (escape_code_at(text, i) >= 0) return true;
  if (i + 7 > text.size() || text[i + 1] != 'x') return false;
  for (std::size_t k = 2; k < 6; ++k)
    if (hex_value(text[i + k]) < 0) return false;
  return escaped_length_at(text, i + 6) > 0;
}

void append_escape(std::string& out, unsigned code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "_x%04X_", code);
  out.append(buf);
}

// Shared by element text and attribute values: the characters XML 1.0 cannot carry are
// dropped; attributes also escape what attribute-value normalisation would change.
std::string xml_escape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '&':
        out.append("&amp;");
        continue;
      case '<':
        out.append("&lt;");
        continue;
      case '>':
        out.append("&gt;");
        continue;
      case '\t':
        if (attribute) {
          out.append("&#9;");
          continue;
        }
        break;
      case '\n':
        if (attribute) {
          out.append("&#10;");
          continue;
        }
        break;
      case '\r':
        // XML reading turns a raw carriage return into a line feed.
        out.append("&#13;");
        continue;
      case '"':
        if (attribute) {
          out.append("&quot;");
          continue;
        }
        break;
      default:
        break;
    }
    if (is_disallowed_control(static_cast<unsigned char>(c))) continue;
    if (std::size_t skip = noncharacter_at(text, i)) {
      i += skip - 1;
      continue;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::string xml_escape_text(std::string_view text) { return xml_escape(text, false); }

std::string xml_escape_attr(std::string_view text) { return xml_escape(text, true); }

std::string xml_number(double value) {
  if (!std::isfinite(value)) return "0";
  double magnitude = std::fabs(value);
  if (magnitude < 1e15 && value == std::trunc(value)) {
    if (value == 0) return "0";
    return std::to_string(static_cast<long long>(value));
  }
  // Shortest round-trip digits and decimal exponent, then laid out by hand.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  (void)ec;
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  bool negative = sci[0] == '-';
  if (negative) sci.remove_prefix(1);
  std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits.push_back(c);
  int exponent = std::stoi(std::string(sci.substr(e + 1)));
  std::string out = negative ? "-" : "";
  if (magnitude >= 1e16 || magnitude < 1e-4) {
    out.push_back(digits[0]);
    if (digits.size() > 1) out.append(".").append(digits.substr(1));
    out.append("E").append(std::to_string(exponent));
    return out;
  }
  if (exponent >= 0) {
    auto whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      out.append(digits).append(whole - digits.size(), '0').append(".0");
    } else {
      out.append(digits.substr(0, whole)).append(".").append(digits.substr(whole));
    }
  } else {
    out.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  }
  return out;
}

void append_xml_number(std::string& out, double value) {
  // Cell values are mostly whole numbers or short decimals: those are written straight into
  // the buffer, everything else takes the general layout.
  char buf[32];
  if (std::isfinite(value) && std::fabs(value) < 1e15) {
    if (value == std::trunc(value)) {
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
      out.append(buf, end);
      return;
    }
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    const std::string_view shortest(buf, static_cast<std::size_t>(end - buf));
    if (ec == std::errc() && shortest.find('e') == std::string_view::npos) {
      out.append(shortest);
      return;
    }
  }
  out.append(xml_number(value));
}

std::string encode_xstring_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && begins_escape_shape(text, i)) {
      out.append("_x005F_");
    } else if (std::size_t len = escaped_length_at(text, i)) {
      append_escape(out, escaped_code_at(text, i, len));
      i += len - 1;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string decode_xstring_escapes(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    int code = text[i] == '_' ? escape_code_at(text, i) : -1;
    if (code < 0 || (code >= 0xD800 && code <= 0xDFFF)) {
      out.push_back(text[i]);
      continue;
    }
    core::append_utf8(out, static_cast<char32_t>(code));
    i += 6;
  }
  return out;
}

namespace {

// Printable ASCII without markup characters or the "_" an escape-shaped run starts with, and
// no space at either end: what most texts are, written as they stand.
bool is_plain_text(std::string_view text) {
  if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) return false;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0x7E || c == '&' || c == '<' || c == '>' || c == '_') return false;
  }
  return true;
}

}  // namespace

void append_t_element(std::string& out, std::string_view text) {
  if (is_plain_text(text)) {
    out.append("<t>").append(text).append("</t>");
    return;
  }
  bool preserve = !text.empty() && (xml::is_space(text.front()) || xml::is_space(text.back()) ||
                                    text.find('\n') != std::string_view::npos);
  out.append(preserve ? "<t xml:space=\"preserve\">" : "<t>");
  out.append(xml_escape_text(encode_xstring_escapes(text)));
  out.append("</t>");
}

std::string write_t_element(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 7);
  append_t_element(out, text);
  return out;
}

std::string string_item_text(const XmlElement& element) {
  std::string joined;
  for (const auto& child : element.children) {
    if (child.name == "t") {
      joined.append(child.text);
    } else if (child.name == "r") {
      for (const auto& piece : child.children)
        if (piece.name == "t") joined.append(piece.text);
    }
  }
  return decode_xstring_escapes(joined);
}

}  // namespace tabulon::xlsx
