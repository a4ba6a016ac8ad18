#include "cmd/pivot/pivot_source.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "cmd/pivot/pivot_index.hpp"
#include "cmd/pivot/pivot_items.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/pieces.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/band_rows.hpp"
#include "tabulon/numfmt/number_format.hpp"

namespace tabulon::engine::pivot {

using core::RangeRef;
using core::Value;

namespace {

// Names followed from the source text before a reference must be reached.
constexpr int kMaxNameDepth = 4;

auto bad_reference() { return core::fail(core::ErrorCode::InvalidArgument, std::string(kBadReference)); }

// "'It''s'" -> "It's": apostrophes at the ends go, doubled ones inside become one.
std::string unquote_sheet_name(std::string_view text) {
  while (text.starts_with('\'')) text.remove_prefix(1);
  while (text.ends_with('\'')) text.remove_suffix(1);
  std::string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    name.push_back(text[i]);
    if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') ++i;
  }
  return name;
}

// Headers Amount, Amount, amount -> Amount, Amount2, amount3; both tables are keyed by the
// ASCII-lower-cased text so that many equal headers stay linear.
class FieldNamer {
 public:
  std::string name(std::string_view header) {
    const std::string base_key = core::ascii_lower(header);
    std::string candidate(header);
    std::string key = base_key;
    if (taken_.contains(key)) {
      std::uint64_t& next = next_number_.try_emplace(base_key, 2).first->second;
      do {
        candidate = std::string(header) + std::to_string(next++);
        key = core::ascii_lower(candidate);
      } while (taken_.contains(key));
    }
    taken_.insert(std::move(key));
    return candidate;
  }

 private:
  std::unordered_set<std::string> taken_;
  std::unordered_map<std::string, std::uint64_t> next_number_;
};

// What a gathered record points at for a blank.
const Value kBlank;

// Rows read side by side: a piece of about this many, and the most pieces read ahead of the
// one visited.
constexpr std::uint64_t kRowsPerPiece = 8'192;
constexpr std::uint64_t kPiecesAhead = 8;

// Numbers for the distinct values one piece of a walk meets in a column: a text by its bytes
// (found by where they lie once met there; a file's reader may keep several copies of one
// text), a number by its bits, a blank by one number of its own; another kind has none.
class ValueIds {
 public:
  std::uint32_t id(const Value& value) {
    if (value.is_number()) {
      const auto key = std::bit_cast<std::uint64_t>(value.as_number());
      if (key == ~std::uint64_t{0}) return RecordKeys::kUnkeyed;  // the index's empty mark
      const std::uint32_t id = numbers_.find_or_insert(key, next_);
      if (id == next_) ++next_;
      return id;
    }
    if (value.is_text() && value.as_text().data() != nullptr) return text_id(value.as_text());
    if (value.is_empty()) {
      if (blank_ == RecordKeys::kUnkeyed) blank_ = next_++;
      return blank_;
    }
    return RecordKeys::kUnkeyed;
  }

  /// Forgets every value, keeping the room made for them, for the next piece.
  void clear() noexcept {
    numbers_.clear();
    by_place_.clear();
    by_bytes_.clear();
    texts_.clear();
    recent_.fill(Recent{});
    blank_ = RecordKeys::kUnkeyed;
    next_ = 0;
  }

 private:
  std::uint32_t text_id(std::string_view text) {
    const auto place = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text.data()));
    // The few texts a column repeats are found in a small table by place before the index.
    Recent& recent = recent_[(place >> 4) % recent_.size()];
    if (recent.place == place) return recent.id;
    const std::uint32_t id = indexed_text_id(text, place);
    if (id != RecordKeys::kUnkeyed) recent = {place, id};
    return id;
  }

  std::uint32_t indexed_text_id(std::string_view text, std::uint64_t place) {
    if (const std::uint32_t known = by_place_.find(place); known != PairIndex::kNone) return known;
    std::uint64_t hash = std::hash<std::string_view>{}(text);
    if (hash == ~std::uint64_t{0}) hash = 0;
    const auto fresh = static_cast<std::uint32_t>(texts_.size());
    const std::uint32_t slot = by_bytes_.find_or_insert(hash, fresh);
    if (slot == fresh) texts_.push_back({text, next_++});
    // Another text of the same hash goes unnumbered: its records are read as they are.
    if (texts_[slot].bytes != text) return RecordKeys::kUnkeyed;
    if (place != ~std::uint64_t{0}) by_place_.find_or_insert(place, texts_[slot].id);
    return texts_[slot].id;
  }

  struct Text {
    std::string_view bytes;  // where the text was first met, which outlives the walk's piece
    std::uint32_t id;
  };
  struct Recent {
    std::uint64_t place = 0;  // no text lies at 0
    std::uint32_t id = 0;
  };
  std::array<Recent, 64> recent_{};
  PairIndex numbers_, by_place_, by_bytes_;
  std::vector<Text> texts_;
  std::uint32_t blank_ = RecordKeys::kUnkeyed;
  std::uint32_t next_ = 0;
};

// Numbers for the combinations of ids one piece of a walk meets, one column's id after
// another: each step numbers a pair (the combination so far, the next id).
class CombinationIds {
 public:
  explicit CombinationIds(std::size_t columns) : steps_(columns > 1 ? columns - 1 : 0) {}
  std::uint32_t id(std::span<const std::uint32_t> ids) {
    if (ids.empty()) return 0;
    std::uint32_t combination = ids[0];
    for (std::size_t j = 1; j < ids.size() && combination != RecordKeys::kUnkeyed; ++j) {
      if (ids[j] == RecordKeys::kUnkeyed) return RecordKeys::kUnkeyed;
      Step& step = steps_[j - 1];
      combination = step.index.find_or_insert(PairIndex::key(combination, ids[j]), step.next);
      if (combination == step.next) ++step.next;
    }
    return combination;
  }

  /// Forgets every combination, keeping the room made for them, for the next piece.
  void clear() noexcept {
    for (Step& step : steps_) {
      step.index.clear();
      step.next = 0;
    }
  }

 private:
  struct Step {
    PairIndex index;
    std::uint32_t next = 0;
  };
  std::vector<Step> steps_;
};

// Walks the rows below the header, handing each non-blank one to `visit(record, ordinal,
// keys)` until it returns false, its values by where they lie (each lives until the visit
// returns), and the ids of its values in the `keyed` columns (see `RecordKeys`; unkeyed when
// the walk is not cut into pieces); the columns `wanted` leaves out (none when it is empty)
// stay Empty in the records but still make their rows ones. Stored cells are read band by
// band; spilled values need the per-cell read.
template <class Visit>
void walk_records(const model::Sheet& sheet, const RangeRef& range, std::size_t width, const std::vector<bool>& wanted,
                  std::span<const std::size_t> keyed, Visit&& visit) {
  if (range.end.row == range.start.row) return;
  const RangeRef body{{range.start.row + 1, range.start.col}, range.end};
  std::uint32_t ordinal = 0;
  const std::vector<std::uint32_t> unkeyed(keyed.size(), RecordKeys::kUnkeyed);
  const RecordKeys no_keys{unkeyed, 0};
  if (sheet.spilled_values.empty()) {
    // Written so that no value is copied: a copy of a shared text counts a reference to it.
    const auto counts = [](const Value& value) { return value.is_array() ? !value.to_scalar().is_empty() : !value.is_empty(); };
    const std::uint64_t rows = std::uint64_t{body.end.row} - body.start.row + 1;
    if (core::pieces_for(rows, kRowsPerPiece) == 1) {
      std::vector<Value> scalars(width);
      std::vector<const Value*> record(width);
      model::for_each_row_in_bands(sheet.cells, body, wanted, counts,
                                   [&](std::uint32_t, std::span<const Value* const> values) {
                                     for (std::size_t k = 0; k < width; ++k) {
                                       record[k] = values[k];
                                       if (values[k]->is_array()) {
                                         scalars[k] = values[k]->to_scalar();
                                         record[k] = &scalars[k];
                                       }
                                     }
                                     return visit(std::span<const Value* const>(record), ordinal++, no_keys);
                                   });
      return;
    }
    // A long source is read in pieces side by side and its records handed on in row order as
    // each piece is done, so that the visits (which stay on this thread) go on while the pieces
    // after are read. This thread reads a piece itself when no worker has begun it, so it
    // waits only on a piece being read; the workers keep at most kPiecesAhead pieces ahead of
    // the visits, which bounds what is held. A text stays where the sheet keeps it (the band
    // walk points there): copies of a text shared by many cells would have every piece count
    // references to it at once.
    // Each piece also numbers the values of the keyed columns, so that the visit finds a
    // value met before by its number instead of by its text.
    std::mutex mutex;
    struct Gathered {
      std::vector<const Value*> at;  // the records, row by row
      std::vector<Value> kept;       // what they point at that the sheet does not hold
      std::vector<std::uint32_t> ids;  // per record, one per keyed column
      std::vector<std::uint32_t> combinations;  // per record
    };
    // A piece visited gives its buffers to a piece not yet read: fresh ones would cost their
    // pages' first touches, and handing them back to the system stalls every thread running.
    std::vector<Gathered> spare;
    // Each thread numbers its pieces' values in tables of its own, emptied for each piece
    // rather than made anew: growing fresh ones piece after piece cost more than the reading.
    struct Numbering {
      std::vector<ValueIds> ids;
      CombinationIds combinations;
    };
    std::vector<std::optional<Numbering>> numberings;
    const auto gather = [&](Gathered& out, std::uint64_t from, std::uint64_t to, unsigned worker) {
      {
        std::lock_guard lock(mutex);
        if (!spare.empty()) {
          out = std::move(spare.back());
          spare.pop_back();
        }
      }
      const RangeRef part{{static_cast<std::uint32_t>(body.start.row + from), body.start.col},
                          {static_cast<std::uint32_t>(body.start.row + to - 1), body.end.col}};
      out.at.reserve((to - from) * width);
      out.kept.reserve((to - from) * width);  // never moved: `at` points into it
      out.ids.reserve((to - from) * keyed.size());
      out.combinations.reserve(to - from);
      std::optional<Numbering>& numbering = numberings[worker];
      if (numbering) {
        for (ValueIds& column : numbering->ids) column.clear();
        numbering->combinations.clear();
      } else {
        numbering.emplace(Numbering{std::vector<ValueIds>(keyed.size()), CombinationIds(keyed.size())});
      }
      std::vector<ValueIds>& ids = numbering->ids;
      CombinationIds& combinations = numbering->combinations;
      model::for_each_row_in_bands(sheet.cells, part, wanted, counts, [&](std::uint32_t, std::span<const Value* const> values) {
        const std::size_t first = out.at.size();
        for (const Value* value : values) {
          if (value->is_text() || value->is_empty()) {
            out.at.push_back(value->is_text() ? value : &kBlank);
            continue;
          }
          out.kept.push_back(value->is_array() ? value->to_scalar() : *value);
          out.at.push_back(&out.kept.back());
        }
        for (std::size_t j = 0; j < keyed.size(); ++j) out.ids.push_back(ids[j].id(*out.at[first + keyed[j]]));
        out.combinations.push_back(combinations.id(std::span<const std::uint32_t>(out.ids).last(keyed.size())));
        return true;
      });
    };
    struct Piece {
      Gathered records;
      std::atomic<bool> taken{false};
      bool done = false;  // guarded by the mutex
    };
    // The first piece is short, so that the visits begin soon.
    const std::uint64_t first_rows = kRowsPerPiece / 8;
    const std::uint64_t piece_count = 1 + std::max<std::uint64_t>(1, (rows - first_rows) / kRowsPerPiece);
    const auto bound = [&](std::uint64_t piece) {
      return piece == 0 ? 0 : first_rows + (rows - first_rows) * (piece - 1) / (piece_count - 1);
    };
    std::vector<Piece> pieces(piece_count);
    std::condition_variable changed;
    std::uint64_t visiting = 0;  // the piece this thread visits or waits for
    bool stop = false;
    std::exception_ptr failure;
    std::atomic<std::uint64_t> next{0};
    const auto fail = [&](std::exception_ptr error) {
      {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::move(error);
        stop = true;
      }
      changed.notify_all();
    };
    core::PoolLease pool(core::pieces_for(rows, kRowsPerPiece));
    numberings.resize(pool.size());
    pool.run_shares([&](unsigned worker) {
      if (worker != 0) {
        for (std::uint64_t p; (p = next.fetch_add(1, std::memory_order_relaxed)) < piece_count;) {
          {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stop || p < visiting + kPiecesAhead; });
            if (stop) return;
          }
          if (pieces[p].taken.exchange(true)) continue;
          try {
            gather(pieces[p].records, bound(p), bound(p + 1), worker);
          } catch (...) {
            fail(std::current_exception());
            return;
          }
          {
            std::lock_guard lock(mutex);
            pieces[p].done = true;
          }
          changed.notify_all();
        }
        return;
      }
      try {
        for (std::uint64_t p = 0; p < piece_count; ++p) {
          {
            std::lock_guard lock(mutex);
            visiting = p;
          }
          changed.notify_all();
          if (!pieces[p].taken.exchange(true)) {
            gather(pieces[p].records, bound(p), bound(p + 1), 0);
          } else {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return pieces[p].done || stop; });
            if (!pieces[p].done) return;  // a worker failed
          }
          const Gathered& records = pieces[p].records;
          const auto piece = static_cast<std::uint32_t>(p + 1);
          bool go_on = true;
          for (std::size_t at = 0, k = 0, r = 0; go_on && at < records.at.size(); at += width, k += keyed.size(), ++r) {
            const RecordKeys keys{std::span<const std::uint32_t>(records.ids.data() + k, keyed.size()), piece,
                                  records.combinations[r]};
            go_on = visit(std::span<const Value* const>(records.at.data() + at, width), ordinal++, keys);
          }
          {
            Gathered used = std::move(pieces[p].records);
            used.at.clear();
            used.kept.clear();
            used.ids.clear();
            used.combinations.clear();
            std::lock_guard lock(mutex);
            spare.push_back(std::move(used));
          }
          if (!go_on) break;
        }
        {
          std::lock_guard lock(mutex);
          stop = true;
        }
        changed.notify_all();
      } catch (...) {
        fail(std::current_exception());
      }
    });
    if (failure) std::rethrow_exception(failure);
    return;
  }
  std::vector<Value> row_values(width);
  std::vector<const Value*> record(width);
  for (std::size_t k = 0; k < width; ++k) record[k] = &row_values[k];
  for (std::uint32_t row = body.start.row; row <= body.end.row; ++row) {
    bool row_filled = false;
    for (std::uint32_t col = body.start.col; col <= body.end.col; ++col) {
      Value value = sheet.value_at(row, col);
      if (value.is_array()) value = value.to_scalar();
      if (value.is_empty()) continue;
      row_filled = true;
      if (wanted.empty() || wanted[col - range.start.col]) row_values[col - range.start.col] = std::move(value);
    }
    if (row_filled && !visit(std::span<const Value* const>(record), ordinal++, no_keys)) return;
    std::fill(row_values.begin(), row_values.end(), Value());
  }
}

}  // namespace

bool has_date_section(std::string_view code) {
  const numfmt::NumberFormatPtr format = numfmt::cached_number_format(code);
  return std::any_of(format->sections.begin(), format->sections.end(),
                     [](const numfmt::FormatSection& s) { return s.kind == numfmt::SectionKind::DateTime; });
}

core::Result<std::pair<std::size_t, RangeRef>> resolve_source(const model::Workbook& workbook, std::string_view text,
                                                              std::size_t current_sheet, int depth) {
  text = core::trim_white_space(text);
  while (text.starts_with('=')) text.remove_prefix(1);
  text = core::trim_white_space(text);
  if (depth > kMaxNameDepth || text.empty()) return bad_reference();

  if (const auto table_at = workbook.find_table(text)) {
    const model::Table& table = workbook.sheets[table_at->first]->tables[table_at->second];
    if (!table.header_row) return core::fail(core::ErrorCode::InvalidArgument, std::string(kTableWithoutHeader));
    const RangeRef r = table.range;
    const std::uint32_t first_row = std::min(r.start.row, r.end.row);
    const std::uint32_t last_row = std::max(r.start.row, r.end.row);
    const std::uint32_t end_row = std::max(first_row, table.totals_row && last_row > 0 ? last_row - 1 : last_row);
    return std::pair{table_at->first, RangeRef{{first_row, std::min(r.start.col, r.end.col)},
                                               {end_row, std::max(r.start.col, r.end.col)}}};
  }

  std::optional<std::string> sheet_name;
  std::string_view range_text = text;
  if (const std::size_t bang = text.rfind('!'); bang != std::string_view::npos) {
    sheet_name = unquote_sheet_name(text.substr(0, bang));
    range_text = text.substr(bang + 1);
  }
  const std::optional<RangeRef> parsed = RangeRef::parse_a1(range_text);
  if (!parsed) {
    if (sheet_name) return bad_reference();
    const model::DefinedName* name = workbook.defined_name(text, current_sheet);
    if (name == nullptr) return bad_reference();
    return resolve_source(workbook, name->formula, current_sheet, depth + 1);
  }

  std::size_t sheet_index = current_sheet;
  if (sheet_name) {
    const std::optional<std::size_t> found = workbook.sheet_index(*sheet_name);
    if (!found) return bad_reference();
    sheet_index = *found;
  }
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return bad_reference();
  RangeRef range = *parsed;
  if (range.spans_all_rows() || range.spans_all_columns()) {
    const std::optional<RangeRef> used = sheet->used_range();
    const std::optional<RangeRef> cut = used ? RangeRef::intersect(*used, range) : std::nullopt;
    if (!cut) return bad_reference();
    range = *cut;
  }
  return std::pair{sheet_index, range};
}

core::Result<PivotSource> read_source_fields(const model::Workbook& workbook, std::string_view text,
                                             std::size_t current_sheet) {
  TB_TRY(const auto resolved, resolve_source(workbook, text, current_sheet));
  const model::Sheet* sheet = workbook.sheet(resolved.first);
  if (sheet == nullptr) return bad_reference();
  const RangeRef range = resolved.second;
  if (range.cell_count() > kMaxSourceCells) {
    return core::fail(core::ErrorCode::OutOfRange, std::string(kSourceTooLarge));
  }

  PivotSource source;
  source.sheet = resolved.first;
  source.range = range;
  FieldNamer namer;
  for (std::uint32_t col = range.start.col; col <= range.end.col; ++col) {
    const std::string shown = display::shown_text(workbook, *sheet, range.start.row, col);
    const std::string_view header = core::trim_white_space(shown);
    if (header.empty()) return core::fail(core::ErrorCode::InvalidArgument, std::string(kBadFieldName));
    source.names.push_back(namer.name(header));
  }
  for (std::uint32_t col = range.start.col; col <= range.end.col; ++col) {
    source.formats.emplace_back(range.end.row == range.start.row
                                    ? std::string_view("General")
                                    : display::cell_style(workbook, *sheet, range.start.row + 1, col).number_format());
  }

  return source;
}

void for_each_record(const model::Workbook& workbook, const PivotSource& fields,
                     const std::function<bool(std::span<const Value>, std::uint32_t)>& visit,
                     const std::vector<bool>& wanted) {
  const model::Sheet* sheet = workbook.sheet(fields.sheet);
  if (sheet == nullptr) return;
  std::vector<Value> record(fields.width());
  walk_records(*sheet, fields.range, fields.width(), wanted, {},
               [&](std::span<const Value* const> at, std::uint32_t ordinal, const RecordKeys&) {
                 for (std::size_t k = 0; k < record.size(); ++k) record[k] = *at[k];
                 return visit(std::span<const Value>(record), ordinal);
               });
}

void for_each_record_at(const model::Workbook& workbook, const PivotSource& fields,
                        const std::function<bool(std::span<const Value* const>, std::uint32_t)>& visit,
                        const std::vector<bool>& wanted) {
  const model::Sheet* sheet = workbook.sheet(fields.sheet);
  if (sheet == nullptr) return;
  walk_records(*sheet, fields.range, fields.width(), wanted, {},
               [&](std::span<const Value* const> at, std::uint32_t ordinal, const RecordKeys&) { return visit(at, ordinal); });
}

void for_each_keyed_record(
    const model::Workbook& workbook, const PivotSource& fields, std::span<const std::size_t> keyed,
    const std::function<bool(std::span<const Value* const>, std::uint32_t, const RecordKeys&)>& visit,
    const std::vector<bool>& wanted) {
  const model::Sheet* sheet = workbook.sheet(fields.sheet);
  if (sheet != nullptr) walk_records(*sheet, fields.range, fields.width(), wanted, keyed, visit);
}

core::Result<PivotSource> read_source(const model::Workbook& workbook, std::string_view text,
                                      std::size_t current_sheet) {
  TB_TRY(PivotSource source, read_source_fields(workbook, text, current_sheet));
  const model::Sheet& sheet = *workbook.sheet(source.sheet);
  std::vector<bool> seen(source.width(), false);
  std::vector<bool> numeric(source.width(), true);
  walk_records(sheet, source.range, source.width(), {}, {},
               [&](std::span<const Value* const> record, std::uint32_t, const RecordKeys&) {
    for (std::size_t col = 0; col < record.size(); ++col) {
      const Value& value = *record[col];
      source.cells.push_back(value);
      if (value.is_empty()) continue;
      seen[col] = true;
      if (!value.is_number()) numeric[col] = false;
    }
    return true;
  });
  for (std::size_t col = 0; col < source.width(); ++col) {
    const bool is_numeric = numeric[col] && seen[col];
    source.numeric.push_back(is_numeric);
    source.dates.push_back(is_numeric && has_date_section(source.formats[col]));
  }
  return source;
}

std::vector<std::string> distinct_field_items(const model::Workbook& workbook, const PivotSource& source,
                                              std::size_t field, model::DateGroup group, std::size_t count) {
  const std::string format = field < source.formats.size() ? source.formats[field] : std::string("General");
  ItemTable table(group, format, workbook.date_system);
  const std::size_t records = source.record_count();
  for (std::size_t i = 0; i < records && table.items().size() <= kMaxDistinctItems; ++i) {
    const std::span<const Value> record = source.record(i);
    if (field < record.size()) table.intern(record[field], static_cast<std::uint32_t>(i));
  }
  std::vector<const PivotItem*> order;
  order.reserve(table.items().size());
  for (const PivotItem& item : table.items()) order.push_back(&item);
  std::stable_sort(order.begin(), order.end(), [](const PivotItem* a, const PivotItem* b) {
    return compare_items(*a, *b, model::PivotSort::Asc) < 0;
  });
  std::vector<std::string> labels;
  for (std::size_t i = 0; i < order.size() && i < count; ++i) labels.push_back(order[i]->label);
  return labels;
}

}  // namespace tabulon::engine::pivot
