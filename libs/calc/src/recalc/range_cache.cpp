// Kept ranges across recalculations: validity by the column blocks a range was read from.
#include "range_cache.hpp"

#include <algorithm>

namespace tabulon::calc {

using core::RangeRef;
using core::Value;

namespace {

// Calls fn(band, column) for each stored column block holding a cell inside the range,
// in band then column order; stops when fn returns false.
template <class Fn>
bool for_each_block(const model::Sheet& sheet, const RangeRef& rect, Fn fn) {
  const auto slots = sheet.cells.bands();
  const std::uint32_t first_band = rect.start.row / model::kBandRows;
  const std::uint32_t last_band = rect.end.row / model::kBandRows;
  // Bands are searched in index order, so the walk starts at the first band at or after the
  // range's first; a band that isn't stored has no slot and is passed over.
  auto slot = std::lower_bound(slots.begin(), slots.end(), first_band,
                               [](const model::BandSlot& s, std::uint32_t band) { return s.index < band; });
  for (; slot != slots.end() && slot->index <= last_band; ++slot) {
    const std::uint32_t base = slot->index * model::kBandRows;
    // The mask counts rows from the band's own first row. Rows 5 to kBandRows + 2 become 5 to
    // kBandRows - 1 in band 0 and 0 to 2 in band 1.
    const model::RowMask rows = model::rows_between(std::max(rect.start.row, base) - base,
                                                    std::min(rect.end.row, base + model::kBandRows - 1) - base);
    const model::Band& band = *slot->band;
    const auto columns = band.columns();
    for (std::size_t c = band.lower_bound(rect.start.col); c < columns.size() && columns[c].col <= rect.end.col; ++c) {
      // A block whose stored cells all lie outside the range's rows stays out of the fingerprint,
      // so changes to those cells leave a kept range valid.
      if ((columns[c].inputs->stored() & rows) == 0) continue;
      if (!fn(slot->index, columns[c])) return false;
    }
  }
  return true;
}

}  // namespace

RangeFingerprint RangeFingerprint::of(const model::Sheet& sheet, const RangeRef& rect) {
  RangeFingerprint out;
  (void)for_each_block(sheet, rect, [&](std::uint32_t band, const model::BandColumn& column) {
    // Holding both pointers also keeps their addresses from being reused, which is what lets
    // `matches` compare addresses instead of cells.
    out.blocks.push_back({band, column.col, column.inputs.share(), column.results});
    return true;
  });
  return out;
}

bool RangeFingerprint::matches(const model::Sheet& sheet, const RangeRef& rect) const {
  std::size_t at = 0;
  const bool same = for_each_block(sheet, rect, [&](std::uint32_t band, const model::BandColumn& column) {
    // The sheet now has a block beyond those remembered: a cell was filled where the range had
    // none.
    if (at == blocks.size()) return false;
    const Block& b = blocks[at++];
    return b.band == band && b.col == column.col && b.inputs.get() == column.inputs.get() &&
           b.results.get() == column.results.get();
  });
  // The count catches the opposite case: when trailing blocks were emptied, each block visited
  // matches but some remembered ones are left over.
  return same && at == blocks.size();
}

std::size_t RangeCache::KeyHash::operator()(const Key& k) const noexcept {
  std::uint64_t h = k.sheet;
  for (const std::uint32_t part : {k.rect.start.row, k.rect.start.col, k.rect.end.row, k.rect.end.col}) {
    // Multiplying after each xor makes the order of the parts count, so swapped row and column
    // give different hashes in general. The final shift folds high bits into the low ones, which
    // multiplication alone never feeds from above.
    h = (h ^ part) * 0x100000001B3ULL;
  }
  return static_cast<std::size_t>(h ^ (h >> 29));
}

namespace {

// The stale entry's values with the cells of every block that differs now read again; the
// blocks of both fingerprints come in (band, column) order.
Value refreshed_values(const RangeCache::Entry& stale, const model::Sheet& sheet) {
  const RangeRef& rect = stale.rect;
  const core::Array& old = stale.values.as_array();
  std::vector<Value> cells(old.data().begin(), old.data().end());
  const auto reread = [&](const RangeFingerprint::Block& b) {
    const std::uint32_t first = std::max(rect.start.row, b.band * model::kBandRows);
    const std::uint32_t last = std::min(rect.end.row, b.band * model::kBandRows + model::kBandRows - 1);
    for (std::uint32_t row = first; row <= last; ++row) {
      // Values lie row by row. For a range starting at row 2, column 1 with 3 columns, the cell at
      // row 4, column 2 is element (4 - 2) * 3 + (2 - 1) = 7.
      cells[(row - rect.start.row) * old.cols() + (b.col - rect.start.col)] = sheet.cells.value_at(row, b.col);
    }
  };
  const std::vector<RangeFingerprint::Block>& was = stale.fingerprint.blocks;
  const std::vector<RangeFingerprint::Block> now = RangeFingerprint::of(sheet, rect).blocks;
  const auto place = [](const RangeFingerprint::Block& b) { return std::pair(b.band, b.col); };
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < was.size() || j < now.size()) {
    // A merge of two ordered lists. With was = (0,1), (0,2) and now = (0,2), (1,1): (0,1) is read
    // again as emptied, (0,2) is compared by its pointers, and (1,1) is read as filled. Both lists
    // must keep the (band, column) order or blocks would be paired wrongly.
    if (j == now.size() || (i < was.size() && place(was[i]) < place(now[j]))) {
      reread(was[i++]);  // emptied
    } else if (i == was.size() || place(now[j]) < place(was[i])) {
      reread(now[j++]);  // filled
    } else {
      if (was[i].inputs != now[j].inputs || was[i].results != now[j].results) reread(now[j]);
      ++i;
      ++j;
    }
  }
  return Value::from_array(*core::Array::create(old.rows(), old.cols(), std::move(cells)));
}

}  // namespace

RangeCache::EntryPtr RangeCache::find(const model::Workbook& workbook, std::size_t sheet, const RangeRef& rect,
                                      bool refresh) {
  const model::Sheet* s = workbook.sheet(sheet);
  EntryPtr stale;
  {
    // The lock covers the tables only. It must be released before `publish` below, which takes the
    // same non-recursive mutex, and the cells are read again without holding up other threads.
    std::lock_guard lock(mutex_);
    if (const auto it = records_.find({sheet, rect}); it != records_.end()) {
      if (s != nullptr && it->second.entry->fingerprint.matches(*s, rect)) {
        it->second.last_used = ++clock_;
        return it->second.entry;
      }
      // Retiring moves the entry to `retired_`, where the lookup just below finds it. Without
      // `refresh` it stays there, so a later `publish` of the range can still take over its lookup
      // indexes.
      retire(it);
    }
    const auto retired = retired_.find({sheet, rect});
    if (!refresh || s == nullptr || retired == retired_.end()) return nullptr;
    // This copy of the pointer keeps the old values alive once the lock is gone, even if another
    // thread prunes or publishes the range meanwhile.
    stale = retired->second.entry;
  }
  return publish(workbook, sheet, rect, refreshed_values(*stale, *s));
}

RangeCache::EntryPtr RangeCache::publish(const model::Workbook& workbook, std::size_t sheet, const RangeRef& rect,
                                         Value values, std::optional<RangeFingerprint> fingerprint) {
  const model::Sheet* s = workbook.sheet(sheet);
  // A range larger than the whole cap is refused before anything is evicted for it; callers get
  // null and the cache is unchanged.
  if (s == nullptr || rect.cell_count() > max_cells_) return nullptr;
  if (!fingerprint) fingerprint = RangeFingerprint::of(*s, rect);
  auto entry = std::make_shared<Entry>(Entry{sheet, rect, std::move(values), std::move(*fingerprint)});
  std::lock_guard lock(mutex_);
  // The range's previous entry goes before the caps are checked, so its cells aren't counted twice
  // and no other range is evicted on its account.
  if (const auto it = records_.find({sheet, rect}); it != records_.end()) erase(it);
  evict_for(rect.cell_count());
  if (hot_.size() >= max_ranges_) hot_.clear();
  hot_.insert({sheet, rect});
  Record& record = records_[{sheet, rect}];
  record.entry = entry;
  record.last_used = ++clock_;
  cells_ += rect.cell_count();
  // This runs after `record.entry` is set, because the indexes taken over are pointed at the new
  // entry's values.
  take_over_lookups({sheet, rect}, record);
  return entry;
}

RangeCache::Record* RangeCache::record_of(const EntryPtr& entry) {
  const auto it = records_.find({entry->sheet, entry->rect});
  // Comparing the entry itself, not just its key, keeps an index built from an older read from
  // being attached to a newer read of the same range. The returned pointer holds only while the
  // lock does.
  return it == records_.end() || it->second.entry != entry ? nullptr : &it->second;
}

RangeCache::CriteriaPtr RangeCache::criteria_index(const EntryPtr& entry) {
  {
    std::lock_guard lock(mutex_);
    // A null `criteria` means not built yet; a pointer to an empty optional means the build gave
    // no index, and that answer is kept too.
    if (const Record* record = record_of(entry); record != nullptr && record->criteria) return record->criteria;
  }
  // Built outside the lock; a reader racing here builds its own and the first kept wins.
  CriteriaPtr built = std::make_shared<const std::optional<functions::CriteriaIndex>>(
      functions::CriteriaIndex::build(entry->values.as_array().data()));
  std::lock_guard lock(mutex_);
  Record* record = record_of(entry);
  // The entry was dropped or replaced during the build, so the index goes to this caller alone.
  if (record == nullptr) return built;
  if (!record->criteria) record->criteria = std::move(built);
  return record->criteria;
}

RangeCache::LookupPtr RangeCache::lookup_index(const EntryPtr& entry, std::size_t line, bool across) {
  const core::Array& a = entry->values.as_array();
  if (line >= (across ? a.rows() : a.cols())) return nullptr;
  {
    std::lock_guard lock(mutex_);
    if (const Record* record = record_of(entry)) {
      for (const Lookup& l : record->lookups) {
        if (l.line == line && l.across == across) return l.index;
      }
    }
  }
  // The index gets a first cell, a count and a step. In a range of 100 rows and 3 columns, column
  // 2 starts at element 2 and takes 100 cells in steps of 3: 2, 5, 8 and so on. A row has step 1.
  const auto held = across ? std::make_shared<const Held>(Held{entry, {&a.at(line, 0), a.cols(), 1}})
                           : std::make_shared<const Held>(Held{entry, {&a.at(0, line), a.rows(), a.cols()}});
  // The pointer leads to the index but shares ownership of the whole `Held`, so the values the
  // index points into live as long as any user of the index.
  LookupPtr built(held, &held->index);
  std::lock_guard lock(mutex_);
  Record* record = record_of(entry);
  if (record == nullptr) return built;
  // Searched again because another thread may have added the same line while this one was
  // building.
  for (const Lookup& l : record->lookups) {
    if (l.line == line && l.across == across) return l.index;
  }
  record->lookups.push_back({line, across, built});
  return built;
}

void RangeCache::mark_hot(std::size_t sheet, const RangeRef& rect) {
  std::lock_guard lock(mutex_);
  if (hot_.size() >= max_ranges_) hot_.clear();
  hot_.insert({sheet, rect});
}

bool RangeCache::is_hot(std::size_t sheet, const RangeRef& rect) const {
  std::lock_guard lock(mutex_);
  return hot_.contains({sheet, rect});
}

void RangeCache::prune(const model::Workbook& workbook) {
  std::vector<std::string> names;
  names.reserve(workbook.sheet_count());
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) names.push_back(workbook.sheet(i)->name);
  std::lock_guard lock(mutex_);
  retired_.clear();
  // Keys name sheets by position, so after a sheet is moved or removed a key could mean a
  // different sheet. Nothing is retired in that case, since old indexes would be matched by the
  // same positions.
  if (names != sheet_names_) {
    records_.clear();
    hot_.clear();
    cells_ = 0;
    sheet_names_ = std::move(names);
    return;
  }
  for (auto it = records_.begin(); it != records_.end();) {
    // Taken first because `erase` and `retire` both invalidate `it`; erasing from an unordered_map
    // leaves its other iterators valid.
    const auto next = std::next(it);
    const model::Sheet* s = workbook.sheet(it->first.sheet);
    if (s == nullptr) {
      erase(it);
    } else if (!it->second.entry->fingerprint.matches(*s, it->first.rect)) {
      retire(it);
    }
    it = next;
  }
}

std::size_t RangeCache::size() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

void RangeCache::erase(std::unordered_map<Key, Record, KeyHash>::iterator it) {
  // The count is read from the key before the erase destroys it.
  cells_ -= it->first.rect.cell_count();
  records_.erase(it);
}

namespace {

// The blocks holding one line of the range: its column, or the band of its row.
std::vector<RangeFingerprint::Block> line_blocks(const RangeFingerprint& fingerprint, const RangeRef& rect,
                                                 std::size_t line, bool across) {
  std::vector<RangeFingerprint::Block> out;
  for (const RangeFingerprint::Block& b : fingerprint.blocks) {
    // For a row, the test takes in the whole band, so a change to another row of that band within
    // the range's columns also costs this row its index.
    const bool on_line = across ? b.band == (rect.start.row + line) / model::kBandRows : b.col == rect.start.col + line;
    if (on_line) out.push_back(b);
  }
  return out;
}

bool same_blocks(const std::vector<RangeFingerprint::Block>& a, const std::vector<RangeFingerprint::Block>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.band == y.band && x.col == y.col && x.inputs == y.inputs && x.results == y.results;
  });
}

}  // namespace

void RangeCache::retire(std::unordered_map<Key, Record, KeyHash>::iterator it) {
  Retired& retired = retired_[it->first];
  retired.entry = it->second.entry;
  retired.lookups.clear();
  // The copies are detached from the old values; `take_over_lookups` points them at a new array
  // once their line proves unchanged.
  for (const Lookup& l : it->second.lookups) retired.lookups.push_back({l.line, l.across, l.index->rebased(nullptr)});
  erase(it);
}

void RangeCache::take_over_lookups(const Key& key, Record& record) {
  const auto it = retired_.find(key);
  if (it == retired_.end()) return;
  const core::Array& a = record.entry->values.as_array();
  const RangeFingerprint& was = it->second.entry->fingerprint;
  for (const Retired::Line& r : it->second.lookups) {
    if (r.line >= (r.across ? a.rows() : a.cols())) continue;
    // Equal blocks mean equal cells along the line, so positions in the old index still fit and
    // only the address of its first cell changes.
    if (!same_blocks(line_blocks(was, key.rect, r.line, r.across),
                     line_blocks(record.entry->fingerprint, key.rect, r.line, r.across))) {
      continue;
    }
    const core::Value* first = r.across ? &a.at(r.line, 0) : &a.at(0, r.line);
    const auto held = std::make_shared<const Held>(Held{record.entry, r.index.rebased(first)});
    record.lookups.push_back({r.line, r.across, LookupPtr(held, &held->index)});
  }
  retired_.erase(it);
}

// Least recently used first, until the new range fits under both caps.
void RangeCache::evict_for(std::uint64_t cells) {
  // `publish` has already refused ranges above the cell cap. With a cap of 100, three ranges of 30
  // kept and 40 coming in, one is dropped: 60 + 40 just fits.
  while (!records_.empty() && (cells_ + cells > max_cells_ || records_.size() >= max_ranges_)) {
    auto oldest = records_.begin();
    for (auto it = records_.begin(); it != records_.end(); ++it) {
      if (it->second.last_used < oldest->second.last_used) oldest = it;
    }
    erase(oldest);
  }
}

}  // namespace tabulon::calc
