/*
 * Keeps three fixed lists of command ids and turns each into command rows on request. The lists
 * settle which ids belong and in what order, while the rows come from a lookup by id, so a label
 * or handler is changed where its row is defined. Nothing is cached: each request for rows looks
 * its ids up again and returns fresh copies.
 */
#include "cmd/extra/command_tables.hpp"

namespace tabulon::engine {
namespace {

constexpr std::string_view kInsertIds[] = {
    "insert.table", "home.formatAsTable",
    "table.totalRow", "table.bandedRows", "table.bandedColumns", "table.headerRow", "table.firstColumn",
    "table.lastColumn", "table.style",
    "table.rename", "table.convertToRange",
    "table.totalFunction",
    "insert.chart", "insert.recommendedCharts", "insert.chartRecommendations",
    "chart.set", "chart.switchRowColumn", "chart.delete",
    "insert.sparkline",
    "insert.picture",
    "insert.shape", "insert.icons", "insert.textBox", "shape.setText",
    "object.delete", "object.move", "object.setAnchorMode",
    "insert.link", "link.open",
    "review.newNote", "review.newComment", "review.replyComment", "review.resolveComment", "review.deleteComment",
    "review.showNote",
    "insert.symbol",
    "home.conditionalFormat", "home.clearRules", "home.manageRules",
};

constexpr std::string_view kDrawIds[] = {"draw.pen", "draw.eraser", "draw.lasso", "draw.stroke", "draw.inkToShape"};

constexpr std::string_view kExtraIds[] = {
    "chart.addElement", "chart.quickLayout", "chart.changeColors",
    "chart.selectData",
    "chart.changeType", "chart.move",
    "chart.formatSelection", "chart.shapeFill", "chart.shapeOutline",
    "arrange.bringForward", "arrange.sendBackward", "arrange.selectionPane", "arrange.align", "arrange.group",
    "arrange.rotate",
    "view.normal", "view.pageLayout", "view.pageBreakPreview", "view.customViews", "view.split",
    "view.newWindow", "view.arrangeAll", "view.hideWindow", "view.unhideWindow", "view.switchWindows",
    "view.ruler",
    "view.macros",
    "table.resize", "table.removeDuplicates",
    "data.fromTextCsv", "data.getData", "data.fromTableRange", "data.queriesConnections",
    "automate.recordActions", "automate.newScript", "automate.allScripts", "automate.runScript",
    "automate.deleteScript",
    "insert.checkbox", "cell.toggleCheckbox",
    "pageLayout.themeColors", "pageLayout.themeFonts", "pageLayout.themeEffects",
    "pageLayout.background",
    "home.drawBorder", "home.newCellStyle",
    "home.addIns", "formulas.recentlyUsed", "formulas.financial", "formulas.logical", "formulas.text",
    "formulas.dateTime", "formulas.lookupReference", "formulas.mathTrig", "formulas.moreFunctions",
    "formulas.useInFormula", "formulas.watchWindow",
};

// Adding or removing an id stops the build until the count here is changed; the header's comments
// quote the same numbers. Only lengths are compared, so swapping one id for another passes.
static_assert(std::size(kInsertIds) == 39 && std::size(kDrawIds) == 5 && std::size(kExtraIds) == 57);

// Keeps the order of the ids but not their positions: five ids of which two have no row give three
// rows, so an index into the result cannot be used as an index into the id list.
std::vector<CommandSpec> rows_of(std::span<const std::string_view> ids) {
  std::vector<CommandSpec> rows;
  rows.reserve(ids.size());
  for (const std::string_view id : ids) {
    // A null spec means the id has no row and is passed over. The row is pushed as a copy, so a
    // caller may change its own list.
    if (const CommandSpec* spec = command_spec_by_id(id)) rows.push_back(*spec);
  }
  return rows;
}

}  // namespace

// The span points at an array that lives as long as the program, so callers may keep it.
std::span<const std::string_view> insert::command_ids() { return kInsertIds; }
std::vector<CommandSpec> insert::commands() { return rows_of(kInsertIds); }
std::span<const std::string_view> draw::command_ids() { return kDrawIds; }
std::vector<CommandSpec> draw::commands() { return rows_of(kDrawIds); }
std::span<const std::string_view> extra::command_ids() { return kExtraIds; }
std::vector<CommandSpec> extra::commands() { return rows_of(kExtraIds); }

}  // namespace tabulon::engine
