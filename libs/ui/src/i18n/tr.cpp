/*
 * Looks a label up in the language's table and falls back to the key itself, so a missing
 * translation still shows readable text. An optional recorder sees each key before the lookup,
 * whether or not it is found. The result is a view, either into the constant table or into the
 * caller's key, so on a fallback the key's bytes must outlive it.
 */
#include "tabulon/ui/tr.hpp"

#include <atomic>

#include "i18n/translations.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

// Relaxed order is enough, as the pointer is the only thing passed between threads; data a
// recorder uses needs its own synchronisation.
std::atomic<KeyRecorder> g_recorder{nullptr};

}  // namespace

void set_key_recorder(KeyRecorder recorder) noexcept { g_recorder.store(recorder, std::memory_order_relaxed); }

std::string_view tr(Language language, std::string_view key) noexcept {
  // Loaded once, so the pointer tested is the one called even if it is cleared in between; a
  // recorder may thus run once more just after being unset. It must not throw, as `tr` is
  // noexcept.
  if (const KeyRecorder recorder = g_recorder.load(std::memory_order_relaxed)) recorder(key);
  if (const std::optional<std::string_view> found = table_text(language, key)) return *found;
  // The last bar ends the context: "Options|General" falls back to "General", and a key without a
  // bar is returned whole.
  const auto bar = key.rfind('|');
  return bar == std::string_view::npos ? key : key.substr(bar + 1);
}

// Goes through the overload above, so the recorder sees the key once here too.
std::string_view tr(std::string_view key) noexcept { return tr(current_language_or_english(), key); }

}  // namespace tabulon::ui
