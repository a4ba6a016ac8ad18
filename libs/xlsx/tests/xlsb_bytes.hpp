// Builds binary-workbook bytes for tests and benchmarks: record headers, wide strings, the
// workbook, shared-string and worksheet parts, and the package around them.
//
//   std::string sheet = xlsb_record(129) + xlsb_record(145) + xlsb_row(0) + xlsb_cell(5, 0, le_f64(2.5));
//   sheet += xlsb_record(146) + xlsb_record(130);
//   std::string file = xlsb_package({{"Data", sheet}});
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "biff_bytes.hpp"
#include "zip_fixture.hpp"

namespace tabulon::xlsx::testing {

inline std::string xlsb_record(std::uint32_t type, const std::string& payload = {}) {
  std::string out;
  if (type < 0x80) {
    out += static_cast<char>(type);
  } else {
    out += static_cast<char>((type & 0x7F) | 0x80);
    out += static_cast<char>(type >> 7);
  }
  std::size_t size = payload.size();
  for (int i = 0; i < 4; ++i) {
    const auto low = static_cast<char>(size & 0x7F);
    size >>= 7;
    out += size != 0 ? static_cast<char>(low | 0x80) : low;
    if (size == 0) break;
  }
  return out + payload;
}

/// A counted UTF-16 string of ASCII text.
inline std::string xlsb_wstr(const std::string& ascii) {
  std::string out = le32(static_cast<std::uint32_t>(ascii.size()));
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

inline std::string xlsb_row(std::uint32_t row) { return xlsb_record(0, le32(row) + zeros(9) + le32(0)); }

/// A cell record: the column, four style bytes, then `value` (and whatever follows it).
inline std::string xlsb_cell(std::uint32_t type, std::uint32_t col, const std::string& value = {}) {
  return xlsb_record(type, le32(col) + le32(0) + value);
}

/// Flags, one 3-byte token and no extra bytes.
inline std::string xlsb_formula_tail(std::uint32_t token_bytes = 3) {
  return le16(0) + le32(token_bytes) + zeros(token_bytes) + le32(0);
}

/// A worksheet part around the records of its sheet data (row headers and cells).
inline std::string xlsb_sheet(const std::string& data, const std::string& after_data = {}) {
  return xlsb_record(129) + xlsb_record(145) + data + xlsb_record(146) + after_data + xlsb_record(130);
}

inline std::string xlsb_sheet_entry(std::uint32_t state, std::uint32_t tab, const std::string* rel_id,
                                    const std::string& name) {
  return xlsb_record(156, le32(state) + le32(tab) + (rel_id ? xlsb_wstr(*rel_id) : le32(0xFFFFFFFF)) + xlsb_wstr(name));
}

inline std::string xlsb_shared_strings(const std::vector<std::string>& strings) {
  std::string out = xlsb_record(159, le32(static_cast<std::uint32_t>(strings.size())) +
                                         le32(static_cast<std::uint32_t>(strings.size())));
  for (const std::string& text : strings) out += xlsb_record(19, byte(0) + xlsb_wstr(text));
  return out + xlsb_record(160);
}

inline const std::string kXlsbContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
inline const std::string kXlsbRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
inline const std::string kXlsbRelBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct XlsbRel {
  std::string id, type, target;
};

inline std::string xlsb_rels_xml(const std::vector<XlsbRel>& rels) {
  std::string out = "<Relationships xmlns=\"" + kXlsbRelsNs + "\">";
  for (const XlsbRel& rel : rels)
    out += "<Relationship Id=\"" + rel.id + "\" Type=\"" + kXlsbRelBase + rel.type + "\" Target=\"" + rel.target + "\"/>";
  return out + "</Relationships>";
}

/// One sheet of a built package: its name, worksheet part, visibility and relationship type.
struct XlsbSheet {
  std::string name;
  std::string part;
  std::uint32_t state = 0;
  std::string rel_type = "worksheet";
};

/// A package: its sheets, optional shared strings, and a workbook part built from them unless
/// `book` is given. An entry of `replace` takes the place of the built entry of its name, or
/// is added last.
inline std::string xlsb_package(const std::vector<XlsbSheet>& sheets, const std::vector<std::string>* strings = nullptr,
                                const std::string* book = nullptr, const Entries& replace = {}) {
  std::string types = "<Types xmlns=\"" + kXlsbContentTypesNs + "\"><Default Extension=\"rels\" ContentType=\"x\"/>"
                      "<Override PartName=\"/xl/workbook.bin\" ContentType=\"application/vnd.ms-excel.main\"/>";
  std::vector<XlsbRel> rels;
  std::string entries_book = xlsb_record(131) + xlsb_record(143);
  Entries parts;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const std::string part = "xl/worksheets/sheet" + n + ".bin";
    types += "<Override PartName=\"/" + part + "\" ContentType=\"application/vnd.ms-excel.worksheet\"/>";
    const std::string id = "rId" + n;
    rels.push_back({id, sheets[i].rel_type, "worksheets/sheet" + n + ".bin"});
    entries_book += xlsb_sheet_entry(sheets[i].state, static_cast<std::uint32_t>(i + 1), &id, sheets[i].name);
    parts.emplace_back(part, sheets[i].part);
  }
  entries_book += xlsb_record(144) + xlsb_record(132);
  if (strings) {
    types += "<Override PartName=\"/xl/sharedStrings.bin\" ContentType=\"application/vnd.ms-excel.sharedStrings\"/>";
    rels.push_back({"rIdS", "sharedStrings", "sharedStrings.bin"});
    parts.emplace_back("xl/sharedStrings.bin", xlsb_shared_strings(*strings));
  }
  Entries entries = {{"[Content_Types].xml", types + "</Types>"},
                     {"_rels/.rels", xlsb_rels_xml({{"rId1", "officeDocument", "xl/workbook.bin"}})},
                     {"xl/workbook.bin", book ? *book : entries_book},
                     {"xl/_rels/workbook.bin.rels", xlsb_rels_xml(rels)}};
  for (auto& part : parts) entries.push_back(std::move(part));
  for (const auto& entry : replace) {
    auto same = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == entry.first; });
    if (same != entries.end()) {
      same->second = entry.second;
    } else {
      entries.push_back(entry);
    }
  }
  return make_zip(entries);
}

}  // namespace tabulon::xlsx::testing
