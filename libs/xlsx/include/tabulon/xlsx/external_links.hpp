// Links to other workbooks kept from an opened package, made to suit the folder a save
// writes to.
//
//   auto rebased = rebase_external_links(workbook, "/home/me/reports/copy.xlsx");
//   const model::Workbook& written = rebased.workbook ? *rebased.workbook : workbook;
//   for (const auto& note : rebased.warnings) show(note);
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tabulon/model/workbook.hpp"

namespace tabulon::xlsx {

/// A copy of the workbook to write, and what could not be carried over.
struct RebasedLinks {
  std::optional<model::Workbook> workbook;  ///< absent when nothing changed
  std::vector<std::string> warnings;
};

/// The kept external-link targets of a workbook opened from `source_path`, re-expressed for a
/// save to `destination` (absolute). A relative target is rebased only when the linked file
/// lies in the destination's folder or below it; any other keeps its text as read, with a
/// warning, so that no local folder names are written into the file. The input is not changed.
[[nodiscard]] RebasedLinks rebase_external_links(const model::Workbook& workbook,
                                                 const std::filesystem::path& destination);

/// A name as written in a link target: characters a link cannot hold as "%XX".
[[nodiscard]] std::string encode_link_segment(std::string_view name);

}  // namespace tabulon::xlsx
