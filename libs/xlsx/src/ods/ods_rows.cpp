// The rows of the content walk stored into the sheet: repeats expanded within the limits,
// merged ranges, and the rows of pieces filled into bands on the pool.

#include "ods/ods_walk.hpp"
#include "tabulon/core/heap_arenas.hpp"

namespace tabulon::xlsx::ods_walk {

XlsxStatus OdsReader::end_row() {
  OdsRow& row = *row_;
  if (!sheet_) return close_row();
  if (!stores_.jobs.empty()) {
    TB_TRY_STATUS(join_stores());
  }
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

void OdsReader::store_cells(model::CellStore& cells, std::uint64_t first, std::uint64_t end,
                            std::span<RowEntry> entries) {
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
          cells.append(rr, cc, model::Cell(entry.cell));
        }
      }
    }
  }
}

XlsxStatus OdsReader::end_kept_row(PieceRow& kept) {
  row_.emplace();
  row_->entries = std::move(spare_entries_);
  row_->entries.assign(std::make_move_iterator(kept.entries.begin()), std::make_move_iterator(kept.entries.end()));
  row_->depth = stack_.size();
  row_->rows_repeated = kept.rows_repeated;
  return end_row();
}

XlsxStatus OdsReader::store_piece_rows(std::span<OdsReader* const> pieces) {
  TB_TRY_STATUS(join_stores());
  std::vector<Placed>& placed = stores_.placed;
  placed.clear();
  std::uint64_t next = next_row_, cells = 0;
  bool plain = sheet_.has_value() && pool_ != nullptr;
  for (OdsReader* piece : pieces) {
    // The rows leave their piece, which is freed with the round, for the jobs that store them.
    std::vector<RowEntry>& entries = stores_.entries.emplace_back(std::move(piece->piece_entries_));
    for (PieceRow& row : stores_.rows.emplace_back(std::move(piece->piece_rows_))) {
      row.entries = std::span<RowEntry>(entries).subspan(row.begin, row.end - row.begin);
      plain &= !row.merged;
      placed.push_back({&row, next, row.cells});
      next = saturating_add(next, row.rows_repeated);
      cells = saturating_add(cells, row.cells);
    }
  }
  if (!plain || next > kRows || saturating_add(stored_, cells) > kMaxStoredEntries) {
    for (const Placed& one : placed) TB_TRY_STATUS(end_kept_row(*one.row));
    placed.clear();
    stores_.rows.clear();
    stores_.entries.clear();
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
  std::vector<StoreJob>& jobs = stores_.jobs;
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
    StoreJob& job = jobs.back();
    job.end = i + 1;
    job.cells += one.cells;
    if (one.cells != 0) last_band = std::max(last_band == kNone ? 0 : last_band, band_of(one.first + one.row->rows_repeated - 1));
  }
  // The rows past the jobs' start are theirs: the next rows are placed after them now, and
  // they join the sheet before anything else is stored in it.
  next_row_ = static_cast<std::uint32_t>(next);
  return {};
}

void OdsReader::run_store(std::size_t j) {
  StoreJob& job = stores_.jobs[j];
  // The bands stay once built, so the arena of the thread building them grows a page at a
  // time, each step a call every thread of the process takes in turn: on 15 threads they
  // spent more time waiting there than storing. Room is given for several jobs at once, anew
  // for each walk (the arena may have been handed back between two).
  thread_local std::uint64_t room_walk = 0;
  thread_local std::uint64_t room = 0;
  const std::uint64_t need = job.cells * kStoreBytesPerCell;
  if (room_walk != walk_id_ || room < need) {
    core::widen_thread_heap(kStoreRoom);
    room_walk = walk_id_;
    room = kStoreRoom;
  }
  room -= std::min(room, need);
  for (std::size_t i = job.begin; i < job.end; ++i) {
    const Placed& one = stores_.placed[i];
    store_cells(job.store, one.first, one.first + one.row->rows_repeated, one.row->entries);
  }
}

XlsxStatus OdsReader::join_stores() {
  std::vector<StoreJob>& jobs = stores_.jobs;
  if (jobs.empty()) return {};
  if (!stores_.ran) pool_->run_each(jobs.size(), [&](std::size_t j) { run_store(j); });
  stores_.ran = false;
  for (StoreJob& job : jobs) {
    // Jobs start past the sheet's last band by construction; should one not, the read fails
    // rather than dropping its cells.
    if (!sheet_->cells.append_bands(std::move(job.store)))
      return std::unexpected(ods_xml("rows could not be joined in order"));
    stored_ += job.cells;
  }
  jobs.clear();
  stores_.placed.clear();
  stores_.rows.clear();
  // Freed on the pool by the next round's pieces, not by the walk.
  for (std::vector<RowEntry>& entries : stores_.entries) spent_entries_.push_back(std::move(entries));
  stores_.entries.clear();
  return {};
}

XlsxStatus OdsReader::keep_row() {
  std::vector<RowEntry>& entries = row_->entries;
  PieceRow& kept = piece_rows_.emplace_back(PieceRow{row_->rows_repeated, row_->first, entries.size()});
  for (std::size_t i = kept.begin; i < kept.end; ++i) {
    const RowEntry& entry = entries[i];
    kept.merged |= entry.is_merge();
    if (!entry.cell.value.is_empty())
      kept.cells = saturating_add(kept.cells, std::uint64_t{entry.columns_repeated} * kept.rows_repeated);
  }
  piece_entries_ = std::move(entries);
  row_.reset();
  return {};
}

XlsxStatus OdsReader::close_row() {
  drop_row();
  return {};
}

}  // namespace tabulon::xlsx::ods_walk
