// The rows of a piece of sheet data read in one tight pass: tags, the few attributes a cell
// has and the text of its value and formula are taken as views of the text, and handed to
// the sheet reader as the general reader's elements would be. Whatever the general reader
// would read differently from a plain view (a prefixed name, an attribute value it would
// normalise, text that is not white space between elements, another element, comments and
// the like, a row cut off) stops the scan rather than being guessed at.
#include "workbook/sheet_data_scanner.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/utf8.hpp"
#include "xml/xml_input.hpp"
#include "xml/xml_bytes.hpp"

namespace tabulon::xlsx {

namespace {

using xml::ends_name;
using xml::is_space;

// One cell as scanned, kept until its row ends (the row's start is read after its cells are
// filtered, as the general reader reads it).
struct ScannedCell {
  CellMarkup markup;
  std::string v_text, f_text;  // the text when it had references or line ends to resolve
  bool v_owned = false, f_owned = false;
  XmlElement is;
  bool has_is = false;
  bool kept = false;
};

class Scanner {
 public:
  Scanner(std::string_view text, SheetReader& reader) : in_(text), reader_(reader) { row_.name = "row"; }

  SheetScan run() {
    for (;;) {
      skip_space();
      if (p_ == in_.size()) return SheetScan::Read;
      if (!at_tag("row")) return SheetScan::Unread;
      p_ += 4;
      row_.attributes.clear();
      bool empty = false;
      if (!attributes([&](std::string_view key, std::string_view value) { row_.attributes.emplace_back(key, value); },
                      empty))
        return SheetScan::Unread;
      std::size_t cells = 0;
      if (!empty && !row_cells(cells)) return SheetScan::Unread;
      auto index = reader_.start_row(row_);
      if (!index) return SheetScan::Failed;
      if (!*index) continue;
      std::uint32_t next_col = 0;
      for (std::size_t i = 0; i < cells; ++i) {
        ScannedCell& cell = cells_[i];
        if (!cell.kept) continue;
        if (cell.v_owned) cell.markup.v = cell.v_text;
        if (cell.f_owned) cell.markup.f = cell.f_text;
        if (cell.has_is) cell.markup.is = &cell.is;
        reader_.read_cell(cell.markup, **index, next_col);
      }
    }
  }

 private:
  void skip_space() {
    p_ = xml::skip_space(in_, p_);
  }

  // "<" and the name at p_, ending where the general reader's name would end. Compared byte
  // by byte: the names are a few bytes, where a library compare costs more than the bytes.
  template <std::size_t N>
  bool at_tag(const char (&name)[N]) const {
    const std::size_t end = p_ + N;  // N counts the "<" in place of the name's terminator
    if (end >= in_.size() || in_[p_] != '<' || std::memcmp(in_.data() + p_ + 1, name, N - 1) != 0) return false;
    return ends_name(in_[end]) && in_[end] != '=';
  }

  template <std::size_t N>
  bool at(const char (&text)[N]) const {
    return p_ + N - 1 <= in_.size() && std::memcmp(in_.data() + p_, text, N - 1) == 0;
  }

  // The closing `quote` of an attribute value starting at `from`; the text's size when there
  // is none, or when the value holds a byte the general reader would normalise (references,
  // line ends, bytes past ASCII) or refuse (markup).
  std::size_t plain_value_end(std::size_t from, char quote) const {
    const std::size_t n = in_.size();
    bool other = false;
    std::size_t end = from;
    for (; end < n && in_[end] != quote; ++end) {
      const char ch = in_[end];
      other |= ch == '&' || ch == '<' || ch == '\t' || ch == '\n' || ch == '\r' ||
               static_cast<unsigned char>(ch) >= 0x80;
    }
    return other ? n : end;
  }

  // The attributes of the tag whose name ends at p_, through its ">" or "/>": each given as
  // its local name and value, leaving out namespace declarations.
  template <class OnAttribute>
  bool attributes(OnAttribute&& on_attribute, bool& empty) {
    const std::size_t n = in_.size();
    for (;;) {
      skip_space();
      if (p_ >= n) return false;
      const char c = in_[p_];
      if (c == '>') {
        ++p_;
        empty = false;
        return true;
      }
      if (c == '/') {
        if (p_ + 1 >= n || in_[p_ + 1] != '>') return false;
        p_ += 2;
        empty = true;
        return true;
      }
      const std::size_t key_start = p_;
      while (p_ < n && !ends_name(in_[p_])) ++p_;
      const std::string_view key = in_.substr(key_start, p_ - key_start);
      skip_space();
      if (key.empty() || p_ >= n || in_[p_] != '=') return false;
      ++p_;
      skip_space();
      if (p_ >= n || (in_[p_] != '"' && in_[p_] != '\'')) return false;
      const std::size_t end = plain_value_end(p_ + 1, in_[p_]);
      if (end == n) return false;
      const std::string_view value = in_.substr(p_ + 1, end - p_ - 1);
      p_ = end + 1;
      for (const char ch : key)
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
      if (key[0] == 'x' && (key == "xmlns" || key.starts_with(std::string_view("xmlns:")))) continue;
      const std::size_t colon = key.rfind(':');
      on_attribute(colon == std::string_view::npos ? key : key.substr(colon + 1), value);
    }
  }

  // The text of the element whose start tag ended at p_, through its end tag `end_tag`.
  template <std::size_t N>
  bool text_to_end(const char (&end_tag)[N], std::optional<std::string_view>& text, std::string& owned,
                   bool& is_owned) {
    // To the next "<", noting in the same pass what the general reader would resolve.
    const std::size_t n = in_.size();
    std::size_t end = p_;
    bool plain = true;
    unsigned char high = 0;
    for (; end < n && in_[end] != '<'; ++end) {
      const char ch = in_[end];
      high |= static_cast<unsigned char>(ch);
      plain &= ch != '&' && ch != '\r';
    }
    if (end == n) return false;
    const std::string_view chunk = in_.substr(p_, end - p_);
    if (high >= 0x80 && core::utf8_invalid_at(chunk) != std::string_view::npos) return false;
    if (plain) {
      text = chunk;
    } else {
      owned.clear();
      detail::append_character_data(owned, chunk);
      is_owned = true;
      text = std::string_view();
    }
    p_ = end;
    if (!at(end_tag)) return false;
    p_ += N - 1;
    return true;
  }

  // The cells of the row whose start tag ended at p_, through "</row>".
  bool row_cells(std::size_t& count) {
    for (;;) {
      skip_space();
      if (p_ >= in_.size()) return false;
      if (at("</row>")) {
        p_ += 6;
        return true;
      }
      if (!at_tag("c")) return false;
      p_ += 2;
      if (count == cells_.size()) cells_.emplace_back();
      ScannedCell& cell = cells_[count++];
      clear(cell.markup);
      cell.v_owned = cell.f_owned = cell.has_is = false;
      if (!read_cell(cell)) return false;
      cell.kept = reader_.keep_cell(cell.markup);
    }
  }

  // Each field cleared on its own: the whole struct cleared at once is stored over in full.
  static void clear(CellMarkup& m) {
    m.r.reset();
    m.s.reset();
    m.t.reset();
    m.vm.reset();
    m.cm.reset();
    m.v.reset();
    m.f.reset();
    m.f_t.reset();
    m.f_si.reset();
    m.f_ref.reset();
    m.is = nullptr;
    m.r_read.reset();
  }

  static void first(std::optional<std::string_view>& slot, std::string_view value) {
    if (!slot) slot = value;
  }

  // The usual cell, `<c r="B7" s="1" t="s"><v>12</v></c>` or `<c r="K1"><f>SUM(A1:J1)</f></c>`
  // (each attribute and child optional), read in one go from p_, just past its name: only
  // r, s and t in double quotes after a single space, only v and f without attributes or
  // text to resolve, nothing between them. Its reference is read here too. False, with
  // nothing read and p_ where it was, for any other cell, which the general steps below
  // then read from its start. Those steps, a call and a look-up for every attribute and
  // child, took a third more processor time over a sheet of 11 million such cells.
  bool quick_cell(CellMarkup& m) {
    const char* const text = in_.data();
    const std::size_t n = in_.size();
    std::size_t q = p_;
    for (;;) {
      if (q + 4 >= n) return undo(m);
      const char c = text[q];
      if (c == '>') {
        ++q;
        break;
      }
      if (c == '/') {
        if (text[q + 1] != '>') return undo(m);
        p_ = q + 2;
        return true;
      }
      const char key = text[q + 1];
      if (c != ' ' || (key != 'r' && key != 's' && key != 't') || text[q + 2] != '=' || text[q + 3] != '"')
        return undo(m);
      const std::size_t from = q + 4;
      const std::size_t end = plain_value_end(from, '"');
      if (end == n) return undo(m);
      const std::string_view value(text + from, end - from);
      if (key == 'r' && !m.r) {
        m.r = value;
        // Read here, while its bytes are at hand; one with more to it is left to the filter.
        if (const auto prefix = core::parse_cell_prefix(value); prefix && prefix->rest.empty())
          m.r_read.emplace(prefix->row, prefix->col);
      }
      if (key == 's') first(m.s, value);
      if (key == 't') first(m.t, value);
      q = end + 1;
    }
    for (;;) {
      if (q + 4 > n || text[q] != '<') return undo(m);
      if (std::memcmp(text + q, "</c>", 4) == 0) {
        p_ = q + 4;
        return true;
      }
      const char name = text[q + 1];
      if ((name != 'v' && name != 'f') || text[q + 2] != '>') return undo(m);
      std::optional<std::string_view>& slot = name == 'v' ? m.v : m.f;
      if (slot) return undo(m);
      const std::size_t from = q + 3;
      std::size_t end = from;
      bool other = false;
      for (; end < n && text[end] != '<'; ++end) {
        const char ch = text[end];
        other |= ch == '&' || ch == '\r' || static_cast<unsigned char>(ch) >= 0x80;
      }
      // Then its end tag, "</v>" or "</f>".
      if (other || end + 4 > n || text[end + 1] != '/' || text[end + 2] != name ||
          text[end + 3] != '>')
        return undo(m);
      slot = std::string_view(text + from, end - from);
      q = end + 4;
    }
  }

  static bool undo(CellMarkup& m) {
    clear(m);
    return false;
  }

  // A cell whose name ends at p_, through its end.
  bool read_cell(ScannedCell& cell) {
    CellMarkup& m = cell.markup;
    if (quick_cell(m)) return true;
    bool empty = false;
    const bool read = attributes(
        [&](std::string_view key, std::string_view value) {
          if (key.size() == 1) {
            if (key[0] == 'r') first(m.r, value);
            if (key[0] == 's') first(m.s, value);
            if (key[0] == 't') first(m.t, value);
          } else if (key == "vm") {
            first(m.vm, value);
          } else if (key == "cm") {
            first(m.cm, value);
          }
        },
        empty);
    if (!read) return false;
    if (empty) return true;
    for (;;) {
      skip_space();
      if (p_ >= in_.size()) return false;
      if (at("</c>")) {
        p_ += 4;
        return true;
      }
      if (at_tag("v")) {
        if (m.v) return false;  // only the first is read: left to the general reader
        p_ += 2;
        if (!attributes([](std::string_view, std::string_view) {}, empty)) return false;
        if (empty) {
          m.v = std::string_view();
        } else if (!text_to_end("</v>", m.v, cell.v_text, cell.v_owned)) {
          return false;
        }
      } else if (at_tag("f")) {
        if (m.f) return false;
        p_ += 2;
        const bool tag = attributes(
            [&](std::string_view key, std::string_view value) {
              if (key == "t") first(m.f_t, value);
              if (key == "si") first(m.f_si, value);
              if (key == "ref") first(m.f_ref, value);
            },
            empty);
        if (!tag) return false;
        if (empty) {
          m.f = std::string_view();
        } else if (!text_to_end("</f>", m.f, cell.f_text, cell.f_owned)) {
          return false;
        }
      } else if (at_tag("is")) {
        if (cell.has_is || !inline_string(cell)) return false;
      } else {
        return false;
      }
    }
  }

  // An inline string at p_: its runs are read by the general reader, from its own bytes.
  bool inline_string(ScannedCell& cell) {
    const std::size_t start = p_;
    p_ += 3;
    bool empty = false;
    if (!attributes([](std::string_view, std::string_view) {}, empty)) return false;
    if (!empty) {
      const std::size_t end = in_.find("</is>", p_);
      if (end == std::string_view::npos) return false;
      const std::string_view inside = in_.substr(p_, end - p_);
      // Nested strings, comments, sections and instructions are left to the general reader.
      if (inside.find("<is") != std::string_view::npos || inside.find("<!") != std::string_view::npos ||
          inside.find("<?") != std::string_view::npos)
        return false;
      p_ = end + 5;
    }
    bool cut_short = false;
    auto element = parse_xml(in_.substr(start, p_ - start), {}, {}, {}, &cut_short);
    if (!element || cut_short || element->name != "is") return false;
    cell.is = std::move(*element);
    cell.has_is = true;
    return true;
  }

  std::string_view in_;
  std::size_t p_ = 0;
  SheetReader& reader_;
  XmlElement row_;  // the row's attributes, as the general reader gives them
  std::vector<ScannedCell> cells_;
};

}  // namespace

SheetScan scan_sheet_rows(std::string_view text, SheetReader& reader) { return Scanner(text, reader).run(); }

}  // namespace tabulon::xlsx
