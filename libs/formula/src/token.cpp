// The diagnostic form of tokens that parser messages quote: Number(2.0), Word("A1"), RBrace.
#include "tabulon/formula/token.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "tabulon/core/unicode.hpp"

namespace tabulon::formula {
namespace {

// Renders a token as its kind name, followed in parentheses by its value where the kind carries
// one. describe_token takes the name from this table by the numeric value of the kind, so the
// entries must stay in the order of TokenKind. number_text, quoted and trim_mode_name then supply
// the value part.
constexpr std::array<std::string_view, 19> kKindNames = {
    "Number", "Text",   "Bool",   "Error",  "Word",  "Sheet",     "Func",  "Struct", "Op",  "LParen",
    "RParen", "LBrace", "RBrace", "Comma",  "Semicolon", "Colon", "Trim",  "Space",  "Eof"};

// Shortest digits that read back to the same double, always with a point or an exponent;
// the exponent form below 1e-4 and from 1e16 on.
std::string number_text(double x) {
  // NaN and infinities leave early because to_chars writes them without a point, and the last step
  // would turn them into `inf.0`.
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  char buf[64];
  const double a = std::fabs(x);
  // Zero is kept out of the exponent form, so it prints as `0.0`.
  if (a != 0 && (a < 1e-4 || a >= 1e16)) {
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string s(buf, r.ptr);
    const auto e = s.find('e');
    std::string mantissa = s.substr(0, e);
    std::string exponent = s.substr(e + 1);
    bool negative = !exponent.empty() && exponent[0] == '-';
    // to_chars writes a sign and at least two exponent digits. Skipping signs and zeros turns
    // `1e+20` into `1e20` and, with the minus put back, `1e-05` into `1e-5`.
    std::size_t digits = exponent.find_first_not_of("+-0");
    exponent = digits == std::string::npos ? "0" : exponent.substr(digits);
    return mantissa + "e" + (negative ? "-" : "") + exponent;
  }
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

std::string quoted(std::string_view text) {
  std::string out = "\"";
  std::size_t pos = 0;
  while (pos < text.size()) {
    // decode_utf8 moves pos forward; nothing else in the loop does.
    const char32_t c = core::decode_utf8(text, pos);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
          out += buf;
        } else {
          core::append_utf8(out, c);
        }
    }
  }
  out += '"';
  return out;
}

std::string_view trim_mode_name(TrimMode mode) {
  switch (mode) {
    case TrimMode::Leading: return "Leading";
    case TrimMode::Trailing: return "Trailing";
    case TrimMode::All: return "All";
  }
  return "Leading";
}

}  // namespace

// A kind beyond the table is shown as `Eof`. Kinds without a value fall to the default and return
// the bare name.
std::string describe_token(const Token& token) {
  const auto index = static_cast<std::size_t>(token.kind);
  std::string out(index < kKindNames.size() ? kKindNames[index] : "Eof");
  switch (token.kind) {
    case TokenKind::Number: return out + "(" + number_text(token.number) + ")";
    case TokenKind::Bool: return out + (token.boolean ? "(true)" : "(false)");
    case TokenKind::Error: return out + "(" + std::string(token.error.name()) + ")";
    case TokenKind::Text:
    case TokenKind::Word:
    case TokenKind::Func:
    case TokenKind::Struct:
    case TokenKind::Op: return out + "(" + quoted(token.text) + ")";
    case TokenKind::Sheet:
      // A single sheet reads `Sheet("Data", None)`, a span `Sheet("Jan", Some("Mar"))`.
      return out + "(" + quoted(token.text) + ", " + (token.last ? "Some(" + quoted(*token.last) + ")" : "None") + ")";
    case TokenKind::Trim: return out + "(" + std::string(trim_mode_name(token.trim)) + ")";
    default: return out;
  }
}

}  // namespace tabulon::formula
