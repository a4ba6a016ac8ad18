// The content walk of an OpenDocument spreadsheet, read once as strict XML events. A row's
// cells are gathered while it is open and stored when it ends; repeats stay counts until
// then, so the limits are checked from the counts before any copy is made, and empty
// repeated rows and columns only move the cursors.

#include "ods/ods_content.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "ods/ods_names.hpp"
#include "ods/ods_values.hpp"
#include "tabulon/core/idle_threads.hpp"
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

// Whether `s` is spelled `literal`: a compare of known length, which the compiler inlines.
template <std::size_t N>
bool spelled(std::string_view s, const char (&literal)[N]) {
  return s.size() == N - 1 && std::memcmp(s.data(), literal, N - 1) == 0;
}

// The `count` bytes of `in` at `at`, which the caller has checked are there: without the
// check and the throw of `substr`, in the loops that read every tag.
std::string_view bytes_at(std::string_view in, std::size_t at, std::size_t count) { return {in.data() + at, count}; }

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
  std::vector<RowEntry> entries;
  std::size_t depth = 0;
  std::uint32_t rows_repeated = 1;
  std::uint32_t next_column = 0;
};

// Threads kept for a whole walk, so that the pieces of each slice start without new ones.
class PiecePool {
 public:
  // Fewer helpers when the system refuses more threads.
  explicit PiecePool(unsigned helpers) {
    threads_.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i) {
      try {
        threads_.emplace_back([this] { help(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }
  PiecePool(const PiecePool&) = delete;
  PiecePool& operator=(const PiecePool&) = delete;
  ~PiecePool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
  }

  // Runs `job` for each number below `count`, on the helpers and the caller; returns once
  // every one has ended. The first exception a job throws (out of memory) is thrown here,
  // once all have ended; the jobs not yet begun then are passed over.
  void run(std::size_t count, const std::function<void(std::size_t)>& job) {
    {
      std::lock_guard lock(mutex_);
      job_ = &job;
      count_ = count;
      next_ = finished_ = 0;
      failure_ = nullptr;
      ++round_;
    }
    wake_.notify_all();
    take(round_);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return finished_ == count_; });
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

 private:
  // Jobs of the round `seen`, claimed one at a time until none is left.
  void take(std::uint64_t seen) {
    for (;;) {
      const std::function<void(std::size_t)>* job = nullptr;
      std::size_t i = 0;
      {
        std::lock_guard lock(mutex_);
        if (round_ != seen || next_ >= count_) return;
        i = next_++;
        if (!failure_) job = job_;
      }
      // An exception must not leave a helper, which would end the program.
      std::exception_ptr failure;
      if (job) {
        try {
          (*job)(i);
        } catch (...) {
          failure = std::current_exception();
        }
      }
      std::lock_guard lock(mutex_);
      if (failure && !failure_) failure_ = std::move(failure);
      if (++finished_ == count_) done_.notify_one();
    }
  }

  void help() {
    std::uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || round_ != seen; });
        if (stop_) return;
        seen = round_;
      }
      take(seen);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(std::size_t)>* job_ = nullptr;
  std::size_t count_ = 0, next_ = 0, finished_ = 0;
  std::exception_ptr failure_;  // the round's first
  std::uint64_t round_ = 0;
  bool stop_ = false;
  std::vector<std::jthread> threads_;  // last: they end before what they use goes
};

class OdsReader {
  // A row a piece read, kept for the reader that stores it.
  struct PieceRow {
    std::uint32_t rows_repeated;
    std::vector<RowEntry> entries;
    std::uint64_t cells = 0;  // the values it stores, repeats counted
    bool merged = false;      // an entry is merged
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

  // Asked at every tag and attribute: the check stays inline, the rare update does not.
  const Prefixes& prefixes() {
    if (!piece_ && prefixes_.made_at != reader_->binding_changes()) update_prefixes();
    return prefixes_;
  }
  [[gnu::noinline]] void update_prefixes() {
    const auto bound = [&](std::string_view qualified, std::string_view ns) {
      return reader_->resolve_element(qualified).ns == ns;
    };
    prefixes_ = {bound("table:", kOdsTableNs), bound("text:", kOdsTextNs), bound("office:", kOdsOfficeNs),
                 bound("calcext:", kOdsCalcextNs), reader_->binding_changes()};
  }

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
  XlsxResult<std::optional<std::string>> find_attribute(std::string_view ns, std::string_view local) const {
    if (!piece_) return find_ods_attribute(*reader_, attributes_, ns, local);
    std::optional<std::string> found;
    for (const StrictXmlAttribute& attribute : attributes_) {
      const std::optional<ResolvedName> name = piece_name(attribute.name, true);
      if (!name) {
        refused_ = true;
        return found;
      }
      if (!name->ns || name->local != local || *name->ns != ns) continue;
      TB_TRY(found, unescape_ods_attribute(attribute.raw));
    }
    return found;
  }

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
  XlsxStatus read_rows_directly() {
    for (std::size_t i = kTableDepth + 1; i < stack_.size(); ++i)
      if (stack_[i] != OdsElement::RowGroup) return {};
    const std::string_view in = reader_->unread();
    struct Kept {
      bool& flag;
      ~Kept() { flag = false; }
    } kept{views_stay_ = true};
    std::size_t done = 0;
    // Pieces are cut only where rows begin: the first one, read from here, would end at once
    // at anything else, and every piece after it would have been read for nothing.
    if (in.size() >= 2 * kPieceBytes && prefixes().table &&
        next_row_tag(in, 0) == static_cast<std::size_t>(std::find_if_not(in.begin(), in.end(), is_xml_space) - in.begin())) {
      TB_TRY(done, read_pieces(in));
    }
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

  // Where a row start tag of the usual spelling begins at or after `from`; npos when none does.
  static std::size_t next_row_tag(std::string_view in, std::size_t from) {
    constexpr std::string_view kRowTag = "<table:table-row";
    for (std::size_t at = in.find(kRowTag, from); at != std::string_view::npos; at = in.find(kRowTag, at + 1))
      if (at + kRowTag.size() < in.size() && ends_xml_name(in[at + kRowTag.size()])) return at;
    return std::string_view::npos;
  }

  // The rows of one piece, from `begin` until one ends at `bound` or past it, or until a row
  // the direct read leaves to the walk: the walk's faults are found again by the walk.
  void read_piece(std::string_view in, std::size_t begin, std::size_t bound) {
    std::size_t p = begin;
    piece_end_ = begin;
    while (p < bound) {
      while (p < in.size() && is_xml_space(in[p])) ++p;
      if (p + 1 >= in.size() || in[p] != '<') return;
      std::size_t q = p + 1;
      while (q < in.size() && !ends_xml_name(in[q])) ++q;
      if (classify(in.substr(p + 1, q - p - 1)) != OdsElement::TableRow || refused_) return;
      auto row = read_row_directly(in, p);
      if (!row || row->outcome != DirectRow::Read) return;
      p = piece_end_ = row->end;
    }
  }

  // The bytes in view from their start, cut at row start tags into pieces read at once on
  // several threads, then stored here in order. A piece counts only when the one before it
  // ended exactly where it begins, which proves it began between rows; the first piece that
  // does not end where the next begins ends the run, and the rows after it are read here.
  // Returns how far the rows stored reach.
  XlsxResult<std::size_t> read_pieces(std::string_view in) {
    if (threads_ == 0) threads_ = core::idle_threads();
    const unsigned threads = std::min(kMostThreads, threads_);
    std::size_t at = 0;
    // Pieces read for nothing, past a row they leave to the walk, cost at most what they
    // saved, and a little more; the rows they read are read here before pieces are cut again.
    while (threads >= 2 && in.size() - at >= 2 * kPieceBytes && piece_waste_ <= piece_use_ + kPieceWaste &&
           direct_rows_ >= pieces_resume_at_) {
      const std::size_t begin = at, pieces = std::min(kMostPieces, (in.size() - at) / kPieceBytes);
      std::vector<std::size_t> cuts{begin};
      for (std::size_t i = 1; i < pieces; ++i) {
        const std::size_t cut = next_row_tag(in, begin + i * kPieceBytes);
        if (cut == std::string_view::npos) break;
        if (cut > cuts.back()) cuts.push_back(cut);
      }
      // The last piece of the view reads to its end; of a longer view, to the round's.
      const std::size_t round_end = pieces == kMostPieces ? begin + pieces * kPieceBytes : in.size();
      std::vector<std::unique_ptr<OdsReader>> readers(cuts.size());
      if (!pool_) pool_ = std::make_unique<PiecePool>(threads - 1);
      pool_->run(cuts.size(), [&](std::size_t i) {
        if (throw_at_piece_ != 0 && pieces_begun_.fetch_add(1, std::memory_order_relaxed) + 1 == throw_at_piece_)
          throw std::bad_alloc();
        readers[i] = std::make_unique<OdsReader>(PieceOf{*this});
        readers[i]->read_piece(in, cuts[i], i + 1 < cuts.size() ? cuts[i + 1] : std::max(round_end, cuts[i] + 1));
      });
      bool whole = true;
      std::uint64_t wasted_rows = 0;
      std::vector<OdsReader*> taken;
      for (std::size_t i = 0; i < cuts.size(); ++i) {
        OdsReader& piece = *readers[i];
        if (!whole || cuts[i] != at || piece.formats_.size() != formats_.size()) {
          whole = false;
          piece_waste_ += piece.piece_end_ - cuts[i];
          wasted_rows += piece.piece_rows_.size();
          continue;
        }
        taken.push_back(&piece);
        direct_rows_ += piece.piece_rows_.size();
        for (std::size_t w = piece.warnings_before_; w < piece.imported_.warnings.size(); ++w)
          add_warning(imported_.warnings, piece.imported_.warnings[w]);
        at = piece.piece_end_;
      }
      TB_TRY_STATUS(store_piece_rows(taken));
      // Freed on the pool too: what a piece read is many small blocks.
      pool_->run(readers.size(), [&](std::size_t i) { readers[i].reset(); });
      piece_use_ += at - begin;
      if (!whole) pieces_resume_at_ = direct_rows_ + wasted_rows;
      if (!whole || at == begin) break;
    }
    return at;
  }

  struct DirectRow {
    enum Outcome : std::uint8_t { Read, Short, Unknown } outcome = Read;
    std::size_t end = 0;
  };

  // The bytes that end a name for the reader.
  static constexpr std::array<bool, 256> kNameEnd = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {' ', '\t', '\n', '\r', '>', '/', '=', '<', '"', '\'', '&'}) table[c] = true;
    return table;
  }();
  static bool ends_xml_name(char c) { return kNameEnd[static_cast<unsigned char>(c)]; }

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
      const std::string_view key = bytes_at(in, key_start, p - key_start);
      if (key.empty() || p >= n || in[p] != '=' || p + 1 >= n || (in[p + 1] != '"' && in[p + 1] != '\'')) return false;
      const char quote = in[p + 1];
      std::size_t close = p + 2;
      while (close < n && in[close] != quote && in[close] != '<') ++close;
      if (close >= n || in[close] == '<') return false;
      if (key.starts_with("xmlns") || direct_attributes_.size() >= kDirectAttributes) return false;
      for (const StrictXmlAttribute& seen : direct_attributes_)
        if (seen.name == key) return false;
      direct_attributes_.push_back({key, bytes_at(in, p + 2, close - p - 2)});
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
    const std::string_view rest = bytes_at(in, p, in.size() - p);
    std::size_t at = 0;
    for (;;) {
      const std::string_view here = bytes_at(rest, at, rest.size() - at);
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
      const std::string_view run = bytes_at(rest, from, to - from);
      if (!bytes_at(rest, to, rest.size() - to).starts_with(kClose)) return 0;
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
        const std::string_view name = bytes_at(in, p + 2, q - p - 2);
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
      const std::string_view name = bytes_at(in, p + 1, q - p - 1);
      bool empty = false;
      if (!direct_attributes(in, q, empty)) return give_up(q >= n ? DirectRow::Short : DirectRow::Unknown);
      if (name.empty() || stack_.size() >= kMaxOpen || (!empty && depth >= kDirectDepth)) return give_up(DirectRow::Unknown);
      // An empty row adds no cells: too rare to be worth reading here.
      if (depth == 0 && empty) return give_up(DirectRow::Unknown);
      attributes_ = direct_attributes_;
      const OdsElement kind = classify(name);
      if (refused_) return give_up(DirectRow::Unknown);
      // Its paragraphs open one deeper, which the walk checks against the depth allowed.
      if (depth == 1 && (kind == OdsElement::TableCell || kind == OdsElement::CoveredTableCell) &&
          stack_.size() + 1 < kMaxOpen) {
        if (const std::size_t end = plain_cell_end(in, q, name, empty)) {
          TB_TRY_STATUS(read_plain_cell(kind));
          if (refused_) return give_up(DirectRow::Unknown);
          p = end;
          continue;
        }
      }
      TB_TRY_STATUS(start_element(kind));
      if (refused_) return give_up(DirectRow::Unknown);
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
    if (!sheet_ && !piece_) return {};
    for (std::size_t i = kTableDepth + 1; i < stack_.size(); ++i)
      if (stack_[i] != OdsElement::RowGroup) return {};
    TB_TRY(std::optional<std::string> repeat, find_attribute(kOdsTableNs, "number-rows-repeated"));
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
      if (which != CellAttribute::Other) found.set(which, attribute.raw);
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
    TB_TRY(std::optional<std::string_view> calcext_type, expanded(found.get(CellAttribute::CalcextType), scratch));
    if (calcext_type == "error") {
      cell.value_type = "error";
    } else {
      TB_TRY(cell.value_type, kept(found.get(CellAttribute::OfficeType), cell.value_type_storage));
    }
    constexpr std::uint16_t kCounts = 1u << static_cast<unsigned>(CellAttribute::ColumnsRepeated) |
                                      1u << static_cast<unsigned>(CellAttribute::ColumnsSpanned) |
                                      1u << static_cast<unsigned>(CellAttribute::RowsSpanned);
    if ((found.present & kCounts) != 0) {
      TB_TRY(std::optional<std::string_view> columns_repeated, expanded(found.get(CellAttribute::ColumnsRepeated), scratch));
      TB_TRY(cell.columns_repeated, parse_ods_count(columns_repeated, UINT32_MAX));
      TB_TRY(std::optional<std::string_view> columns_spanned, expanded(found.get(CellAttribute::ColumnsSpanned), scratch));
      TB_TRY(cell.columns_spanned, parse_ods_count(columns_spanned, static_cast<std::uint32_t>(kColumns)));
      TB_TRY(std::optional<std::string_view> rows_spanned, expanded(found.get(CellAttribute::RowsSpanned), scratch));
      TB_TRY(cell.rows_spanned, parse_ods_count(rows_spanned, static_cast<std::uint32_t>(kRows)));
    }
    TB_TRY(cell.value, kept(found.get(ods_value_attribute(cell.value_type)), cell.value_storage));
    cell.has_formula = found.has(CellAttribute::Formula);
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
    auto written = find_attribute(kOdsTextNs, "c");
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
    if (row_ && depth == row_->depth) return piece_ ? keep_row() : end_row();
    if (sheet_ && depth == kTableDepth) {
      imported_.workbook.sheets.emplace_back(std::move(*sheet_));
      sheet_.reset();
    }
    return {};
  }

  XlsxStatus end_cell() {
    OdsCell& cell = *cell_;
    struct Closed {
      OpenCell& cell;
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
    store_cells(sheet_->cells, next_row_, end_row, row.entries);
    next_row_ = static_cast<std::uint32_t>(end_row);
    return close_row();
  }

  // A row's cells over rows [first, end), in row-major order, the order the store takes at
  // its bulk speed. The last copy of each entry takes its cell over.
  static void store_cells(model::CellStore& cells, std::uint64_t first, std::uint64_t end,
                          std::vector<RowEntry>& entries) {
    for (std::uint64_t r = first; r < end; ++r) {
      const bool last_row = r + 1 == end;
      for (RowEntry& entry : entries) {
        if (entry.cell.value.is_empty()) continue;
        const std::uint64_t end_col = std::uint64_t{entry.column} + entry.columns_repeated;
        for (std::uint64_t c = entry.column; c < end_col; ++c) {
          const auto rr = static_cast<std::uint32_t>(r), cc = static_cast<std::uint32_t>(c);
          if (last_row && c + 1 == end_col) {
            cells.append(rr, cc, std::move(entry.cell));
          } else {
            cells.append(rr, cc, entry.cell);
          }
        }
      }
    }
  }

  // One row as `end_row` stores it.
  XlsxStatus end_kept_row(PieceRow& kept) {
    row_.emplace();
    row_->entries = std::move(kept.entries);
    row_->depth = stack_.size();
    row_->rows_repeated = kept.rows_repeated;
    return end_row();
  }

  // The rows of the whole pieces of a round, in order. Where none is merged and all stay
  // within the sheet and the limit, the bands past the one the sheet ends in are filled on
  // the pool, each job a run of whole bands into a store of its own, and joined in order as
  // the .xlsx pieces are; the rows of the band the sheet ends in, and rows of any other
  // kind, are stored here one by one.
  XlsxStatus store_piece_rows(std::span<OdsReader* const> pieces) {
    struct Placed {
      PieceRow* row;
      std::uint64_t first;
      std::uint64_t cells;  // repeats counted
    };
    std::vector<Placed> placed;
    std::uint64_t next = next_row_, cells = 0;
    bool plain = sheet_.has_value() && pool_ != nullptr;
    for (OdsReader* piece : pieces) {
      for (PieceRow& row : piece->piece_rows_) {
        plain &= !row.merged;
        placed.push_back({&row, next, row.cells});
        next = saturating_add(next, row.rows_repeated);
        cells = saturating_add(cells, row.cells);
      }
    }
    if (!plain || next > kRows || saturating_add(stored_, cells) > kMaxStoredEntries) {
      for (const Placed& one : placed) TB_TRY_STATUS(end_kept_row(*one.row));
      return {};
    }
    // The band the sheet may end in is filled here, with every row that reaches into it.
    constexpr std::uint64_t kNone = UINT64_MAX;
    const auto band_of = [](std::uint64_t row) { return row / model::kBandRows; };
    std::uint64_t last_band = next_row_ == 0 ? kNone : band_of(next_row_ - 1);
    const auto after_last = [&](std::uint64_t band) { return last_band == kNone || band > last_band; };
    std::size_t at = 0;
    for (; at < placed.size() && !after_last(band_of(placed[at].first)); ++at) {
      const Placed& one = placed[at];
      if (one.cells != 0) last_band = std::max(last_band, band_of(one.first + one.row->rows_repeated - 1));
      TB_TRY_STATUS(end_kept_row(*one.row));
    }
    // Jobs begin only at a row whose band no earlier row reaches into.
    // A line of its own each: jobs beside each other would write to one line at every cell.
    struct alignas(64) Job {
      std::size_t begin, end;
      std::uint64_t cells;
      model::CellStore store;
    };
    std::vector<Job> jobs;
    const std::uint64_t rest = [&] {
      std::uint64_t sum = 0;
      for (std::size_t i = at; i < placed.size(); ++i) sum += placed[i].cells;
      return sum;
    }();
    const std::uint64_t job_cells = std::max<std::uint64_t>(kJobCells, rest / (4 * std::uint64_t{threads_}));
    for (std::size_t i = at; i < placed.size(); ++i) {
      const Placed& one = placed[i];
      if (jobs.empty() || (jobs.back().cells >= job_cells && after_last(band_of(one.first))))
        jobs.push_back({i, i, 0, {}});
      Job& job = jobs.back();
      job.end = i + 1;
      job.cells += one.cells;
      if (one.cells != 0) last_band = std::max(last_band == kNone ? 0 : last_band, band_of(one.first + one.row->rows_repeated - 1));
    }
    pool_->run(jobs.size(), [&](std::size_t j) {
      Job& job = jobs[j];
      for (std::size_t i = job.begin; i < job.end; ++i) {
        std::vector<RowEntry>& entries = placed[i].row->entries;
        store_cells(job.store, placed[i].first, placed[i].first + placed[i].row->rows_repeated, entries);
        std::vector<RowEntry>().swap(entries);  // freed on the pool, not by the walk
      }
    });
    for (Job& job : jobs) {
      // Jobs start past the sheet's last band by construction; should one not, the read fails
      // rather than dropping its cells.
      if (!sheet_->cells.append_bands(std::move(job.store)))
        return std::unexpected(ods_xml("rows could not be joined in order"));
      stored_ += job.cells;
    }
    next_row_ = static_cast<std::uint32_t>(next);
    return {};
  }

  // A piece's row, kept as it ends for the reader that stores it.
  XlsxStatus keep_row() {
    PieceRow& kept = piece_rows_.emplace_back(PieceRow{row_->rows_repeated, std::move(row_->entries)});
    row_.reset();
    for (const RowEntry& entry : kept.entries) {
      kept.merged |= entry.is_merge();
      if (!entry.cell.value.is_empty())
        kept.cells = saturating_add(kept.cells, std::uint64_t{entry.columns_repeated} * kept.rows_repeated);
    }
    // The next row most likely holds as many cells: room made once, not grown cell by cell.
    spare_entries_.reserve(kept.entries.size());
    return {};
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
  static constexpr std::size_t kPieceBytes = 64 * 1024;
  static constexpr std::size_t kMostPieces = 64;
  static constexpr unsigned kMostThreads = 8;
  static constexpr std::uint64_t kPieceWaste = 8 * 1024 * 1024;
  static constexpr std::uint64_t kJobCells = 512;  // the least a store job takes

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
  std::size_t piece_end_ = 0;
  std::size_t warnings_before_ = 0;
  std::unique_ptr<PiecePool> pool_;  // made when a view is first cut into pieces
  std::uint64_t piece_use_ = 0, piece_waste_ = 0;  // bytes of pieces stored, and read for nothing
  std::uint64_t pieces_resume_at_ = 0;             // rows read directly before pieces are cut again
  bool views_stay_ = false;  // reading a row whole in view: attribute views outlive the cell
  unsigned threads_ = 0;  // the threads pieces may use; 0 until first asked of the machine
  bool direct_ = true;
  std::uint64_t direct_rows_ = 0, direct_refusals_ = 0;
  std::size_t throw_at_piece_ = 0;
  std::atomic<std::size_t> pieces_begun_{0};  // counted only for `throw_at_piece_`
};

}  // namespace

struct OdsContentReader::State {
  virtual ~State() = default;
};

namespace {

struct SliceWalk final : OdsContentReader::State {
  explicit SliceWalk(const OdsWalkOptions& options) : reader(xml, options) {}
  StrictXmlReader xml;
  OdsReader reader;
};

}  // namespace

XlsxResult<ImportedWorkbook> read_ods_content(std::string_view content, const OdsWalkOptions& options) {
  StrictXmlReader xml(content);
  OdsReader reader(xml, options);
  TB_TRY_STATUS(reader.read_content());
  return reader.take();
}

OdsContentReader::OdsContentReader(const OdsWalkOptions& options) : state_(std::make_unique<SliceWalk>(options)) {}
OdsContentReader::~OdsContentReader() = default;

XlsxStatus OdsContentReader::feed(std::string_view slice) {
  auto& walk = static_cast<SliceWalk&>(*state_);
  walk.xml.feed(slice);
  return walk.reader.read_content();
}

XlsxStatus OdsContentReader::feed_taking(std::string& slice, std::size_t at) {
  auto& walk = static_cast<SliceWalk&>(*state_);
  slice = walk.xml.feed_taking(std::move(slice), at);
  return walk.reader.read_content();
}

XlsxResult<ImportedWorkbook> OdsContentReader::finish() {
  auto& walk = static_cast<SliceWalk&>(*state_);
  walk.xml.finish();
  TB_TRY_STATUS(walk.reader.read_content());
  return walk.reader.take();
}

}  // namespace tabulon::xlsx
