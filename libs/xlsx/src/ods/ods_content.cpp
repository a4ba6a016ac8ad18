// The content walk of an OpenDocument spreadsheet, read once as strict XML events. A row's
// cells are gathered while it is open and stored when it ends; repeats stay counts until
// then, so the limits are checked from the counts before any copy is made, and empty
// repeated rows and columns only move the cursors.

#include "ods/ods_content.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "ods/ods_names.hpp"
#include "ods/ods_values.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"
#include "workbook/reader_helpers.hpp"
#include "xml/xml_strict.hpp"

namespace tabulon::xlsx {

namespace {

constexpr std::string_view kDataOnly =
    "ODS data-only import: formulas become their saved results and will not recalculate. Source formatting, "
    "charts, images and other features are not imported. Save a new .xlsx file; ODS saving is not supported.";
constexpr std::string_view kRenamed = "Some ODS sheet names were shortened or renamed to valid, unique XLSX sheet names.";
constexpr std::string_view kLimit = "ODS expands beyond the import limit of 67108864 cells and merged ranges";

constexpr std::size_t kMaxOpen = 256;
constexpr std::size_t kMaxSheets = 1024;
constexpr std::uint64_t kColumns = 16'384;
constexpr std::uint64_t kRows = 1'048'576;
// The cells and merged ranges stored, repeats counted: as many as an .xlsx the package reader
// accepts can hold (its 1 GiB of expanded parts at 16 bytes for the shortest cell), since a
// repeat costs no bytes here. Everything else is bounded by the bytes of content.xml, as it is
// for .xlsx; a text repeated is one text its cells share.
constexpr std::uint64_t kMaxStoredEntries = 67'108'864;

XlsxError ods_reader_fault(const XlsxError& error) { return ods_xml(error.message); }
XlsxError too_large(std::string_view message) { return XlsxError::too_large(std::string(message)); }

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

struct CellAttributes {
  std::optional<std::string_view> calcext_type, office_type, columns_repeated, columns_spanned, rows_spanned;
  std::optional<std::string_view> values[5];  // in the order of kOdsValueNames
  bool has_formula = false;

  std::optional<std::string_view>* slot(CellAttribute which) {
    switch (which) {
      case CellAttribute::CalcextType: return &calcext_type;
      case CellAttribute::OfficeType: return &office_type;
      case CellAttribute::ColumnsRepeated: return &columns_repeated;
      case CellAttribute::ColumnsSpanned: return &columns_spanned;
      case CellAttribute::RowsSpanned: return &rows_spanned;
      case CellAttribute::Other:
      case CellAttribute::Formula: return nullptr;
      default: return &values[static_cast<std::size_t>(which) - static_cast<std::size_t>(CellAttribute::Value)];
    }
  }
};

struct RowEntry {
  model::Cell cell;
  std::uint32_t column = 0;
  std::uint32_t columns_repeated = 1;
  std::uint32_t columns_spanned = 1;
  std::uint32_t rows_spanned = 1;
  [[nodiscard]] bool is_merge() const { return columns_spanned >= 2 || rows_spanned >= 2; }
};

struct OdsCell {
  bool in_paragraph = false;
  std::size_t paragraph_depth = 0;
  std::string text;
  // Views of the two strings below; the cell is never moved while open, so they stay valid.
  std::optional<std::string_view> value_type;
  std::optional<std::string_view> value;
  std::string value_type_storage;
  std::string value_storage;
  std::size_t depth = 0;
  std::uint64_t paragraphs = 0;
  std::uint32_t columns_repeated = 1;
  std::uint32_t columns_spanned = 1;
  std::uint32_t rows_spanned = 1;
  bool covered = false;
  bool has_formula = false;
  bool has_content = false;
  bool pending_space = false;
};

struct OdsRow {
  std::vector<RowEntry> entries;
  std::size_t depth = 0;
  std::uint32_t rows_repeated = 1;
  std::uint32_t next_column = 0;
};

class OdsReader {
 public:
  // `reader` outlives the walk.
  explicit OdsReader(StrictXmlReader& reader) : reader_(&reader) {
    imported_.workbook.sheets.clear();
    add_warning(imported_.warnings, std::string(kDataOnly));
  }

  // Walks the events the reader has; a reader fed in slices may stop for more bytes.
  XlsxStatus read_content() {
    StrictXmlReader& reader = *reader_;
    for (;;) {
      if (sheet_ && !row_ && direct_) {
        TB_TRY_STATUS(read_rows_directly());
      }
      auto next = reader.next();
      if (!next) return std::unexpected(ods_reader_fault(next.error()));
      const StrictXmlEvent& event = *next;
      switch (event.kind) {
        case StrictXmlEventKind::Start:
        case StrictXmlEventKind::Empty: {
          if (stack_.size() >= kMaxOpen) return std::unexpected(ods_xml("XML nested too deeply"));
          const OdsElement kind = classify(event.name);
          if (stack_.empty()) {
            if (event.kind == StrictXmlEventKind::Empty)
              return std::unexpected(ods_xml("expected office:document-content with a spreadsheet"));
            if (root_seen_ || kind != OdsElement::DocumentContent)
              return std::unexpected(ods_xml("expected one office:document-content root"));
            root_seen_ = true;
          }
          attributes_ = reader.attributes();
          TB_TRY_STATUS(start_element(kind));
          if (event.kind == StrictXmlEventKind::Empty) {
            TB_TRY_STATUS(end_element());
          }
          break;
        }
        case StrictXmlEventKind::End: TB_TRY_STATUS(end_element()); break;
        case StrictXmlEventKind::Text:
          if (stack_.empty()) {
            if (!std::all_of(event.text.begin(), event.text.end(), is_xml_space))
              return std::unexpected(ods_xml("text outside the document"));
            break;
          }
          TB_TRY_STATUS(text(event.text));
          break;
        case StrictXmlEventKind::CData: TB_TRY_STATUS(text(event.text)); break;
        case StrictXmlEventKind::Reference: {
          auto cp = strict_reference(event.name);
          if (!cp) return std::unexpected(ods_reader_fault(cp.error()));
          std::string one;
          core::append_utf8(one, *cp);
          if (stack_.empty() && !is_xml_space(one[0])) return std::unexpected(ods_xml("text outside the document"));
          TB_TRY_STATUS(text(one));
          break;
        }
        case StrictXmlEventKind::Doctype: return std::unexpected(ods_xml("DOCTYPE is not supported"));
        case StrictXmlEventKind::Eof:
          if (reader.needs_bytes()) return {};
          if (!root_seen_ || !spreadsheet_seen_ || !stack_.empty())
            return std::unexpected(ods_xml("incomplete ODS document"));
          return {};
        case StrictXmlEventKind::Comment:
        case StrictXmlEventKind::Declaration:
        case StrictXmlEventKind::ProcessingInstruction: break;
      }
    }
  }

  ImportedWorkbook take() { return std::move(imported_); }

 private:
  // A document names a few elements and attributes over and over under the same prefixes:
  // what a qualified name means is looked up once while the declarations in scope stay.
  template <class Kind>
  struct NameCache {
    static constexpr std::size_t kSize = 24;
    std::array<std::pair<std::string_view, Kind>, kSize> entries{};
    std::size_t used = 0;
    std::uint64_t made_at = UINT64_MAX;

    template <class Resolve>
    Kind get(const StrictXmlReader& reader, std::string_view qualified, Resolve resolve) {
      if (made_at != reader.binding_changes()) {
        used = 0;
        made_at = reader.binding_changes();
      }
      for (std::size_t i = 0; i < used; ++i)
        if (entries[i].first == qualified) return entries[i].second;
      const Kind kind = resolve();
      if (used < kSize) entries[used++] = {qualified, kind};
      return kind;
    }
  };

  // Whether the usual prefixes are bound to their namespaces, so that the names a table body
  // is made of are known by their spelling alone.
  struct Prefixes {
    bool table = false, text = false, office = false, calcext = false;
    std::uint64_t made_at = UINT64_MAX;
  };

  const Prefixes& prefixes() {
    if (prefixes_.made_at != reader_->binding_changes()) {
      const auto bound = [&](std::string_view qualified, std::string_view ns) {
        return reader_->resolve_element(qualified).ns == ns;
      };
      prefixes_ = {bound("table:", kOdsTableNs), bound("text:", kOdsTextNs), bound("office:", kOdsOfficeNs),
                   bound("calcext:", kOdsCalcextNs), reader_->binding_changes()};
    }
    return prefixes_;
  }

  OdsElement classify(std::string_view qualified) {
    const Prefixes& bound = prefixes();
    if (bound.table) {
      if (qualified == "table:table-cell") return OdsElement::TableCell;
      if (qualified == "table:table-row") return OdsElement::TableRow;
      if (qualified == "table:covered-table-cell") return OdsElement::CoveredTableCell;
    }
    if (bound.text) {
      if (qualified == "text:p") return OdsElement::Paragraph;
      if (qualified == "text:span") return OdsElement::Inline;
      if (qualified == "text:s") return OdsElement::Space;
    }
    return elements_.get(*reader_, qualified,
                         [&] { return classify_ods_element(reader_->resolve_element(qualified)); });
  }

  CellAttribute cell_attribute(std::string_view qualified) {
    const Prefixes& bound = prefixes();
    if (bound.office) {
      if (qualified == "office:value-type") return CellAttribute::OfficeType;
      if (qualified == "office:value") return CellAttribute::Value;
      if (qualified == "office:string-value") return CellAttribute::StringValue;
      if (qualified == "office:date-value") return CellAttribute::DateValue;
      if (qualified == "office:boolean-value") return CellAttribute::BooleanValue;
    }
    if (bound.calcext && qualified == "calcext:value-type") return CellAttribute::CalcextType;
    if (bound.table) {
      if (qualified == "table:style-name") return CellAttribute::Other;
      if (qualified == "table:number-columns-repeated") return CellAttribute::ColumnsRepeated;
      if (qualified == "table:formula") return CellAttribute::Formula;
    }
    return cell_attributes_.get(*reader_, qualified,
                                [&] { return classify_cell_attribute(reader_->resolve_attribute(qualified)); });
  }

  // Whole rows read straight from the bytes in view instead of as events, for the shapes a
  // table body is commonly written in: the same calls in the same order as the event walk
  // would make. Anything else (a comment, a CDATA section, a carriage return, a namespace
  // declaration, a tag or reference the reader would refuse, a row not whole in view) leaves
  // the row to the event walk, which reads it from its start as if it had not been tried.
  XlsxStatus read_rows_directly() {
    for (std::size_t i = kTableDepth + 1; i < stack_.size(); ++i)
      if (stack_[i] != OdsElement::RowGroup) return {};
    const std::string_view in = reader_->unread();
    struct Kept {
      bool& flag;
      ~Kept() { flag = false; }
    } kept{views_stay_ = true};
    std::size_t done = 0;
    for (;;) {
      std::size_t p = done;
      while (p < in.size() && is_xml_space(in[p])) ++p;
      if (p + 1 >= in.size() || in[p] != '<') break;
      std::size_t q = p + 1;
      while (q < in.size() && !ends_xml_name(in[q])) ++q;
      if (classify(in.substr(p + 1, q - p - 1)) != OdsElement::TableRow) break;
      TB_TRY(DirectRow row, read_row_directly(in, p));
      if (row.outcome != DirectRow::Read) {
        // Rows the walk meets in every slice are left to it once they fail often.
        if (row.outcome == DirectRow::Unknown && ++direct_refusals_ > 64 && direct_refusals_ * 4 > direct_rows_)
          direct_ = false;
        break;
      }
      ++direct_rows_;
      done = row.end;
    }
    if (done > 0) reader_->skip(done);
    return {};
  }

  struct DirectRow {
    enum Outcome : std::uint8_t { Read, Short, Unknown } outcome = Read;
    std::size_t end = 0;
  };

  static bool ends_xml_name(char c) {
    return is_xml_space(c) || c == '>' || c == '/' || c == '=' || c == '<' || c == '"' || c == '\'' || c == '&';
  }

  // The attributes of the tag whose name ends at `p`, as the reader would take them, up to
  // and past its ">" or "/>"; false when the reader would take them otherwise or refuse them.
  bool direct_attributes(std::string_view in, std::size_t& p, bool& empty) {
    direct_attributes_.clear();
    const std::size_t n = in.size();
    for (;;) {
      const bool spaced = p < n && is_xml_space(in[p]);
      while (p < n && is_xml_space(in[p])) ++p;
      if (p >= n) return false;
      if (in[p] == '>') {
        ++p;
        return true;
      }
      if (in[p] == '/') {
        if (p + 1 >= n || in[p + 1] != '>') return false;
        p += 2;
        empty = true;
        return true;
      }
      if (!spaced) return false;
      const std::size_t key_start = p;
      while (p < n && !ends_xml_name(in[p])) ++p;
      const std::string_view key = in.substr(key_start, p - key_start);
      if (key.empty() || p >= n || in[p] != '=' || p + 1 >= n || (in[p + 1] != '"' && in[p + 1] != '\'')) return false;
      const char quote = in[p + 1];
      std::size_t close = p + 2;
      while (close < n && in[close] != quote && in[close] != '<') ++close;
      if (close >= n || in[close] == '<') return false;
      if (key.starts_with("xmlns") || direct_attributes_.size() >= kDirectAttributes) return false;
      for (const StrictXmlAttribute& seen : direct_attributes_)
        if (seen.name == key) return false;
      direct_attributes_.push_back({key, in.substr(p + 2, close - p - 2)});
      p = close + 1;
    }
  }

  // Character data between two tags of the row, split at its references as the reader splits it.
  XlsxResult<bool> direct_text(std::string_view chars) {
    while (!chars.empty()) {
      const std::size_t amp = chars.find('&');
      const std::string_view run = chars.substr(0, amp);
      if (!run.empty()) {
        if (run.find('\r') != std::string_view::npos || core::utf8_invalid_at(run) != std::string_view::npos) return false;
        TB_TRY_STATUS(text(run));
      }
      if (amp == std::string_view::npos) break;
      std::size_t semi = amp + 1;
      const std::size_t limit = std::min(chars.size(), amp + 66);
      while (semi < limit && chars[semi] != ';' && chars[semi] != '&' && !is_xml_space(chars[semi])) ++semi;
      if (semi >= limit || chars[semi] != ';') return false;
      auto cp = strict_reference(chars.substr(amp + 1, semi - amp - 1));
      if (!cp) return false;
      std::string one;
      core::append_utf8(one, *cp);
      TB_TRY_STATUS(text(one));
      chars.remove_prefix(semi + 1);
    }
    return true;
  }

  // Where a cell whose start tag ends at `p` ends, when all it holds is plain paragraphs
  // (without attributes, references, carriage returns or markup), which it records; else 0.
  std::size_t plain_cell_end(std::string_view in, std::size_t p, std::string_view name, bool empty) {
    plain_paragraphs_.clear();
    if (empty) return p;
    if (!prefixes().text) return 0;
    constexpr std::string_view kOpen = "<text:p>", kEmpty = "<text:p/>", kClose = "</text:p>";
    const std::string_view rest = in.substr(p);
    std::size_t at = 0;
    for (;;) {
      const std::string_view here = rest.substr(at);
      if (here.starts_with("</")) {
        if (here.size() < name.size() + 3 || here.substr(2, name.size()) != name || here[name.size() + 2] != '>') return 0;
        return p + at + name.size() + 3;
      }
      if (plain_paragraphs_.size() >= kPlainParagraphs) return 0;
      if (here.starts_with(kEmpty)) {
        plain_paragraphs_.emplace_back();
        at += kEmpty.size();
        continue;
      }
      if (!here.starts_with(kOpen)) return 0;
      const std::size_t from = at + kOpen.size();
      const void* lt = std::memchr(rest.data() + from, '<', rest.size() - from);
      if (lt == nullptr) return 0;
      const std::size_t to = static_cast<std::size_t>(static_cast<const char*>(lt) - rest.data());
      const std::string_view run = rest.substr(from, to - from);
      if (!rest.substr(to).starts_with(kClose)) return 0;
      bool plain = true;
      unsigned char high = 0;
      for (const char c : run) {
        plain &= c != '&' && c != '\r';
        high |= static_cast<unsigned char>(c);
      }
      if (!plain || (high >= 0x80 && core::utf8_invalid_at(run) != std::string_view::npos)) return 0;
      plain_paragraphs_.push_back(run);
      at = to + kClose.size();
    }
  }

  // The cell `plain_cell_end` measured, with the calls the event walk makes for it.
  XlsxStatus read_plain_cell(OdsElement kind) {
    TB_TRY_STATUS(start_element(kind));
    for (const std::string_view run : plain_paragraphs_) {
      TB_TRY_STATUS(start_paragraph());
      stack_.push_back(OdsElement::Paragraph);
      if (!run.empty()) {
        TB_TRY_STATUS(cell_text(run));
      }
      stack_.pop_back();
      cell_->in_paragraph = false;
    }
    return end_element();
  }

  // One row from its start tag at `p`, to just past its end tag.
  XlsxResult<DirectRow> read_row_directly(std::string_view in, std::size_t p) {
    const std::size_t n = in.size();
    const std::size_t outer = stack_.size();
    std::array<std::string_view, kDirectDepth> open;
    std::size_t depth = 0;
    const auto give_up = [&](DirectRow::Outcome outcome) {
      stack_.resize(outer);
      cell_.reset();
      if (row_) {
        row_->entries.clear();
        spare_entries_ = std::move(row_->entries);
        row_.reset();
      }
      return DirectRow{outcome, 0};
    };
    for (;;) {
      if (p >= n) return give_up(DirectRow::Short);
      if (in[p] != '<') {
        const void* lt = std::memchr(in.data() + p, '<', n - p);
        if (lt == nullptr) return give_up(DirectRow::Short);
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(lt) - in.data());
        TB_TRY(bool taken, direct_text(in.substr(p, end - p)));
        if (!taken) return give_up(DirectRow::Unknown);
        p = end;
        continue;
      }
      if (p + 1 >= n) return give_up(DirectRow::Short);
      if (in[p + 1] == '!' || in[p + 1] == '?') return give_up(DirectRow::Unknown);
      if (in[p + 1] == '/') {
        std::size_t q = p + 2;
        while (q < n && !ends_xml_name(in[q])) ++q;
        const std::string_view name = in.substr(p + 2, q - p - 2);
        while (q < n && is_xml_space(in[q])) ++q;
        if (q >= n) return give_up(DirectRow::Short);
        if (in[q] != '>' || open[depth - 1] != name) return give_up(DirectRow::Unknown);
        --depth;
        TB_TRY_STATUS(end_element());
        p = q + 1;
        if (depth == 0) return DirectRow{DirectRow::Read, p};
        continue;
      }
      std::size_t q = p + 1;
      while (q < n && !ends_xml_name(in[q])) ++q;
      const std::string_view name = in.substr(p + 1, q - p - 1);
      bool empty = false;
      if (!direct_attributes(in, q, empty)) return give_up(q >= n ? DirectRow::Short : DirectRow::Unknown);
      if (name.empty() || stack_.size() >= kMaxOpen || (!empty && depth >= kDirectDepth)) return give_up(DirectRow::Unknown);
      // An empty row adds no cells: too rare to be worth reading here.
      if (depth == 0 && empty) return give_up(DirectRow::Unknown);
      attributes_ = direct_attributes_;
      const OdsElement kind = classify(name);
      if (depth == 1 && (kind == OdsElement::TableCell || kind == OdsElement::CoveredTableCell)) {
        if (const std::size_t end = plain_cell_end(in, q, name, empty)) {
          TB_TRY_STATUS(read_plain_cell(kind));
          p = end;
          continue;
        }
      }
      TB_TRY_STATUS(start_element(kind));
      if (empty) {
        TB_TRY_STATUS(end_element());
      } else {
        open[depth++] = name;
      }
      p = q;
    }
  }

  bool stack_is(std::initializer_list<OdsElement> kinds) const {
    return std::equal(stack_.begin(), stack_.end(), kinds.begin(), kinds.end());
  }

  // The open cell is in a paragraph and nothing but paragraphs and inline spans stand between.
  bool in_cell_text() const {
    if (!cell_ || !cell_->in_paragraph) return false;
    for (std::size_t i = cell_->paragraph_depth; i < stack_.size(); ++i)
      if (stack_[i] != OdsElement::Paragraph && stack_[i] != OdsElement::Inline) return false;
    return true;
  }

  XlsxStatus start_element(OdsElement kind) {
    XlsxStatus status = [&]() -> XlsxStatus {
      switch (kind) {
        case OdsElement::Spreadsheet:
          if (!stack_is({OdsElement::DocumentContent, OdsElement::Body})) return {};
          if (spreadsheet_seen_) return std::unexpected(ods_xml("multiple spreadsheets in one document"));
          spreadsheet_seen_ = true;
          return {};
        case OdsElement::Table:
          if (!stack_is({OdsElement::DocumentContent, OdsElement::Body, OdsElement::Spreadsheet})) return {};
          return start_table();
        case OdsElement::TableRow: return start_row();
        case OdsElement::TableCell:
        case OdsElement::CoveredTableCell:
          if (!row_ || stack_.size() != row_->depth + 1) return {};
          return start_cell(kind == OdsElement::CoveredTableCell);
        case OdsElement::Paragraph:
          if (!cell_ || stack_.size() != cell_->depth + 1) return {};
          return start_paragraph();
        case OdsElement::Space:
        case OdsElement::Tab:
        case OdsElement::LineBreak:
          if (!in_cell_text()) return {};
          return add_spacing(kind);
        default: return {};
      }
    }();
    stack_.push_back(kind);
    return status;
  }

  XlsxStatus start_table() {
    if (imported_.workbook.sheets.size() >= kMaxSheets) return std::unexpected(too_large("ODS contains more than 1024 sheets"));
    TB_TRY(std::optional<std::string> written, find_ods_attribute(*reader_, attributes_, kOdsTableNs, "name"));
    std::string_view proposed = written ? std::string_view(*written) : std::string_view();
    while (proposed.starts_with('\'')) proposed.remove_prefix(1);
    while (proposed.ends_with('\'')) proposed.remove_suffix(1);
    std::string name = unique_sheet_name(names_, proposed, names_.size());
    if (!model::validate_sheet_name(imported_.workbook, name)) name = imported_.workbook.unused_sheet_name();
    if (!written || name != *written) add_warning(imported_.warnings, std::string(kRenamed));
    names_.push_back(name);
    sheet_.emplace(std::move(name));
    next_row_ = 0;
    return {};
  }

  XlsxStatus start_row() {
    if (!sheet_) return {};
    for (std::size_t i = kTableDepth + 1; i < stack_.size(); ++i)
      if (stack_[i] != OdsElement::RowGroup) return {};
    TB_TRY(std::optional<std::string> repeat, find_ods_attribute(*reader_, attributes_, kOdsTableNs, "number-rows-repeated"));
    TB_TRY(std::uint32_t rows, parse_ods_count(repeat, UINT32_MAX));
    row_.emplace();
    row_->entries = std::move(spare_entries_);
    row_->depth = stack_.size();
    row_->rows_repeated = rows;
    return {};
  }

  XlsxStatus start_cell(bool covered) {
    CellAttributes found;
    for (const StrictXmlAttribute& attribute : attributes_) {
      const CellAttribute which = cell_attribute(attribute.name);
      if (which == CellAttribute::Formula) found.has_formula = true;
      if (std::optional<std::string_view>* slot = found.slot(which)) *slot = attribute.raw;
    }
    // Build in place: a failure below ends the whole import.
    OdsCell& cell = cell_.emplace();
    auto expanded = [](std::optional<std::string_view> raw,
                       std::string& storage) -> XlsxResult<std::optional<std::string_view>> {
      if (!raw) return std::optional<std::string_view>();
      return unescape_ods_attribute_into(*raw, storage);
    };
    // The type and value are used when the cell ends, which may be after the slice they came
    // in is gone; a row read whole in view keeps its slice.
    auto kept = [&](std::optional<std::string_view> raw,
                    std::string& storage) -> XlsxResult<std::optional<std::string_view>> {
      TB_TRY(std::optional<std::string_view> view, expanded(raw, storage));
      if (view && !views_stay_ && view->data() != storage.data()) view = std::string_view(storage.assign(*view));
      return view;
    };
    std::string scratch;
    TB_TRY(std::optional<std::string_view> calcext_type, expanded(found.calcext_type, scratch));
    if (calcext_type == "error") {
      cell.value_type = "error";
    } else {
      TB_TRY(cell.value_type, kept(found.office_type, cell.value_type_storage));
    }
    TB_TRY(std::optional<std::string_view> columns_repeated, expanded(found.columns_repeated, scratch));
    TB_TRY(cell.columns_repeated, parse_ods_count(columns_repeated, UINT32_MAX));
    TB_TRY(std::optional<std::string_view> columns_spanned, expanded(found.columns_spanned, scratch));
    TB_TRY(cell.columns_spanned, parse_ods_count(columns_spanned, static_cast<std::uint32_t>(kColumns)));
    TB_TRY(std::optional<std::string_view> rows_spanned, expanded(found.rows_spanned, scratch));
    TB_TRY(cell.rows_spanned, parse_ods_count(rows_spanned, static_cast<std::uint32_t>(kRows)));
    const std::string_view wanted = ods_value_attribute(cell.value_type);
    for (std::size_t i = 0; i < 5; ++i) {
      if (kOdsValueNames[i] == wanted) {
        TB_TRY(cell.value, kept(found.values[i], cell.value_storage));
      }
    }
    cell.has_formula = found.has_formula;
    cell.depth = stack_.size();
    cell.covered = covered;
    return {};
  }

  XlsxStatus push_text_byte_check(std::size_t adding) const {
    if (cell_->text.size() + adding > kOdsMaxText) return std::unexpected(too_large("ODS cell text exceeds 1 MiB"));
    return {};
  }

  XlsxStatus flush_pending_space() {
    if (!cell_->pending_space) return {};
    TB_TRY_STATUS(push_text_byte_check(1));
    cell_->text.push_back(' ');
    cell_->pending_space = false;
    return {};
  }

  // The spaces a text:s element stands for: its text:c, 1 when absent.
  XlsxResult<std::uint64_t> space_count() const {
    auto written = find_ods_attribute(*reader_, attributes_, kOdsTextNs, "c");
    if (!written) return std::unexpected(std::move(written).error());
    if (!written->has_value()) return 1u;
    std::string_view digits = **written;
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::unexpected(ods_xml("cannot parse integer from empty string"));
    if (!std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; }))
      return std::unexpected(ods_xml("invalid digit found in string"));
    const auto parsed = parse_ods_u32(digits);
    if (!parsed) return std::unexpected(ods_xml("number too large to fit in target type"));
    if (*parsed > kOdsMaxText) return std::unexpected(too_large("ODS repeated spaces exceed 1 MiB"));
    return std::uint64_t{*parsed};
  }

  XlsxStatus add_spacing(OdsElement kind) {
    std::uint64_t count = 1;
    char c = kind == OdsElement::Tab ? '\t' : kind == OdsElement::LineBreak ? '\n' : ' ';
    if (kind == OdsElement::Space) {
      TB_TRY(count, space_count());
    }
    TB_TRY_STATUS(flush_pending_space());
    cell_->has_content = true;
    TB_TRY_STATUS(push_text_byte_check(count));
    cell_->text.append(count, c);
    return {};
  }

  XlsxStatus start_paragraph() {
    if (cell_->paragraphs > 0) {
      TB_TRY_STATUS(append_paragraph_break());
    }
    ++cell_->paragraphs;
    cell_->in_paragraph = true;
    cell_->paragraph_depth = stack_.size();
    cell_->has_content = cell_->pending_space = false;
    return {};
  }

  XlsxStatus append_paragraph_break() {
    if (cell_->text.size() >= kOdsMaxText) return std::unexpected(too_large("ODS cell text exceeds 1 MiB"));
    cell_->text.push_back('\n');
    return {};
  }

  // Runs of white space become one space; white space at a paragraph's ends is dropped.
  XlsxStatus text(std::string_view chars) {
    if (!in_cell_text()) return {};
    return cell_text(chars);
  }

  // A run of words each one space apart reads as itself.
  static bool single_spaced(std::string_view chars) {
    if (chars.empty() || is_xml_space(chars.front()) || is_xml_space(chars.back())) return false;
    for (std::size_t i = 1; i + 1 < chars.size(); ++i)
      if (is_xml_space(chars[i]) && (chars[i] != ' ' || chars[i + 1] == ' ')) return false;
    return true;
  }

  XlsxStatus cell_text(std::string_view chars) {
    OdsCell& cell = *cell_;
    if (single_spaced(chars)) {
      TB_TRY_STATUS(flush_pending_space());
      TB_TRY_STATUS(push_text_byte_check(chars.size()));
      cell.text.append(chars);
      cell.has_content = true;
      return {};
    }
    std::size_t i = 0;
    while (i < chars.size()) {
      const char c = chars[i];
      if (is_xml_space(c)) {
        cell.pending_space = cell.has_content;
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < chars.size() && !is_xml_space(chars[j])) ++j;
      TB_TRY_STATUS(flush_pending_space());
      TB_TRY_STATUS(push_text_byte_check(j - i));
      cell.text.append(chars.substr(i, j - i));
      cell.has_content = true;
      i = j;
    }
    return {};
  }

  XlsxStatus end_element() {
    if (stack_.empty()) return std::unexpected(ods_xml("unexpected closing element"));
    stack_.pop_back();
    const std::size_t depth = stack_.size();
    if (cell_ && cell_->in_paragraph && depth == cell_->paragraph_depth) cell_->in_paragraph = false;
    if (cell_ && depth == cell_->depth) return end_cell();
    if (row_ && depth == row_->depth) return end_row();
    if (sheet_ && depth == kTableDepth) {
      imported_.workbook.sheets.emplace_back(std::move(*sheet_));
      sheet_.reset();
    }
    return {};
  }

  XlsxStatus end_cell() {
    OdsCell& cell = *cell_;
    struct Closed {
      std::optional<OdsCell>& cell;
      ~Closed() { cell.reset(); }
    } closed{cell_};
    OdsCellInput input{cell.value_type, cell.value, cell.text, cell.paragraphs, cell.has_formula, &cell.text, &recent_texts_};
    OdsCellValue decided = ods_cell_value(input, formats_, imported_.workbook.styles, imported_.warnings);
    if (cell.covered) cell.columns_spanned = cell.rows_spanned = 1;
    if (!row_) return {};
    const std::uint64_t end = std::uint64_t{row_->next_column} + cell.columns_repeated;
    const bool merge = cell.columns_spanned >= 2 || cell.rows_spanned >= 2;
    const bool empty = decided.value.is_empty();
    if (end > kColumns) {
      if (empty && !merge) {
        row_->next_column = static_cast<std::uint32_t>(kColumns);
        return {};
      }
      return std::unexpected(too_large("ODS row exceeds worksheet width"));
    }
    if (!empty || merge) {
      RowEntry entry;
      entry.cell = model::Cell{std::move(decided.value), nullptr, decided.style};
      entry.column = row_->next_column;
      entry.columns_repeated = cell.columns_repeated;
      entry.columns_spanned = cell.columns_spanned;
      entry.rows_spanned = cell.rows_spanned;
      row_->entries.push_back(std::move(entry));
    }
    row_->next_column = static_cast<std::uint32_t>(end);
    return {};
  }

  XlsxStatus end_row() {
    OdsRow& row = *row_;
    if (!sheet_) return close_row();
    std::uint64_t end_row = std::uint64_t{next_row_} + row.rows_repeated;
    if (end_row > kRows) {
      if (!row.entries.empty()) return std::unexpected(too_large("ODS exceeds worksheet height"));
      end_row = kRows;
    }
    for (RowEntry& entry : row.entries) {
      const std::uint64_t instances = std::uint64_t{entry.columns_repeated} * row.rows_repeated;
      const bool has_value = !entry.cell.value.is_empty();
      if (has_value) stored_ = saturating_add(stored_, instances);
      if (entry.is_merge()) stored_ = saturating_add(stored_, instances);
      if (stored_ > kMaxStoredEntries) return std::unexpected(too_large(kLimit));
      const std::uint64_t last_col = std::uint64_t{entry.column} + entry.columns_repeated - 1 + entry.columns_spanned - 1;
      const std::uint64_t last_row = end_row - 1 + entry.rows_spanned;
      if (last_col > kColumns - 1 || last_row > kRows) return std::unexpected(too_large("ODS merged cell exceeds worksheet bounds"));
      if ((entry.columns_repeated >= 2 && entry.columns_spanned >= 2) || (row.rows_repeated >= 2 && entry.rows_spanned >= 2))
        return std::unexpected(XlsxError::spreadsheet("repeated ODS cells have overlapping merges"));
      if (!entry.is_merge()) continue;
      for (std::uint64_t r = next_row_; r < end_row; ++r) {
        for (std::uint64_t c = entry.column; c < std::uint64_t{entry.column} + entry.columns_repeated; ++c) {
          const auto rr = static_cast<std::uint32_t>(r);
          const auto cc = static_cast<std::uint32_t>(c);
          sheet_->merges.push_back(core::RangeRef{{rr, cc}, {rr + entry.rows_spanned - 1, cc + entry.columns_spanned - 1}});
        }
      }
    }
    // Stored in row-major order, the order the store takes at its bulk speed.
    for (std::uint64_t r = next_row_; r < end_row; ++r) {
      for (RowEntry& entry : row.entries) {
        if (entry.cell.value.is_empty()) continue;
        for (std::uint64_t c = entry.column; c < std::uint64_t{entry.column} + entry.columns_repeated; ++c)
          sheet_->cells.append(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), entry.cell);
      }
    }
    next_row_ = static_cast<std::uint32_t>(end_row);
    return close_row();
  }

  // The entry list keeps its room for the next row. A failed row ends the import, so only
  // the rows that end well come here.
  XlsxStatus close_row() {
    row_->entries.clear();
    spare_entries_ = std::move(row_->entries);
    row_.reset();
    return {};
  }

  static constexpr std::size_t kTableDepth = 3;
  static constexpr std::size_t kDirectDepth = 32;
  static constexpr std::size_t kDirectAttributes = 64;
  static constexpr std::size_t kPlainParagraphs = 16;

  ImportedWorkbook imported_;
  StrictXmlReader* reader_;
  std::vector<OdsElement> stack_;
  bool root_seen_ = false;
  bool spreadsheet_seen_ = false;
  std::vector<std::string> names_;
  std::optional<model::Sheet> sheet_;
  std::uint32_t next_row_ = 0;
  std::optional<OdsRow> row_;
  std::vector<RowEntry> spare_entries_;  // the last row's list, emptied, for its room
  std::optional<OdsCell> cell_;
  OdsFormatStyles formats_;
  OdsRecentTexts recent_texts_;
  std::uint64_t stored_ = 0;  // cells and merged ranges, repeats counted
  NameCache<OdsElement> elements_;
  NameCache<CellAttribute> cell_attributes_;
  Prefixes prefixes_;
  // The attributes of the element being started, as the reader or the direct row read has them.
  std::span<const StrictXmlAttribute> attributes_;
  std::vector<StrictXmlAttribute> direct_attributes_;
  std::vector<std::string_view> plain_paragraphs_;
  bool views_stay_ = false;  // reading a row whole in view: attribute views outlive the cell
  bool direct_ = true;
  std::uint64_t direct_rows_ = 0, direct_refusals_ = 0;
};

}  // namespace

struct OdsContentReader::State {
  virtual ~State() = default;
};

namespace {

struct SliceWalk final : OdsContentReader::State {
  StrictXmlReader xml;
  OdsReader reader{xml};
};

}  // namespace

XlsxResult<ImportedWorkbook> read_ods_content(std::string_view content) {
  StrictXmlReader xml(content);
  OdsReader reader(xml);
  TB_TRY_STATUS(reader.read_content());
  return reader.take();
}

OdsContentReader::OdsContentReader() : state_(std::make_unique<SliceWalk>()) {}
OdsContentReader::~OdsContentReader() = default;

XlsxStatus OdsContentReader::feed(std::string_view slice) {
  auto& walk = static_cast<SliceWalk&>(*state_);
  walk.xml.feed(slice);
  return walk.reader.read_content();
}

XlsxResult<ImportedWorkbook> OdsContentReader::finish() {
  auto& walk = static_cast<SliceWalk&>(*state_);
  walk.xml.finish();
  TB_TRY_STATUS(walk.reader.read_content());
  return walk.reader.take();
}

}  // namespace tabulon::xlsx
