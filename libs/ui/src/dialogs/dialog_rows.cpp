// The registry of dialog rows: each row is written in its dialog's own file, and listed here
// once so that the host, the control channel and the tests find it by id.
#include "dialogs/dialog_rows.hpp"

namespace tabulon::ui {

// Gathers constants defined in many source files into one table of pointers and answers lookups
// against it. A lookup scans the table from the top, comparing ids exactly, and the width query
// goes through that same lookup before it falls back to a default. The table holds addresses
// rather than rows, so it is built at compile time, whatever order the constants themselves are
// initialised in. A new dialog needs both a declaration here and an entry in the table: the
// declaration alone compiles, but leaves the id unfound.
extern const DialogRow kFindDialog, kGoToDialog, kGoToSpecialDialog, kSeriesDialog,
    kPasteSpecialDialog, kInsertCellsDialog, kInsertPasteDialog, kDeleteCellsDialog,
    kRowHeightDialog, kColumnWidthDialog, kDefaultWidthDialog, kFormatCellsDialog, kCfQuickDialog,
    kNewFormattingRuleDialog, kManageRulesDialog, kZoomDialog, kInsertFunctionDialog, kCommandSearchDialog, kInsertLinkDialog,
    kOpenLinkDialog, kCommentDialog, kHeaderFooterDialog, kPageSetupDialog, kPickListDialog,
    kSortDialog, kAdvancedFilterDialog, kDataValidationDialog, kRemoveDuplicatesDialog, kTextToColumnsDialog,
    kSubtotalDialog, kForecastSheetDialog, kGoalSeekDialog, kSolverDialog, kSolverResultsDialog,
    kAnalysisToolPakDialog, kPivotCalculatedFieldDialog, kRecommendedChartsDialog,
    kSelectDataDialog, kChartTitleDialog, kSparklineDialog, kInsertPictureDialog, kDefineNameDialog,
    kNameManagerDialog, kRenameSheetDialog, kMoveSheetDialog, kUnhideSheetDialog,
    kProtectSheetDialog, kUnprotectSheetDialog, kAllowEditRangesDialog, kProtectWorkbookDialog,
    kUnprotectWorkbookDialog, kOpenPasswordDialog, kSaveCopyDialog, kSaveChangesDialog, kPrintPendingDialog,
    kStartDialog, kAboutDialog, kAgentsDialog, kJournalDialog, kMacrosDialog, kStatisticsDialog,
    kSpellingDialog, kAccessibilityDialog, kErrorCheckingDialog, kEvaluateFormulaDialog,
    kCommentsDialog, kWatchDialog, kFormatChartDialog, kSelectionPaneDialog, kDataTableDialog,
    kScenarioManagerDialog;

namespace {

// An entry whose constant has no external definition fails at link time; a namespace-level const
// is private to its file by default, which is why the row files write `extern` on the definitions
// too. The order here is the order dialog_rows() hands out.
constexpr const DialogRow* kRows[] = {
    &kFindDialog,
    &kGoToDialog,
    &kGoToSpecialDialog,
    &kSeriesDialog,
    &kPasteSpecialDialog,
    &kInsertCellsDialog,
    &kInsertPasteDialog,
    &kDeleteCellsDialog,
    &kRowHeightDialog,
    &kColumnWidthDialog,
    &kDefaultWidthDialog,
    &kFormatCellsDialog,
    &kCfQuickDialog,
    &kNewFormattingRuleDialog,
    &kManageRulesDialog,
    &kZoomDialog,
    &kInsertFunctionDialog,
    &kCommandSearchDialog,
    &kInsertLinkDialog,
    &kOpenLinkDialog,
    &kCommentDialog,
    &kHeaderFooterDialog,
    &kPageSetupDialog,
    &kPickListDialog,
    &kSortDialog,
    &kAdvancedFilterDialog,
    &kDataValidationDialog,
    &kRemoveDuplicatesDialog,
    &kTextToColumnsDialog,
    &kSubtotalDialog,
    &kForecastSheetDialog,
    &kGoalSeekDialog,
    &kSolverDialog,
    &kSolverResultsDialog,
    &kAnalysisToolPakDialog,
    &kPivotCalculatedFieldDialog,
    &kRecommendedChartsDialog,
    &kSelectDataDialog,
    &kChartTitleDialog,
    &kSparklineDialog,
    &kInsertPictureDialog,
    &kDefineNameDialog,
    &kNameManagerDialog,
    &kRenameSheetDialog,
    &kMoveSheetDialog,
    &kUnhideSheetDialog,
    &kProtectSheetDialog,
    &kUnprotectSheetDialog,
    &kAllowEditRangesDialog,
    &kProtectWorkbookDialog,
    &kUnprotectWorkbookDialog,
    &kOpenPasswordDialog,
    &kSaveCopyDialog,
    &kSaveChangesDialog,
    &kPrintPendingDialog,
    &kStartDialog,
    &kAboutDialog,
    &kAgentsDialog,
    &kJournalDialog,
    &kMacrosDialog,
    &kStatisticsDialog,
    &kSpellingDialog,
    &kAccessibilityDialog,
    &kErrorCheckingDialog,
    &kEvaluateFormulaDialog,
    &kCommentsDialog,
    &kWatchDialog,
    &kFormatChartDialog,
    &kSelectionPaneDialog,
    &kDataTableDialog,
    &kScenarioManagerDialog,
};

}  // namespace

const DialogRow* find_dialog_row(std::string_view id) noexcept {
  // The first match wins, so a second row with the same id would never be reached.
  for (const DialogRow* row : kRows)
    if (row->id == id) return row;
  return nullptr;
}

// The view covers a static array, so it stays valid for the whole run and the caller owns nothing.
std::span<const DialogRow* const> dialog_rows() noexcept { return kRows; }

// "find" gives the 520 its row sets, "errorChecking" the 380 a row has when it names no width, and
// an unknown id the frame's own default, also 380.
float dialog_width(std::string_view id) noexcept {
  const DialogRow* row = find_dialog_row(id);
  return row ? row->width : DialogFrame{}.width;
}

}  // namespace tabulon::ui
