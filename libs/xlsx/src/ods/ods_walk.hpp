// The reader of an OpenDocument spreadsheet's content, read once as strict XML events. A
// row's cells are gathered while it is open and stored when it ends; repeats stay counts until
// then, so the limits are checked from the counts before any copy is made, and empty repeated
// rows and columns only move the cursors. Its steps are defined by what they read:
// ods_content.cpp the event walk, ods_direct_rows.cpp the rows read straight from the bytes
// (and the pieces read on several threads), ods_cells.cpp a cell's attributes and text,
// ods_rows.cpp the rows stored into the sheet.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ods/ods_content.hpp"
#include "ods/ods_names.hpp"
#include "ods/ods_values.hpp"
#include "tabulon/core/threads.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"
#include "workbook/reader_helpers.hpp"
#include "xml/xml_strict.hpp"
#include "xml/xml_bytes.hpp"

namespace tabulon::xlsx::ods_walk {

inline constexpr std::string_view kDataOnly =
    "ODS data-only import: formulas become their saved results and will not recalculate. Source formatting, "
    "charts, images and other features are not imported. Save a new .xlsx file; ODS saving is not supported.";
inline constexpr std::string_view kRenamed = "Some ODS sheet names were shortened or renamed to valid, unique XLSX sheet names.";
inline constexpr std::string_view kLimit = "ODS expands beyond the import limit of 67108864 cells and merged ranges";

inline constexpr std::size_t kMaxOpen = 256;
inline constexpr std::size_t kMaxSheets = 1024;
inline constexpr std::uint64_t kColumns = 16'384;
inline constexpr std::uint64_t kRows = 1'048'576;
// The cells and merged ranges stored, repeats counted: as many as an .xlsx the package reader
// accepts can hold (its 1 GiB of expanded parts at 16 bytes for the shortest cell), since a
// repeat costs no bytes here. Everything else is bounded by the bytes of content.xml, as it is
// for .xlsx; a text repeated is one text its cells share.
inline constexpr std::uint64_t kMaxStoredEntries = 67'108'864;

inline XlsxError ods_reader_fault(const XlsxError& error) { return ods_xml(error.message); }
inline XlsxError too_large(std::string_view message) { return XlsxError::too_large(std::string(message)); }

using xml::is_space;

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// Whether `s` is spelled `literal`: a compare of known length in words, the last one
// overlapping the one before (the compiler called memcmp for the longer names).
template <std::size_t N>
bool spelled(std::string_view s, const char (&literal)[N]) {
  constexpr std::size_t kLength = N - 1;
  if (s.size() != kLength) return false;
  if constexpr (kLength < 8) {
    return std::memcmp(s.data(), literal, kLength) == 0;
  } else {
    const auto word = [](const char* at) {
      std::uint64_t w;
      std::memcpy(&w, at, sizeof w);
      return w;
    };
    std::uint64_t differ = word(s.data() + kLength - 8) ^ word(literal + kLength - 8);
    for (std::size_t i = 0; i + 8 < kLength; i += 8) differ |= word(s.data() + i) ^ word(literal + i);
    return differ == 0;
  }
}

// Whether the `count` bytes at `a` and `b` are the same, compared in words: the names of a
// table body are mostly longer than a word and shorter than the call of memcmp is worth.
inline bool same_bytes(const char* a, const char* b, std::size_t count) {
  if (count < 8) return std::memcmp(a, b, count) == 0;
  const auto word = [](const char* at) {
    std::uint64_t w;
    std::memcpy(&w, at, sizeof w);
    return w;
  };
  std::uint64_t differ = word(a + count - 8) ^ word(b + count - 8);
  for (std::size_t i = 0; i + 8 < count; i += 8) differ |= word(a + i) ^ word(b + i);
  return differ == 0;
}

// Whether the name `literal` ends before the byte at `at + N - 1` in the `left` bytes from
// `at`, that byte being `after`: a name read whole by its spelling, which a read byte by
// byte to its first name-ending byte would find too.
template <std::size_t N>
bool name_here(const char* at, std::size_t left, const char (&literal)[N], char after) {
  return left > N - 1 && at[N - 1] == after && spelled(std::string_view(at, N - 1), literal);
}

// The `count` bytes of `in` at `at`, which the caller has checked are there: without the
// check and the throw of `substr`, in the loops that read every tag.
inline std::string_view bytes_at(std::string_view in, std::size_t at, std::size_t count) { return {in.data() + at, count}; }

// The values of a cell start's attributes as written, by kind; only those marked present
// are set, so that a cell start costs no clearing of the absent ones.
struct CellAttributes {
  static constexpr std::size_t kKinds = static_cast<std::size_t>(CellAttribute::BooleanValue) + 1;
  // Left unmade (a view would clear itself): only the present ones are read.
  struct Raw {
    const char* data;
    std::size_t size;
  };
  Raw raw[kKinds];
  std::uint16_t present = 0;

  void set(CellAttribute which, std::string_view value) {
    raw[static_cast<std::size_t>(which)] = {value.data(), value.size()};
    present |= static_cast<std::uint16_t>(1u << static_cast<unsigned>(which));
  }
  [[nodiscard]] bool has(CellAttribute which) const {
    return (present >> static_cast<unsigned>(which) & 1u) != 0;
  }
  [[nodiscard]] std::optional<std::string_view> get(CellAttribute which) const {
    if (!has(which)) return std::nullopt;
    const Raw& value = raw[static_cast<std::size_t>(which)];
    return std::string_view(value.data, value.size);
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
  // The text is these bytes of the row in view, not `text`: a cell of one plain paragraph
  // read whole, whose text need not be copied to be read.
  std::optional<std::string_view> text_in_view;
  std::uint64_t paragraphs = 0;
  std::uint32_t columns_repeated = 1;
  std::uint32_t columns_spanned = 1;
  std::uint32_t rows_spanned = 1;
  bool covered = false;
  bool has_formula = false;
  bool has_content = false;
  bool pending_space = false;

  // As made, but for the room of the strings.
  void clear() noexcept {
    in_paragraph = false;
    paragraph_depth = 0;
    text.clear();
    value_type.reset();
    value.reset();
    text_in_view.reset();
    depth = 0;
    paragraphs = 0;
    columns_repeated = columns_spanned = rows_spanned = 1;
    covered = has_formula = has_content = pending_space = false;
  }
};

// The open cell, kept from one cell to the next so that opening one clears its fields
// instead of building them anew.
class OpenCell {
 public:
  explicit operator bool() const noexcept { return open_; }
  OdsCell* operator->() noexcept { return &cell_; }
  const OdsCell* operator->() const noexcept { return &cell_; }
  OdsCell& operator*() noexcept { return cell_; }
  void reset() noexcept { open_ = false; }
  OdsCell& emplace() noexcept {
    cell_.clear();
    open_ = true;
    return cell_;
  }

 private:
  OdsCell cell_;
  bool open_ = false;
};

struct OdsRow {
  // In a piece, the entries of its rows before this one come first.
  std::vector<RowEntry> entries;
  std::size_t first = 0;  // the row's first entry
  std::size_t depth = 0;
  std::uint32_t rows_repeated = 1;
  std::uint32_t next_column = 0;
};

class OdsReader {
  // A row a piece read, kept for the reader that stores it. Its entries are a run of the
  // piece's one list, not a list of their own: a block made on one thread per row and freed
  // on another cost more than the row's whole read.
  struct PieceRow {
    std::uint32_t rows_repeated;
    std::size_t begin = 0, end = 0;  // of the piece's entries
    std::uint64_t cells = 0;         // the values it stores, repeats counted
    bool merged = false;             // an entry is merged
    std::span<RowEntry> entries;     // set once the piece's entries have left it for the store
  };

 public:
  // `reader` outlives the walk.
  OdsReader(StrictXmlReader& reader, const OdsWalkOptions& options)
      : reader_(&reader), threads_(options.threads), direct_(options.direct), throw_at_piece_(options.throw_at_piece) {
    imported_.workbook.sheets.clear();
    add_warning(imported_.warnings, std::string(kDataOnly));
  }

  // A reader of one piece of a table body, for another thread: it starts between rows where
  // `main` stands, knows names only by the prefixes `main` has bound, and keeps the rows it
  // reads for `main` to store. It reads nothing of `main`'s while it runs, and `main` changes
  // nothing meanwhile.
  struct PieceOf {
    const OdsReader& main;
  };
  explicit OdsReader(PieceOf of)
      : reader_(of.main.reader_), stack_(of.main.stack_), formats_(of.main.formats_), prefixes_(of.main.prefixes_),
        piece_(true) {
    imported_.workbook.sheets.clear();
    imported_.workbook.styles = of.main.imported_.workbook.styles;
    imported_.warnings = of.main.imported_.warnings;
    warnings_before_ = imported_.warnings.size();
    views_stay_ = true;
  }

  // The piece reader again where `main` stands, for a round after the one it read in: as
  // `PieceOf` makes it, but for its recent texts and the room of its lists. Its rows' entries
  // go into `entries`, emptied first (a list of rows stored, whose room is already there).
  void restart_piece(const OdsReader& main, std::vector<RowEntry> entries);

  // Walks the events the reader has; a reader fed in slices may stop for more bytes.
  XlsxStatus read_content();

  // `job` runs on the pool beside the next round of pieces, if one comes before the next
  // call; whatever is left of an earlier one runs here first.
  void run_beside(const std::function<void()>* job) {
    if (const std::function<void()>* left = std::exchange(beside_, job)) (*left)();
  }

  ImportedWorkbook take() {
    if (pool_ && !piece_readers_.empty())
      pool_->run_each(piece_readers_.size(), [&](std::size_t i) { piece_readers_[i].reset(); });
    piece_readers_.clear();
    if (pool_ && !spent_entries_.empty())
      pool_->run_each(spent_entries_.size(), [&](std::size_t i) { std::vector<RowEntry>().swap(spent_entries_[i]); });
    spent_entries_.clear();
    return std::move(imported_);
  }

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

  // Asked at every tag and attribute: the check stays inline, the rare update does not.
  const Prefixes& prefixes() {
    if (!piece_ && prefixes_.made_at != reader_->binding_changes()) update_prefixes();
    return prefixes_;
  }
  [[gnu::noinline]] void update_prefixes();

  OdsElement classify(std::string_view qualified) {
    const Prefixes& bound = prefixes();
    if (bound.table) {
      if (spelled(qualified, "table:table-cell")) return OdsElement::TableCell;
      if (spelled(qualified, "table:table-row")) return OdsElement::TableRow;
      if (spelled(qualified, "table:covered-table-cell")) return OdsElement::CoveredTableCell;
    }
    if (bound.text) {
      if (spelled(qualified, "text:p")) return OdsElement::Paragraph;
      if (spelled(qualified, "text:span")) return OdsElement::Inline;
      if (spelled(qualified, "text:s")) return OdsElement::Space;
    }
    if (piece_) {
      const std::optional<ResolvedName> name = piece_name(qualified, false);
      if (!name) refused_ = true;
      return name ? classify_ods_element(*name) : OdsElement::Other;
    }
    return elements_.get(*reader_, qualified,
                         [&] { return classify_ods_element(reader_->resolve_element(qualified)); });
  }

  // A name as the prefixes a piece knows resolve it; none when they cannot.
  std::optional<ResolvedName> piece_name(std::string_view qualified, bool attribute) const {
    const std::size_t colon = qualified.find(':');
    if (colon == std::string_view::npos) {
      if (attribute) return ResolvedName{std::nullopt, qualified};
      return std::nullopt;
    }
    const std::string_view prefix = qualified.substr(0, colon), local = qualified.substr(colon + 1);
    if (prefix == "table" && prefixes_.table) return ResolvedName{kOdsTableNs, local};
    if (prefix == "text" && prefixes_.text) return ResolvedName{kOdsTextNs, local};
    if (prefix == "office" && prefixes_.office) return ResolvedName{kOdsOfficeNs, local};
    if (prefix == "calcext" && prefixes_.calcext) return ResolvedName{kOdsCalcextNs, local};
    return std::nullopt;
  }

  // The value of the element's last attribute of that name, expanded, as `find_ods_attribute`
  // has it.
  XlsxResult<std::optional<std::string>> find_attribute(std::string_view ns, std::string_view local) const;

  CellAttribute cell_attribute(std::string_view qualified) {
    const Prefixes& bound = prefixes();
    if (bound.office) {
      if (spelled(qualified, "office:value-type")) return CellAttribute::OfficeType;
      if (spelled(qualified, "office:value")) return CellAttribute::Value;
      if (spelled(qualified, "office:string-value")) return CellAttribute::StringValue;
      if (spelled(qualified, "office:date-value")) return CellAttribute::DateValue;
      if (spelled(qualified, "office:boolean-value")) return CellAttribute::BooleanValue;
    }
    if (bound.calcext && spelled(qualified, "calcext:value-type")) return CellAttribute::CalcextType;
    if (bound.table) {
      if (spelled(qualified, "table:style-name")) return CellAttribute::Other;
      if (spelled(qualified, "table:number-columns-repeated")) return CellAttribute::ColumnsRepeated;
      if (spelled(qualified, "table:formula")) return CellAttribute::Formula;
    }
    if (piece_) {
      const std::optional<ResolvedName> name = piece_name(qualified, true);
      if (!name) refused_ = true;
      return name ? classify_cell_attribute(*name) : CellAttribute::Other;
    }
    return cell_attributes_.get(*reader_, qualified,
                                [&] { return classify_cell_attribute(reader_->resolve_attribute(qualified)); });
  }

  // Whole rows read straight from the bytes in view instead of as events, for the shapes a
  // table body is commonly written in: the same calls in the same order as the event walk
  // would make. Anything else (a comment, a CDATA section, a carriage return, a namespace
  // declaration, a tag or reference the reader would refuse, a row not whole in view) leaves
  // the row to the event walk, which reads it from its start as if it had not been tried.
  XlsxStatus read_rows_directly();

  // Where a row start tag of the usual spelling begins at or after `from`; npos when none does.
  static std::size_t next_row_tag(std::string_view in, std::size_t from);

  // The rows of one piece, from `begin` until one ends at `bound` or past it, or until a row
  // the direct read leaves to the walk: the walk's faults are found again by the walk.
  void read_piece(std::string_view in, std::size_t begin, std::size_t bound);

  // The bytes in view from their start, cut at row start tags into pieces read at once on
  // several threads, then stored here in order. A piece counts only when the one before it
  // ended exactly where it begins, which proves it began between rows; the first piece that
  // does not end where the next begins ends the run, and the rows after it are read here.
  // Returns how far the rows stored reach.
  XlsxResult<std::size_t> read_pieces(std::string_view in);

  struct DirectRow {
    enum Outcome : std::uint8_t { Read, Short, Unknown } outcome = Read;
    std::size_t end = 0;
  };

  // The bytes that end a name for the reader.
  static bool ends_xml_name(char c) { return xml::ends_strict_name(c); }

  // The attributes of the tag whose name ends at `p`, as the reader would take them, up to
  // and past its ">" or "/>"; false when the reader would take them otherwise or refuse them.
  bool direct_attributes(std::string_view in, std::size_t& p, bool& empty);

  // Character data between two tags of the row, split at its references as the reader splits it.
  XlsxResult<bool> direct_text(std::string_view chars);

  // Where a cell whose start tag ends at `p` ends, when all it holds is plain paragraphs
  // (without attributes, references, carriage returns or markup), which it records; else 0.
  std::size_t plain_cell_end(std::string_view in, std::size_t p, std::string_view name, bool empty);

  // The cell `plain_cell_end` measured, with the calls the event walk makes for it.
  XlsxStatus read_plain_cell(OdsElement kind);

  // One row from its start tag at `p`, to just past its end tag.
  XlsxResult<DirectRow> read_row_directly(std::string_view in, std::size_t p);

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

  XlsxStatus start_element(OdsElement kind);

  XlsxStatus start_table();

  XlsxStatus start_row();

  XlsxStatus start_cell(bool covered);

  XlsxStatus push_text_byte_check(std::size_t adding) const;

  XlsxStatus flush_pending_space();

  // The spaces a text:s element stands for: its text:c, 1 when absent.
  XlsxResult<std::uint64_t> space_count() const;

  XlsxStatus add_spacing(OdsElement kind);

  XlsxStatus start_paragraph();

  XlsxStatus append_paragraph_break();

  // Runs of white space become one space; white space at a paragraph's ends is dropped.
  XlsxStatus text(std::string_view chars);

  // A run of words each one space apart reads as itself.
  static bool single_spaced(std::string_view chars) {
    if (chars.empty() || is_space(chars.front()) || is_space(chars.back())) return false;
    for (std::size_t i = 1; i + 1 < chars.size(); ++i)
      if (is_space(chars[i]) && (chars[i] != ' ' || chars[i + 1] == ' ')) return false;
    return true;
  }

  XlsxStatus cell_text(std::string_view chars);

  XlsxStatus end_element();

  XlsxStatus end_cell();

  XlsxStatus end_row();

  // A row's cells over rows [first, end), in row-major order, the order the store takes at
  // its bulk speed. The last copy of each entry takes its cell over.
  static void store_cells(model::CellStore& cells, std::uint64_t first, std::uint64_t end,
                          std::span<RowEntry> entries);

  // One row as `end_row` stores it.
  XlsxStatus end_kept_row(PieceRow& kept);

  // The rows of the whole pieces of a round, in order. Where none is merged and all stay
  // within the sheet and the limit, the bands past the one the sheet ends in are left to store
  // jobs, each a run of whole bands into a store of its own, run on the pool beside the next
  // round's pieces (of this slice or the next) and joined in order as the .xlsx pieces are
  // (`join_stores`) before anything else is stored in the sheet or it ends; the rows of the
  // band the sheet ends in, and rows of any other kind, are stored here one by one once the
  // jobs before have joined.
  XlsxStatus store_piece_rows(std::span<OdsReader* const> pieces);

  // One store job's rows into its store.
  void run_store(std::size_t job);

  // The store jobs left by the last round, run now unless they ran beside the pieces, joined
  // to the sheet in order.
  XlsxStatus join_stores();

  // A piece's row, kept as it ends for the reader that stores it.
  XlsxStatus keep_row();

  // The entry list keeps its room for the next row. A failed row ends the import, so only
  // the rows that end well come here.
  XlsxStatus close_row();

  // The row ends without its entries: the list goes back for the next row, holding in a
  // piece those of the rows before.
  void drop_row() {
    std::vector<RowEntry>& entries = row_->entries;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(row_->first), entries.end());
    (piece_ ? piece_entries_ : spare_entries_) = std::move(entries);
    row_.reset();
  }

  struct Placed {
    PieceRow* row;
    std::uint64_t first;
    std::uint64_t cells;  // repeats counted
  };
  // A line of its own each: jobs beside each other would write to one line at every cell.
  struct alignas(64) StoreJob {
    std::size_t begin, end;  // of `Stores::placed`
    std::uint64_t cells;
    model::CellStore store;
  };
  struct Stores {
    std::vector<std::vector<PieceRow>> rows;  // taken from their pieces, a piece's to a list
    std::vector<std::vector<RowEntry>> entries;  // the entries of those rows, likewise
    std::vector<Placed> placed;
    std::vector<StoreJob> jobs;
    bool ran = false;  // the jobs ran beside the pieces; they are left to join
  };

  static constexpr std::size_t kTableDepth = 3;
  static constexpr std::size_t kDirectDepth = 32;
  static constexpr std::size_t kDirectAttributes = 64;
  static constexpr std::size_t kPlainParagraphs = 16;
  static constexpr std::size_t kPieceBytes = 64 * 1024;
  static constexpr std::size_t kShortRowWait = 64 * 1024;  // the longest cut row left for the next slice
  static constexpr std::size_t kMostPieces = 64;
  static constexpr std::uint64_t kPieceWaste = 8 * 1024 * 1024;
  static constexpr std::uint64_t kJobCells = 512;  // the least a store job takes
  static constexpr std::uint64_t kStoreBytesPerCell = 48;  // about what a band holds a cell in
  static constexpr std::size_t kStoreRoom = std::size_t{4} << 20;  // given a thread's arena at once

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
  OpenCell cell_;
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
  // A piece read on another thread: the rows it kept, where it stopped, and whether it met a
  // name its prefixes cannot settle.
  bool piece_ = false;
  mutable bool refused_ = false;
  std::vector<PieceRow> piece_rows_;
  std::vector<RowEntry> piece_entries_;  // of all its rows, in order; the open row's hold them
  std::size_t piece_end_ = 0;
  std::size_t warnings_before_ = 0;
  // The process's pool, leased when a view is first cut into pieces and kept for the walk,
  // so that the pieces of each slice start without new threads.
  std::unique_ptr<core::PoolLease> pool_;
  // Rows of the last round's pieces waiting for their store jobs, which read them.
  Stores stores_;
  std::vector<std::unique_ptr<OdsReader>> piece_readers_;  // one a piece of a round, kept for the next
  std::vector<std::vector<RowEntry>> spent_entries_;  // the entries of rows stored, to be freed likewise
  const std::function<void()>* beside_ = nullptr;  // the caller's work for the next round, not run yet
  std::uint64_t piece_use_ = 0, piece_waste_ = 0;  // bytes of pieces stored, and read for nothing
  std::uint64_t pieces_resume_at_ = 0;             // rows read directly before pieces are cut again
  bool views_stay_ = false;  // reading a row whole in view: attribute views outlive the cell
  unsigned threads_ = 0;  // the threads pieces may use; 0 until first asked of the machine
  bool direct_ = true;
  std::uint64_t direct_rows_ = 0, direct_refusals_ = 0;
  // The direct read stopped at a row the bytes in view cut short, and waits for the next
  // slice; it waited once already when as many rows had been read.
  bool wait_for_row_ = false, waited_for_row_ = false;
  std::uint64_t waited_at_rows_ = 0;
  std::size_t throw_at_piece_ = 0;
  // Tells one walk's store jobs from another's on a thread (`run_store`'s room).
  std::uint64_t walk_id_ = next_walk_id();
  static std::uint64_t next_walk_id() {
    static std::atomic<std::uint64_t> walks{0};
    return walks.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  std::atomic<std::size_t> pieces_begun_{0};  // counted only for `throw_at_piece_`
};

}  // namespace tabulon::xlsx::ods_walk
