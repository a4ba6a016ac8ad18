// The interface's side of printing: the print dialog's state between frames, the texts of its
// statuses, and the "ui.printSettings" handler. The job itself is `App::submit_print_job`.
//
//   app.print.dialog.copies = 2;                               // what the panel binds to
//   print_settings_apply(app.print.dialog, {{"copies", 3}}, &discover);   // the report object
//   print_status_text(*app.print.dialog.status, Language::English);       // "Finding printers…"
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "tabulon/engine/json.hpp"
#include "tabulon/print/print_dialog.hpp"
#include "tabulon/ui/language.hpp"

namespace tabulon::ui {

/// The print room: the dialog (printers, settings, pending work) and the status last turned
/// into a message, so that each outcome is reported once.
struct PrintState {
  print::PrintDialog dialog;
  std::optional<print::PrintStatus> last_reported;
};

/// The message of a status in `language` ("Print job submitted: {receipt}", …).
[[nodiscard]] std::string print_status_text(const print::PrintStatus& status, Language language);

/// "ui.printSettings": checks every member first (the first fault decides, and nothing
/// changes), applies printer, copies, duplex, grayscale and refresh, and reports the settings,
/// the printers and the state. `discover` is none when the host cannot list printers.
[[nodiscard]] std::expected<engine::JsonValue, std::string> print_settings_apply(
    print::PrintDialog& dialog, const engine::JsonValue& params, const print::DiscoverPrinters* discover);

/// The duplex names of "ui.printSettings": "printerDefault", "off", "longEdge", "shortEdge".
[[nodiscard]] std::string_view duplex_name(std::optional<print::Duplex> duplex) noexcept;

}  // namespace tabulon::ui
