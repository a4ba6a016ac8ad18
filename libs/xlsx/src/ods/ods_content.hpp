// The walk of an OpenDocument spreadsheet's content: tables become sheets, and each row's
// cells are gathered while it is open and stored, within the grid and the import limits,
// when it ends.
//
//   TB_TRY(ImportedWorkbook imported, read_ods_content(content_xml));
//   imported.warnings.front();   // the data-only notice
//   OdsContentReader walk;       // or slice by slice as the part inflates:
//   TB_TRY_STATUS(walk.feed(slice)); ... TB_TRY(ImportedWorkbook imported, walk.finish());
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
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
  /// For tests: the piece read on another thread of this number (from 1) throws as out of
  /// memory would; 0 for none.
  std::size_t throw_at_piece = 0;
  /// For tests, of `read_ods`: the slice of content.xml of this number (from 1) throws as
  /// out of memory would while inflating; 0 for none.
  std::size_t throw_at_slice = 0;
};

/// The workbook the content describes (possibly without sheets), its notices first the
/// data-only one.
[[nodiscard]] XlsxResult<ImportedWorkbook> read_ods_content(std::string_view content, const OdsWalkOptions& options = {});

/// As the public `read_ods`, the content read with `options`: with `threads` above 1 it
/// inflates on a thread of its own whatever the machine's load. An exception on any thread
/// (out of memory) is thrown here once the others have stopped.
[[nodiscard]] XlsxResult<ImportedWorkbook> read_ods(std::string_view bytes, const OdsWalkOptions& options);

/// The same walk over the content handed over in slices, holding only the slice under way.
class OdsContentReader {
 public:
  explicit OdsContentReader(const OdsWalkOptions& options = {});
  OdsContentReader(const OdsContentReader&) = delete;
  OdsContentReader& operator=(const OdsContentReader&) = delete;
  ~OdsContentReader();

  /// The next bytes of the content. After an error the walk is over.
  [[nodiscard]] XlsxStatus feed(std::string_view slice);
  /// As `feed`, the next bytes being `slice`'s from `at` on; the room before them lets the
  /// walk take the string over instead of copying it. `slice` is left holding a string the
  /// walk is done with, for the caller to fill again. `beside`, when given, has run once by
  /// the time this returns: on the pool beside the first pieces the bytes are cut into, or
  /// else here; it must not throw, and the bytes stay where they are meanwhile.
  [[nodiscard]] XlsxStatus feed_taking(std::string& slice, std::size_t at, const std::function<void()>& beside = {});
  /// The content has ended: the workbook, or the fault that ends it.
  [[nodiscard]] XlsxResult<ImportedWorkbook> finish();

  struct State;  // the walk under way, defined beside it

 private:
  std::unique_ptr<State> state_;
};

}  // namespace tabulon::xlsx
