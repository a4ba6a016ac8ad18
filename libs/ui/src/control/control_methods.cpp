// The control methods, run on the interface thread between the frame's housekeeping and its
// drawing. Each method is one row: its name, its handler and the struct of its parameters,
// whose keys are the only ones it takes.
#include <algorithm>
#include <cmath>

#include "control/control_run.hpp"
#include "control_params.hpp"
#include "editor/edit_box.hpp"
#include "app/interface_params.hpp"
#include "sent/fileview_sends.hpp"
#include "sent/frame_sends.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/control.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using namespace control_params;

// One request as a typed handler sees it: `params` as received, for the methods that hand
// them on.
struct Call {
  App& app;
  Platform& platform;
  std::string_view method;
  const JsonValue& params;
};

ControlOutcome from(std::expected<JsonValue, std::string> result) {
  if (result) return std::move(*result);
  return std::move(result).error();
}

// "right" is the secondary button; left out or "left", the primary one.
std::expected<int, std::string> button_of(const std::optional<std::string>& button) {
  if (!button || *button == "left") return 0;
  if (*button == "right") return 1;
  return std::unexpected("unknown `button` \"" + *button + "\" (use left or right)");
}

std::expected<std::uint32_t, std::string> click_count(const std::optional<std::uint64_t>& count) {
  const std::uint64_t n = count.value_or(1);
  if (n > control::kMaxClickCount)
    return std::unexpected("`count` must be at most " + std::to_string(control::kMaxClickCount));
  return static_cast<std::uint32_t>(n);
}

std::optional<core::CellRef> cell_of(const std::optional<std::string>& given) {
  if (!given) return std::nullopt;
  return core::CellRef::parse_a1(*given);
}

// The `params` key is the command's own: the command checks it, as it checks any caller's.
ControlOutcome engine_execute(const Call& call, const ExecuteParams& p) {
  const std::optional<std::string>& id = p.command ? p.command : p.id;
  if (!id) return std::string("missing `command`");
  JsonValue inner =
      p.params.value && !p.params.value->is_null() ? *p.params.value : JsonValue::object();
  return from(call.app.run_command_tracking_copy(*id, std::move(inner)));
}

ControlOutcome engine_commands(const Call& call, const CatalogueParams& p) {
  return command_catalogue(call.app.engine, p.search);
}

ControlOutcome engine_journal(const Call& call, const engine::NoParams&) {
  return journal_json(call.app.engine);
}

// The read-only queries run on the engine directly, which reads their parameters.
ControlOutcome engine_query(App& app, Platform&, std::string_view method, const JsonValue& params) {
  return from(app.engine.run(method, params));
}

ControlOutcome app_open(const Call& call, const OpenParams& p) {
  if (!p.path) return std::string("missing `path`");
  App& app = call.app;
  SentCommand open = sent::open_book(*p.path, p.password);
  auto opened = app.run_command_tracking_copy(open.id, std::move(open.params));
  if (opened) app.note_recent_file(*p.path, *opened);
  app.apply_ui_requests();
  // The box an open shows (its warnings, or that the copy already open was kept) is closed:
  // the answer carries what it said, and a book that opened with warnings is still open.
  app.widgets.message_box.reset();
  if (!opened) return error_detail(opened.error());
  auto doc = app.engine.active_document();
  JsonValue warnings =
      opened->is_object() ? opened->value("warnings", JsonValue::array()) : JsonValue::array();
  return JsonValue{{"title", doc ? JsonValue((*doc)->display_name()) : JsonValue()},
                   {"warnings", std::move(warnings)}};
}

ControlOutcome app_save(const Call& call, const PathParams& p) {
  SentCommand save = sent::save_book(p.path);
  return from(call.app.run_command_tracking_copy(save.id, std::move(save.params)));
}

ControlOutcome app_quit(const Call& call, const QuitParams& p) {
  if (p.force)
    call.app.quit_discarding_changes(call.platform);
  else
    call.platform.close();
  return JsonValue();
}

ControlOutcome ui_focus(const Call& call, const engine::NoParams&) {
  call.platform.focus();
  return JsonValue();
}

ControlOutcome ui_resize(const Call& call, const ResizeParams& p) {
  // The window keeps its own minimum on top of this one.
  const float width = std::max(400.0f, p.width.value_or(400.0f));
  const float height = std::max(300.0f, p.height.value_or(300.0f));
  call.platform.set_inner_size(
      Size{std::isfinite(width) ? width : 400.0f, std::isfinite(height) ? height : 300.0f});
  return JsonValue();
}

ControlOutcome ui_set(const Call& call, const SetParams& p) {
  App& app = call.app;
  if (p.dark) {
    app.ui.dark = *p.dark;
    app.ui.system_theme = false;
  }
  if (p.formula_bar) {
    SentCommand show = sent::show_formula_bar(*p.formula_bar);
    (void)app.run_command(show.id, std::move(show.params));
  }
  if (p.ribbon_collapsed) app.ui.ribbon_collapsed = *p.ribbon_collapsed;
  if (p.animations) app.ui.animations = *p.animations;
  JsonValue state = app.ui.to_json();
  state["formulaBar"] = app.engine.prefs.formula_bar;
  return state;
}

ControlOutcome ui_ribbon(const Call& call, const RibbonParams& p) {
  call.app.ui.ribbon_tab = p.tab.value_or("Home");
  call.app.ui.ribbon_collapsed = false;
  return JsonValue();
}

// Only `name` is read here: the other keys are the fields of the dialog it opens, which takes
// what it knows of them.
ControlOutcome ui_dialog(const Call& call, const DialogParams& p) {
  call.app.open_dialog(p.name.value_or(""), call.params);
  return JsonValue{{"dialog", call.app.dialog ? JsonValue(call.app.dialog->name) : JsonValue()}};
}

ControlOutcome ui_dialog_set(const Call& call, const DialogSetParams& p) {
  std::optional<DialogState>& dialog = call.app.dialog;
  if (!dialog) return std::string("no dialog is open");
  if (!p.field) return std::string("missing `field`");
  if (*p.field == "tab" || *p.field == "search") {
    auto text = read_interface_params<DialogTextParams>(call.method, call.params);
    if (!text) return std::move(text).error();
    (*p.field == "tab" ? dialog->tab : dialog->search) = text->value.value_or("");
  } else {
    dialog->set_field(*p.field, p.value.value.value_or(JsonValue()));
  }
  return dialog->fields;
}

ControlOutcome ui_dialog_confirm(const Call& call, const engine::NoParams&) {
  App& app = call.app;
  std::optional<DialogState> taken = std::exchange(app.dialog, std::nullopt);
  if (!taken) return std::string("no dialog is open");
  const std::optional<std::string> ok = taken->ok_command();
  if (!ok) {
    app.dialog = std::move(taken);
    return std::string("this dialog has no OK command; drive it with its own commands");
  }
  // What the dialog's OK button sends: its fields as its row reshapes them.
  auto done = app.run_command_tracking_copy(*ok, dialog_command_params(*taken));
  if (done) return std::move(*done);
  app.dialog = std::move(taken);
  return std::move(done).error();
}

ControlOutcome ui_dialog_cancel(const Call& call, const engine::NoParams&) {
  call.app.dialog.reset();
  return JsonValue();
}

ControlOutcome ui_message_dismiss(const Call& call, const engine::NoParams&) {
  call.app.widgets.message_box.reset();
  return JsonValue();
}

ControlOutcome ui_edit_begin(const Call& call, const TextParams& p) {
  call.app.begin_cell_edit(p.text, false);
  return JsonValue();
}

ControlOutcome ui_edit_text(const Call& call, const TextParams& p) {
  App& app = call.app;
  if (!app.editing.cell_edit) return std::string("not editing");
  Editor& editor = *app.editing.cell_edit;
  editor.text = p.text.value_or("");
  editor.caret = character_count(editor.text);
  editor.caret_dirty = true;
  after_user_change(app, editor);
  return JsonValue();
}

ControlOutcome ui_edit_commit(const Call& call, const CommitParams& p) {
  const std::string move = p.move.value_or("down");
  const auto step = std::ranges::find(kMoveSteps, move, &MoveStep::name);
  if (step == std::end(kMoveSteps))
    return "unknown `move` \"" + std::string(move) + "\" (use down, up, right, left or none)";
  App& app = call.app;
  if (app.commit_editor(step->rows, step->cols, false, false)) return JsonValue();
  std::optional<MessageBox> box = std::exchange(app.widgets.message_box, std::nullopt);
  return box ? std::move(box->text) : std::string("could not commit");
}

ControlOutcome ui_edit_cancel(const Call& call, const engine::NoParams&) {
  call.app.cancel_cell_edit();
  return JsonValue();
}

ControlOutcome ui_key(const Call& call, const KeyParams& p) {
  const std::optional<Key> key = p.key ? parse_key_name(*p.key) : std::nullopt;
  if (!key) return std::string("unknown or missing `key`");
  const Modifiers modifiers = modifiers_of(p);
  if (*key == Key::LeftAlt) {
    // Alt alone, as a keyboard sends it: held while down, let go with the release.
    Modifiers down = modifiers;
    down.alt = true;
    call.app.control.synthetic_input.push_back(
        {KeyEvent{*key, 0, true, down, false, *key}, KeyEvent{*key, 0, false, Modifiers{}, false, *key}});
    return JsonValue();
  }
  std::vector<RawEvent> batch{KeyEvent{*key, 0, true, modifiers, false, *key}};
  // As the window does: Ctrl+C, Ctrl+X and Ctrl+V also arrive as copy, cut and paste, a paste
  // reading the clipboard itself.
  if (modifiers.ctrl && !modifiers.alt) {
    if (*key == Key::C) batch.emplace_back(CopyEvent{});
    if (*key == Key::X) batch.emplace_back(CutEvent{});
    if (*key == Key::V) batch.emplace_back(PasteEvent{});
  }
  batch.emplace_back(KeyEvent{*key, 0, false, modifiers, false, *key});
  // Then the modifiers are let go, as a keyboard's are: held on, Ctrl would keep every text field
  // from taking the characters typed next.
  if (modifiers.ctrl || modifiers.command || modifiers.shift)
    batch.emplace_back(KeyEvent{Key::LeftCtrl, 0, false, Modifiers{}, false, Key::LeftCtrl});
  // Alt held for a chord is let go as the Alt key, which the key tips watch.
  if (modifiers.alt) batch.emplace_back(KeyEvent{Key::LeftAlt, 0, false, Modifiers{}, false, Key::LeftAlt});
  call.app.control.synthetic_input.push_back(std::move(batch));
  return JsonValue();
}

ControlOutcome ui_text(const Call& call, const TextParams& p) {
  call.app.control.synthetic_input.push_back({TextEvent{p.text.value_or("")}});
  return JsonValue();
}

ControlOutcome ui_click(const Call& call, const ClickParams& p) {
  const auto button = button_of(p.button);
  if (!button) return button.error();
  const auto count = click_count(p.count);
  if (!count) return count.error();
  call.app.queue_click(p.x.value_or(0.0f), p.y.value_or(0.0f), *button, *count, modifiers_of(p));
  return JsonValue();
}

ControlOutcome ui_move(const Call& call, const MoveParams& p) {
  call.app.control.synthetic_input.push_back({PointerMoved{p.x.value_or(0.0f), p.y.value_or(0.0f)}});
  return JsonValue();
}

ControlOutcome ui_drag(const Call& call, const DragParams& p) {
  const std::uint64_t steps = p.steps.value_or(8);
  if (steps > control::kMaxDragSteps)
    return "`steps` must be at most " + std::to_string(control::kMaxDragSteps);
  call.app.queue_drag(p.x.value_or(0.0f), p.y.value_or(0.0f), p.to_x.value_or(0.0f),
                      p.to_y.value_or(0.0f), static_cast<std::uint32_t>(steps), modifiers_of(p));
  return JsonValue();
}

ControlOutcome ui_cell_click(const Call& call, const CellClickParams& p) {
  const std::optional<core::CellRef> cell = cell_of(p.cell);
  if (!cell) return std::string("missing `cell`");
  const auto button = button_of(p.button);
  if (!button) return button.error();
  const auto count = click_count(p.count);
  if (!count) return count.error();
  const auto centre = call.app.cell_screen_center(cell->row, cell->col);
  if (!centre) return std::string("no grid yet");
  call.app.queue_click(centre->first, centre->second, *button, *count, modifiers_of(p));
  return JsonValue{{"x", centre->first}, {"y", centre->second}};
}

ControlOutcome ui_cell_drag(const Call& call, const CellDragParams& p) {
  const std::optional<core::CellRef> from_cell = cell_of(p.from);
  const std::optional<core::CellRef> to_cell = cell_of(p.to);
  if (!from_cell || !to_cell) return std::string("missing `from`/`to`");
  const auto a = call.app.cell_screen_center(from_cell->row, from_cell->col);
  const auto b = call.app.cell_screen_center(to_cell->row, to_cell->col);
  if (!a || !b) return std::string("no grid yet");
  call.app.queue_drag(a->first, a->second, b->first, b->second, 8, modifiers_of(p));
  return JsonValue();
}

// With "resetFrames" the frame history is cleared after the snapshot, so the next inspect
// reports the frames of whatever the client does in between.
ControlOutcome ui_inspect(const Call& call, const InspectParams& p) {
  JsonValue snapshot = control_state_snapshot(call.app, call.platform);
  if (p.reset_frames) call.app.timing.history.clear();
  return snapshot;
}

// The controls the last drawn frame described, each with its rectangle [x, y, width, height].
ControlOutcome ui_controls(const Call& call, const engine::NoParams&) {
  JsonValue list = JsonValue::array();
  for (const ControlDescription& c : call.app.widgets.controls) {
    JsonValue row{{"role", c.role},
                  {"label", c.label},
                  {"enabled", c.enabled},
                  {"rect", JsonValue::array({c.rect.x, c.rect.y, c.rect.width, c.rect.height})}};
    if (c.checked) row["checked"] = *c.checked;
    list.push_back(std::move(row));
  }
  return list;
}

ControlOutcome ui_screenshot(const Call&, const PathParams& p) {
  return DeferredScreenshot{p.path};
}

// "help": the methods of this table with the keys each takes ("key?" may be left out), so a
// client finds them without reading the source.
// The connection answers a cancel itself, at once; one that reaches the interface thread
// came from no connection and has nothing to stop.
ControlOutcome engine_cancel(const Call&, const engine::NoParams&) { return JsonValue{{"cancelled", false}}; }

ControlOutcome control_help(const Call&, const engine::NoParams&) {
  JsonValue methods = JsonValue::array();
  for (const ControlMethod& row : control_methods()) {
    JsonValue entry{{"method", row.name}};
    if (row.params_spec != nullptr) {
      const jsonbook::RecordSpec& spec = row.params_spec();
      std::string keys;
      for (std::size_t i = 0; i < spec.keys->size(); ++i) {
        keys += (keys.empty() ? "" : ", ") + std::string(spec.keys->keys[i]);
        if (spec.fields[i].rule != jsonbook::FieldRule::Required) keys += '?';
      }
      entry["params"] = "{" + keys + "}";
      if (row.passes_rest) entry["params"] = "{" + keys + (keys.empty() ? "" : ", ") + "…}";
    } else {
      entry["params"] = "the engine command's own";
    }
    methods.push_back(std::move(entry));
  }
  return JsonValue{{"methods", std::move(methods)},
                   {"commands", "any engine command id is a method too, with that command's parameters "
                                "(`tabulon-cli commands` lists them)"}};
}

// A handler reading its struct; the keys were checked before (but for a method that hands its
// other keys on).
template <class P, ControlOutcome (*Run)(const Call&, const P&)>
ControlOutcome typed(App& app, Platform& platform, std::string_view method,
                     const JsonValue& params) {
  auto p = read_interface_params<P>(method, params);
  if (!p) return std::move(p).error();
  return Run(Call{app, platform, method, params}, *p);
}

template <class P, ControlOutcome (*Run)(const Call&, const P&)>
constexpr ControlMethod row_of(std::string_view name, bool passes_rest = false) {
  return {name, &typed<P, Run>, &P::record_spec, passes_rest};
}

template <class P, ControlOutcome (*Run)(const Call&, const P&)>
constexpr ControlMethod reader_of(std::string_view name) {
  return {name, &typed<P, Run>, &P::record_spec, false, true};
}

constexpr ControlMethod kMethods[] = {
    row_of<ExecuteParams, engine_execute>("engine.execute"),
    row_of<ExecuteParams, engine_execute>("command"),
    row_of<ExecuteParams, engine_execute>("ui.menu.invoke"),
    reader_of<CatalogueParams, engine_commands>("engine.commands"),
    reader_of<engine::NoParams, engine_journal>("engine.journal"),
    reader_of<engine::NoParams, engine_cancel>(control::kCancelMethod),
    {"cell.get", engine_query, nullptr, false, true},
    {"sheet.read", engine_query, nullptr, false, true},
    {"selection.stats", engine_query, nullptr, false, true},
    {"document.inspect", engine_query, nullptr, false, true},
    row_of<OpenParams, app_open>("app.open"),
    row_of<PathParams, app_save>("app.save"),
    row_of<QuitParams, app_quit>("app.quit"),
    row_of<engine::NoParams, ui_focus>("ui.focus"),
    row_of<ResizeParams, ui_resize>("ui.resize"),
    row_of<SetParams, ui_set>("ui.set"),
    row_of<RibbonParams, ui_ribbon>("ui.ribbon"),
    row_of<DialogParams, ui_dialog>("ui.dialog", true),
    row_of<DialogSetParams, ui_dialog_set>("ui.dialog.set"),
    row_of<engine::NoParams, ui_dialog_confirm>("ui.dialog.confirm"),
    row_of<engine::NoParams, ui_dialog_cancel>("ui.dialog.cancel"),
    row_of<engine::NoParams, ui_message_dismiss>("ui.message.dismiss"),
    row_of<TextParams, ui_edit_begin>("ui.edit.begin"),
    row_of<TextParams, ui_edit_text>("ui.edit.text"),
    row_of<CommitParams, ui_edit_commit>("ui.edit.commit"),
    row_of<engine::NoParams, ui_edit_cancel>("ui.edit.cancel"),
    row_of<KeyParams, ui_key>("ui.key"),
    row_of<TextParams, ui_text>("ui.text"),
    row_of<ClickParams, ui_click>("ui.click"),
    row_of<MoveParams, ui_move>("ui.move"),
    row_of<DragParams, ui_drag>("ui.drag"),
    row_of<CellClickParams, ui_cell_click>("ui.cell.click"),
    row_of<CellDragParams, ui_cell_drag>("ui.cell.drag"),
    reader_of<InspectParams, ui_inspect>("ui.inspect"),
    reader_of<engine::NoParams, ui_controls>("ui.controls"),
    row_of<PathParams, ui_screenshot>("ui.screenshot"),
    reader_of<engine::NoParams, control_help>("help"),
};

}  // namespace

ControlOutcome run_control_method(App& app, Platform& platform, std::string_view method, const JsonValue& params) {
  for (const ControlMethod& row : kMethods) {
    if (row.name != method) continue;
    if (row.params_spec != nullptr && !row.passes_rest) {
      if (auto known = engine::check_param_keys(method, params, row.params_spec()); !known)
        return known.error().text();
    }
    return row.run(app, platform, method, params);
  }
  // A command id as the method: the command reads its parameters, as from any caller.
  if (engine::command_spec_by_id(method))
    return from(app.run_command_tracking_copy(method, params));
  return "unknown method `" + std::string(method) + "`";
}

std::span<const ControlMethod> control_methods() { return kMethods; }

ControlOutcome control_handle_request(App& app, Platform& platform, std::string_view method,
                                      const JsonValue& params) {
  ControlOutcome outcome = run_control_method(app, platform, method, params);
  const bool reads = std::ranges::any_of(kMethods, [&](const ControlMethod& m) { return m.name == method && m.only_reads; });
  if (!reads && !std::holds_alternative<DeferredScreenshot>(outcome)) {
    platform.request_repaint();
    app.control.undrawn_change = true;
  }
  return outcome;
}

}  // namespace tabulon::ui
