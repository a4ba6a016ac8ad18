// The parameter objects of the commands the File view sends (options, properties, exports and
// printing).
#include "sent/fileview_sends.hpp"

#include "sent/built.hpp"

namespace tabulon::ui::sent {

using engine::JsonValue;

// Builds the File view's commands as small parameter objects, mostly one key each, and passes them
// to built with their id. String views are copied into std::string before they enter the JSON, so
// the parameters do not depend on the caller's buffer.
SentCommand show_formula_bar(bool on) { return built("view.formulaBar", JsonValue{{"on", on}}); }

SentCommand set_property(std::string_view key, const std::string& text) {
  JsonValue params = JsonValue::object();
  // The property's name is itself the key: "title" with "Budget" sends {"title": "Budget"}, so one
  // call sets one property.
  params[std::string(key)] = text;
  return built("file.properties", std::move(params));
}

SentCommand unlock_structure() { return built("review.protectWorkbook", JsonValue{{"on", false}}); }

SentCommand calculation_mode(std::string_view mode) {
  return built("formulas.calculationOptions", JsonValue{{"mode", std::string(mode)}});
}

// Shares its id with calculation_mode but sends only its own key, so neither builder states a
// value for the other's setting.
SentCommand iterative_calculation(bool on) {
  return built("formulas.calculationOptions", JsonValue{{"iterative", on}});
}

SentCommand export_to(std::string_view id, const std::string& path) { return built(id, JsonValue{{"path", path}}); }

SentCommand export_pdf_bytes() { return built("file.exportPdf", JsonValue::object()); }

SentCommand encode_book(std::string_view format) {
  return built("file.saveBytes", JsonValue{{"format", std::string(format)}});
}

SentCommand theme_mode(std::string_view mode) { return built("view.theme", JsonValue{{"mode", std::string(mode)}}); }

SentCommand set_language(std::string_view code) {
  return built("app.language.set", JsonValue{{"language", std::string(code)}});
}

SentCommand interface_scale(std::uint16_t percent) {
  return built("view.interfaceScale", JsonValue{{"percent", percent}});
}

SentCommand auto_complete(bool on) { return built("options.autoComplete", JsonValue{{"on", on}}); }

SentCommand print_pages(bool print, bool all_sheets, bool fit_to_page) {
  JsonValue options{{"sheets", all_sheets ? "all" : "active"}};
  // The key is added only when fitting is wanted; the sheets key is always there, and preview and
  // print get the same options.
  if (fit_to_page) options["fitToPage"] = true;
  return built(print ? "file.print" : "file.printPreview", std::move(options));
}

}  // namespace tabulon::ui::sent
