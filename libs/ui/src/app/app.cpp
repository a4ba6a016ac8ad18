#include "tabulon/ui/app.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <type_traits>

#include "i18n/translations.hpp"
#include "ribbon/keytip_pass.hpp"
#include "sent/frame_sends.hpp"
#include "tabulon/model/base64.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/ui/fonts.hpp"
#include "tabulon/ui/panels.hpp"
#include "tabulon/ui/tr.hpp"
#include "tabulon/ui/visuals.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

// Frames drawn after a control client's last synthetic batch, as the window loop draws after real
// input.
constexpr int kSyntheticSettleFrames = 3;
constexpr std::string_view kPasswordNeeded = "is password-protected. Enter its password to open it.";

bool same_controls(const std::vector<ControlDescription>& a, const std::vector<ControlDescription>& b) {
  return std::ranges::equal(a, b, [](const ControlDescription& x, const ControlDescription& y) {
    return x.role == y.role && x.label == y.label && x.enabled == y.enabled && x.checked == y.checked &&
           x.rect.x == y.rect.x && x.rect.y == y.rect.y && x.rect.width == y.rect.width && x.rect.height == y.rect.height;
  });
}

// A window the toolkit is still measuring or placing (hidden for its first frames, sized to
// fit over two) needs the frames after this one whether or not input comes.
bool windows_settling() {
  const ImGuiContext& context = *ImGui::GetCurrentContext();
  for (const ImGuiWindow* w : context.Windows) {
    if (!w->Active && !w->WasActive) continue;
    if (w->Appearing || w->HiddenFramesCanSkipItems > 0 || w->HiddenFramesCannotSkipItems > 0 || w->AutoFitFramesX > 0 ||
        w->AutoFitFramesY > 0)
      return true;
  }
  return false;
}

bool ends_with_xlsx(const std::string& path) {
  return path.size() >= 5 && path.compare(path.size() - 5, 5, ".xlsx") == 0;
}

}  // namespace

void FrameHistory::record(double wall_ms, double cpu_ms) {
  frames_[count_ % kCapacity] = Frame{static_cast<float>(wall_ms), static_cast<float>(cpu_ms)};
  ++count_;
}

FrameHistory::Summary FrameHistory::summary() const {
  Summary out{.count = count_};
  const std::size_t held = static_cast<std::size_t>(std::min<std::uint64_t>(count_, kCapacity));
  if (held == 0) return out;
  std::vector<float> wall(held), cpu(held);
  for (std::size_t i = 0; i < held; ++i) {
    wall[i] = frames_[i].wall_ms;
    cpu[i] = frames_[i].cpu_ms;
  }
  // The figure at rank q of n, counted from the shortest, as the benchmarks count them.
  const auto at = [held](std::vector<float>& times, double q) {
    const auto rank = static_cast<std::ptrdiff_t>(q * static_cast<double>(held - 1));
    std::ranges::nth_element(times, times.begin() + rank);
    return static_cast<double>(times[static_cast<std::size_t>(rank)]);
  };
  out.max_ms = *std::ranges::max_element(wall);
  out.median_ms = at(wall, 0.5);
  out.p95_ms = at(wall, 0.95);
  out.cpu_median_ms = at(cpu, 0.5);
  out.cpu_p95_ms = at(cpu, 0.95);
  return out;
}

App::App(engine::Engine engine_in, HostCallbacks host_in)
    : engine(std::move(engine_in)), host(std::move(host_in)), timing{.started_at_ms = unix_time_ms()} {}

bool App::raw_input(Platform&, std::vector<RawEvent> events) {
  // One batch of a control client's synthetic input joins each frame, after the real events.
  const bool took_synthetic = !control.synthetic_input.empty();
  if (took_synthetic) {
    for (RawEvent& event : control.synthetic_input.front()) events.push_back(std::move(event));
    control.synthetic_input.pop_front();
    control.synthetic_settle = kSyntheticSettleFrames;
  }
  std::vector<RawEvent> toolkit;
  toolkit.reserve(events.size());
  std::vector<std::string> dropped;
  for (RawEvent& event : events) {
    if (auto* files = std::get_if<DroppedFiles>(&event)) {
      for (std::string& path : files->paths) dropped.push_back(std::move(path));
    } else if (auto* shot = std::get_if<ScreenshotEvent>(&event)) {
      control.screenshots.push_back(std::move(*shot));
    } else if (const auto* pinch = std::get_if<Pinch>(&event)) {
      // The toolkit knows no pinch: the grid reads the factor as a zoom gesture.
      if (std::isfinite(pinch->factor) && pinch->factor > 0.0f) grid_panel.pinch_factor *= pinch->factor;
    } else {
      // Typed characters reach the toolkit's text fields: the atlas needs their glyphs.
      if (const auto* text = std::get_if<TextEvent>(&event)) note_drawn_text(text->text);
      toolkit.push_back(std::move(event));
    }
  }
  for (const std::string& path : dropped)
    if (!path.empty() && core::is_valid_utf8(path)) open_workbook_path(path);
  // Key tips read the keys first: what they consume never reaches the toolkit.
  keytip_pass(*this, toolkit);
  // The applier hands on a press and its release a frame apart, so a click's release (which
  // presses a button) and a key's release come a frame after their batch was taken. Events
  // held back are handed on first, at least one a frame: a synthetic event still held back
  // is handed on within as many frames as are ahead of it.
  const std::size_t held_before = synthetic_held_;
  const bool held_back = input_.apply(ImGui::GetIO(), std::move(toolkit));
  input_owed_ = took_synthetic || held_before > 0;
  synthetic_held_ = took_synthetic ? input_.held() : held_before - std::min(held_before, input_.frame_events().size());
  return held_back;
}

void App::logic(Platform& platform) {
  clock_ms_ = platform.now_ms();
  ui.menu_to_open.reset();
  const bool non_japanese = ui.language != Language::Japanese;
  if (fonts.non_japanese && *fonts.non_japanese != non_japanese) {
    fonts_ready_ = false;
    fonts_requested_ = false;
  }
  logic_fonts(platform);
  logic_theme(platform);

  const float zoom = static_cast<float>(std::clamp<int>(ui.interface_scale, 75, 200)) / 100.0f;
  if (std::fabs(zoom - platform.zoom()) > 0.001f) {
    platform.set_zoom(zoom);
    platform.request_repaint();
  }
  logic_background_recalc(platform);
  settle_ribbon_tab(*this);  // before the control channel reads the tab
  control_drain(platform);
  logic_pending_opens();
  if (!engine.has_active_document()) engine.new_workbook();
  poll_print_status(platform);
  poll_pdf_export(platform);
  logic_window_close(platform);
}

void App::logic_background_recalc(Platform& platform) {
  if (engine.poll_background()) {
    apply_ui_requests();
    platform.request_repaint();
  }
  // The status bar's percentage moves while the results are computed.
  if (engine.background_running()) platform.request_repaint_after(kRecalcRepaintMs);
}

namespace {

// Text the toolkit's own widgets draw (checkboxes, captions, menu entries) is not noted as it
// is drawn: the language's whole table goes into the atlas at once, before the first frame in
// that language, so no label of the interface shows a box.
void note_language_table(FontState& fonts, Language language) {
  if (fonts.noted_language == language) return;
  for (const i18n::Pair& pair : translation_table(language)) note_drawn_text(pair.text);
  fonts.noted_language = language;
}

}  // namespace

void App::logic_fonts(Platform& platform) {
  if (fonts_ready_) {
    if (fonts_changed_) {
      fonts_changed_ = false;
      return;
    }
    note_language_table(fonts, ui.language);
    // The last frame drew a family, size or character the atlas lacks.
    if (refresh_fonts()) platform.request_repaint();
    // The workbook's own font families join the set once the system font catalogue exists.
    return;
  }
  if (fonts_requested_) {
    fonts_ready_ = true;
    note_language_table(fonts, ui.language);
    (void)refresh_fonts();
    return;
  }
  set_fonts(install_fonts(ui.language, {}, fonts.root));
  set_visuals(ui.dark);
  theme.effective_dark = ui.dark;
  fonts_requested_ = true;
  fonts.workbook.clear();
  fonts.list_doc = {0, 0};
  fonts.non_japanese = ui.language != Language::Japanese;
  fonts.noted_language.reset();
  platform.request_repaint();
}

void App::logic_theme(Platform& platform) {
  // The window system tells us nothing of the system theme; only the watcher may (`theme.system_dark`).
  if (const SystemTheme reported = poll_desktop_theme(theme.system_reports); reported != SystemTheme::NoInformation)
    theme.system_dark = reported == SystemTheme::Dark;
  ThemePreference wanted = ThemePreference::System;
  if (ui.system_theme && theme.system_dark)
    wanted = *theme.system_dark ? ThemePreference::Dark : ThemePreference::Light;
  else if (!ui.system_theme)
    wanted = ui.dark ? ThemePreference::Dark : ThemePreference::Light;
  if (wanted != theme.preference) {
    theme.preference = wanted;
    platform.request_repaint();
  }
  const bool dark = theme.preference == ThemePreference::Dark;  // the fallback theme is light
  if (dark != theme.effective_dark) {
    theme.effective_dark = dark;
    if (fonts_requested_) apply_visuals(dark);
  }
}

void App::logic_pending_opens() {
  if (!host.pending_opens) return;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  {
    std::lock_guard lock(host.pending_opens->mutex);
    files.swap(host.pending_opens->files);
  }
  for (auto& [name, bytes] : files) {
    SentCommand open = sent::open_bytes(name, model::base64_encode(bytes));
    engine::JsonValue params = open.params;
    auto opened = run_command_tracking_copy(open.id, std::move(open.params));
    if (opened) {
      backstage.reset();
    } else if (opened.error().find(kPasswordNeeded) != std::string::npos) {
      backstage.reset();
      open_dialog("openPassword", std::move(params));
    } else {
      widgets.message_box = MessageBox{kProgramTitle, error_detail(opened.error())};
    }
    apply_ui_requests();
  }
}

void App::update(Platform& platform) {
  clock_ms_ = platform.now_ms();
  drew_last_frame_ = false;
  if (!fonts_ready_ || fonts_changed_) {
    platform.request_repaint();
    return;
  }
  const double t0 = platform.now_ms();
  set_frame_language(ui.language);
  // Escape stops a recalculation running behind the window, and the edit that began it goes.
  if (engine.background_running() && !editing.cell_edit && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
    engine.cancel_background();
    apply_ui_requests();
  }
  const int popups_open = GImGui->OpenPopupStack.Size;
  run_keytip_actions(*this);
  begin_control_descriptions();
  text_box_pre_pass();
  poll_print_status(platform);
  draw_panels(platform, t0);
  close_popup_on_escape(popups_open);
  drop_unclaimed_keytip_menu(*this);
  std::vector<ControlDescription> controls = take_frame_controls();
  // A window or pop-up that appeared this frame is measured and placed over the next ones: while
  // what the frame drew still moves, draw again, though no event comes (a question raised by a
  // signal, a menu opened by a control client) — or the screen stays half-laid-out.
  const bool moving = windows_settling() || !same_controls(controls, widgets.controls);
  if (moving) platform.request_repaint();
  layout_moving_frames_ = moving ? layout_moving_frames_ + 1 : 0;
  widgets.controls = std::move(controls);
  // This frame drew the changes asked before it; what synthetic input it handed the widgets did
  // (a drop-down's Apply closing it) shows only in the next.
  control.undrawn_change = input_owed_;
  after_frame(platform, t0);
  drew_last_frame_ = true;
}

// Escape closes the innermost menu, drop-down or pop-up, unless what it belongs to closed one
// itself this frame.
void App::close_popup_on_escape(int popups_open) {
  ImGuiContext& g = *GImGui;
  if (popups_open == 0 || g.OpenPopupStack.Size < popups_open) return;
  const bool escape = std::ranges::any_of(frame_events(), [](const RawEvent& event) {
    const auto* key = std::get_if<KeyEvent>(&event);
    return key && key->pressed && key->key == Key::Escape;
  });
  if (!escape) return;
  ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
}

void App::draw_panels(Platform& platform, double t0) {
  title_bar_panel(*this, platform);
  if (backstage) {
    backstage_panel(*this, platform);
  } else {
    ribbon_panel(*this);
    notice_bar_panel(*this);
    if (engine.prefs.formula_bar) formula_bar_panel(*this);
    if (ui.status_bar) status_bar_panel(*this);
    sheet_tabs_panel(*this);
    pivot_pane_panel(*this);  // at the window's edge, the task pane to its left
    task_pane_panel(*this);
    grid_panel_body(*this, platform);
  }
  // A ribbon pop-up opened this frame is measured, hidden, in the next: draw that one and the
  // one that shows it even when no event comes.
  if (ribbon.popup_frames > 0) {
    --ribbon.popup_frames;
    platform.request_repaint();
  }
  dialogs_show(*this);
  message_box_show(*this);
  toast_show(*this, t0);
  if (widgets.toast) platform.request_repaint_after(std::max(0.0, widgets.toast->shown_at_ms + kToastMs - t0));
  if (grid_panel.size_tip) platform.request_repaint_after(std::max(0.0, grid_panel.size_tip->set_at_ms + kToastMs - t0));
}

void App::after_frame(Platform& platform, double t0) {
  control_frame_tick(platform);
  control_finish_replies(platform);
  const double now = platform.now_ms();
  timing.frame_ms = now - t0;
  if (timing.last_frame_at_ms > 0.0 && now - timing.last_frame_at_ms > 0.0)
    timing.fps = 0.9 * timing.fps + 100.0 / (now - timing.last_frame_at_ms);
  timing.last_frame_at_ms = now;
  autosave_if_due(now);
  update_title(platform);
  // A question answered while the window closes: the next frame asks the next one or closes;
  // and a close asked where it could not be taken up is taken up by the next frame.
  if ((window.closing && !(dialog && dialog->name == "saveChanges")) || close_next_frame_) platform.request_repaint();
}

void App::autosave_if_due(double now) {
  // A save waits for a recalculation running behind the window: it is tried once that is done.
  if (!autosave.enabled || editing.cell_edit || editing.text_box_edit || engine.background_running() ||
      now - autosave.last_attempt_ms <= kAutoSaveIntervalMs)
    return;
  auto doc = engine.active_document();
  if (!doc || !(*doc)->is_dirty() || !(*doc)->path || !ends_with_xlsx(*(*doc)->path)) return;
  autosave.last_attempt_ms = now;
  store_scroll_positions();
  SentCommand save = sent::save_book();
  (void)engine.run(save.id, std::move(save.params));  // a failure waits for the next try
}

void App::update_title(Platform& platform) {
  auto doc = engine.active_document();
  if (!doc) return;
  std::string title = window_title(**doc);
  if ((*doc)->is_dirty()) title += " \u2014 Edited";
  if (window.title == title) return;
  platform.set_title(title);
  window.title = std::move(title);
}

bool App::is_text_box_shape(std::uint32_t shape) const {
  if (!editing.text_box_edit || editing.text_box_edit->shape_id != shape) return false;
  auto doc = engine.active_document();
  return doc && (*doc)->id == editing.text_box_edit->document_id && (*doc)->workbook->active_sheet == editing.text_box_edit->sheet;
}

double App::now_ms() const { return clock_ms_ > 0.0 ? clock_ms_ : unix_time_ms(); }

void App::on_exit() {
  // A PDF export still running is stopped at its next page and writes nothing, so closing the
  // window never waits for it; the shell's exit hook then waits for print jobs and writes the
  // preference files.
  pdf_export.stop_and_wait();
}

void App::open_workbook_path(const std::string& path) {
  SentCommand open = sent::open_book(path);
  auto opened = run_command_tracking_copy(open.id, std::move(open.params));
  if (opened) {
    note_recent_file(path, *opened);
  } else if (opened.error().find(kPasswordNeeded) != std::string::npos) {
    open_dialog("openPassword", engine::JsonValue{{"path", path}});
  } else {
    widgets.message_box = MessageBox{kProgramTitle, error_detail(opened.error())};
  }
  apply_ui_requests();
}

void App::note_recent_file(const std::optional<std::string>& path, const engine::JsonValue& result) {
  backstage.reset();
  if (path) remember_recent_file(*path);
  // The workbook just opened is the active one.
  const auto doc = engine.active_document();
  show_open_warnings(result, doc && (*doc)->workbook->vba_project.has_value());
}

void App::remember_recent_file(const std::string& given) {
  // The list outlives the working folder a relative name was given in.
  std::error_code failed;
  const std::filesystem::path full = std::filesystem::absolute(given, failed).lexically_normal();
  const std::string path = failed || full.empty() ? given : full.string();
  std::erase(ui.recent, path);
  ui.recent.insert(ui.recent.begin(), path);
  if (ui.recent.size() > kMaxRecentFiles) ui.recent.resize(kMaxRecentFiles);
}

}  // namespace tabulon::ui
