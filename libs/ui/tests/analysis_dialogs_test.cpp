// Goal Seek, Data Analysis, the Solver and Solver Results, driven headless as a user drives them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chart_analysis_fixture.hpp"
#include "dialogs/dialog_bodies.hpp"
#include "dialogs/dialog_open.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;

// ---------------------------------------------------------------------------------------
// Goal Seek

TEST(GoalSeekParams, ANumberGoesAsANumberAndAnythingElseAsTyped) {
  // Each pair is the typed text and the value expected in the command. "1e3" arrives as the number
  // 1000, "abc" and "" stay strings, and "inf" is expected as null, neither a number nor the typed
  // text.
  const std::pair<const char*, JsonValue> cases[] = {
      {"1e3", 1000.0}, {"-2.5", -2.5}, {"abc", "abc"}, {"", ""}, {"inf", nullptr}};
  for (const auto& [typed, sent] : cases) {
    // Only "to" is converted; the two cell references must come through as the strings they were.
    const DialogState d = DialogState::make("goalSeek", "Goal Seek", {{"set", "B1"}, {"to", typed}, {"changing", "A1"}});
    EXPECT_EQ(goal_seek_params(d).params, (JsonValue{{"set", "B1"}, {"to", sent}, {"changing", "A1"}})) << typed;
  }
}

// Takes one dialog through a refusal and then a success. B1 is A1*2, so reaching "1e1", which is
// 10, needs A1 = 5.
TEST_F(ChartAnalysisDialogsTest, GoalSeekKeepsItsFieldsAfterARefusalAndToastsTheSolution) {
  run("cell.set", {{"cell", "A1"}, {"input", "1"}});
  run("cell.set", {{"cell", "B1"}, {"input", "=A1*2"}});
  // The selected cell is what fills "set" when the dialog opens, so the selection has to come
  // first.
  run("selection.set", {{"range", "B1"}});
  DialogState& d = open("goalSeek");
  EXPECT_EQ(d.fields["set"], "B1");
  app_.dialog->fields["to"] = "abc";
  app_.dialog->fields["changing"] = "A1";
  click("button", kOkLabel);
  ASSERT_EQ(ran("data.goalSeek").size(), 1u);
  // The text is sent as typed and the command does the refusing; the dialog does not hold it back.
  EXPECT_EQ(ran("data.goalSeek")[0].second["to"], "abc");
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->title, "Goal Seek");
  EXPECT_NE(app_.widgets.message_box->text.find("must be a number"), std::string::npos)
      << app_.widgets.message_box->text;
  ASSERT_TRUE(app_.dialog);
  // The refusal must leave the dialog open with the typed values, so that only the wrong one needs
  // correcting.
  EXPECT_EQ(app_.dialog->fields, (JsonValue{{"set", "B1"}, {"to", "abc"}, {"changing", "A1"}}));
  app_.widgets.message_box.reset();
  app_.dialog->fields["to"] = "1e1";
  click("button", kOkLabel);
  EXPECT_FALSE(app_.dialog);
  ASSERT_TRUE(app_.widgets.toast);
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // rest of the message free.
  EXPECT_EQ(app_.widgets.toast->text.rfind("Goal Seeking found a solution: ", 0), 0u) << app_.widgets.toast->text;
  EXPECT_DOUBLE_EQ(run("cell.get", {{"cell", "A1"}})["value"].get<double>(), 5.0);
}

// ---------------------------------------------------------------------------------------
// Data Analysis

TEST(AnalysisToolFields, AnEmptySelectionLeavesOnlyTheRangesEmpty) {
  const JsonValue histogram = analysis_tool_fields("", "histogram");
  const JsonValue regression = analysis_tool_fields("", "regression");
  // The three range fields are checked for both tools, so each tool's fields must hold all of
  // them, whichever ones its own form shows.
  for (const char* range : {"range", "range1", "inputY"}) {
    EXPECT_EQ(histogram[range], "") << range;
    EXPECT_EQ(regression[range], "") << range;
  }
  EXPECT_EQ(regression["confidence"], "95");
  EXPECT_EQ(histogram["interval"], "3");
  EXPECT_EQ(analysis_tool_form("histogram").size(), 5u);
  // A tool that is not known gets an empty form, which the dialog test below relies on when it
  // opens with "pivot".
  EXPECT_TRUE(analysis_tool_form("pivot").empty());
  EXPECT_EQ(analysis_tool_title("tTestPaired"), "t-Test: Paired Two Sample for Means");
}

// Follows the dialog from the list to a tool's form: a single click only records the pick, while a
// double click turns the dialog into that tool's form, filled from the selection, without running
// the command.
TEST_F(ChartAnalysisDialogsTest, TheToolListPicksAndADoubleClickOpensTheToolsForm) {
  run("selection.set", {{"range", "A1:A50"}});
  open("analysisToolPak", {{"tool", "pivot"}});
  EXPECT_TRUE(control("text", "Analysis Tools"));
  EXPECT_EQ(labels("list item").size(), 13u);
  EXPECT_TRUE(labels("list item", true).empty());  // "pivot" names no tool
  click("list item", "Regression");
  EXPECT_EQ(app_.dialog->fields["pick"], "regression");
  EXPECT_EQ(labels("list item", true), std::vector<std::string>{"Regression"});
  // Still the list after a single click.
  EXPECT_EQ(app_.dialog->name, "analysisToolPak");
  double_click("list item", "Histogram");
  frames(1);
  ASSERT_TRUE(app_.dialog);
  EXPECT_EQ(app_.dialog->title, "Histogram");
  // The fields are compared whole, so the form must hold nothing left from the list, such as
  // "pick".
  EXPECT_EQ(app_.dialog->fields, analysis_tool_fields("A1:A50", "histogram"));
  EXPECT_TRUE(ran("data.analysisToolPak").empty());
  // The form: the tool's rows, and the new sheet chosen while "outputTo" is absent.
  app_.dialog->fields.erase("outputTo");
  frames(1);
  EXPECT_TRUE(control("text field", "bins"));
  EXPECT_EQ(labels("radio button", true), std::vector<std::string>{"New Worksheet Ply:"});
  // Typing into the other option's field chooses it.
  type_into("output", "E1");
  EXPECT_EQ(app_.dialog->fields["output"], "E1");
  EXPECT_EQ(app_.dialog->fields["outputTo"], "range");
  EXPECT_EQ(labels("radio button", true), std::vector<std::string>{"Output Range:"});
}

// The command runs three times: the first OK meets the text in D1 and raises the question, Cancel
// goes back to the form, the second OK raises it again, and Replace runs with "overwrite" set.
TEST_F(ChartAnalysisDialogsTest, ReplaceRunsTheToolAgainAllowedToOverwrite) {
  for (int row = 1; row <= 5; ++row) run("cell.set", {{"cell", "A" + std::to_string(row)}, {"input", std::to_string(row)}});
  // D1 is the report's top left cell, so this text is what makes the output range occupied.
  run("cell.set", {{"cell", "D1"}, {"input", "taken"}});
  run("selection.set", {{"range", "A1:A5"}});
  open("analysisToolPak", {{"tool", "descriptive"}});
  app_.dialog->fields["outputTo"] = "range";
  app_.dialog->fields["output"] = "D1";
  click("button", kOkLabel);
  ASSERT_TRUE(app_.dialog);
  // The question is a state of the same dialog, kept as a field, which is how the form's other
  // fields survive it.
  EXPECT_EQ(app_.dialog->fields["askOverwrite"], true);
  EXPECT_TRUE(control("text", "The output range already holds data. Replace it with the report?"));
  // Cancel returns to the form with its fields.
  frames(2);  // the question's smaller window centres itself again
  click_dialog_button("Cancel");  // the formula bar has a Cancel of its own
  EXPECT_FALSE(app_.dialog->fields.contains("askOverwrite"));
  EXPECT_EQ(app_.dialog->fields["output"], "D1");
  frames(2);
  click("button", kOkLabel);
  frames(2);
  click_dialog_button("Replace");
  const auto runs = ran("data.analysisToolPak");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs.back().second["overwrite"], true);
  // "askOverwrite" belongs to the dialog and must not reach the command.
  EXPECT_FALSE(runs.back().second.contains("askOverwrite"));
  EXPECT_FALSE(app_.dialog);
  // Shows that the report was written over the old text and not merely that the dialog closed.
  EXPECT_NE(run("cell.get", {{"cell", "D1"}})["value"], "taken");
}

// ---------------------------------------------------------------------------------------
// Solver

TEST(ConstraintText, TheSidesAreJoinedBySingleSpaces) {
  // "int" and "bin" take no right side, so the "7" is dropped. A comparison keeps its place for
  // one even when empty, which leaves the trailing space in "B2 >= ". With no left side there is
  // no constraint at all.
  EXPECT_EQ(constraint_text("B5", "<=", "10"), "B5 <= 10");
  EXPECT_EQ(constraint_text("B2", "int", "7"), "B2 int");
  EXPECT_EQ(constraint_text("B2", "bin", ""), "B2 bin");
  EXPECT_EQ(constraint_text("B2", ">=", ""), "B2 >= ");
  EXPECT_EQ(constraint_text("", "<=", "3"), std::nullopt);
}

TEST_F(ChartAnalysisDialogsTest, SolverEditsConstraintsWithAddAndDelete) {
  // The scratch fields newLhs, newOp and newRhs hold the constraint being typed; Add joins them
  // into one string in "constraints".
  DialogState& d = open("solver");
  d.fields["newOp"] = "int";
  d.fields["newLhs"] = "A1";
  d.fields["newRhs"] = "old";
  frames(1);
  // With "int" the right side's field is hidden although "old" is still stored in it, so the
  // constraint added next must not pick it up.
  EXPECT_FALSE(control("text field", "newRhs"));
  click("button", "Add");
  EXPECT_EQ(app_.dialog->fields["constraints"], JsonValue({"A1 int"}));
  app_.dialog->fields["newOp"] = "<=";
  app_.dialog->fields["newLhs"] = "  A1 ";
  app_.dialog->fields["newRhs"] = " 5  ";
  frames(1);
  EXPECT_TRUE(control("text field", "newRhs"));
  click("button", "Add");
  // The blanks around "A1" and "5" are trimmed before joining, and both sides are cleared
  // afterwards for the next constraint.
  EXPECT_EQ(app_.dialog->fields["constraints"], JsonValue({"A1 int", "A1 <= 5"}));
  EXPECT_EQ(app_.dialog->fields["newLhs"], "");
  EXPECT_EQ(app_.dialog->fields["newRhs"], "");
  // A blank left side adds nothing.
  app_.dialog->fields["newLhs"] = "   ";
  click("button", "Add");
  EXPECT_EQ(app_.dialog->fields["constraints"].size(), 2u);
  // Deleting the second of three selects the former third.
  app_.dialog->fields["constraints"] = JsonValue({"A1 >= 1", "A2 >= 2", "A3 >= 3"});
  frames(1);
  click("list item", "A2 >= 2");
  // The selection is an index, not a text: after index 1 is removed it stays 1 and so points at
  // "A3 >= 3", ready for another Delete.
  EXPECT_EQ(app_.dialog->selected, 1u);
  click("button", "Delete");
  EXPECT_EQ(app_.dialog->fields["constraints"], JsonValue({"A1 >= 1", "A3 >= 3"}));
  EXPECT_EQ(labels("list item", true), std::vector<std::string>{"A3 >= 3"});
  // This removes the last entry of the list, so index 1 no longer exists; the selection does not
  // fall back to "A1 >= 1", and Delete is disabled with nothing to act on.
  click("button", "Delete");
  EXPECT_EQ(app_.dialog->fields["constraints"], JsonValue({"A1 >= 1"}));
  ASSERT_TRUE(control("button", "Delete"));
  EXPECT_FALSE(control("button", "Delete")->enabled);
}

// Display and data are kept apart: an unknown goal marks no radio button, an unknown method is
// shown as GRG Nonlinear and a missing "nonNegative" as ticked, yet the strings go to the command
// as they stand.
TEST_F(ChartAnalysisDialogsTest, SolverShowsOddFieldsAsDefaultsAndSendsThemUnchanged) {
  DialogState& d = open("solver");
  d.fields["goal"] = "most";
  d.fields["method"] = "Simplex";
  d.fields.erase("nonNegative");
  frames(1);
  EXPECT_TRUE(labels("radio button", true).empty());
  EXPECT_EQ(labels("checkbox", true), std::vector<std::string>{"Make Unconstrained Variables Non-Negative"});
  EXPECT_TRUE(control("combo box", "GRG Nonlinear"));
  EXPECT_TRUE(control("text", "GRG Nonlinear: a local optimum of a smooth model, from the current values."));
  click("button", "Solve");
  const auto solves = ran("data.solver");
  ASSERT_EQ(solves.size(), 1u);
  EXPECT_EQ(solves[0].second["goal"], "most");
  EXPECT_EQ(solves[0].second["method"], "Simplex");
}

// B1 is A1*3 and the one constraint compares A1 with 4, using the operator the dialog starts with;
// A1 goes from 1 to 4.
TEST_F(ChartAnalysisDialogsTest, SolvingFromTheDialogSendsOnlyTheModelAndOpensTheResults) {
  run("cell.set", {{"cell", "A1"}, {"input", "1"}});
  run("cell.set", {{"cell", "B1"}, {"input", "=A1*3"}});
  run("selection.set", {{"range", "B1"}});
  DialogState& d = open("solver");
  d.fields["variables"] = "A1";
  d.fields["newLhs"] = "A1";
  d.fields["newRhs"] = "4";
  frames(1);
  click("button", "Add");
  app_.dialog->fields["method"] = "simplex";
  // Text left in the scratch field without pressing Add is no constraint, and must neither be sent
  // nor disturb the solving.
  app_.dialog->fields["newLhs"] = "half typed";
  click("button", "Solve");
  const auto solves = ran("data.solver");
  ASSERT_EQ(solves.size(), 1u);
  for (const char* scratch : {"newLhs", "newOp", "newRhs"}) EXPECT_FALSE(solves[0].second.contains(scratch)) << scratch;
  // The streamed text is evaluated only when the check fails, that is when the message box exists,
  // so the dereference is never reached on an empty one.
  EXPECT_FALSE(app_.widgets.message_box) << app_.widgets.message_box->text;
  ASSERT_TRUE(app_.dialog);
  // The results take the solver dialog's place.
  EXPECT_EQ(app_.dialog->name, "solverResults");
  EXPECT_DOUBLE_EQ(run("cell.get", {{"cell", "A1"}})["value"].get<double>(), 4.0);
}

// ---------------------------------------------------------------------------------------
// Solver Results

TEST(SolverResultsCommands, UndoFirstThenTheChosenReportsInOrder) {
  const JsonValue solved{{"changed", true},   {"values", {{"A1", 4}}}, {"original", {{"A1", 1}}},
                         {"model", {{"objective", "B1"}}}, {"message", "Solver found a solution."}};
  JsonValue both = solved;
  both["answerReport"] = true;
  both["limitsReport"] = true;
  // The first flag asks for the undo. The second has to be set for reports to go out: the last
  // check below ticks a report, passes false and expects nothing.
  const std::vector<SentCommand> sent = solver_results_commands(both, true, true);
  ASSERT_EQ(sent.size(), 2u);
  // The undo has to come before the report: run after it, the undo would meet the report as the
  // latest change.
  EXPECT_EQ(sent[0].id, "edit.undo");
  EXPECT_EQ(sent[0].params, JsonValue::object());
  EXPECT_EQ(sent[1].id, "data.solverReport");
  // The ticked boxes become one ordered list in a single command. The solved and original values
  // travel with it, since after the undo the sheet no longer holds the solution.
  EXPECT_EQ(sent[1].params, (JsonValue{{"reports", {"answer", "limits"}}, {"model", solved["model"]},
                                       {"values", solved["values"]}, {"original", solved["original"]},
                                       {"message", "Solver found a solution."}}));
  JsonValue limits = solved;
  limits["limitsReport"] = true;
  const std::vector<SentCommand> only = solver_results_commands(limits, false, true);
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(only[0].params["reports"], JsonValue({"limits"}));
  EXPECT_TRUE(solver_results_commands(solved, false, true).empty());
  EXPECT_TRUE(solver_results_commands(limits, false, false).empty());
}

TEST_F(ChartAnalysisDialogsTest, SolverResultsOffersOnlyWhatTheResultHolds) {
  // With "changed" false there is nothing to keep or restore, so neither the choice nor the
  // reports are offered, and Enter just closes the dialog.
  open("solverResults", {{"message", "Solver found a solution."}, {"changed", false}});
  EXPECT_TRUE(control("text", "Solver found a solution."));
  EXPECT_TRUE(labels("radio button").empty());
  EXPECT_TRUE(labels("checkbox").empty());
  key(Key::Enter);
  EXPECT_FALSE(app_.dialog);
  EXPECT_TRUE(ran_.empty());
  open("solverResults", {{"changed", true}, {"values", {{"A1", 4}}}});
  EXPECT_EQ(labels("radio button", true), std::vector<std::string>{"Keep Solver Solution"});
  // No "message", "original" or "model" is given here; "changed" with values is enough for the
  // choices to appear.
  EXPECT_EQ(labels("checkbox"), (std::vector<std::string>{"Answer", "Limits"}));
  // The default choice with no report: OK dispatches nothing.
  click("button", kOkLabel);
  EXPECT_FALSE(app_.dialog);
  EXPECT_TRUE(ran_.empty());
}

TEST_F(ChartAnalysisDialogsTest, RestoringWithBothReportsUndoesFirstThenWritesAnswerThenLimits) {
  open("solverResults", {{"message", "Solver found a solution."},
                         {"changed", true},
                         {"values", {{"A1", 4}}},
                         {"original", {{"A1", 1}}},
                         {"model", {{"objective", "B1"}}}});
  click("radio button", "Restore Original Values");
  click("checkbox", "Answer");
  click("checkbox", "Limits");
  EXPECT_EQ(labels("radio button", true), std::vector<std::string>{"Restore Original Values"});
  // Empties the record so that the count below covers only what OK sends.
  ran_.clear();
  click("button", kOkLabel);
  EXPECT_FALSE(app_.dialog);
  ASSERT_EQ(ran_.size(), 2u);
  EXPECT_EQ(ran_[0].first, "edit.undo");
  EXPECT_EQ(ran_[1].first, "data.solverReport");
  EXPECT_EQ(ran_[1].second["reports"], JsonValue({"answer", "limits"}));
  EXPECT_EQ(ran_[1].second["original"], (JsonValue{{"A1", 1}}));
}

}  // namespace
}  // namespace tabulon::ui
