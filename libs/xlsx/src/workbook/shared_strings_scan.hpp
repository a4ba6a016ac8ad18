// The shared strings read by a direct scan of their usual shapes instead of through the
// element tree: cut into pieces while the part is inflated, each piece scanned on a reading
// thread. Anything the scan does not read leaves the rest of the part to the tree.
//
//   StringsScanEnd end = scan_shared_strings(ctx, "xl/sharedStrings.xml", warnings, stop, limit, 0);
//   if (end.how == StringsScan::Unread) { /* the tree reads it, passing over end.given strings */ }
//   bool read = scan_string_items("<si><t>a</t></si>", ctx, strings, warnings);
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/xlsx/error.hpp"
#include "workbook/shared_string_table.hpp"

namespace tabulon::xlsx {

struct WorkbookReadContext;

/// Reads a run of whole string items, with white space between them, into `out`: the same
/// texts and runs the element tree gives for them inside a shared-strings part. False when the
/// run holds anything else (a comment, CDATA, unmatched or unfinished markup, text that is not
/// UTF-8); `out` is then partly filled and not to be used.
[[nodiscard]] bool scan_string_items(std::string_view items, WorkbookReadContext& ctx,
                                     std::vector<SharedString>& out, std::vector<std::string>& warnings);

/// Where the string items of a part's text start: past an XML declaration and the `<sst …>`
/// start tag. Nothing when the text begins in another way or the start tag is not all there.
[[nodiscard]] std::optional<std::size_t> string_items_start(std::string_view text);

/// Where the string items end in the last bytes of a part's text: at a `</sst>` followed only
/// by white space. Nothing otherwise.
[[nodiscard]] std::optional<std::size_t> string_items_end(std::string_view text);

enum class StringsScan {
  Read,     // every string is in the table
  Stopped,  // `stop` was set
  Unread,   // the rest is for the tree to read (see `given`)
  Failed,   // the part could not be inflated (see `failure`): the tree would fail the same
};

struct StringsScanEnd {
  StringsScan how = StringsScan::Unread;
  /// Strings already in the table, the same as the tree's first strings.
  std::size_t given = 0;
  /// Bytes of the part the budget was charged for and kept: a second reading refunds them.
  std::uint64_t counted = 0;
  std::optional<XlsxError> failure;
};

/// Reads the shared strings at `target` into `ctx.shared_strings` (without finishing it),
/// warning into `warnings`. `limit` and `whole_below` as for `read_part_stream`. A missing or
/// unusual part, or one not in UTF-8, ends `Unread` for the tree to read and report.
[[nodiscard]] StringsScanEnd scan_shared_strings(WorkbookReadContext& ctx, const std::string& target,
                                                 std::vector<std::string>& warnings,
                                                 const std::atomic<bool>* stop, std::uint64_t limit,
                                                 std::uint64_t whole_below);

}  // namespace tabulon::xlsx
