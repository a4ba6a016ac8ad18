// The engine: open documents, preferences, the action log, requests for the interface,
// and the one door through which every command runs.
//
//   Engine engine;
//   engine.new_workbook();                                  // "Book1", active
//   auto result = engine.execute("cell.set", JsonValue::parse(R"({"cell":"A1","value":1})"));
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "tabulon/calc/eval_budget.hpp"
#include "tabulon/engine/clipboard.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/engine/document.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/engine/prefs.hpp"
#include "tabulon/engine/txn.hpp"

namespace tabulon::engine {

/// A command as it went into the action log; passwords are left out of `params`.
struct RecordedAction {
  std::string id;
  JsonValue params;
};

/// A recording of actions: where in the action log it began, and its own steps, so that the
/// log's trim never cuts into it. Only the outermost command of a nested run is a step (its
/// inner commands run again when it does); a script command lets the commands it runs
/// through.
struct Recording {
  std::size_t start = 0;
  std::vector<RecordedAction> steps;
};

/// What the View tab's window commands keep for the life of the program, never saved.
struct WindowState {
  bool ruler_hidden = false;  ///< the Page Layout view draws no rulers
  /// Document positions marked hidden, in the order hidden (a position may repeat).
  std::vector<std::size_t> hidden;
};

/// Arrays and objects a command's parameters may nest, the outermost counted; deeper
/// parameters are refused before anything walks them.
inline constexpr std::size_t kMaxParamNesting = 128;
/// Action-log entries kept before the oldest `kActionLogDrop` are dropped.
inline constexpr std::size_t kActionLogLimit = 10'000;
inline constexpr std::size_t kActionLogDrop = 5'000;

/// Requests for the interface, carried out in order after each command.
struct DialogRequest {
  std::string name;  ///< "open", "save", "saveChanges", ...
  JsonValue params;
  /// The parameters that, given, would have made the dialog unnecessary; a caller without an
  /// interface names them in its error.
  std::string missing = "`path`";
};
struct MessageRequest {
  std::string text;
};
/// What an open had to say of the file: shown without stopping the user (the notice bar).
struct NoticeRequest {
  std::string text;
};
struct BeginEditRequest {
  std::optional<std::string> text;  ///< start text, else the cell's own content
};
struct OpenUrlRequest {
  std::string url;
};
using UiRequest = std::variant<DialogRequest, MessageRequest, NoticeRequest, BeginEditRequest, OpenUrlRequest>;

/// The pen of the draw commands, which the grid reads when it handles pointer input; the
/// engine's, not a document's, never saved or undone.
struct InkPen {
  std::string tool;   ///< "pen", "eraser", or empty: ordinary selection
  std::string color;  ///< as given to draw.pen, unchecked
  float width = 0;    ///< sheet points, 0.5 to 40; 0 while unset
};

/// The interface's editing mode, reported by inspection commands.
enum class EditMode : std::uint8_t { Ready, Enter, Edit, Point };

/// What the interface shows of comments and notes; the engine's, not a document's, never undone.
struct ReviewDisplay {
  bool comments_pane = false;  ///< the Comments pane is open
  bool all_notes = false;      ///< every note is shown on its sheet
};

/// An edit's recalculation running on a thread of its own (`Engine::recalc_in_background`).
struct BackgroundRecalc;
struct BackgroundRecalcDeleter {
  void operator()(BackgroundRecalc* job) const noexcept;  ///< cancels the job and waits for it
};
/// A thread that drops what it is handed, so that the last holder of a big snapshot does not
/// free its millions of cells on the interface thread (`Engine::release_behind`).
struct SnapshotReaper;
struct SnapshotReaperDeleter {
  void operator()(SnapshotReaper* reaper) const noexcept;  ///< frees what is left, then stops
};

/// State that belongs to one command module (the last find, the ink of the draw commands) is
/// not kept here: the module adds its own type, as one field, when its commands land.
class Engine {
 public:
  Engine() = default;
  Engine(Engine&&) noexcept = default;
  Engine& operator=(Engine&&) noexcept = default;

  std::vector<Document> documents;  ///< in opening order
  std::size_t active = 0;           ///< none is active while not below documents.size()
  Prefs prefs;
  /// What each formula of the recalculations after an edit may spend; its `cancel` flag,
  /// owned by the caller and set from any thread, cuts a running recalculation short, and
  /// its `threads` says how many threads evaluate formulas (0: one per hardware thread).
  calc::EvalBudget recalc_budget;
  /// Whether opening a file computes its formulas; programs that only show a file's
  /// structure or formula texts turn it off, and the values stay as read.
  bool recalculate_on_open = true;
  std::vector<RecordedAction> action_log;
  std::vector<UiRequest> ui_requests;
  EditMode mode = EditMode::Ready;  ///< written by the interface
  /// The last successful copy or cut; never saved with a workbook.
  std::optional<Clipboard> clipboard;
  /// The format painter's pick-up.
  std::optional<FormatPick> format_pick;
  ReviewDisplay review_display;
  InkPen ink;
  std::optional<Recording> recording;
  WindowState windows;
  /// Whether an edit that recalculates cells (not a structural one) hands the recalculation
  /// to a thread of its own when it takes longer than a moment: the edited snapshot is stored
  /// at once, its formulas keeping their old values, and the results replace it when they are
  /// ready. Every command but those that only move the selection waits for them first. The
  /// window turns it on; programs without one keep every command synchronous.
  bool recalc_in_background = false;
  /// How long such an edit waits for its recalculation before leaving it to run behind: one
  /// that ends sooner is stored before the command returns, as a synchronous one is. The wait
  /// holds the frame the edit is made in, whose drawing alone takes some 20 ms in software
  /// GL: short, so that frame stays well under 50 ms.
  std::chrono::milliseconds recalc_quick_wait{10};

  // Background recalculation.
  /// Whether a recalculation runs in the background.
  [[nodiscard]] bool background_running() const noexcept { return background_ != nullptr; }
  /// The running recalculation's progress in percent (0 to 99); none when none runs.
  [[nodiscard]] std::optional<unsigned> background_progress() const noexcept;
  /// Stores a finished background recalculation's results; never waits. True when stored.
  bool poll_background();
  /// Waits for the running background recalculation and stores its results.
  void finish_background();
  /// Stops the running background recalculation and rolls its edit back: the document gets
  /// the snapshot and selection it had before the edit, and the edit's undo step goes. False
  /// when none runs.
  bool cancel_background();
  /// Drops the value: on a thread of its own while recalculation runs in the background (the
  /// window's engine), else here, so programs without a window free as they always did.
  template <class T>
  void release_behind(T value) {
    if (recalc_in_background) release_erased(std::make_shared<T>(std::move(value)));
  }

  // Documents.
  /// Appends an untitled workbook ("Book{n}", the first n no untitled document uses)
  /// with `sheets_in_new_workbook` sheets (1 to 255) and makes it active.
  void new_workbook();
  /// Appends the document, makes it active and returns its index.
  std::size_t add_document(Document document);
  /// Removes the document at the index (out of range: nothing). The active workbook stays
  /// active while open; closing the active one activates the one that followed it, else the last.
  void close_document(std::size_t index);
  /// The active document, or NoWorkbook.
  [[nodiscard]] EngineResult<Document*> active_document();
  [[nodiscard]] EngineResult<const Document*> active_document() const;
  [[nodiscard]] bool has_active_document() const noexcept { return active < documents.size(); }
  /// The document with this id, or null.
  [[nodiscard]] Document* document_by_id(std::uint64_t id) noexcept;

  // Commands.
  /// Looks the id up, checks availability and runs the handler, containing its failure;
  /// keeps the action log and the undo history.
  [[nodiscard]] EngineResult<JsonValue> execute(std::string_view id, JsonValue params);
  /// `execute` with an error turned into its display text.
  [[nodiscard]] std::expected<JsonValue, std::string> run(std::string_view id, JsonValue params);
  /// As `execute` for callers without an interface: the queued interface requests are dropped,
  /// and a command that asked for the open or save-as dialog fails (its other effects stay).
  [[nodiscard]] EngineResult<JsonValue> execute_programmatic(std::string_view id, JsonValue params);
  /// Every command with its availability now, in registry order.
  [[nodiscard]] std::vector<CommandInfo> list_commands() const;
  /// Called by a handler that runs steps through `execute` and then fails: what its finished
  /// steps did (their snapshots, undo entries and log records) stays instead of being rolled
  /// back. Only the running command is affected.
  void keep_finished_steps_on_failure() noexcept { keep_steps_depth_ = depth_; }
  /// Called by a handler whose work is done past undoing (a file written into place): a cancel
  /// raised since comes too late, and its result (and that of the commands running it) stands
  /// instead of being called cancelled.
  void finished_past_cancel() noexcept { finished_depth_ = depth_; }

  /// Runs an editing body on a working copy of the active workbook; on success checks,
  /// recalculates, fits rows and stores the copy as the new snapshot in one step.
  template <class Body>
  [[nodiscard]] EngineResult<JsonValue> commit_edit(Body&& body) {
    using Fn = std::remove_reference_t<Body>;
    return commit_edit_erased(static_cast<void*>(&body),
                              [](void* ctx, Txn& txn) -> EngineResult<JsonValue> {
                                return (*static_cast<Fn*>(ctx))(txn);
                              });
  }

 private:
  // History of a document as it was before a nested command changed it, so that a
  // failing outer command can give it back.
  struct HistoryBackup {
    std::uint64_t document_id = 0;
    std::vector<UndoEntry> undo;
    std::vector<UndoEntry> redo;
    std::uint64_t version = 0;
  };
  void push_undo_entry(Document& doc, UndoEntry entry);
  void roll_back_history(std::size_t journal_size);
  /// One command on its way through `execute`, whose steps are its members.
  struct CommandRun;

  std::size_t depth_ = 0;  ///< commands running, nested ones included
  std::size_t keep_steps_depth_ = 0;  ///< the depth whose failure keeps its steps; 0: none
  std::size_t finished_depth_ = 0;    ///< the depth whose result no cancel undoes; 0: none
  std::size_t opaque_depth_ = 0;      ///< running commands other than script commands
  std::vector<HistoryBackup> history_journal_;
  /// Hands a recalculation to a thread of its own; false when this edit cannot.
  bool start_background(Document& doc, const WorkbookPtr& before, Selection before_selection,
                        std::vector<ChangedCell>&& changed, std::vector<RowKey>&& rows, LateWrite&& late_write);
  void store_background(bool wait);
  /// Whether the running job also writes the edit's cells: until stored, the shown snapshot
  /// lacks them.
  [[nodiscard]] bool background_writes_cells() const noexcept;
  void release_erased(std::shared_ptr<void> value);
  std::unique_ptr<SnapshotReaper, SnapshotReaperDeleter> reaper_;
  /// Last, so that it is stopped before the documents it works for go.
  std::unique_ptr<BackgroundRecalc, BackgroundRecalcDeleter> background_;

  using ErasedBody = EngineResult<JsonValue> (*)(void*, Txn&);
  EngineResult<JsonValue> commit_edit_erased(void* ctx, ErasedBody body);
};

/// The parameters as the action log keeps them: every member whose key, ASCII case
/// folded, is "password" or ends in "password" is left out, at any depth.
[[nodiscard]] JsonValue params_for_log(const JsonValue& params);
/// Whether the JSON value nests arrays and objects deeper than `limit` levels.
[[nodiscard]] bool json_nested_deeper_than(const JsonValue& value, std::size_t limit);

}  // namespace tabulon::engine
