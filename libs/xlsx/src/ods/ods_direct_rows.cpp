// Rows read straight from the bytes in view instead of as events, making the calls the event
// walk would make, and long table bodies cut into pieces read on several threads.

#include "ods/ods_walk.hpp"
#include "package/cache_lines.hpp"

namespace tabulon::xlsx::ods_walk {

XlsxStatus OdsReader::read_rows_directly() {
  for (std::size_t i = kTableDepth + 1; i < stack_.size(); ++i)
    if (stack_[i] != OdsElement::RowGroup) return {};
  wait_for_row_ = false;
  const std::string_view in = reader_->unread();
  struct Kept {
    bool& flag;
    ~Kept() { flag = false; }
  } kept{views_stay_ = true};
  std::size_t done = 0;
  // Pieces are cut only where rows begin: the first one, read from here, would end at once
  // at anything else, and every piece after it would have been read for nothing.
  if (in.size() >= 2 * kPieceBytes && prefixes().table &&
      next_row_tag(in, 0) == static_cast<std::size_t>(std::find_if_not(in.begin(), in.end(), xml::is_space) - in.begin())) {
    TB_TRY(done, read_pieces(in));
  }
  for (;;) {
    std::size_t p = done;
    while (p < in.size() && is_space(in[p])) ++p;
    if (p + 1 >= in.size() || in[p] != '<') break;
    std::size_t q = p + 1;
    while (q < in.size() && !ends_xml_name(in[q])) ++q;
    if (classify(in.substr(p + 1, q - p - 1)) != OdsElement::TableRow) break;
    TB_TRY(DirectRow row, read_row_directly(in, p));
    if (row.outcome != DirectRow::Read) {
      // Rows the walk meets in every slice are left to it once they fail often.
      if (row.outcome == DirectRow::Unknown && ++direct_refusals_ > 64 && direct_refusals_ * 4 > direct_rows_)
        direct_ = false;
      // A row the slice cuts short is read whole with the next slice, in its pieces, rather
      // than by the walk, whose end of it would wait for the rows in store. Once per row:
      // slices too short to hold it leave it to the walk, as a row too long does.
      if (row.outcome == DirectRow::Short && in.size() - p <= kShortRowWait &&
          (!waited_for_row_ || waited_at_rows_ != direct_rows_)) {
        wait_for_row_ = waited_for_row_ = true;
        waited_at_rows_ = direct_rows_;
      }
      break;
    }
    ++direct_rows_;
    done = row.end;
  }
  if (done > 0) reader_->skip(done);
  return {};
}

std::size_t OdsReader::next_row_tag(std::string_view in, std::size_t from) {
  constexpr std::string_view kRowTag = "<table:table-row";
  for (std::size_t at = in.find(kRowTag, from); at != std::string_view::npos; at = in.find(kRowTag, at + 1))
    if (at + kRowTag.size() < in.size() && ends_xml_name(in[at + kRowTag.size()])) return at;
  return std::string_view::npos;
}

void OdsReader::read_piece(std::string_view in, std::size_t begin, std::size_t bound) {
  std::size_t p = begin;
  piece_end_ = begin;
  while (p < bound) {
    while (p < in.size() && is_space(in[p])) ++p;
    if (p + 1 >= in.size() || in[p] != '<') return;
    std::size_t q = p + 1;
    while (q < in.size() && !ends_xml_name(in[q])) ++q;
    if (classify(in.substr(p + 1, q - p - 1)) != OdsElement::TableRow || refused_) return;
    auto row = read_row_directly(in, p);
    if (!row) {
      // The rows kept keep their entries; the fault is found again by the walk.
      if (row_) drop_row();
      return;
    }
    if (row->outcome != DirectRow::Read) return;
    // Room for the piece's entries at the rate its first row holds them, rather than a list
    // moved each time it grows.
    if (piece_rows_.size() == 1) piece_entries_.reserve(piece_entries_.size() * ((bound - begin) / (row->end - p) + 1));
    p = piece_end_ = row->end;
  }
}

XlsxResult<std::size_t> OdsReader::read_pieces(std::string_view in) {
  if (threads_ == 0) threads_ = core::work_threads();
  const unsigned threads = std::min(core::kMostWorkThreads, threads_);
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
    // The readers of the rounds before are read with again: made anew, each held some 20 KB
    // made, cleared and freed on the pool, and its recent texts began empty.
    std::vector<std::unique_ptr<OdsReader>>& readers = piece_readers_;
    if (readers.size() < cuts.size()) readers.resize(cuts.size());
    if (!pool_) pool_ = std::make_unique<core::PoolLease>(threads);
    // The last round's store jobs run after this round's pieces, taking up the workers that
    // would wait for the last pieces.
    const std::size_t stores = stores_.jobs.size();
    // The caller's work given with the bytes goes first, so that it does not end the round late.
    const std::function<void()>* const beside = std::exchange(beside_, nullptr);
    const std::size_t first = beside != nullptr ? 1 : 0;
    pool_->run_each(first + cuts.size() + stores, [&](std::size_t k) {
      if (k < first) return (*beside)();
      const std::size_t i = k - first;
      if (i >= cuts.size()) return run_store(i - cuts.size());
      // The entry lists of rows stored are emptied here, not in a round of their own: one
      // is this piece's list, its pages already there; any more are freed.
      std::vector<RowEntry> entries;
      if (i < spent_entries_.size()) entries = std::move(spent_entries_[i]);
      for (std::size_t j = i + cuts.size(); j < spent_entries_.size(); j += cuts.size())
        std::vector<RowEntry>().swap(spent_entries_[j]);
      if (throw_at_piece_ != 0 && pieces_begun_.fetch_add(1, std::memory_order_relaxed) + 1 == throw_at_piece_)
        throw std::bad_alloc();
      if (!readers[i]) readers[i] = std::make_unique<OdsReader>(PieceOf{*this});
      readers[i]->restart_piece(*this, std::move(entries));
      readers[i]->read_piece(in, cuts[i], i + 1 < cuts.size() ? cuts[i + 1] : std::max(round_end, cuts[i] + 1));
      // The slice is filled again by the inflater once the walk is done with it.
      forget_cached(in.substr(cuts[i], readers[i]->piece_end_ - cuts[i]));
    });
    stores_.ran = stores != 0;
    spent_entries_.clear();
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
    piece_use_ += at - begin;
    if (!whole) pieces_resume_at_ = direct_rows_ + wasted_rows;
    if (!whole || at == begin) break;
  }
  return at;
}

void OdsReader::restart_piece(const OdsReader& main, std::vector<RowEntry> entries) {
  stack_ = main.stack_;
  formats_ = main.formats_;
  prefixes_ = main.prefixes_;
  imported_.workbook.styles = main.imported_.workbook.styles;
  imported_.warnings = main.imported_.warnings;
  warnings_before_ = imported_.warnings.size();
  row_.reset();
  cell_.reset();
  refused_ = false;
  piece_rows_.clear();
  entries.clear();
  piece_entries_ = std::move(entries);
  piece_end_ = 0;
}

bool OdsReader::direct_attributes(std::string_view in, std::size_t& p, bool& empty) {
  direct_attributes_.clear();
  // Read on a copy of the place, handed back on every way out, rather than through the
  // caller's at each byte.
  const char* const data = in.data();
  const std::size_t n = in.size();
  std::size_t at = p;
  const auto done = [&](bool read) {
    p = at;
    return read;
  };
  for (;;) {
    const bool spaced = at < n && is_space(data[at]);
    while (at < n && is_space(data[at])) ++at;
    if (at >= n) return done(false);
    if (data[at] == '>') {
      ++at;
      return done(true);
    }
    if (data[at] == '/') {
      if (at + 1 >= n || data[at + 1] != '>') return done(false);
      at += 2;
      empty = true;
      return done(true);
    }
    if (!spaced) return done(false);
    const std::size_t key_start = at;
    // The names of a cell's value and style, found whole; any other read to its end.
    const char* const here = data + at;
    const std::size_t left = n - at;
    if (name_here(here, left, "office:value-type", '=')) {
      at += 17;
    } else if (name_here(here, left, "office:value", '=')) {
      at += 12;
    } else if (name_here(here, left, "calcext:value-type", '=')) {
      at += 18;
    } else if (name_here(here, left, "table:style-name", '=')) {
      at += 16;
    } else {
      while (at < n && !ends_xml_name(data[at])) ++at;
    }
    const std::string_view key(data + key_start, at - key_start);
    if (key.empty() || at >= n || data[at] != '=' || at + 1 >= n || (data[at + 1] != '"' && data[at + 1] != '\''))
      return done(false);
    // The value ends at its closing quote; a "<" before it leaves the tag to the reader.
    const std::size_t from = at + 2;
    const char quote = data[at + 1];
    std::size_t close = from;
    while (close < n && data[close] != quote && data[close] != '<') ++close;
    if (close >= n || data[close] == '<') return done(false);
    if (key.starts_with("xmlns") || direct_attributes_.size() >= kDirectAttributes) return done(false);
    for (const StrictXmlAttribute& seen : direct_attributes_)
      if (seen.name.size() == key.size() && same_bytes(seen.name.data(), key.data(), key.size())) return done(false);
    direct_attributes_.push_back({key, std::string_view(data + from, close - from)});
    at = close + 1;
  }
}

XlsxResult<bool> OdsReader::direct_text(std::string_view chars) {
  while (!chars.empty()) {
    const std::size_t amp = chars.find('&');
    const std::string_view run = chars.substr(0, amp);
    if (!run.empty()) {
      if (run.find('\r') != std::string_view::npos || core::utf8_invalid_at(run) != std::string_view::npos) return false;
      TB_TRY_STATUS(text(run));
    }
    if (amp == std::string_view::npos) break;
    const std::size_t limit = std::min(chars.size(), amp + xml::kMostReferenceBytes);
    const std::size_t semi = xml::reference_end(chars, amp, limit);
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

std::size_t OdsReader::plain_cell_end(std::string_view in, std::size_t p, std::string_view name, bool empty) {
  plain_paragraphs_.clear();
  if (empty) return p;
  if (!prefixes().text) return 0;
  constexpr std::string_view kOpen = "<text:p>", kEmpty = "<text:p/>", kClose = "</text:p>";
  const std::string_view rest = bytes_at(in, p, in.size() - p);
  std::size_t at = 0;
  for (;;) {
    const std::string_view here = bytes_at(rest, at, rest.size() - at);
    if (here.starts_with("</")) {
      if (here.size() < name.size() + 3 || !same_bytes(here.data() + 2, name.data(), name.size()) ||
          here[name.size() + 2] != '>')
        return 0;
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

XlsxStatus OdsReader::read_plain_cell(OdsElement kind) {
  TB_TRY_STATUS(start_element(kind));
  // One paragraph of words each one space apart is its text as it stands: seen in place.
  if (plain_paragraphs_.size() == 1 && cell_ && single_spaced(plain_paragraphs_.front())) {
    const std::string_view run = plain_paragraphs_.front();
    TB_TRY_STATUS(start_paragraph());
    TB_TRY_STATUS(push_text_byte_check(run.size()));
    cell_->text_in_view = run;
    cell_->has_content = true;
    cell_->in_paragraph = false;
    return end_element();
  }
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

XlsxResult<OdsReader::DirectRow> OdsReader::read_row_directly(std::string_view in, std::size_t p) {
  const std::size_t n = in.size();
  const std::size_t outer = stack_.size();
  std::array<std::string_view, kDirectDepth> open;
  std::size_t depth = 0;
  const auto give_up = [&](DirectRow::Outcome outcome) {
    stack_.resize(outer);
    cell_.reset();
    if (row_) drop_row();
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
      while (q < n && is_space(in[q])) ++q;
      if (q >= n) return give_up(DirectRow::Short);
      if (in[q] != '>' || open[depth - 1].size() != name.size() ||
          !same_bytes(open[depth - 1].data(), name.data(), name.size()))
        return give_up(DirectRow::Unknown);
      --depth;
      TB_TRY_STATUS(end_element());
      p = q + 1;
      if (depth == 0) return DirectRow{DirectRow::Read, p};
      continue;
    }
    std::size_t q = p + 1;
    // A cell's start, the most common tag, is found whole.
    if (n - q > 16 && ends_xml_name(in[q + 16]) && spelled(bytes_at(in, q, 16), "table:table-cell")) {
      q += 16;
    } else {
      while (q < n && !ends_xml_name(in[q])) ++q;
    }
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

}  // namespace tabulon::xlsx::ods_walk
