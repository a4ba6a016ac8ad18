// The desktop interface's whole state and its two frame hooks.
//
//   App app(std::move(engine), std::move(host));
//   app.raw_input(platform, events);   // each frame, before the toolkit reads input
//   app.logic(platform);               // housekeeping, then ImGui::NewFrame()
//   app.update(platform);              // draws the window
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/pdf_export.hpp"
#include "tabulon/ui/backstage_page.hpp"
#include "tabulon/ui/channel.hpp"
#include "tabulon/ui/control.hpp"
#include "tabulon/ui/dialogs.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/editing.hpp"
#include "tabulon/ui/grid_panel.hpp"
#include "tabulon/ui/host.hpp"
#include "tabulon/ui/language.hpp"
#include "tabulon/ui/paper_view.hpp"
#include "tabulon/ui/platform.hpp"
#include "tabulon/ui/printing.hpp"
#include "tabulon/ui/raw_input.hpp"
#include "tabulon/ui/visuals.hpp"
#include "tabulon/ui/widgets.hpp"

namespace tabulon::engine {
struct FixedCommand;
}

namespace tabulon::ui {

class SentCommand;

namespace grid {
struct GridState;
}

/// Recent files kept in `UiState::recent`.
inline constexpr std::size_t kMaxRecentFiles = 20;
/// Time between two AutoSave attempts, at least.
inline constexpr double kAutoSaveIntervalMs = 2000.0;
/// The title of the program's message boxes.
inline constexpr const char* kProgramTitle = "Merrow Tessel";
/// How often the window is drawn while a recalculation runs behind it.
inline constexpr double kRecalcRepaintMs = 100.0;
/// How often the window is drawn while a printer list or a print job is awaited.
inline constexpr double kPrintPollMs = 100.0;
/// The title of the message boxes about text-box edits.
inline constexpr const char* kTextBoxTitle = "Text Box";

/// What the interface remembers between runs (ui.json), plus `menu_to_open`.
struct UiState {
  std::string ribbon_tab = "Home";
  std::vector<std::string> recent;  ///< paths, most recent first
  std::uint16_t interface_scale = 100;
  bool dark = false;
  bool system_theme = false;
  bool ribbon_collapsed = false;
  bool formula_bar_expanded = false;
  bool status_bar = true;
  bool animations = true;
  bool autocomplete = true;
  Language language = Language::English;
  /// A ribbon control whose drop-down opens in this frame; never saved.
  std::optional<std::string> menu_to_open;

  /// ui.json's text as a state; none when the file is unusable in any way.
  [[nodiscard]] static std::optional<UiState> deserialize_json(std::string_view bytes);
  /// Appends ui.json's indented text, the eleven members in their fixed order.
  void write_json(std::string& out) const;
  /// The eleven members as a JSON object, in ui.json's value forms.
  [[nodiscard]] engine::JsonValue to_json() const;
};

/// What a completed key tip does, carried out after the frame's input is read.
struct KeyTipAction {
  enum class Kind : std::uint8_t { Tab, Command, Dialog, CommandIfRegistered, OpenMenu };
  Kind kind = Kind::Command;
  std::string target;  ///< a tab name, a command id, a dialog name, or a control's command id
  engine::JsonValue params = engine::JsonValue::object();  ///< a command's or dialog's parameters
  friend bool operator==(const KeyTipAction&, const KeyTipAction&) = default;
};

/// Key-tip mode: `typed` is none outside it, else the letters typed so far.
struct KeyTips {
  std::vector<std::uint8_t> held_keys;  ///< keys pressed in the mode and not yet released
  std::optional<std::string> typed;
  bool alt_pending = false;  ///< Alt went down alone and is still held
  bool focused = true;       ///< the window has the keyboard
  std::vector<KeyTipAction> queued;  ///< read from this frame's input, run before the ribbon draws
  bool close_popups = false;         ///< the letters changed while the mode was on
  std::optional<std::string> menu_asked;  ///< the drop-down a key tip asked to open this frame
};

/// A filter pop-up's state while it is open: the typed filter and the highlighted match.
struct FilterPopupState {
  std::array<char, 128> field{};
  std::size_t highlighted = 0;  ///< a position among the matches
  bool focus_field = true;      ///< the field takes the keyboard on the frame it opens
  bool reveal_highlight = true; ///< the list scrolls to the highlight (on opening, after an arrow)
};

/// The ribbon's state between frames: the last choices of its split buttons, the drop-down
/// asked to open, and the combo whose list is open.
struct RibbonState {
  std::optional<std::string> pending_popup;
  std::optional<std::string> pending_submenu;  ///< a list of that drop-down to open beside it
  std::optional<std::string> open_combo;  ///< the combo's label key
  FilterPopupState combo_filter;
  int popup_frames = 0;  ///< frames still to draw for a pop-up just opened to show
  std::string last_border = "bottom";
  std::string last_fill_color = "#FFFF00";
  std::string last_font_color = "#C00000";
  /// The collapsed flag before the last click on a tab: a double click toggles from it.
  bool collapsed_before_click = false;
  /// The fixed tab shown last: a contextual tab goes back to it when its condition ends.
  std::string tab_before_contextual = "Home";
  /// The function-library list shown at the end of the last frame, and whether it was shown
  /// when its button was pressed (the press closes it before the button sees the click).
  std::optional<std::string> function_list_shown;
  bool function_list_open_at_press = false;
  /// The tab's body was wider than the card in the last frame: the card grows by its scroll
  /// bar's height, so that the bar lies under the controls' lowest line and not over it.
  bool card_scrolls = false;
};

/// The formula bar's state: the name box's text while it is being typed in, and where the
/// name box and the edit box were drawn last.
struct FormulaBarState {
  std::optional<std::string> name_box;  ///< present only while the name box has the keyboard
  std::array<char, 256> field{};        ///< the name box's text field
  bool name_box_entered = false;        ///< Enter ended the name box's edit
  std::optional<Rect> name_box_rect;
  std::optional<Rect> edit_box_rect;
};

/// A PivotTable field list read for one workbook snapshot: the pane shows it again until an
/// edit makes a new snapshot.
struct PivotFieldsCache {
  engine::WorkbookPtr snapshot;  ///< held, so that no later snapshot can share its address
  std::string pivot;
  std::shared_ptr<const engine::JsonValue> fields;  ///< none when the report could not be listed
};

/// The task panes' state: the open pane's name, none while no pane is shown; the replies typed
/// into comment cards and not sent yet, by "reply" and the comment's cell; the PivotTable
/// pane's last field list.
struct PanesState {
  std::optional<std::string> task_pane;
  /// The pane shown in the last frame and the workbook it was shown over: a pane belongs to
  /// that workbook and closes when another one comes forward.
  std::optional<std::pair<std::string, std::uint64_t>> shown_over;
  std::map<std::string, std::string, std::less<>> unsent_replies;
  std::optional<PivotFieldsCache> pivot_fields;
};

/// The clipboard's text after this window's last copy or cut.
struct ClipboardState {
  std::optional<std::string> last_copy;
  std::optional<std::string> cut_text;  ///< the same text when it was a cut, else none
};

/// The window's own state: the title last handed to the platform, and whether it is closing.
struct WindowState {
  std::optional<std::string> title;
  /// Whether the window is closing: modified workbooks are being asked about one by one.
  bool closing = false;
};

/// The recent frames' times, so a measurement can cover one action: a fixed ring of the
/// last 4,096 frames since it was cleared.
class FrameHistory {
 public:
  static constexpr std::size_t kCapacity = 4096;
  /// Medians, 95th percentiles and the longest over the frames the ring holds, in ms.
  struct Summary {
    std::uint64_t count = 0;  ///< frames recorded since the ring was cleared
    double median_ms = 0.0, p95_ms = 0.0, max_ms = 0.0;
    double cpu_median_ms = 0.0, cpu_p95_ms = 0.0;
  };
  /// One frame: its wall time from its input to its swap, and the interface thread's CPU time
  /// in it.
  void record(double wall_ms, double cpu_ms);
  void clear() noexcept { count_ = 0; }
  [[nodiscard]] Summary summary() const;

 private:
  struct Frame {
    float wall_ms = 0.0f;
    float cpu_ms = 0.0f;
  };
  std::array<Frame, kCapacity> frames_{};
  std::uint64_t count_ = 0;
};

/// The frames' timing, in milliseconds of the platform's clock unless said.
struct FrameTiming {
  double started_at_ms = 0.0;  ///< wall-clock time the App was made
  double last_frame_at_ms = 0.0;
  double frame_ms = 0.0;  ///< how long the last `update` took
  double grid_ms = 0.0;   ///< how long the grid took of it
  double fps = 0.0;
  FrameHistory history;  ///< whole frames, recorded by the platform that draws them
};

/// AutoSave: whether it is on and when it last tried to save.
struct AutoSaveState {
  bool enabled = false;
  double last_attempt_ms = 0.0;
};

/// A PDF export into a file running on a thread of its own over the snapshot it was started
/// on, so the window answers meanwhile. Destroyed while it runs, it stops the export at the
/// next page (nothing is written) and waits for that page alone.
class BackgroundPdfExport {
 public:
  BackgroundPdfExport() = default;
  ~BackgroundPdfExport() { stop_and_wait(); }
  BackgroundPdfExport(const BackgroundPdfExport&) = delete;
  BackgroundPdfExport& operator=(const BackgroundPdfExport&) = delete;

  /// Starts `job`; false while another export runs.
  bool start(engine::PdfExportJob job);
  /// Whether an export was started and its result not yet taken.
  [[nodiscard]] bool running() const noexcept { return worker_.joinable(); }
  /// The file being written while one runs.
  [[nodiscard]] const std::string& path() const noexcept { return path_; }
  /// The result once the export has ended, taken once; none while it runs.
  [[nodiscard]] std::optional<engine::EngineResult<engine::JsonValue>> take_result();
  /// Stops a running export at the next page and waits for it; its file is not written.
  void stop_and_wait();

 private:
  struct Shared {
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::optional<engine::EngineResult<engine::JsonValue>> result;
  };
  std::shared_ptr<Shared> shared_;
  std::thread worker_;
  std::string path_;
};

class App {
 public:
  App(engine::Engine engine, HostCallbacks host);

  // Frame hooks, called on the interface thread.
  /// Takes this frame's events: screenshots and dropped files are handled here, the rest is
  /// fed to the toolkit (held back in part when one key changes twice). Returns whether input
  /// is still held back for later frames.
  bool raw_input(Platform& platform, std::vector<RawEvent> events);
  /// Housekeeping before any drawing: fonts, theme, scale, requests, a workbook when none is open.
  void logic(Platform& platform);
  /// Between frames: answers the queued control requests that need no frame (reads, engine
  /// commands) at once, up to the first that queues input or a screenshot. Returns whether
  /// it answered any.
  bool control_answer_between_frames(Platform& platform);
  /// While a dialog of the host's own (the system's file dialog) holds the interface thread:
  /// `ui.inspect` is answered with the dialog's name as `nativeDialog`; `ui.dialog.cancel`
  /// cancels it; `app.quit` closes it and then the window as it would otherwise (asking about
  /// unsaved work unless forced); every other request is refused with its name. Returns false
  /// when the host's dialog must close as cancelled.
  [[nodiscard]] bool control_answer_during_host_dialog(Platform& platform, std::string_view native_dialog);
  /// Draws the window and does the per-frame work after it (statistics, AutoSave, title).
  void update(Platform& platform);
  /// Once, when the event loop ends, before the shell's exit hook.
  void on_exit();

  // Closing the window.
  /// Closes the window without asking about modified workbooks, whose changes are lost. Any
  /// other close request (the window's close button, a signal, `Platform::close`) first asks
  /// the Save Changes question about each modified workbook in turn; a cancelled question keeps
  /// the window open.
  void quit_discarding_changes(Platform& platform);
  /// The answer "close anyway" to a close while a print job is with the spooler: the window
  /// closes as asked (the questions about unsaved work still come), the job is left to be ended.
  void close_leaving_print_job();

  // Workbooks.
  /// Opens a workbook file, reporting a failure in the window.
  void open_workbook_path(const std::string& path);
  /// After a successful open: closes the File view and puts `path` first in `recent`.
  void note_recent_file(const std::optional<std::string>& path, const engine::JsonValue& result);
  /// Puts `path` first in `recent` (opened or saved), keeping at most `kMaxRecentFiles`.
  void remember_recent_file(const std::string& path);

  // Commands: every gesture ends as a command id with parameters.
  /// Handles an interface-level id itself, else runs the engine and carries out its requests.
  /// Shows nothing: the caller decides how to report a failure.
  [[nodiscard]] std::expected<engine::JsonValue, std::string> run_command(std::string_view id,
                                                                          engine::JsonValue params);
  /// `run_command`, then remembers the clipboard's text after a copy or cut.
  [[nodiscard]] std::expected<engine::JsonValue, std::string> run_command_tracking_copy(
      std::string_view id, engine::JsonValue params);
  /// The clock toasts are timed by: the platform's at the last frame hook.
  [[nodiscard]] double now_ms() const;
  /// The entry point of every button, menu item and key tip: runs the command, shows a failure.
  /// Its object is made by a builder of `sent_commands.hpp`, or is a row's fixed parameters, or
  /// there is none: an object written at the call site does not compile.
  void dispatch(SentCommand command);
  void dispatch(const engine::FixedCommand& row);
  void dispatch(std::string_view id);
  /// `dispatch` of an object the window did not build but passes on as it came (a test's).
  void dispatch_passed_on(std::string_view id, engine::JsonValue params);
  /// A "not available right now" error as a toast, any other as its reason in a message box.
  void show_command_error(std::string error);
  /// Runs a command on the engine directly, as the grid's selection and go-to do: no error
  /// display, the result discarded. The observer sees it as it sees the router's commands.
  void run_quietly(SentCommand command);
  /// Tests watch the commands: every id and its parameters handed to the router (and to
  /// `run_quietly`), before they run.
  std::function<void(std::string_view id, const engine::JsonValue& params)> command_observer;

  // The system clipboard.
  /// Copies or cuts ("edit.copy", "edit.cut") the selection onto the system clipboard: HTML and
  /// text through the host when it can, else the text through the toolkit.
  void copy_to_clipboard(std::string_view id);
  /// Pastes the system clipboard's text, or the engine's own block when the text is its copy.
  void paste();
  /// Pastes a clipboard text: the engine's block when the text is its copy, else as new cells.
  void paste_text(std::string clip);
  /// The clipboard's text through the host, CR LF as LF; none when empty or not offered.
  [[nodiscard]] std::optional<std::string> read_clipboard_text();

  // Engine requests, dialogs and the File view.
  /// Carries out what the engine asked of the interface, in order.
  void apply_ui_requests();
  /// Opens a dialog by name: the system's pickers for "open" and "saveAs", the File view for
  /// "options" and "backstage", else the dialog of that name (replacing any open one).
  void open_dialog(std::string name, engine::JsonValue params);
  /// Shows the File view at the page, once the cell editor has committed.
  void open_backstage(BackstagePage page);

  // Printing.
  /// Prints the active workbook: "file.print" with `params` makes the PDF, which goes to the
  /// host's print service with the dialog's settings (its outcome comes later), else to
  /// `print_via_host`. With a print service a discovered printer must be chosen first.
  [[nodiscard]] std::expected<engine::JsonValue, std::string> submit_print_job(engine::JsonValue params);
  /// Takes the print workers' results and reports each new outcome once: a receipt as a toast,
  /// a failure as a message box. Asks for a frame 100 ms later while work is pending.
  void poll_print_status(Platform& platform);
  /// Starts "file.exportPdf" with `params` (a path in them) on a thread of its own over the
  /// active workbook's snapshot; the status bar says it runs and its outcome is shown when it
  /// ends. Fails at once on wrong parameters or while another export runs.
  [[nodiscard]] std::expected<engine::JsonValue, std::string> start_pdf_export(const engine::JsonValue& params);
  /// Reports an ended export once: its pages as a toast, its warnings or failure in a message box.
  void poll_pdf_export(Platform& platform);

  // The cell editor.
  /// Starts editing the active cell (the top-left cell of its merged range) with `text`
  /// (Enter mode), or with the cell's own content (Edit mode); any open editor is discarded.
  /// False when no editor opened.
  bool begin_cell_edit(std::optional<std::string> text, bool in_formula_bar = false);
  /// Stores the entry ("cell.set", or "range.fill" over the selection) and moves the active
  /// cell by the steps; true when stored or no editor was open. False when refused: the editor
  /// stays open in Edit mode and a message box says why.
  bool commit_editor(std::int64_t row_step = 0, std::int64_t col_step = 0, bool array = false, bool fill = false);
  /// Moves the active cell after a commit: within a selection of several cells, else by the steps.
  void move_after_commit(std::int64_t row_step, std::int64_t col_step);
  /// Drops the editor without storing it.
  void cancel_cell_edit();
  /// What the name box shows: a defined name for exactly the selected range, "{r}R x {c}C"
  /// while a selection is dragged, else the active cell.
  [[nodiscard]] std::string name_box_text() const;
  /// The notice after a workbook opened, from the "warnings" of its result: the macro notice
  /// when the workbook holds a macro project, else the warnings; either way every warning
  /// stays readable in the notice's items.
  void show_open_warnings(const engine::JsonValue& result, bool has_macro_project = false);
  /// The font names the active workbook uses: styles, theme fonts, then shapes; duplicates kept.
  [[nodiscard]] std::vector<std::string> workbook_font_names() const;

  // The control channel (see control.hpp).
  /// Queues the batches of a click: a move, then `count` (0 as 1) presses and releases.
  void queue_click(float x, float y, int button, std::uint32_t count, Modifiers modifiers);
  /// Queues a primary-button drag in `steps` (0 as 1) moves: s + 3 batches.
  void queue_drag(float x, float y, float to_x, float to_y, std::uint32_t steps, Modifiers modifiers);
  /// The centre of the cell on the active sheet in the last frame's layout; none before the
  /// grid was drawn or without an active sheet.
  [[nodiscard]] std::optional<std::pair<float, float>> cell_screen_center(std::uint32_t row, std::uint32_t col) const;

  // Text-box editing.
  /// Begins editing the text box of the active sheet; false when it cannot begin.
  bool begin_text_box_edit(std::uint32_t shape_id);
  /// Stores an open text-box edit; returns the failure's text, the edit kept open.
  [[nodiscard]] std::optional<std::string> commit_text_box();
  /// Drops an open text-box edit without storing it.
  void cancel_text_box_edit();
  /// Before any panel: Escape drops an open text-box edit, a press outside its box commits it.
  void text_box_pre_pass();

  // Scroll positions.
  [[nodiscard]] ScrollOffset initial_scroll_offset() const;
  [[nodiscard]] ScrollOffset scroll_offset() const;
  ScrollOffset* scroll_state_mut();
  /// Moves the active sheet's scroll offset by (dx, dy) sheet units, never below 0; the next
  /// frame applies the upper limits.
  void scroll_by(float dx, float dy);
  /// Whether a control client waits for a reply or a screenshot (animations then jump).
  [[nodiscard]] bool control_waiting() const noexcept {
    return !control.pending_captures.empty() || !control.pending_screenshots.empty();
  }
  void store_scroll_positions();

  /// Whether a text-box edit is open for this shape of the active sheet of the active document.
  [[nodiscard]] bool is_text_box_shape(std::uint32_t shape) const;

  [[nodiscard]] bool fonts_ready() const noexcept { return fonts_ready_; }
  /// Whether the last `update` drew the window.
  [[nodiscard]] bool drew_last_frame() const noexcept { return drew_last_frame_; }
  /// This frame's input events as the toolkit received them, in order.
  [[nodiscard]] const std::vector<RawEvent>& frame_events() const noexcept { return input_.frame_events(); }

  // The frame's own state, then one struct per room of the window.
  engine::Engine engine;
  HostCallbacks host;
  UiState ui;
  WindowState window;
  FrameTiming timing;
  AutoSaveState autosave;
  ClipboardState clipboard;
  ThemeState theme;
  FontState fonts;
  RibbonState ribbon;
  FormulaBarState formula_bar;
  PanesState panes;
  EditingState editing;
  WidgetsState widgets;
  KeyTips keytips;
  std::optional<DialogState> dialog;
  std::optional<Backstage> backstage;
  /// The grid's state between frames: zoom gesture, selection glide, this frame's layout and
  /// recorded shapes (`src/grid/grid_state.hpp`).
  std::shared_ptr<grid::GridState> grid;
  GridPanelState grid_panel;
  /// The Page Layout view: its cached layout, the header or footer edited, the margin dragged.
  PaperViewState paper_view;
  ControlState control;
  PrintState print;
  BackgroundPdfExport pdf_export;

 private:
  void logic_background_recalc(Platform& platform);
  void logic_fonts(Platform& platform);
  void logic_theme(Platform& platform);
  void logic_pending_opens();
  void logic_window_close(Platform& platform);
  void draw_panels(Platform& platform, double t0);
  void close_popup_on_escape(int popups_open);
  void after_frame(Platform& platform, double t0);
  void control_drain(Platform& platform);
  void control_answer(Platform& platform, control::ControlRequest request);
  void control_frame_tick(Platform& platform);
  void control_finish_replies(Platform& platform);
  void autosave_if_due(double now);
  void update_title(Platform& platform);
  [[nodiscard]] std::optional<std::expected<engine::JsonValue, std::string>> run_interface_command(
      std::string_view id, const engine::JsonValue& params);
  void after_engine_command(std::string_view id, const engine::JsonValue& result);
  void save_as_dialog();

  double clock_ms_ = 0.0;  // the platform's clock at the last frame hook
  bool quit_unasked_ = false;  // the next close request skips the questions
  bool close_next_frame_ = false;  // a close asked where it could not be taken up: the next frame's logic asks
  bool leave_print_job_ = false;   // "close anyway" was the answer about the pending print job
  bool asked_print_job_ = false;   // the open "printPending" question is the close's, about the pending job
  std::optional<std::uint64_t> asked_document_;  // the workbook the last question was about

  bool fonts_ready_ = false;
  bool fonts_requested_ = false;
  bool fonts_changed_ = false;
  bool drew_last_frame_ = false;
  InputApplier input_;
  // This frame hands the toolkit synthetic input (a batch taken now, or events of one held
  // back from an earlier frame): the widgets act on it in this frame's update, after the
  // drain, so control requests that came in behind it wait for a later frame.
  bool input_owed_ = false;
  // The events the applier still holds back, from the first up to the last synthetic one.
  std::size_t synthetic_held_ = 0;
  // Frames in a row whose controls moved from the frame before, or held a window still being
  // measured or placed: what they drew is not yet what stays.
  int layout_moving_frames_ = 0;
  // Control requests wait for a frame that drew the layout where it stays, for a few frames
  // at most: a control that keeps moving (a changing label) holds no request for long.
  [[nodiscard]] bool layout_settling() const noexcept {
    return layout_moving_frames_ > 0 && layout_moving_frames_ <= kMostSettlingFrames;
  }
  static constexpr int kMostSettlingFrames = 8;
};

/// The reason part of an engine error as a person reads it: the text after the first "`: ",
/// else the whole text, without a hint naming a parameter ("or pass `source`").
[[nodiscard]] std::string error_detail(std::string_view error);
/// The reason without its hint naming a parameter for a control client ("or pass `source`").
[[nodiscard]] std::string without_parameter_hint(std::string_view reason);
/// The active document's display name, "Book1" without one.
[[nodiscard]] std::string display_name_or_book1(const engine::Engine& engine);
/// What a window is called in its title and in Switch Windows: its display name, or for a
/// second window on a file the name New Window gave it ("Report.xlsx:2").
[[nodiscard]] std::string window_title(const engine::Document& doc);
/// Wall-clock milliseconds since 1970 with the fraction; a time before 1970 gives 0.
[[nodiscard]] double unix_time_ms();
/// A percentage from a number: none for infinities and NaN, else rounded and kept in 75..200.
[[nodiscard]] std::optional<std::uint16_t> scale_from_number(double x);
/// The interface language of the frame being drawn, English before any.
[[nodiscard]] Language current_language_or_english();
/// Called by `App::update` before anything is drawn.
void set_frame_language(Language language);
/// Characters (Unicode scalar values) of UTF-8 text.
[[nodiscard]] std::size_t character_count(std::string_view utf8) noexcept;

}  // namespace tabulon::ui
