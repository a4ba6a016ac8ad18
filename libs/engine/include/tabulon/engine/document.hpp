// One open workbook: its current and saved snapshots, selection, undo and redo.
//
//   Document doc(model::Workbook{}, std::nullopt, "Book1");   // recalculated, clean
//   doc.set_active_sheet(1);                                   // keeps a selection per sheet
//   doc.is_dirty();                                            // false
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tabulon/calc/eval_budget.hpp"
#include "tabulon/engine/selection.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// A workbook snapshot: immutable while shared, held by reference count. The same
/// snapshot means the same handle (`same_snapshot`), never equal contents.
using WorkbookPtr = model::CowPtr<model::Workbook>;

[[nodiscard]] inline bool same_snapshot(const WorkbookPtr& a, const WorkbookPtr& b) noexcept {
  return a.get() == b.get();
}

/// The recalculation state of one document (the calculation engine's dependency graph).
struct RecalcState;
struct RecalcStateDeleter {
  void operator()(RecalcState* state) const noexcept;
};
using RecalcStatePtr = std::unique_ptr<RecalcState, RecalcStateDeleter>;

/// An earlier snapshot kept for undo (or redo), with the command label and selection.
struct UndoEntry {
  std::string label;
  Selection selection;
  WorkbookPtr workbook;
};

/// An edit range unlocked by its password in one document. The password's hash belongs to
/// the key, so a range given a new password (even under the same title) is locked again.
struct UnlockedEditRange {
  std::string sheet;  ///< the sheet's name, byte for byte
  std::string title;  ///< the range's title, byte for byte
  model::PasswordHash password;
  friend bool operator==(const UnlockedEditRange&, const UnlockedEditRange&) = default;
};

/// Undo entries a document keeps at most.
inline constexpr std::size_t kMaxUndoEntries = 100;

/// Which file a path named when it was read or written: a later look that differs means the
/// file changed on disk (or was replaced) since.
struct FileStamp {
  std::uint64_t device = 0, inode = 0, size = 0;
  std::int64_t modified_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

class Document {
 public:
  /// Takes the workbook over, recalculates it in full under the budget (or, without
  /// `recalculate`, only records its formulas' dependencies, keeping the values as given)
  /// and stores it as the first, clean snapshot. The selection is the active sheet's
  /// `view_active` cell.
  Document(model::Workbook workbook, std::optional<std::string> path, std::string name,
           const calc::EvalBudget& budget = {}, bool recalculate = true);
  ~Document() = default;
  Document(Document&&) noexcept = default;
  Document& operator=(Document&&) noexcept = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  WorkbookPtr workbook;  ///< the current snapshot
  WorkbookPtr saved;     ///< the snapshot as last loaded or saved
  Selection selection;
  std::vector<UndoEntry> undo;  ///< oldest first, at most kMaxUndoEntries
  std::vector<UndoEntry> redo;
  std::string name;
  std::optional<std::string> path;
  std::vector<Selection> sheet_views;  ///< by sheet position: selections of sheets left
  /// Edit ranges unlocked by password in this document; never saved.
  std::vector<UnlockedEditRange> unlocked_edit_ranges;
  std::uint64_t version = 1;  ///< raised with every undo entry pushed, and by undo and redo
  std::uint64_t id = 0;       ///< unique in the process, never reused
  std::optional<std::uint8_t> save_format;
  /// The permission bits of the encrypted file the document was decrypted from: every file
  /// saved from it gets them, so a copy without the password is no easier to read.
  std::optional<std::uint32_t> decrypted_mode;
  std::optional<FileStamp> disk_stamp;  ///< the file at `path` as this document last read or wrote it
  RecalcStatePtr calc;  ///< matches `workbook`

  /// Dirty: the current snapshot is not the one last loaded or saved.
  [[nodiscard]] bool is_dirty() const noexcept { return !same_snapshot(workbook, saved); }
  /// Makes another sheet active, keeping each sheet's selection; keeps a clean document clean.
  void set_active_sheet(std::size_t sheet);
  /// Writes (sheet, row, column) first visible cells and the active cell into the sheets;
  /// copies nothing when nothing differs; keeps a clean document clean.
  void store_view(const std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t>>& views);
  /// The file name of `path`, else `name`.
  [[nodiscard]] std::string display_name() const;
};

/// The writable record of a snapshot handle, copying it when another holder shares it.
inline model::Workbook& workbook_make_mut(WorkbookPtr& snapshot) { return snapshot.make_mut(); }

}  // namespace tabulon::engine
