// Sheet protection and its password verifier, as a worksheet carries them.

#include "workbook/sheet_writer.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "tabulon/core/unicode.hpp"
#include "tabulon/xlsx/xml.hpp"
#include "workbook/part_writers.hpp"

namespace tabulon::xlsx::detail {

// Writes nothing for a sheet without protection. Otherwise `sheet`, `objects` and `scenarios` are
// fixed at 1, as no model field is consulted for them.
void write_sheet_protection(const model::Sheet& sheet, std::string& out) {
  if (const auto& p = sheet.protection) {
    out += "<sheetProtection sheet=\"1\" objects=\"1\" scenarios=\"1\"";
    const std::pair<bool, std::string_view> allowed[] = {
        {p->format_cells, "formatCells"},      {p->format_columns, "formatColumns"},
        {p->format_rows, "formatRows"},        {p->insert_columns, "insertColumns"},
        {p->insert_rows, "insertRows"},        {p->delete_columns, "deleteColumns"},
        {p->delete_rows, "deleteRows"},        {p->sort, "sort"},
        {p->autofilter, "autoFilter"}};
    // An action is locked when its attribute is missing, so only allowed ones need a "0". With
    // just sorting allowed, this loop adds sort="0" and nothing else.
    for (const auto& [yes, name] : allowed)
      if (yes) out += " " + std::string(name) + "=\"0\"";
    // Selection has the opposite default: a missing flag allows it, so only a ban is written.
    if (!p->select_locked) out += " selectLockedCells=\"1\"";
    if (!p->select_unlocked) out += " selectUnlockedCells=\"1\"";
    // The empty prefix gives the plain attribute names, matching the read_password_hash call in
    // read_sheet_protection.
    if (p->password) out += password_hash_attributes(*p->password, "");
    out += "/>";
  }
}

void write_protected_ranges(const model::Sheet& sheet, std::string& out) {
  std::string ranges;
  for (const model::EditRange& range : sheet.edit_ranges) {
    // Skipped for the same reason as in read_edit_ranges: sqref would be empty.
    if (range.ranges.empty()) continue;
    ranges += "<protectedRange name=\"" + xml_escape_attr(range.title) + "\" sqref=\"" +
              reference_list_text(range.ranges) + "\"";
    if (range.password) ranges += password_hash_attributes(*range.password, "");
    // Tests for presence, not content, so a descriptor that is present but empty is still written.
    if (range.security_descriptor)
      ranges += " securityDescriptor=\"" + xml_escape_attr(*range.security_descriptor) + "\"";
    ranges += "/>";
  }
  // The wrapper is added only once at least one range was written, which avoids an empty
  // protectedRanges element.
  if (!ranges.empty()) out += "<protectedRanges>" + ranges + "</protectedRanges>";
}

}  // namespace tabulon::xlsx::detail
