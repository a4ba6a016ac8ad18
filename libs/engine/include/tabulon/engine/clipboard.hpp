// What copy, cut and the format painter leave in the engine between commands: the clipboard
// record the paste commands read, and the painter's pick-up. Both hold a workbook snapshot,
// so later edits of the source document do not change what is pasted or painted.
//
//   if (engine.clipboard && engine.clipboard->cut) { /* "Insert Cut Cells" */ }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/document.hpp"

namespace tabulon::engine {

/// The record of the last successful copy or cut.
struct Clipboard {
  std::string text;                   ///< the copy text, as the command returned it
  std::vector<core::RangeRef> areas;  ///< several copied ranges, narrowed, in given order
  WorkbookPtr source;  ///< the document's snapshot, or the combined block's workbook
  std::size_t sheet = 0;              ///< the copied sheet of `source`
  core::RangeRef block;               ///< the copied rectangle on that sheet
  core::RangeRef selection;           ///< the first target range as given, before narrowing
  std::uint64_t document = 0;         ///< the id of the document copied from
  bool cut = false;
};

/// The format painter's pick-up.
struct FormatPick {
  WorkbookPtr source;  ///< the document's snapshot at pick-up
  std::size_t sheet = 0;  ///< the snapshot's active sheet at pick-up
  core::RangeRef range;   ///< the picked rectangle
  bool sticky = false;
};

}  // namespace tabulon::engine
