// The parameter objects of the commands the frame and the control channel send (a book opened or
// saved, a PDF export to a path), and the status and formula bars' (the view, the zoom, a name
// defined).
#include "sent/frame_sends.hpp"

#include "sent/built.hpp"

namespace tabulon::ui::sent {

using engine::JsonValue;

SentCommand open_book(const std::string& path, const std::optional<std::string>& password) {
  JsonValue params{{"path", path}};
  if (password) params["password"] = *password;
  return built("file.open", std::move(params));
}

SentCommand open_bytes(const std::string& name, const std::string& base64) {
  return built("file.open", JsonValue{{"base64", base64}, {"name", name}});
}

SentCommand save_book(const std::optional<std::string>& path) {
  return built("file.save", path ? JsonValue{{"path", *path}} : JsonValue::object());
}

SentCommand export_pdf_to(JsonValue params, const std::string& path) {
  if (!params.is_object()) params = JsonValue::object();
  params["path"] = path;
  return built("file.exportPdf", std::move(params));
}

SentCommand zoom_not_finite() { return built("view.zoom", JsonValue{{"percent", nullptr}}); }

SentCommand view_mode(std::string_view mode) {
  std::string_view id = "view.normal";
  if (mode == "pageLayout") id = "view.pageLayout";
  if (mode == "pageBreakPreview") id = "view.pageBreakPreview";
  return built(id, JsonValue::object());
}

SentCommand define_name(const std::string& name) { return built("formulas.defineName", JsonValue{{"name", name}}); }

}  // namespace tabulon::ui::sent
