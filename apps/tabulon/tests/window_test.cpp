// A real window on the X server named by DISPLAY (the tests run under xvfb-run).
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "glfw/glfw_window.hpp"
#include "host/desktop_host.hpp"
#include "run_while_pumping.hpp"
#include "tabulon/ui/png.hpp"
#include "tabulon/ui/visuals.hpp"

#include <gtk/gtk.h>

// Last: Xlib's macros (Bool, None, Status) would break the headers above.
#include <X11/Xutil.h>

// GLFW's native-access functions; its header for them also wants the RandR headers.
extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace tabulon::shell {
namespace {

struct Seen {
  int frames = 0;
  int drawn_frames = 0;
  ui::Size inner;
  int min_width = 0;
  int min_height = 0;
  std::optional<ui::Image> screenshot;
  std::string title;
  double idle_from_ms = 0.0;
  int idle_frames = 0;
};

std::unique_ptr<ui::App> blank_app() {
  engine::Engine engine;
  engine.new_workbook();
  return std::make_unique<ui::App>(std::move(engine), ui::HostCallbacks{});
}

// Opens the window, screenshots the first drawn frame, then stays idle for a second.
Seen run_window_once(Backend backend, const std::function<void(ui::App&)>& prepare = {}) {
  WindowOptions options;
  options.backend = backend;
  options.icon = program_icon();
  AppSlot slot{blank_app(), std::nullopt};
  if (prepare) prepare(*slot.app);
  Seen seen;
  const auto result = run_glfw_event_loop(options, slot, [&](ui::App& app, GlfwPlatform& platform) {
    ++seen.frames;
    if (app.drew_last_frame()) ++seen.drawn_frames;
    if (seen.frames > 600) platform.close();  // never hang the test
    if (seen.idle_from_ms > 0.0) {
      ++seen.idle_frames;
      if (platform.now_ms() - seen.idle_from_ms >= 1000.0) platform.close();
      return;
    }
    // The third drawn frame: windows that size themselves show from their second frame on.
    if (seen.drawn_frames < 3) {
      platform.request_repaint();
      return;
    }
    if (seen.drawn_frames == 3 && app.drew_last_frame() && !seen.screenshot && app.control.screenshots.empty()) {
      platform.request_screenshot(1);
      return;
    }
    if (!app.control.screenshots.empty()) {
      seen.screenshot = std::move(app.control.screenshots.front().image);
      app.control.screenshots.clear();
      seen.inner = platform.inner_size();
      seen.title = app.window.title.value_or("");
      XSizeHints hints{};
      long supplied = 0;
      XGetWMNormalHints(glfwGetX11Display(), glfwGetX11Window(platform.window()), &hints, &supplied);
      if (supplied & PMinSize) {
        seen.min_width = hints.min_width;
        seen.min_height = hints.min_height;
      }
      seen.idle_from_ms = platform.now_ms();
      platform.request_repaint_after(1000.0);
    }
  });
  EXPECT_TRUE(result) << (result ? "" : result.error().description);
  return seen;
}

void expect_window(const Seen& seen) {
  EXPECT_EQ(seen.inner.width, 1440.0f);
  EXPECT_EQ(seen.inner.height, 900.0f);
  EXPECT_EQ(seen.min_width, 640);
  EXPECT_EQ(seen.min_height, 420);
  EXPECT_EQ(seen.title, "Book1");
  ASSERT_TRUE(seen.screenshot.has_value());
  const std::vector<std::uint8_t> png = ui::encode_png(*seen.screenshot);
  // TABULON_SCREENSHOT_DIR keeps the pictures for a person to look at.
  if (const char* folder = std::getenv("TABULON_SCREENSHOT_DIR")) {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  const auto decoded = ui::decode_png(png);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 1440);
  EXPECT_EQ(decoded->height, 900);
  std::set<std::uint32_t> colours;
  bool opaque = true;
  for (std::size_t i = 0; i < decoded->rgba.size(); i += 4) {
    opaque = opaque && decoded->rgba[i + 3] == 0xFF;
    colours.insert(decoded->rgba[i] << 16 | decoded->rgba[i + 1] << 8 | decoded->rgba[i + 2]);
  }
  EXPECT_TRUE(opaque);
  EXPECT_GT(colours.size(), 8u);  // panels, lines and text were drawn
  // Idle: no frames while nothing happens, beyond the one that shows the screenshot.
  EXPECT_LE(seen.idle_frames, 4);
}

TEST(Window, OpensAndReadsBackOnOpenGL3) { expect_window(run_window_once(Backend::Gl3)); }

TEST(Window, OpensAndReadsBackOnOpenGL2) { expect_window(run_window_once(Backend::Gl2)); }

TEST(Window, DrawsTheDarkLook) {
  const Seen seen = run_window_once(Backend::Gl3, [&](ui::App& app) {
    app.ui.dark = true;
  });
  expect_window(seen);
  EXPECT_TRUE(ui::visuals_prefer_dark());
  ASSERT_TRUE(seen.screenshot.has_value());
  // The top left is a panel in the dark palette's panel fill (#003D39).
  const std::uint8_t* pixel = seen.screenshot->rgba.data() + (5 * seen.screenshot->width + 1400) * 4;
  EXPECT_EQ(pixel[0], 0x00);
  EXPECT_EQ(pixel[1], 0x3D);
  EXPECT_EQ(pixel[2], 0x39);
}

TEST(Window, DrawsAMessageBoxOverADialog) {
  const Seen seen = run_window_once(Backend::Gl3, [&](ui::App& app) {
    app.widgets.message_box = ui::MessageBox{"Merrow Tessel", "The file could not be opened."};
    app.open_dialog("openPassword", engine::JsonValue::object());
  });
  expect_window(seen);
}

// What a window manager sends when the title bar's close button is clicked.
void send_close_button(GLFWwindow* window) {
  Display* display = glfwGetX11Display();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = glfwGetX11Window(window);
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XFlush(display);
}

TEST(Window, TheCloseButtonAsksAboutChangesAndCancelKeepsTheWindow) {
  WindowOptions options;
  options.backend = Backend::Gl3;
  options.icon = program_icon();
  AppSlot slot{blank_app(), std::nullopt};
  ASSERT_TRUE(slot.app->engine.run("cell.set", engine::JsonValue{{"cell", "A1"}, {"value", 5}}));
  int drawn = 0;
  bool sent = false;
  bool asked = false;
  bool cancel_clicked = false;
  int frames_after_cancel = 0;
  bool dirty_after_cancel = false;
  const auto result = run_glfw_event_loop(options, slot, [&](ui::App& app, GlfwPlatform& platform) {
    if (app.drew_last_frame()) ++drawn;
    platform.request_repaint();
    if (drawn > 600) app.quit_discarding_changes(platform);  // never hang the test
    if (drawn < 3) return;
    if (!sent) {
      send_close_button(platform.window());
      sent = true;
      return;
    }
    const bool asking = app.dialog && app.dialog->name == "saveChanges";
    if (asking && !asked) {
      asked = true;
      return;  // the buttons are recorded once the question was drawn
    }
    if (asking && !cancel_clicked) {
      for (const ui::DialogButton& button : app.dialog->buttons)
        if (button.label == "Cancel")
          app.queue_click(button.x + button.width / 2, button.y + button.height / 2, 0, 1, {});
      cancel_clicked = true;
      return;
    }
    if (!cancel_clicked || asking) return;
    if (++frames_after_cancel < 20) return;
    dirty_after_cancel = (*app.engine.active_document())->is_dirty();
    app.quit_discarding_changes(platform);
  });
  ASSERT_TRUE(result) << result.error().description;
  EXPECT_TRUE(asked);
  EXPECT_TRUE(cancel_clicked);
  EXPECT_EQ(frames_after_cancel, 20);
  EXPECT_TRUE(dirty_after_cancel);
}

TEST(Clipboard, OtherProgramsReadTheHtmlAndTheText) {
  setenv("LC_ALL", "C.utf8", 1);  // a locale every system has, other than "C"
  auto gtk = GtkServices::start();
  unsetenv("LC_ALL");
  ASSERT_NE(gtk, nullptr);
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");  // GTK left the process locale alone
  const std::string html = "<table><tr><td>1</td><td>\u00e9t\u00e9</td></tr></table>";
  ASSERT_EQ(gtk->set_clipboard(html, "1\t\u00e9t\u00e9\n"), std::nullopt);
  EXPECT_TRUE(gtk->owns_clipboard());
  EXPECT_EQ(testing::run_while_pumping(*gtk, {"xclip", "-selection", "clipboard", "-t", "text/html", "-o"}), html);
  EXPECT_EQ(testing::run_while_pumping(*gtk, {"xclip", "-selection", "clipboard", "-o"}), "1\t\u00e9t\u00e9\n");
  EXPECT_EQ(gtk->clipboard_html(), html);
  EXPECT_EQ(gtk->clipboard_text(), "1\t\u00e9t\u00e9\n");

  // Another program takes the clipboard: we let go, and read what it offers.
  ASSERT_TRUE(testing::run_while_pumping(*gtk, {"xclip", "-selection", "clipboard", "-i"}, "from elsewhere"));
  for (int i = 0; i < 100 && gtk->owns_clipboard(); ++i) {
    gtk->pump();
    usleep(10'000);
  }
  EXPECT_FALSE(gtk->owns_clipboard());
  EXPECT_EQ(gtk->clipboard_text(), "from elsewhere");
  ASSERT_EQ(gtk->set_clipboard("<p>x</p>", "x"), std::nullopt);  // and the other program lets go
}

// Answers the next file picker from inside its modal loop, as a user would.
struct PickerAnswer {
  std::string folder;  // empty: cancel
  std::string name;    // typed into the save picker, or the file selected in the open picker
  std::string seen_name;
  std::string seen_first_filter;
  int filters = 0;
  int tries = 0;
};

gboolean answer_picker(gpointer data) {
  auto& answer = *static_cast<PickerAnswer*>(data);
  GtkWidget* dialog = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) dialog = GTK_WIDGET(w->data);
  g_list_free(windows);
  if (!dialog) return G_SOURCE_CONTINUE;
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  if (answer.tries++ == 0) {
    if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gchar* name = gtk_file_chooser_get_current_name(chooser);
      answer.seen_name = name ? name : "";
      g_free(name);
    }
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    answer.filters = static_cast<int>(g_slist_length(filters));
    if (filters) answer.seen_first_filter = gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data));
    g_slist_free(filters);
    if (answer.folder.empty()) {
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      return G_SOURCE_REMOVE;
    }
    if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gtk_file_chooser_set_current_folder(chooser, answer.folder.c_str());
      gtk_file_chooser_set_current_name(chooser, answer.name.c_str());
    } else {
      gtk_file_chooser_set_filename(chooser, (answer.folder + "/" + answer.name).c_str());
    }
  }
  // The open picker selects a file once it has read the folder.
  gchar* chosen = gtk_file_chooser_get_filename(chooser);
  const bool ready = chosen != nullptr || answer.tries > 100;
  g_free(chosen);
  if (!ready) return G_SOURCE_CONTINUE;
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  return G_SOURCE_REMOVE;
}

TEST(Pickers, ModalPickersReturnTheChosenPath) {
  auto gtk = GtkServices::start();
  ASSERT_NE(gtk, nullptr);
  const std::string folder = ::testing::TempDir() + "tabulon_pickers";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/data.csv") << "1,2\n";

  PickerAnswer save{folder, "chosen.csv"};
  g_timeout_add(50, answer_picker, &save);
  EXPECT_EQ(gtk->pick_save_path("report.final.CSV"), folder + "/chosen.csv");
  EXPECT_EQ(save.seen_name, "report.final.csv");
  EXPECT_EQ(save.seen_first_filter, "CSV UTF-8 (.csv)");
  EXPECT_EQ(save.filters, 4);

  PickerAnswer open{folder, "data.csv"};
  g_timeout_add(50, answer_picker, &open);
  EXPECT_EQ(gtk->pick_open_path(), folder + "/data.csv");
  EXPECT_EQ(open.seen_first_filter, "Spreadsheets");
  EXPECT_EQ(open.filters, 6);

  PickerAnswer cancel;
  g_timeout_add(50, answer_picker, &cancel);
  EXPECT_EQ(gtk->pick_picture(), std::nullopt);
  EXPECT_EQ(cancel.seen_first_filter, "Pictures (PNG, JPEG)");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tabulon::shell
