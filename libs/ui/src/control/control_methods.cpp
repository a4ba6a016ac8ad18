// The control methods, run on the interface thread between the frame's housekeeping and its
// drawing.
#include <algorithm>
#include <cmath>

#include "sent_commands.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/control.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

const JsonValue* member(const JsonValue& params, std::string_view key) {
  if (!params.is_object()) return nullptr;
  const auto it = params.find(key);
  return it == params.end() ? nullptr : &*it;
}
std::optional<std::string> text(const JsonValue& params, std::string_view key) {
  const JsonValue* value = member(params, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}
std::optional<float> number(const JsonValue& params, std::string_view key) {
  const JsonValue* value = member(params, key);
  if (!value || !value->is_number()) return std::nullopt;
  return static_cast<float>(value->get<double>());
}
std::optional<std::uint64_t> count(const JsonValue& params, std::string_view key) {
  const JsonValue* value = member(params, key);
  if (!value || !value->is_number_integer()) return std::nullopt;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>();
  const std::int64_t signed_value = value->get<std::int64_t>();
  if (signed_value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(signed_value);
}
std::optional<bool> flag(const JsonValue& params, std::string_view key) {
  const JsonValue* value = member(params, key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

ControlOutcome from(std::expected<JsonValue, std::string> result) {
  if (result) return std::move(*result);
  return std::move(result).error();
}

ControlOutcome engine_execute(App& app, const JsonValue& params) {
  if (!params.is_object() || params.empty()) return std::string("missing `command`");
  std::optional<std::string> id = text(params, "command");
  if (!id) id = text(params, "id");
  if (!id) return std::string("missing `command`");
  JsonValue inner = JsonValue::object();
  if (const JsonValue* given = member(params, "params"); given && !given->is_null()) inner = *given;
  return from(app.run_command_tracking_copy(*id, std::move(inner)));
}

ControlOutcome app_open(App& app, const JsonValue& params) {
  const std::optional<std::string> path = text(params, "path");
  if (!path) return std::string("missing `path`");
  const std::optional<std::string> password = text(params, "password");
  SentCommand open = sent::open_book(*path, password);
  auto opened = app.run_command_tracking_copy(open.id, std::move(open.params));
  if (opened) app.note_recent_file(*path, *opened);
  app.apply_ui_requests();
  // The box an open shows (its warnings, or that the copy already open was kept) is closed:
  // the answer carries what it said, and a book that opened with warnings is still open.
  app.message_box.reset();
  if (!opened) return error_detail(opened.error());
  auto doc = app.engine.active_document();
  JsonValue warnings = opened->is_object() ? opened->value("warnings", JsonValue::array()) : JsonValue::array();
  return JsonValue{{"title", doc ? JsonValue((*doc)->display_name()) : JsonValue()}, {"warnings", std::move(warnings)}};
}

ControlOutcome ui_set(App& app, const JsonValue& params) {
  if (params.is_object()) {
    if (auto dark = flag(params, "dark")) {
      app.ui.dark = *dark;
      app.ui.system_theme = false;
    }
    if (auto on = flag(params, "formulaBar")) {
      SentCommand show = sent::show_formula_bar(*on);
      (void)app.run_command(show.id, std::move(show.params));
    }
    if (auto collapsed = flag(params, "ribbonCollapsed")) app.ui.ribbon_collapsed = *collapsed;
    if (auto animations = flag(params, "animations")) app.ui.animations = *animations;
  }
  JsonValue state = app.ui.to_json();
  state["formulaBar"] = app.engine.prefs.formula_bar;
  return state;
}

ControlOutcome ui_dialog_set(App& app, const JsonValue& params) {
  if (!app.dialog) return std::string("no dialog is open");
  const std::optional<std::string> field = text(params, "field");
  if (!field) return std::string("missing `field`");
  const JsonValue* value = member(params, "value");
  if (*field == "tab") {
    app.dialog->tab = value && value->is_string() ? value->get<std::string>() : std::string();
  } else if (*field == "search") {
    app.dialog->search = value && value->is_string() ? value->get<std::string>() : std::string();
  } else {
    app.dialog->set_field(*field, value ? *value : JsonValue());
  }
  return app.dialog->fields;
}

ControlOutcome ui_dialog_confirm(App& app, const JsonValue&) {
  std::optional<DialogState> taken = std::exchange(app.dialog, std::nullopt);
  if (!taken) return std::string("no dialog is open");
  const std::optional<std::string> ok = taken->ok_command();
  if (!ok) {
    app.dialog = std::move(taken);
    return std::string("this dialog has no OK command; drive it with its own commands");
  }
  auto done = app.run_command_tracking_copy(*ok, taken->fields);
  if (!done) app.dialog = std::move(taken);
  return from(std::move(done));
}

ControlOutcome ui_edit_commit(App& app, const JsonValue& params) {
  const std::optional<std::string> move = text(params, "move");
  std::int64_t rows = 1, cols = 0;
  if (move == "up") rows = -1;
  else if (move == "right") rows = 0, cols = 1;
  else if (move == "left") rows = 0, cols = -1;
  else if (move == "none") rows = 0;
  if (app.commit_editor(rows, cols, false, false)) return JsonValue();
  std::optional<MessageBox> box = std::exchange(app.message_box, std::nullopt);
  return box ? std::move(box->text) : std::string("could not commit");
}

ControlOutcome ui_edit_text(App& app, const JsonValue& params) {
  if (!app.editor) return std::string("not editing");
  app.editor->text = text(params, "text").value_or("");
  app.editor->caret = character_count(app.editor->text);
  return JsonValue();
}

std::optional<std::string> click_count_error(const JsonValue& params, std::uint32_t& out) {
  const std::uint64_t n = count(params, "count").value_or(1);
  if (n > control::kMaxClickCount) return "`count` must be at most " + std::to_string(control::kMaxClickCount);
  out = static_cast<std::uint32_t>(n);
  return std::nullopt;
}

int button_of(const JsonValue& params) { return text(params, "button") == "right" ? 1 : 0; }

ControlOutcome ui_click(App& app, const JsonValue& params) {
  std::uint32_t n = 1;
  if (auto error = click_count_error(params, n)) return *error;
  app.queue_click(number(params, "x").value_or(0.0f), number(params, "y").value_or(0.0f), button_of(params), n,
                  control_modifiers(params));
  return JsonValue();
}

ControlOutcome ui_drag(App& app, const JsonValue& params) {
  const std::uint64_t steps = count(params, "steps").value_or(8);
  if (steps > control::kMaxDragSteps) return "`steps` must be at most " + std::to_string(control::kMaxDragSteps);
  app.queue_drag(number(params, "x").value_or(0.0f), number(params, "y").value_or(0.0f),
                 number(params, "toX").value_or(0.0f), number(params, "toY").value_or(0.0f),
                 static_cast<std::uint32_t>(steps), control_modifiers(params));
  return JsonValue();
}

std::optional<core::CellRef> cell_param(const JsonValue& params, std::string_view key) {
  const std::optional<std::string> given = text(params, key);
  if (!given) return std::nullopt;
  return core::CellRef::parse_a1(*given);
}

ControlOutcome ui_cell_click(App& app, const JsonValue& params) {
  const std::optional<core::CellRef> cell = cell_param(params, "cell");
  if (!cell) return std::string("missing `cell`");
  std::uint32_t n = 1;
  if (auto error = click_count_error(params, n)) return *error;
  const auto centre = app.cell_screen_center(cell->row, cell->col);
  if (!centre) return std::string("no grid yet");
  app.queue_click(centre->first, centre->second, button_of(params), n, control_modifiers(params));
  return JsonValue{{"x", centre->first}, {"y", centre->second}};
}

ControlOutcome ui_cell_drag(App& app, const JsonValue& params) {
  const std::optional<core::CellRef> from_cell = cell_param(params, "from");
  const std::optional<core::CellRef> to_cell = cell_param(params, "to");
  if (!from_cell || !to_cell) return std::string("missing `from`/`to`");
  const auto a = app.cell_screen_center(from_cell->row, from_cell->col);
  const auto b = app.cell_screen_center(to_cell->row, to_cell->col);
  if (!a || !b) return std::string("no grid yet");
  app.queue_drag(a->first, a->second, b->first, b->second, 8, control_modifiers(params));
  return JsonValue();
}

ControlOutcome ui_key(App& app, const JsonValue& params) {
  const std::optional<std::string> name = text(params, "key");
  const std::optional<Key> key = name ? parse_key_name(*name) : std::nullopt;
  if (!key) return std::string("unknown or missing `key`");
  const Modifiers modifiers = control_modifiers(params);
  app.synthetic_input.push_back({KeyEvent{*key, 0, true, modifiers, false}, KeyEvent{*key, 0, false, modifiers, false}});
  return JsonValue();
}

bool engine_query(std::string_view method) {
  return method == "cell.get" || method == "sheet.read" || method == "selection.stats" ||
         method == "document.inspect";
}

ControlOutcome run_method(App& app, Platform& platform, std::string_view method, const JsonValue& params) {
  if (method == "engine.execute" || method == "command" || method == "ui.menu.invoke")
    return engine_execute(app, params);
  if (method == "engine.commands") return command_catalogue(app.engine, params);
  if (method == "engine.journal") return journal_json(app.engine);
  if (engine_query(method)) return from(app.engine.run(method, params));
  if (method == "app.open") return app_open(app, params);
  if (method == "app.save") {
    SentCommand save = sent::save_book(text(params, "path"));
    return from(app.run_command_tracking_copy(save.id, std::move(save.params)));
  }
  if (method == "app.quit") {
    if (flag(params, "force").value_or(false))
      app.quit_discarding_changes(platform);
    else
      platform.close();
    return JsonValue();
  }
  if (method == "ui.focus") {
    platform.focus();
    return JsonValue();
  }
  if (method == "ui.resize") {
    // The window keeps its own minimum on top of this one.
    const float width = std::max(400.0f, number(params, "width").value_or(400.0f));
    const float height = std::max(300.0f, number(params, "height").value_or(300.0f));
    platform.set_inner_size(Size{std::isfinite(width) ? width : 400.0f, std::isfinite(height) ? height : 300.0f});
    return JsonValue();
  }
  if (method == "ui.set") return ui_set(app, params);
  if (method == "ui.ribbon") {
    app.ui.ribbon_tab = text(params, "tab").value_or("Home");
    app.ui.ribbon_collapsed = false;
    return JsonValue();
  }
  if (method == "ui.dialog") {
    app.open_dialog(text(params, "name").value_or(""), params);
    return JsonValue{{"dialog", app.dialog ? JsonValue(app.dialog->name) : JsonValue()}};
  }
  if (method == "ui.dialog.set") return ui_dialog_set(app, params);
  if (method == "ui.dialog.confirm") return ui_dialog_confirm(app, params);
  if (method == "ui.dialog.cancel") {
    app.dialog.reset();
    return JsonValue();
  }
  if (method == "ui.message.dismiss") {
    app.message_box.reset();
    return JsonValue();
  }
  if (method == "ui.edit.begin") {
    app.begin_cell_edit(text(params, "text"), false);
    return JsonValue();
  }
  if (method == "ui.edit.text") return ui_edit_text(app, params);
  if (method == "ui.edit.commit") return ui_edit_commit(app, params);
  if (method == "ui.edit.cancel") {
    app.cancel_cell_edit();
    return JsonValue();
  }
  if (method == "ui.key") return ui_key(app, params);
  if (method == "ui.text") {
    app.synthetic_input.push_back({TextEvent{text(params, "text").value_or("")}});
    return JsonValue();
  }
  if (method == "ui.click") return ui_click(app, params);
  if (method == "ui.move") {
    app.synthetic_input.push_back({PointerMoved{number(params, "x").value_or(0.0f), number(params, "y").value_or(0.0f)}});
    return JsonValue();
  }
  if (method == "ui.drag") return ui_drag(app, params);
  if (method == "ui.cell.click") return ui_cell_click(app, params);
  if (method == "ui.cell.drag") return ui_cell_drag(app, params);
  if (method == "ui.inspect") return control_state_snapshot(app, platform);
  if (method == "ui.screenshot") return DeferredScreenshot{text(params, "path")};
  if (engine::command_spec_by_id(method)) return from(app.run_command_tracking_copy(method, params));
  return "unknown method `" + std::string(method) + "`";
}

}  // namespace

ControlOutcome control_handle_request(App& app, Platform& platform, std::string_view method,
                                      const JsonValue& params) {
  ControlOutcome outcome = run_method(app, platform, method, params);
  if (!std::holds_alternative<DeferredScreenshot>(outcome)) platform.request_repaint();
  return outcome;
}

Modifiers control_modifiers(const JsonValue& params) {
  Modifiers modifiers;
  modifiers.alt = flag(params, "alt").value_or(false);
  modifiers.ctrl = flag(params, "ctrl").value_or(false);
  modifiers.shift = flag(params, "shift").value_or(false);
  modifiers.command = flag(params, "cmd").value_or(false) || modifiers.ctrl;
  return modifiers;
}

void App::control_drain(Platform& platform) {
  std::shared_ptr<Channel<control::ControlRequest>> rx = std::move(control_rx);
  if (!rx) return;
  while (std::optional<control::ControlRequest> request = rx->try_receive()) {
    ControlOutcome outcome = control_handle_request(*this, platform, request->method, request->params);
    if (auto* deferred = std::get_if<DeferredScreenshot>(&outcome)) {
      const std::uint64_t n = ++control_counter;
      control_pending.push_back(PendingCapture{n, platform.now_ms() + 100.0, 0});
      control_after_frame.push_back(
          PendingScreenshot{std::move(request->reply), std::move(deferred->path), n, platform.now_ms() + screenshot_timeout_ms});
    } else if (auto* result = std::get_if<JsonValue>(&outcome)) {
      (void)request->reply.send(control::result_reply(std::move(*result)));
    } else {
      (void)request->reply.send(control::error_reply(std::get<std::string>(outcome)));
    }
  }
  control_rx = std::move(rx);
  if (!synthetic_input.empty()) platform.request_repaint();
}

}  // namespace tabulon::ui
