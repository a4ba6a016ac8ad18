// The two document property parts. No dates or revision numbers, so a save is repeatable.

#include "package/package_writer.hpp"
#include "workbook/part_writers.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

namespace {

void append_element(std::string& out, std::string_view element, const std::string& value) {
  if (value.empty()) return;
  out += "<";
  out += element;
  out += ">" + xml_escape_attr(value) + "</";
  out += element;
  out += ">";
}

}  // namespace

std::string write_core_properties(const model::DocProps& props) {
  std::string out(kXmlDeclaration);
  out +=
      "<cp:coreProperties "
      "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
      "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
  append_element(out, "dc:title", props.title);
  append_element(out, "dc:subject", props.subject);
  append_element(out, "dc:creator", props.author);
  append_element(out, "cp:keywords", props.keywords);
  append_element(out, "dc:description", props.description);
  out += "</cp:coreProperties>";
  return out;
}

std::string write_app_properties(const model::DocProps& props) {
  std::string out(kXmlDeclaration);
  out +=
      "<Properties "
      "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
      "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
      "<Application>Merrow Tessel</Application>";
  append_element(out, "Company", props.company);
  out += "</Properties>";
  return out;
}

}  // namespace tabulon::xlsx
