// What an opened package kept beside the model (custom XML, connections, links, controls,
// printer settings, chart sheets...), named for a save to a form that cannot hold it.
//
//   const std::vector<std::string> kinds = kept_content_kinds(workbook);
//   if (!kinds.empty()) warnings.push_back("... left out: " + join(kinds, ", "));
#pragma once

#include <string>
#include <vector>

#include "tabulon/model/workbook.hpp"

namespace tabulon::xlsx {

/// The kinds of content the workbook and its sheets keep from the package they were read
/// from, each once and in a fixed order ("custom XML", "printer settings"...); empty when
/// nothing is kept.
[[nodiscard]] std::vector<std::string> kept_content_kinds(const model::Workbook& workbook);

}  // namespace tabulon::xlsx
