// A realistic worksheet part for the package benchmarks.
#pragma once

#include <string>

namespace tabulon::bench {

constexpr int kColumns = 10;

// A worksheet part of about `megabytes` MB: rows of ten cells, numbers, shared strings and a
// formula every tenth row, as a workbook tool writes them.
inline std::string sheet_part(std::size_t megabytes, std::size_t& rows) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
  rows = 0;
  const std::size_t target = megabytes << 20;
  while (xml.size() < target) {
    ++rows;
    std::string r = std::to_string(rows);
    xml += "<row r=\"" + r + "\" spans=\"1:10\">";
    for (int col = 0; col < kColumns; ++col) {
      std::string ref = std::string(1, static_cast<char>('A' + col)) + r;
      if (col == 0) {
        xml += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(rows % 500) + "</v></c>";
      } else if (col == 9 && rows % 10 == 0) {
        xml += "<c r=\"" + ref + "\"><f>SUM(B" + r + ":I" + r + ")</f><v>" +
               std::to_string(rows * 8) + "</v></c>";
      } else {
        xml += "<c r=\"" + ref + "\" s=\"1\"><v>" + std::to_string(rows * 31 + col) + ".25</v></c>";
      }
    }
    xml += "</row>";
  }
  xml += "</sheetData></worksheet>";
  return xml;
}

}  // namespace tabulon::bench
