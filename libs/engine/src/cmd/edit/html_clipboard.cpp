// The clipboard's HTML flavour: a forward scan over tags, cells of the first table kept.
#include "cmd/edit/html_clipboard.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "helpers/style_rewrite.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/numfmt/format_value.hpp"

namespace tabulon::engine {
namespace {

// The six ASCII white space bytes, tested without the C locale. A no-break space is not among
// them, so trimming and attribute splitting leave it in place.
bool ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim_ascii(std::string_view s) {
  while (!s.empty() && ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

// Where `needle` (lower case) next starts, compared ASCII case-insensitively.
std::size_t find_ignore_case(std::string_view hay, std::string_view needle, std::size_t from) {
  if (needle.empty() || hay.size() < needle.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
    if (core::ascii_lower(hay[i]) != needle[0]) continue;
    if (core::eq_ignore_ascii_case(hay.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

// Reads the whole of `text` as one number, or gives none. `std::from_chars` accepts neither
// leading space nor a plus sign, so both are removed first: " +12.5 " gives 12.5.
std::optional<double> parse_finite(std::string_view text) {
  text = trim_ascii(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  double x = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
  // The end check refuses trailing characters such as "12px". `std::from_chars` also reads "inf"
  // and "nan", which the finite test turns away.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(x)) return std::nullopt;
  return x;
}

// The result lies between 1 and kMaxHtmlRowCells. "3" gives 3, "99999" is cut to 16,384, and a
// missing, zero, signed-negative or fractional value gives 1. finish_cell subtracts 1 from it
// unsigned, so a 0 here would wrap to a huge count.
std::size_t read_colspan(std::string_view attributes) {
  std::optional<std::string_view> value = html_attribute(attributes, "colspan");
  if (!value) return 1;
  std::string_view v = trim_ascii(*value);
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty() || !std::ranges::all_of(v, [](char c) { return c >= '0' && c <= '9'; })) return 1;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // Digits too many for 64 bits count as a malformed value and give 1, not the maximum.
  if (ec != std::errc()) return 1;
  if (n == 0) return 1;
  return static_cast<std::size_t>(std::min<std::uint64_t>(n, kMaxHtmlRowCells));
}

// A cell whose end has not been seen yet. `raw` gathers the text between tags still undecoded, so
// "1<b>2</b>" builds up "12"; finish_cell decodes and collapses it once.
struct OpenCell {
  bool has_number = false;
  double number = 0;
  std::size_t colspan = 1;
  std::string raw;
};

// A single pass over the HTML: run() finds each tag, act() changes the state for it, and
// open_cell() and finish_cell() bracket the cell being read. The object holds only a view, so the
// HTML must outlive it, and run() moves the rows out, so it serves for one call.
class Scanner {
 public:
  explicit Scanner(std::string_view html) : html_(html) {}

  std::vector<std::vector<HtmlCell>> run() {
    std::size_t pos = 0;
    while (!done_) {
      const std::size_t lt = html_.find('<', pos);
      // Text up to the next tag, or to the end of the input, belongs to the open cell. It is added
      // before the tag is acted on, because that tag may close the cell.
      if (open_) open_->raw.append(html_.substr(pos, lt == std::string_view::npos ? std::string_view::npos : lt - pos));
      if (lt == std::string_view::npos) break;
      if (html_.substr(lt).starts_with("<!--")) {
        const std::size_t end = html_.find("-->", lt + 4);
        // An unterminated comment, like an unterminated tag below, ends the scan; the rows read so
        // far are kept.
        if (end == std::string_view::npos) break;
        pos = end + 3;
        continue;
      }
      const std::size_t gt = tag_end(lt + 1);
      if (gt == std::string_view::npos) break;
      pos = act(html_.substr(lt + 1, gt - lt - 1), gt + 1);
    }
    // Input that stops inside a cell, or a scan ended by `done_`, still leaves a cell open;
    // without this call it would be lost.
    finish_cell();
    return std::move(rows_);
  }

 private:
  // The first ">" after `from` outside a quoted attribute value.
  std::size_t tag_end(std::size_t from) const {
    // Holds the quote character that opened the current value, or 0 outside one. In `<td
    // title="a>b">` the first ">" is therefore passed over and the second ends the tag.
    char quote = 0;
    for (std::size_t i = from; i < html_.size(); ++i) {
      const char c = html_[i];
      if (quote != 0) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return i;
      }
    }
    return std::string_view::npos;
  }

  // Acts on one tag; returns where scanning goes on.
  std::size_t act(std::string_view tag, std::size_t next) {
    // Has to be read before the slashes are stripped, since the name alone no longer tells a
    // closing tag from an opening one.
    const bool closing = tag.starts_with('/');
    while (tag.starts_with('/')) tag.remove_prefix(1);
    std::size_t name_end = 0;
    while (name_end < tag.size() && !ascii_space(tag[name_end]) && tag[name_end] != '/') ++name_end;
    const std::string name = core::ascii_lower(tag.substr(0, name_end));
    const std::string_view attributes = tag.substr(name_end);
    if (name == "table") {
      if (closing) {
        finish_cell();
        // A table that closes without rows does not count, and the scan goes on to the next one.
        // The first table with rows ends the scan.
        if (!rows_.empty()) {
          done_ = true;
        } else {
          in_table_ = false;
        }
      } else if (in_table_) {
        done_ = true;
      } else {
        in_table_ = true;
      }
    } else if (name == "tr") {
      if (closing) {
        finish_cell();
      } else if (in_table_) {
        // The old cell must be finished before the new row is added: finish_cell writes to the
        // last row, so the other order would put the cell one row too low.
        finish_cell();
        rows_.emplace_back();
      }
    } else if (name == "td" || name == "th") {
      if (closing) {
        finish_cell();
      } else if (in_table_) {
        finish_cell();
        // Cells may come without a row tag before them; the first such cell starts a row of its
        // own.
        if (rows_.empty()) rows_.emplace_back();
        open_cell(attributes);
      }
    } else if (name == "br") {
      // A line break becomes a space so that "a<br>b" reads as "a b" and not "ab".
      if (open_) open_->raw.push_back(' ');
    } else if (!closing && (name == "style" || name == "script")) {
      // Style and script content is skipped as a block, so "<" inside it is not taken for a tag
      // and its text does not reach an open cell. Scanning resumes at the closing tag itself,
      // which no branch here acts on.
      const std::size_t end = find_ignore_case(html_, name == "style" ? "</style" : "</script", next);
      if (end == std::string_view::npos) {
        done_ = true;
        return html_.size();
      }
      return end;
    }
    return next;
  }

  // `sdval` is consulted only when `x:num` is absent or has no value; an `x:num` that does not
  // parse leaves the cell without a number. Any earlier cell must be finished first, as `open_` is
  // overwritten.
  void open_cell(std::string_view attributes) {
    OpenCell cell;
    std::optional<std::string_view> num = html_attribute(attributes, "x:num");
    if (!num) num = html_attribute(attributes, "sdval");
    if (num) {
      if (std::optional<double> x = parse_finite(*num)) {
        cell.has_number = true;
        cell.number = *x;
      }
    }
    cell.colspan = read_colspan(attributes);
    open_ = std::move(cell);
  }

  // Does nothing when no cell is open, so any tag that might end a cell can call it.
  void finish_cell() {
    if (!open_) return;
    if (rows_.empty()) rows_.emplace_back();
    std::vector<HtmlCell>& row = rows_.back();
    const std::size_t n = row.size();
    // Decoding comes before collapsing, so a space or line feed written as a character reference
    // is collapsed too, while a decoded no-break space survives.
    row.push_back({open_->has_number, open_->number, collapse_whitespace(decode_html_entities(open_->raw))});
    if (n < kMaxHtmlRowCells - 1) {
      // Empty cells stand in for the columns a colspan covers, which keeps later cells in step
      // with the text grid. Only the fillers are capped: with 16,380 cells already in the row, a
      // colspan of 10 adds the cell and min(9, 3) = 3 fillers, making 16,384.
      const std::size_t fillers = std::min(open_->colspan - 1, kMaxHtmlRowCells - 1 - n);
      row.resize(row.size() + fillers);
    }
    open_.reset();
  }

  std::string_view html_;
  std::vector<std::vector<HtmlCell>> rows_;
  std::optional<OpenCell> open_;
  bool in_table_ = false;
  bool done_ = false;
};

// Takes what follows "&#", without the semicolon: "x41" and "65" both give U+0041.
std::optional<char32_t> numeric_reference(std::string_view body) {
  bool hex = false;
  if (body.starts_with('x') || body.starts_with('X')) {
    hex = true;
    body.remove_prefix(1);
  }
  if (body.starts_with('+')) body.remove_prefix(1);
  if (body.empty()) return std::nullopt;
  std::uint64_t code = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), code, hex ? 16 : 10);
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  // Surrogates and values above U+10FFFF are not characters UTF-8 can encode, so such a reference
  // stays as written.
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(code);
}

}  // namespace

// The first attribute with the name decides, even if it has no value and a later duplicate has
// one. The result is a view into `attributes`. Each turn consumes at least one character, even at
// a stray "=", so the loop ends.
std::optional<std::string_view> html_attribute(std::string_view attributes, std::string_view name) {
  std::size_t i = 0;
  const std::size_t n = attributes.size();
  auto skip_space = [&] {
    while (i < n && ascii_space(attributes[i])) ++i;
  };
  for (;;) {
    while (i < n && (ascii_space(attributes[i]) || attributes[i] == '/')) ++i;
    if (i >= n) return std::nullopt;
    const std::size_t name_start = i;
    while (i < n && !ascii_space(attributes[i]) && attributes[i] != '/' && attributes[i] != '=') ++i;
    const std::string_view attr = attributes.substr(name_start, i - name_start);
    // White space is allowed on both sides of "=", as in `colspan = "2"`.
    skip_space();
    std::optional<std::string_view> value;
    if (i < n && attributes[i] == '=') {
      ++i;
      skip_space();
      if (i < n && (attributes[i] == '"' || attributes[i] == '\'')) {
        const char quote = attributes[i++];
        const std::size_t end = attributes.find(quote, i);
        // A quoted value without its closing quote runs to the end of the attribute text.
        const std::size_t stop = end == std::string_view::npos ? n : end;
        value = attributes.substr(i, stop - i);
        i = end == std::string_view::npos ? n : end + 1;
      } else {
        const std::size_t start = i;
        while (i < n && !ascii_space(attributes[i])) ++i;
        value = attributes.substr(start, i - start);
      }
    }
    if (core::eq_ignore_ascii_case(attr, name)) return value;
  }
}

// One level is decoded and the output is not read again: "&amp;lt;" gives "&lt;". Names match in
// lower case only.
std::string decode_html_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t amp = text.find('&', i);
    out.append(text.substr(i, amp == std::string_view::npos ? std::string_view::npos : amp - i));
    if (amp == std::string_view::npos) break;
    // The longest reference ("&#x10FFFF;") fits in 12 bytes: the look for ";" stops there,
    // so a text dense with "&" is still read in one pass.
    const std::size_t semi = text.substr(amp, 12).find(';');
    std::optional<char32_t> decoded;
    if (semi != std::string_view::npos) {
      // `semi` counts from the ampersand: for "&lt;" it is 3, the name is the 2 bytes between, and
      // reading resumes 4 bytes on.
      const std::string_view name = text.substr(amp + 1, semi - 1);
      if (name == "lt") decoded = U'<';
      else if (name == "gt") decoded = U'>';
      else if (name == "amp") decoded = U'&';
      else if (name == "quot") decoded = U'"';
      else if (name == "apos") decoded = U'\'';
      else if (name == "nbsp") decoded = U'\u00A0';
      else if (name.starts_with('#')) decoded = numeric_reference(name.substr(1));
    }
    if (decoded) {
      core::append_utf8(out, *decoded);
      i = amp + semi + 1;
    } else {
      // Only the ampersand is passed over, so a reference right behind it is still found: "&&lt;"
      // gives "&<".
      out.push_back('&');
      i = amp + 1;
    }
  }
  return out;
}

std::string collapse_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = core::decode_utf8(text, pos);
    if (cp != U'\u00A0' && core::is_white_space(cp)) {
      pending = true;
      continue;
    }
    // A space is written only once a later character arrives and something precedes it, which
    // trims both ends: "  a \n b " gives "a b".
    if (pending && !out.empty()) out.push_back(' ');
    pending = false;
    out.append(text.substr(start, pos - start));
  }
  return out;
}

std::vector<std::vector<HtmlCell>> read_clipboard_html(std::string_view html) { return Scanner(html).run(); }

// For "$1,234.50" and 1234.5 the prefix is "$" and the middle "1,234.50", so the code is
// `"$"#,##0.00`. The code is a guess until the last step renders it and compares.
std::optional<std::string> infer_number_format(std::string_view text, double x) {
  const std::string t = collapse_whitespace(text);
  const std::size_t first = t.find_first_of("0123456789");
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = t.find_last_of("0123456789");
  std::string prefix = t.substr(0, first);
  const std::string middle = t.substr(first, last - first + 1);
  const std::string suffix = t.substr(last + 1);
  // Other characters between the first and last digit, as in "2024-01-05" or "1.5E3", rule out a
  // plain number code.
  if (!std::ranges::all_of(middle, [](char c) { return (c >= '0' && c <= '9') || c == ',' || c == '.'; })) {
    return std::nullopt;
  }
  // The formatter writes the minus sign itself, so it must leave the prefix or it would show
  // twice. A negative written as "(5)" gets no code.
  if (x < 0) {
    if (!prefix.starts_with('-')) return std::nullopt;
    prefix.erase(0, 1);
  }
  const std::size_t point = middle.find('.');
  const std::size_t decimals = point == std::string::npos ? 0 : middle.size() - point - 1;
  auto quoted = [](std::string piece) -> std::string {
    // A quote inside the piece would end the literal early. Dropping it keeps the code well
    // formed, and the final comparison then refuses the text.
    std::erase(piece, '"');
    return piece.empty() ? std::string() : "\"" + piece + "\"";
  };
  std::string code = quoted(prefix) + (middle.find(',') != std::string::npos ? "#,##0" : "0");
  if (decimals > 0) code += "." + std::string(std::min<std::size_t>(decimals, 30), '0');
  code += quoted(suffix);
  auto shown = numfmt::format_with_code(core::Value::number(x), code, false);
  // "007" with 7 gives the code "0", which shows "7", so there is no result.
  if (!shown || collapse_whitespace(*shown) != t) return std::nullopt;
  return code;
}

void apply_html_number(model::Cell& cell, std::string_view cell_text, const HtmlCell* html,
                       model::Workbook& workbook) {
  // `html` is null where the HTML has no cell at that position. Formulas and content already read
  // as something other than text keep what typing gave them.
  if (html == nullptr || !html->has_number || cell.formula || !cell.value.is_text()) return;
  const model::Style& style = workbook.styles.get(cell.style);
  if (style.number_format() == "@") return;
  // The two flavours are paired by position only, so differing texts mean they do not line up here
  // and the number may belong to another cell.
  if (collapse_whitespace(html->text) != collapse_whitespace(cell_text)) return;
  // Turns a recorded negative zero into plain zero.
  cell.value = core::Value::number(html->number == 0.0 ? 0.0 : html->number);
  // A format the cell already has wins over the inferred one; if none can be inferred, the number
  // stays in General.
  if (style.number_format() == "General") {
    if (std::optional<std::string> code = infer_number_format(cell_text, html->number)) {
      cell.style = restyle_pasted_html_cells(workbook.styles, cell.style, *code);
    }
  }
}

}  // namespace tabulon::engine
