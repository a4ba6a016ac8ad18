// The commands the frame and the control channel send (a book opened or saved, a PDF export to a
// path), and the status and formula bars' (the view, the zoom, a name defined), one builder each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sent/sent_command.hpp"

namespace tabulon::ui::sent {

/// "file.open" of a file, with the password when one was given.
[[nodiscard]] SentCommand open_book(const std::string& path,
                                    const std::optional<std::string>& password = {});

/// "file.open" of a file's bytes handed over by the system (a drop, an open request).
[[nodiscard]] SentCommand open_bytes(const std::string& name, const std::string& base64);

/// "file.save", to `path` when given, else where the workbook was saved.
[[nodiscard]] SentCommand save_book(const std::optional<std::string>& path = {});

/// "file.exportPdf" with the caller's parameters and the path the user picked.
[[nodiscard]] SentCommand export_pdf_to(engine::JsonValue params, const std::string& path);

/// "view.zoom" with a percentage that is not finite: the engine refuses it.
[[nodiscard]] SentCommand zoom_not_finite();

/// "view.normal", "view.pageLayout" or "view.pageBreakPreview" by the view's name.
[[nodiscard]] SentCommand view_mode(std::string_view mode);

/// "formulas.defineName" of a name for the selection.
[[nodiscard]] SentCommand define_name(const std::string& name);

}  // namespace tabulon::ui::sent
