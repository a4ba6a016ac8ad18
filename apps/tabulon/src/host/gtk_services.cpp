// The pickers and the clipboard over GTK 3, on the interface thread.
#include <gtk/gtk.h>

#include <mutex>
#include <set>

#include "host/desktop_host.hpp"
#include "shell/log.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/utf8.hpp"

namespace tabulon::shell {

struct GtkServices::Offer {
  GtkServices* owner = nullptr;
  std::string html;
  std::string text;
};

namespace {

enum TargetInfo : guint { kHtmlTarget = 1, kTextTarget = 2 };

// Clears the flag on the way out of a clipboard call, however it leaves.
class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

void run_pending_events() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

std::optional<std::string> owned_utf8(gchar* text) {
  if (!text) return std::nullopt;
  std::string out(text);
  g_free(text);
  if (!core::is_valid_utf8(out)) return std::nullopt;
  return out;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& extension : filter.extensions) {
      // Extensions match in any letter case, as users type them.
      std::string pattern = "*.";
      for (const char c : extension) {
        const char upper = core::ascii_upper(c);
        pattern += upper == c ? std::string(1, c) : std::string("[") + c + upper + "]";
      }
      gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
}

void offer_data(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data) {
  const auto* offer = static_cast<const GtkServices::Offer*>(data);
  if (info == kHtmlTarget) {
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(offer->html.data()),
                           static_cast<gint>(offer->html.size()));
  } else {
    gtk_selection_data_set_text(selection, offer->text.data(),
                                static_cast<gint>(offer->text.size()));
  }
}

// HTML on the clipboard comes as UTF-8, or as UTF-16 with a byte-order mark from some programs.
std::optional<std::string> html_from_selection(GtkSelectionData* selection) {
  const gint length = gtk_selection_data_get_length(selection);
  const guchar* data = gtk_selection_data_get_data(selection);
  if (length < 0 || !data) return std::nullopt;
  const auto* bytes = reinterpret_cast<const char*>(data);
  if (length >= 2 &&
      ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF))) {
    gsize written = 0;
    gchar* utf8 = g_convert(bytes, length, "UTF-8", "UTF-16", nullptr, &written, nullptr);
    if (!utf8) return std::nullopt;
    std::string out(utf8, written);
    g_free(utf8);
    if (out.starts_with("\xEF\xBB\xBF")) out.erase(0, 3);
    return core::is_valid_utf8(out) ? std::optional(out) : std::nullopt;
  }
  std::string out(bytes, static_cast<std::size_t>(length));
  return core::is_valid_utf8(out) ? std::optional(out) : std::nullopt;
}

// What GTK and the libraries under it say (a file dialog without a session's settings service
// warns at every setting it cannot keep, a dozen times a dialog) goes to the log file, each text
// once, and not to the terminal.
GLogWriterOutput write_to_log(GLogLevelFlags flags, const GLogField* fields, gsize count, gpointer) {
  std::string_view domain = "glib", message;
  for (gsize i = 0; i < count; ++i) {
    const std::string_view key = fields[i].key;
    if (fields[i].length < 0 && fields[i].value) {
      if (key == "MESSAGE") message = static_cast<const char*>(fields[i].value);
      if (key == "GLIB_DOMAIN") domain = static_cast<const char*>(fields[i].value);
    }
  }
  shell::LogLevel level = shell::LogLevel::Debug;
  if (flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
    level = shell::LogLevel::Warn;
  else if (flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO))
    level = shell::LogLevel::Info;
  const std::string target = "gtk::" + std::string(domain);
  {
    constexpr std::size_t kMaxRemembered = 256;
    static std::mutex mutex;
    static std::set<std::string> seen;
    std::lock_guard lock(mutex);
    std::string key = target + '\n' + std::string(message);
    if (seen.contains(key)) return G_LOG_WRITER_HANDLED;
    if (seen.size() < kMaxRemembered) seen.insert(std::move(key));
  }
  shell::log_to_file(level, target, message);
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

std::shared_ptr<GtkServices> GtkServices::start() {
  // GTK initialises once per process, on the interface thread.
  static const bool started = [] {
    g_log_set_writer_func(&write_to_log, nullptr, nullptr);
    gtk_disable_setlocale();  // number parsing and formatting must not follow the user's locale
    return gtk_init_check(nullptr, nullptr) == TRUE;
  }();
  if (!started) return nullptr;
  return std::shared_ptr<GtkServices>(new GtkServices());
}

GtkServices::~GtkServices() {
  if (offer_) {
    // Leave the clipboard with its owner gone, and the offer with GTK's clear callback.
    gtk_clipboard_clear(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    run_pending_events();
  }
}

namespace {

constexpr guint kDialogTickMs = 10;

struct DialogTick {
  const std::function<bool(std::string_view)>* tick;
  GtkDialog* dialog;
  std::string_view title;
};

gboolean on_dialog_tick(gpointer data) {
  const auto* t = static_cast<const DialogTick*>(data);
  if (!(*t->tick)(t->title)) gtk_dialog_response(t->dialog, GTK_RESPONSE_CANCEL);
  return G_SOURCE_CONTINUE;
}

}  // namespace

std::optional<std::string> GtkServices::pick(int action, const char* title, const std::vector<FileFilter>& filters,
                                             const std::string* name) {
  const bool save = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title, nullptr, static_cast<GtkFileChooserAction>(action), "_Cancel", GTK_RESPONSE_CANCEL,
      save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  add_filters(chooser, filters);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (name) gtk_file_chooser_set_current_name(chooser, name->c_str());
  }
  // The window's loop waits while the dialog runs GTK's: the tick keeps the program answering
  // meanwhile (the control channel, the window's input, a request to close).
  DialogTick tick{&dialog_tick_, GTK_DIALOG(dialog), title};
  const guint source = dialog_tick_ ? g_timeout_add(kDialogTickMs, on_dialog_tick, &tick) : 0;
  std::optional<std::string> chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT)
    chosen = owned_utf8(gtk_file_chooser_get_filename(chooser));
  if (source) g_source_remove(source);
  gtk_widget_destroy(dialog);
  run_pending_events();
  if (dialog_tick_) (void)dialog_tick_(title);  // and once more for what came as it closed
  return chosen;
}

std::optional<std::string> GtkServices::pick_open_path() {
  return pick(GTK_FILE_CHOOSER_ACTION_OPEN, "Open", open_dialog_filters(), nullptr);
}

std::optional<std::string> GtkServices::pick_save_path(const std::string& suggested_name) {
  const SaveDialogSetup setup = save_dialog_setup(suggested_name);
  return pick(GTK_FILE_CHOOSER_ACTION_SAVE, "Save As", setup.filters, &setup.file_name);
}

std::optional<std::string> GtkServices::pick_picture() {
  return pick(GTK_FILE_CHOOSER_ACTION_OPEN, "Insert Picture", picture_dialog_filters(), nullptr);
}

std::optional<std::string> GtkServices::set_clipboard(const std::string& html,
                                                      const std::string& text) {
  if (busy_) return std::string("the clipboard is in use");
  BusyScope busy(busy_);
  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add(list, gdk_atom_intern_static_string("text/html"), 0, kHtmlTarget);
  gtk_target_list_add_text_targets(list, kTextTarget);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);
  auto* offer = new Offer{this, html, text};
  const auto clear = [](GtkClipboard*, gpointer data) {
    auto* cleared = static_cast<Offer*>(data);
    if (cleared->owner && cleared->owner->offer_ == cleared) cleared->owner->offer_ = nullptr;
    delete cleared;
  };
  // Taking the clipboard clears the previous offer first (its callback runs inside this call).
  const gboolean taken = gtk_clipboard_set_with_data(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
                                                     targets, count, offer_data, clear, offer);
  gtk_target_table_free(targets, count);
  if (!taken) {
    delete offer;
    return std::string("the clipboard could not be taken");
  }
  offer_ = offer;
  return std::nullopt;
}

std::optional<std::string> GtkServices::clipboard_text() {
  if (busy_) return std::nullopt;
  BusyScope busy(busy_);
  return owned_utf8(gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)));
}

std::optional<std::string> GtkServices::clipboard_html() {
  if (busy_) return std::nullopt;
  BusyScope busy(busy_);
  GtkSelectionData* selection = gtk_clipboard_wait_for_contents(
      gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), gdk_atom_intern_static_string("text/html"));
  if (!selection) return std::nullopt;
  std::optional<std::string> html = html_from_selection(selection);
  gtk_selection_data_free(selection);
  return html;
}

bool GtkServices::owns_clipboard() const noexcept { return offer_ != nullptr; }

bool GtkServices::pump() {
  run_pending_events();
  return offer_ != nullptr;
}

}  // namespace tabulon::shell
