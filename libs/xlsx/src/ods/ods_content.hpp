// The walk of an OpenDocument spreadsheet's content: tables become sheets, and each row's
// cells are gathered while it is open and stored, within the grid and the import limits,
// when it ends.
//
//   TB_TRY(ImportedWorkbook imported, read_ods_content(content_xml));
//   imported.warnings.front();   // the data-only notice
//   OdsContentReader walk;       // or slice by slice as the part inflates:
//   TB_TRY_STATUS(walk.feed(slice)); ... TB_TRY(ImportedWorkbook imported, walk.finish());
#pragma once

#include <memory>
#include <string_view>

#include "tabulon/xlsx/workbook_reader.hpp"

namespace tabulon::xlsx {

/// How the rows are read; whatever the settings, the workbook read is the same.
struct OdsWalkOptions {
  /// Rows in the common shapes are read straight from the bytes; false: every row as events.
  bool direct = true;
  /// Threads reading pieces of a long table body at once, the caller among them: 0 for those
  /// the machine's load leaves idle (at most 8); 1 for none beside the caller.
  unsigned threads = 0;
};

/// The workbook the content describes (possibly without sheets), its notices first the
/// data-only one.
[[nodiscard]] XlsxResult<ImportedWorkbook> read_ods_content(std::string_view content, const OdsWalkOptions& options = {});

/// The processors this process may run on that the machine's other work leaves idle (at
/// least 1): threads past them only queue behind that work.
[[nodiscard]] unsigned ods_idle_threads();

/// The same walk over the content handed over in slices, holding only the slice under way.
class OdsContentReader {
 public:
  explicit OdsContentReader(const OdsWalkOptions& options = {});
  OdsContentReader(const OdsContentReader&) = delete;
  OdsContentReader& operator=(const OdsContentReader&) = delete;
  ~OdsContentReader();

  /// The next bytes of the content. After an error the walk is over.
  [[nodiscard]] XlsxStatus feed(std::string_view slice);
  /// The content has ended: the workbook, or the fault that ends it.
  [[nodiscard]] XlsxResult<ImportedWorkbook> finish();

  struct State;  // the walk under way, defined beside it

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tabulon::xlsx
