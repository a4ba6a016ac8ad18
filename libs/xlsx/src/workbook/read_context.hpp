// The state one import shares between the workbook reader and the part readers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "package/package_writer.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/model/sheet.hpp"
#include "tabulon/xlsx/package.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "workbook/reader_helpers.hpp"
#include "workbook/shared_string_table.hpp"

namespace tabulon::xlsx {

/// Most bytes of pictures read from one workbook: pictures in cells and floating pictures of
/// every sheet together.
inline constexpr std::uint64_t kMaxPictureBytesTotal = 128ull << 20;

struct PivotReadState;
class ReadPool;

struct WorkbookReadContext {
  explicit WorkbookReadContext(PackageReader& package_reader) : package(package_reader) {}

  std::vector<std::string> warnings;
  SharedStringTable shared_strings;         ///< Text values, shared into cells
  std::vector<std::uint32_t> style_map;     ///< `cellXfs` index -> style table index
  /// By style table index: whether the style can make its row taller than one line (wrapped,
  /// turned or larger text), so that opening the book would fit a row holding it.
  std::vector<bool> row_growing_styles;
  std::vector<std::uint32_t> palette;       ///< indexed colours
  std::vector<model::Style> dxfs;           ///< differential formats by `dxfId`
  PackageReader& package;                   // outlives the context: read_xlsx owns both
  core::DateSystem date_system = core::DateSystem::D1900;
  /// Defined names (lower case) that stand for one cell or one constant: legacy formulas
  /// need no intersection where they use them.
  std::unordered_set<std::string> single_value_names;

  /// The hidden `_xlchart.*` names (lower case) and the references extended charts read
  /// through them.
  std::map<std::string, std::string> chart_names;
  std::map<std::string, std::string> persons;
  /// Custom number formats of the styles part by id.
  std::map<std::uint32_t, std::string> num_fmts;
  /// The workbook's pivot caches, shared by the pivot tables of every sheet.
  std::shared_ptr<PivotReadState> pivots;  ///< person id -> display name
  std::uint32_t next_object_id = 1;  ///< ids of tables and drawing objects, counted up
  ReadOptions options;
  /// The threads reading at once, when there are several; it outlives the reads it runs.
  ReadPool* pool = nullptr;
  /// The bytes the worksheets whose rows are read at once declare, together.
  std::uint64_t worksheet_bytes = 0;
  std::uint64_t picture_bytes = 0;   ///< bytes of pictures read so far, against kMaxPictureBytesTotal
  /// The picture of each value-metadata entry (`vm` n is entry n - 1); empty entries keep
  /// the cell's own value.
  std::vector<std::shared_ptr<const model::CellPicture>> value_pictures;
  /// The rich value kept as read (no picture) of each value-metadata entry, or null.
  std::vector<std::shared_ptr<const KeptRichValue>> value_kept;
  /// The cells of the sheet being finished that link to kept rich values; taken by the
  /// sheet's gathering.
  std::vector<std::pair<core::CellRef, std::shared_ptr<const KeptRichValue>>> value_links;
  /// The tables and charts of the sheet being finished, by object id and part, for the kept
  /// content related from their parts; taken by the sheet's gathering.
  std::vector<std::pair<std::uint32_t, std::string>> object_parts;
  /// Each table part read: the table's name and each column's position by its id, by the
  /// part's table id.
  std::map<std::uint32_t, std::pair<std::string, std::map<std::uint32_t, std::size_t>>> table_file_ids;
  /// Each slicer read: its name (which its drawing frame gives) and its cache's, by object id.
  std::map<std::uint32_t, std::pair<std::string, std::string>> slicers_read;
  /// The position of each slicer by name in the slicers of the sheet that read it last.
  std::map<std::string, std::size_t> slicer_positions;

  void warn(std::string text) { add_warning(warnings, std::move(text)); }

  /// A text read for a cell: cut to the 32,767 characters a cell holds (as typed input is
  /// kept to), with a warning.
  core::Value cell_text(std::string text) { return cell_text(std::move(text), warnings); }
  /// The same, warning into `into`.
  core::Value cell_text(std::string text, std::vector<std::string>& into);
};

/// The rich values of a workbook's cells by value-metadata entry: pictures in cells, and the
/// other rich values kept as read (those whose keys all hold plain values: the details of
/// error values), with the rich-value types part (name, content type, bytes) when there is one.
struct CellRichValues {
  std::vector<std::shared_ptr<const model::CellPicture>> pictures;
  std::vector<std::shared_ptr<const KeptRichValue>> kept;
  std::optional<std::pair<std::string, std::string>> types_part;  ///< name and content type
  std::shared_ptr<const std::string> types_bytes;
};

/// Reads the rich values of the workbook's cells. Fails only on a rich-data part past its
/// size, a container of more than 100,000 records, or unreadable relationships.
[[nodiscard]] XlsxResult<CellRichValues> read_cell_pictures(WorkbookReadContext& context,
                                                            const std::vector<Relationship>& workbook_rels);

/// Reads one worksheet part into a sheet named `name`. Errors: a missing part, a failing
/// read (damage or a size limit); damage inside the XML keeps the rows read before it.
[[nodiscard]] XlsxResult<model::Sheet> read_worksheet(WorkbookReadContext& context,
                                                      std::string_view part, std::string name);

/// A worksheet's rows read ahead of the rest of its part; `finish_worksheet` reads the rest.
struct WorksheetRows;
struct WorksheetToRead {
  std::string part;
  std::string name;
};
/// The rows of every sheet, read at once on the context's pool, each sheet's warnings kept
/// apart. Reads only what the shared parts and workbook settings gave the context (the shared
/// strings may still be being read: a cell waits for its string).
[[nodiscard]] std::vector<std::shared_ptr<WorksheetRows>> read_worksheets_rows(
    WorkbookReadContext& context, std::span<const WorksheetToRead> sheets);
/// The sheet whose rows were read ahead: their warnings, then the rest of the part, as
/// `read_worksheet` reads it. Called in sheet order, on one thread.
[[nodiscard]] XlsxResult<model::Sheet> finish_worksheet(WorkbookReadContext& context, std::string_view part,
                                                        WorksheetRows& rows);

}  // namespace tabulon::xlsx
