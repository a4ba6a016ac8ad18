// The document entry and the records with readers and writers of their own: the workbook,
// its sheets, a sheet's cell store (bands of rows of cells, filed straight into the model's
// store, and written in one ordered walk over it) and the maps a sheet keeps by cell.
#include <algorithm>
#include <array>
#include <unordered_set>

#include "field_rules.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/jsonbook/cell_value.hpp"
#include "tabulon/jsonbook/data_enums.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::jsonbook {
namespace {

using namespace model;
using field_rules::D;
using field_rules::O;

// ---- Cells -----------------------------------------------------------------------------

struct FormulaRecord {
  std::string text;
  std::optional<core::RangeRef> array;
};
constexpr RecordTable kFormulaRecord("Formula", {
    field<&FormulaRecord::text>("text"),
    field<&FormulaRecord::array>("array", O)});
constexpr const RecordSpec& kFormulaSpec = kFormulaRecord.spec();

ReadStatus read_formula(Reader& reader, FormulaPtr& out) {
  auto is_null = reader.take_null_if_present();
  if (!is_null) return std::unexpected(std::move(is_null).error());
  out.reset();
  if (*is_null) return {};
  FormulaRecord record;
  if (auto ok = read_record(reader, kFormulaSpec, &record); !ok) return ok;
  // Kept as written; the tree is built when the formula is first needed.
  Formula formula;
  formula.text = std::move(record.text);
  formula.array = record.array;
  out = share(std::move(formula));
  return {};
}

constexpr RecordTable kCellRecord("Cell", {
    field<&Cell::value>("value"),
    field_with<&Cell::formula, read_formula>("formula", O),
    field<&Cell::style>("style")});
constexpr const RecordSpec& kCellSpec = kCellRecord.spec();

struct PlacedEntry {
  std::uint32_t row;
  std::uint32_t col;
  Cell cell;
};

// The cells of one band as read, in the order written. A row's cells from one occurrence of
// its key sit together; when the key comes again, the earlier run is marked dead (its column
// set to kDeadCol) and dropped once the band is read, so a repeat costs only its own cells.
struct BandRows {
  std::uint32_t band = 0;
  std::vector<PlacedEntry>* cells = nullptr;
  bool reordered = false;  ///< a column came before or again after a greater or equal one
  bool dead = false;       ///< some cells belong to a row key given again later
};

constexpr std::uint32_t kDeadCol = UINT32_MAX;

ReadStatus open_map(Reader& reader) {
  const int c = reader.peek_ws();
  if (c == -1) return std::unexpected(reader.error("EOF while parsing a value"));
  if (c != '{') return std::unexpected(reader.invalid_type("a map"));
  if (auto ok = reader.enter(); !ok) return ok;
  reader.take();
  return {};
}

void close_map(Reader& reader) {
  reader.take();
  reader.leave();
}

ReadStatus read_row_cells(Reader& reader, std::uint32_t row, BandRows& band) {
  if (auto ok = open_map(reader); !ok) return ok;
  std::vector<PlacedEntry>& cells = *band.cells;
  const std::size_t row_start = cells.size();
  bool first = true;
  while (true) {
    auto key = reader.read_numeric_key(first);
    if (!key) return std::unexpected(std::move(key).error());
    if (!*key) break;
    const std::uint32_t col = **key;
    if (col > core::kLastCol) {
      return std::unexpected(reader.error("column " + std::to_string(col) + " is past the last column of a sheet (" +
                                          std::to_string(core::kLastCol) + ")"));
    }
    if (auto ok = reader.take_colon(); !ok) return ok;
    Cell cell;
    if (auto ok = read_record(reader, kCellSpec, &cell); !ok) return ok;
    // A column given twice in one row keeps its later cell. The same column again at once
    // replaces in place; any other column out of order is sorted out with the band.
    if (cells.size() > row_start && cells.back().col == col) {
      cells.back().cell = std::move(cell);
      continue;
    }
    if (cells.size() > row_start && cells.back().col > col) band.reordered = true;
    cells.push_back({row, col, std::move(cell)});
  }
  close_map(reader);
  return {};
}

ReadStatus read_band_rows(Reader& reader, BandRows& out) {
  if (auto ok = open_map(reader); !ok) return ok;
  std::vector<PlacedEntry>& cells = *out.cells;
  // Where each row's latest run of cells begins and ends.
  std::array<std::pair<std::size_t, std::size_t>, kBandRows> runs{};
  RowMask seen = 0;
  bool first = true;
  while (true) {
    auto key = reader.read_numeric_key(first);
    if (!key) return std::unexpected(std::move(key).error());
    if (!*key) break;
    const std::uint32_t row = **key;
    // The store finds a row in band row / 64: a row filed elsewhere could never be found.
    if (row / kBandRows != out.band) {
      const std::uint64_t lo = std::uint64_t{out.band} * kBandRows;
      return std::unexpected(reader.error("row " + std::to_string(row) + " is filed in band " +
                                          std::to_string(out.band) + ", which holds rows " + std::to_string(lo) +
                                          " to " + std::to_string(lo + kBandRows - 1)));
    }
    const RowMask bit = RowMask{1} << (row % kBandRows);
    auto& run = runs[row % kBandRows];
    if ((seen & bit) != 0) {
      // A row given twice keeps its later cells only, as any map keeps its later value.
      for (std::size_t i = run.first; i < run.second; ++i) cells[i].col = kDeadCol;
      out.dead = out.dead || run.second > run.first;
    }
    seen |= bit;
    if (auto ok = reader.take_colon(); !ok) return ok;
    run.first = cells.size();
    if (auto ok = read_row_cells(reader, row, out); !ok) return ok;
    run.second = cells.size();
  }
  close_map(reader);
  return {};
}

// Puts a band's cells in row-major order with one cell per position: the dead runs dropped,
// then of the cells a row gave one column several times the last.
void settle_band(BandRows& band) {
  std::vector<PlacedEntry>& cells = *band.cells;
  if (band.dead) std::erase_if(cells, [](const PlacedEntry& e) { return e.col == kDeadCol; });
  const auto row_major = [](const PlacedEntry& a, const PlacedEntry& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  };
  if (std::is_sorted(cells.begin(), cells.end(), row_major) && !band.reordered) return;
  // Stable, so of equal positions the one read last comes last.
  std::stable_sort(cells.begin(), cells.end(), row_major);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const bool repeated = i + 1 < cells.size() && cells[i + 1].row == cells[i].row && cells[i + 1].col == cells[i].col;
    if (repeated) continue;
    if (kept != i) cells[kept] = std::move(cells[i]);
    ++kept;
  }
  cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(kept), cells.end());
}


struct BandRecord {
  BandRows rows;
};
ReadStatus read_band_rows_field(Reader& reader, BandRows& rows) { return read_band_rows(reader, rows); }
constexpr RecordTable kBandRecord("Band", {
    field_with<&BandRecord::rows, read_band_rows_field>("rows")});
constexpr const RecordSpec& kBandSpec = kBandRecord.spec();

// The store's `bands`, filed into the model's store band by band.
struct Bands {
  CellStore* store = nullptr;
};

ReadStatus read_bands(Reader& reader, Bands& out) {
  if (auto ok = open_map(reader); !ok) return ok;
  std::unordered_set<std::uint32_t> seen;
  std::vector<PlacedEntry> cells;
  bool first = true;
  while (true) {
    auto key = reader.read_numeric_key(first);
    if (!key) return std::unexpected(std::move(key).error());
    if (!*key) break;
    const std::uint32_t band = **key;
    if (band > core::kLastRow / kBandRows) {
      return std::unexpected(reader.error("band " + std::to_string(band) + " is past the last row of a sheet"));
    }
    // A band given twice would lose the cells of the first without a word: refuse the file.
    if (!seen.insert(band).second) {
      return std::unexpected(reader.error("band " + std::to_string(band) +
                                          " is given twice in `bands`; the cells of one would be lost"));
    }
    if (auto ok = reader.take_colon(); !ok) return ok;
    cells.clear();
    BandRecord record{BandRows{band, &cells}};
    if (auto ok = read_record(reader, kBandSpec, &record); !ok) return ok;
    settle_band(record.rows);
    for (PlacedEntry& entry : cells) out.store->append(entry.row, entry.col, std::move(entry.cell));
  }
  close_map(reader);
  return {};
}

struct StoreRecord {
  Bands bands;
  Usize len;  // the store counts its cells itself
};
constexpr RecordTable kStoreRecord("CellStore", {
    field_with<&StoreRecord::bands, read_bands>("bands"),
    field<&StoreRecord::len>("len")});
constexpr const RecordSpec& kStoreSpec = kStoreRecord.spec();

ReadStatus read_cell_store(Reader& reader, CellStore& out) {
  out = CellStore();
  StoreRecord record{Bands{&out}, {}};
  return read_record(reader, kStoreSpec, &record);
}

void write_formula(JsonWriter& writer, const FormulaPtr& formula) {
  if (!formula) {
    writer.null();
    return;
  }
  writer.begin_object();
  writer.key(kFormulaKeys.keys[0]);
  writer.string(formula->text);
  writer.key(kFormulaKeys.keys[1]);
  Codec<std::optional<core::RangeRef>>::write(writer, formula->array);
  writer.end_object();
}

void write_cell(JsonWriter& writer, const Cell& cell) {
  writer.begin_object();
  writer.key(kCellKeys.keys[0]);
  Codec<core::Value>::write(writer, cell.value);
  writer.key(kCellKeys.keys[1]);
  write_formula(writer, cell.formula);
  writer.key(kCellKeys.keys[2]);
  writer.u64(cell.style);
  writer.end_object();
}

// One ordered walk: bands, rows within a band and cells within a row all ascend, so each
// object opens when its first cell comes and closes when the next one's does.
void write_cell_store(JsonWriter& writer, const CellStore& store) {
  writer.begin_object();
  writer.key(kCellStoreKeys.keys[0]);
  writer.begin_object();
  std::string key;
  const auto number_key = [&](std::uint32_t n) {
    key.clear();
    append_u64(key, n);
    writer.key(key);
  };
  bool open = false;
  std::uint32_t band = 0, row = 0;
  std::uint64_t count = 0;
  for (const CellEntry& entry : store.iter()) {
    const std::uint32_t entry_band = entry.row / kBandRows;
    if (!open || entry_band != band) {
      if (open) {
        writer.end_object();  // row
        writer.end_object();  // rows
        writer.end_object();  // band
      }
      number_key(entry_band);
      writer.begin_object();
      writer.key(kBandKeys.keys[0]);
      writer.begin_object();
      number_key(entry.row);
      writer.begin_object();
      band = entry_band;
      row = entry.row;
      open = true;
    } else if (entry.row != row) {
      writer.end_object();
      number_key(entry.row);
      writer.begin_object();
      row = entry.row;
    }
    number_key(entry.col);
    write_cell(writer, entry.cell);
    ++count;
  }
  if (open) {
    writer.end_object();
    writer.end_object();
    writer.end_object();
  }
  writer.end_object();
  writer.key(kCellStoreKeys.keys[1]);
  writer.u64(count);
  writer.end_object();
}

// ---- Maps by cell --------------------------------------------------------------------------

// "B7", "$b$07": one to three letters up to XFD, then one to seven digits from 1 to 1048576.
std::optional<core::CellRef> parse_cell_key(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  std::uint32_t col = 0;
  std::size_t letters = 0;
  while (i < text.size() && letters < 4) {
    const char c = text[i];
    const char upper = core::ascii_upper(c);
    if (upper < 'A' || upper > 'Z') break;
    col = col * 26 + static_cast<std::uint32_t>(upper - 'A' + 1);
    ++letters;
    ++i;
  }
  if (letters == 0 || letters > 3 || col - 1 > core::kLastCol) return std::nullopt;
  if (i < text.size() && text[i] == '$') ++i;
  std::uint32_t row = 0;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 8) {
    row = row * 10 + static_cast<std::uint32_t>(text[i] - '0');
    ++digits;
    ++i;
  }
  if (digits == 0 || digits > 7 || i != text.size() || row == 0 || row > core::kMaxRows) return std::nullopt;
  return core::CellRef{row - 1, col - 1};
}

template <class T>
ReadStatus read_cell_text_map(Reader& reader, std::map<core::CellRef, T>& out) {
  if (auto ok = open_map(reader); !ok) return ok;
  std::map<std::string, T> by_text;  // a key given twice keeps its later value
  bool first = true;
  while (true) {
    auto more = reader.has_next_key(first);
    if (!more) return std::unexpected(std::move(more).error());
    if (!*more) break;
    auto key = reader.take_string();
    if (!key) return std::unexpected(std::move(key).error());
    std::string text(*key);
    if (auto ok = reader.take_colon(); !ok) return ok;
    T value{};
    if (auto ok = Codec<T>::read(reader, value); !ok) return ok;
    by_text.insert_or_assign(std::move(text), std::move(value));
  }
  close_map(reader);
  out.clear();
  // In byte order of the texts, so of two texts naming one cell the later-sorting wins.
  for (auto& [text, value] : by_text) {
    const auto cell = parse_cell_key(text);
    if (!cell) return std::unexpected(invalid_cell_reference_error(reader, text));
    out.insert_or_assign(*cell, std::move(value));
  }
  return {};
}

using PictureMap = std::map<core::CellRef, std::shared_ptr<const CellPicture>>;

template <class T>
void write_cell_text_map(JsonWriter& writer, const std::map<core::CellRef, T>& map) {
  writer.begin_object();
  for (const auto& [cell, value] : map) {
    writer.key(cell.to_a1());
    Codec<T>::write(writer, value);
  }
  writer.end_object();
}

void write_cell_pictures(JsonWriter& writer, const PictureMap& map) {
  writer.begin_array();
  for (const auto& [cell, picture] : map) {
    writer.element();
    writer.begin_array();
    writer.element();
    Codec<core::CellRef>::write(writer, cell);
    writer.element();
    Codec<CellPicture>::write(writer, picture ? *picture : CellPicture{});
    writer.end_array();
  }
  writer.end_array();
}

ReadStatus read_cell_pictures(Reader& reader, PictureMap& out) {
  std::vector<std::pair<core::CellRef, CellPicture>> pairs;
  if (auto ok = Codec<decltype(pairs)>::read(reader, pairs); !ok) return ok;
  out.clear();
  // In list order: of two pairs for one cell the later stays.
  for (auto& [cell, picture] : pairs) {
    out.insert_or_assign(cell, std::make_shared<const CellPicture>(std::move(picture)));
  }
  return {};
}

// ---- Sheet ---------------------------------------------------------------------------------

ReadStatus read_comments(Reader& reader, std::map<core::CellRef, Comment>& out) { return read_cell_text_map(reader, out); }
ReadStatus read_hyperlinks(Reader& reader, std::map<core::CellRef, Hyperlink>& out) {
  return read_cell_text_map(reader, out);
}
void write_comments(JsonWriter& writer, const std::map<core::CellRef, Comment>& map) {
  write_cell_text_map(writer, map);
}
void write_hyperlinks(JsonWriter& writer, const std::map<core::CellRef, Hyperlink>& map) {
  write_cell_text_map(writer, map);
}

constexpr RecordTable kSheetRecord("Sheet", {
    field<&Sheet::name>("name"),
    field_with<&Sheet::cells, read_cell_store, write_cell_store>("cells"),
    left_out_when_empty<&Sheet::cell_pictures>(
        field_with<&Sheet::cell_pictures, read_cell_pictures, write_cell_pictures>("cell_pictures", D)),
    field<&Sheet::cols>("cols"),
    field<&Sheet::rows>("rows"),
    field<&Sheet::default_col_width>("default_col_width"),
    field<&Sheet::default_row_height>("default_row_height"),
    field<&Sheet::merges>("merges"),
    field<&Sheet::freeze>("freeze", O),
    field<&Sheet::tab_color>("tab_color", O),
    field<&Sheet::visibility>("visibility"),
    field<&Sheet::show_gridlines>("show_gridlines"),
    field<&Sheet::show_headings>("show_headings"),
    field<&Sheet::show_formulas>("show_formulas"),
    field<&Sheet::show_zeros>("show_zeros"),
    field<&Sheet::right_to_left>("right_to_left"),
    field<&Sheet::zoom>("zoom"),
    field<&Sheet::cond_formats>("cond_formats"),
    field<&Sheet::validations>("validations"),
    field<&Sheet::tables>("tables"),
    field<&Sheet::autofilter>("autofilter", O),
    field_with<&Sheet::comments, read_comments, write_comments>("comments"),
    field_with<&Sheet::hyperlinks, read_hyperlinks, write_hyperlinks>("hyperlinks"),
    field<&Sheet::charts>("charts"),
    field<&Sheet::images>("images"),
    field<&Sheet::shapes>("shapes"),
    field<&Sheet::sparklines>("sparklines"),
    field<&Sheet::slicers>("slicers", D),
    field<&Sheet::pivots>("pivots", D),
    field<&Sheet::protection>("protection", O),
    left_out_when_empty<&Sheet::edit_ranges>(field<&Sheet::edit_ranges>("edit_ranges", D)),
    field<&Sheet::print>("print"),
    field<&Sheet::view_active>("view_active"),
    field<&Sheet::view_top_left>("view_top_left"),
    field<&Sheet::view>("view", D)});
constexpr const RecordSpec& kSheetSpec = kSheetRecord.spec();

// ---- Workbook ------------------------------------------------------------------------------

struct StyleTableRecord {
  std::vector<Style> styles;
};
constexpr RecordTable kStyleTableRecord("StyleTable", {
    field<&StyleTableRecord::styles>("styles")});
constexpr const RecordSpec& kStyleTableSpec = kStyleTableRecord.spec();

ReadStatus read_style_table(Reader& reader, StyleTable& out) {
  StyleTableRecord record;
  if (auto ok = read_record(reader, kStyleTableSpec, &record); !ok) return ok;
  out = StyleTable::from_styles(std::move(record.styles));
  return {};
}

void write_style_table(JsonWriter& writer, const StyleTable& table) {
  writer.begin_object();
  writer.key(kStyleTableKeys.keys[0]);
  writer.begin_array();
  for (const Style& style : table.styles()) {
    writer.element();
    Codec<Style>::write(writer, style);
  }
  writer.end_array();
  writer.end_object();
}

void write_date_system(JsonWriter& writer, const core::DateSystem& system) {
  writer.string(system == core::DateSystem::D1904 ? "D1904" : "D1900");
}

ReadStatus read_date_system(Reader& reader, core::DateSystem& out) {
  static constexpr std::string_view kNames[] = {"D1900", "D1904"};
  static const EnumSpec kSpec{kNames, {}};
  auto index = read_unit_variant(reader, kSpec);
  if (!index) return std::unexpected(std::move(index).error());
  out = static_cast<core::DateSystem>(*index);
  return {};
}

ReadStatus read_usize(Reader& reader, std::size_t& out) {
  Usize count;
  if (auto ok = Codec<Usize>::read(reader, count); !ok) return ok;
  out = static_cast<std::size_t>(count.value);
  return {};
}

constexpr RecordTable kWorkbookRecord("Workbook", {
    field<&Workbook::sheets>("sheets"),
    field<&Workbook::names>("names"),
    field_with<&Workbook::styles, read_style_table, write_style_table>("styles"),
    field<&Workbook::theme>("theme"),
    field_with<&Workbook::date_system, read_date_system, write_date_system>("date_system"),
    field<&Workbook::calc>("calc"),
    field_with<&Workbook::active_sheet, read_usize>("active_sheet"),
    field<&Workbook::props>("props"),
    field<&Workbook::protected_structure>("protected_structure"),
    left_out_when_empty<&Workbook::structure_password>(field<&Workbook::structure_password>("structure_password", D)),
    field<&Workbook::custom_lists>("custom_lists"),
    field<&Workbook::cell_styles>("cell_styles"),
    field_with<&Workbook::vba_project, read_optional_base64, write_optional_base64>("vba_project", D),
    left_out_when_empty<&Workbook::csv_delimiter>(field<&Workbook::csv_delimiter>("csv_delimiter", D))});
constexpr const RecordSpec& kWorkbookSpec = kWorkbookRecord.spec();

}  // namespace

const KeyTable& kFormulaKeys = kFormulaRecord.keys();
const KeyTable& kCellKeys = kCellRecord.keys();
const KeyTable& kBandKeys = kBandRecord.keys();
const KeyTable& kCellStoreKeys = kStoreRecord.keys();
const KeyTable& kSheetKeys = kSheetRecord.keys();
const KeyTable& kStyleTableKeys = kStyleTableRecord.keys();
const KeyTable& kWorkbookKeys = kWorkbookRecord.keys();

// Each sheet is held shared from the start, so that snapshots share it until an edit.
ReadStatus Codec<CowPtr<Sheet>>::read(Reader& reader, CowPtr<Sheet>& out) {
  Sheet sheet;
  if (auto ok = read_record(reader, kSheetSpec, &sheet); !ok) return ok;
  out = CowPtr<Sheet>(std::move(sheet));
  return {};
}

void Codec<CowPtr<Sheet>>::write(JsonWriter& writer, const CowPtr<Sheet>& sheet) {
  write_record(writer, kSheetSpec, sheet.operator->());
}

bool write_workbook_json(const Workbook& workbook, const TextSink& sink, std::size_t chunk) {
  JsonWriter writer(2, 0);
  writer.stream_to(sink, chunk);
  write_record(writer, kWorkbookSpec, &workbook);
  return writer.finish();
}

std::string serialize_workbook_json(const Workbook& workbook) {
  std::string text;
  (void)write_workbook_json(workbook, [&](std::string_view piece) {
    text += piece;
    return true;
  });
  return text;
}

ReadResult<Workbook> parse_workbook_json(std::string_view bytes) {
  Reader reader(bytes);
  Workbook workbook;
  if (auto ok = read_record(reader, kWorkbookSpec, &workbook); !ok) return std::unexpected(std::move(ok).error());
  if (auto ok = reader.finish(); !ok) return std::unexpected(std::move(ok).error());
  return workbook;
}

}  // namespace tabulon::jsonbook
