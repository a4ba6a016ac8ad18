// Printing from the interface, headless: "ui.printSettings", the job handed to the host's print
// service, each outcome reported once, the printer panel and the File view's Print page. The
// host's services are stand-ins whose results the tests hand over when they choose.
#include <gtest/gtest.h>
#include <imgui.h>
#include <set>

#include <future>
#include <memory>

#include "paint/ui_palette.hpp"
#include "blank_book.hpp"
#include "fileview/fileview_pages.hpp"
#include "printing/printer_panel.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using print::PrinterInfo;

// What the print service was handed, and the promises of its pending results.
struct FakeHost {
  // Front_Desk is the printer reported as the default, so a discovery with nothing chosen before
  // selects it; several tests count on that name.
  std::vector<PrinterInfo> installed{{"Front_Desk", true, true}, {"Lab_Printer", false, false}};
  // Engaged from the call until the test delivers. A second discovery would replace the promise,
  // and the earlier future would then end as broken.
  std::optional<std::promise<std::vector<PrinterInfo>>> discovery;  // held while pending
  // True puts the result in the future before it is returned; false leaves the promise here, so a
  // test can look at the state in between.
  bool deliver_at_once = true;
  int discoveries = 0;
  // The PDF itself is dropped; its size is enough to compare with the byte count that the submit
  // command reports.
  std::vector<std::pair<std::size_t, print::PrintJob>> jobs;  // (PDF bytes, job)
  // Pending from a submission until finish_job delivers. Resetting it without a value stands for a
  // worker that dies.
  std::optional<std::promise<print::PrintOutcome>> job;
};

// Both callbacks hold the shared pointer by value, so the fake lives as long as any copy of them,
// whichever of App and fixture goes first.
HostCallbacks host_of(const std::shared_ptr<FakeHost>& fake) {
  HostCallbacks host;
  host.discover_printers = [fake] {
    ++fake->discoveries;
    fake->discovery.emplace();
    // The future has to be taken before the promise is reset below; the state the two share then
    // lives on in the future.
    auto future = fake->discovery->get_future();
    if (fake->deliver_at_once) {
      fake->discovery->set_value(fake->installed);
      // The value is already stored, so dropping the promise does not break the future. An empty
      // optional again means that nothing is pending.
      fake->discovery.reset();
    }
    return future;
  };
  host.submit_print = [fake](std::vector<std::uint8_t> pdf, print::PrintJob job) {
    fake->jobs.emplace_back(pdf.size(), std::move(job));
    // Unlike a discovery, a job is not answered at once, whatever deliver_at_once says.
    fake->job.emplace();
    return fake->job->get_future();
  };
  return host;
}

class PrintingTest : public ::testing::Test {
 protected:
  // host_of copies fake_, which therefore has to be declared, and so constructed, before app_.
  PrintingTest() : fake_(std::make_shared<FakeHost>()), app_(engine_with_blank_book(), host_of(fake_)) {
    app_.ui.animations = false;
    // Set in the constructor's body because sent_ is declared after app_ and does not exist while
    // app_ is being built.
    app_.command_observer = [this](std::string_view id, const JsonValue&) { sent_.emplace_back(id); };
    // The control descriptions come from drawn frames, so a few are run before a test looks
    // anything up.
    frames(3);
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) platform_.run_frame(app_);
  }
  std::expected<JsonValue, std::string> settings(JsonValue params) {
    return app_.run_command("ui.printSettings", std::move(params));
  }
  // For calls that must be refused. If one succeeds, the failure is recorded here and the empty
  // string returned makes the caller's comparison fail too.
  std::string settings_error(JsonValue params) {
    auto done = settings(std::move(params));
    EXPECT_FALSE(done) << params.dump();
    return done ? std::string() : done.error();
  }
  // Needs deliver_at_once to finish in one go: the refresh leaves a ready future behind, and the
  // following frame takes its result into the dialog. With the flag off, the discovery would still
  // be pending afterwards.
  void discover() {
    ASSERT_TRUE(settings({{"refresh", true}}));
    frames(1);
  }
  // Needs a job on its way. A plain string is a success with its receipt, std::unexpected a
  // failure with its reason. The promise is dropped after delivery, so a second call without a new
  // submission stops at the first check; the frames let the App collect the outcome and report it.
  void finish_job(print::PrintOutcome outcome) {
    ASSERT_TRUE(fake_->job);
    fake_->job->set_value(std::move(outcome));
    fake_->job.reset();
    frames(2);
  }
  // The first control of the role and label; the Print page's tile, not the navigation
  // entry of the same name, is the one right of the navigation column.
  std::optional<ControlDescription> control(std::string_view role, std::string_view label, float right_of = 0.0f) const {
    // Searches the controls of the last frame drawn. The result is a copy, so it stays readable
    // after further frames, though its position may then be out of date.
    for (const ControlDescription& c : app_.widgets.controls)
      if (c.role == role && c.label == label && c.rect.x >= right_of) return c;
    return std::nullopt;
  }
  std::optional<ControlDescription> print_tile() const { return control("button", "Print", kFileViewNavWidth); }
  void put(std::string_view cell, JsonValue value) {
    ASSERT_TRUE(app_.engine.run("cell.set", JsonValue{{"cell", std::string(cell)}, {"value", std::move(value)}}));
  }
  // Counts the commands seen by the observer since the fixture was built; sent_ is not cleared
  // between steps.
  std::size_t sent_count(std::string_view id) const { return static_cast<std::size_t>(std::ranges::count(sent_, id)); }

  // The order of these members matters: app_ is built from fake_, and platform_, which runs its
  // frames, is constructed before it and destroyed after it.
  std::shared_ptr<FakeHost> fake_;
  HeadlessPlatform platform_;
  App app_;
  std::vector<std::string> sent_;
};

// ---- ui.printSettings ---------------------------------------------------------------------

TEST_F(PrintingTest, SettingsRefuseWhatTheyCannotTakeAndChangeNothing) {
  // Before a discovery the list is empty, so no name can match.
  EXPECT_EQ(settings_error({{"printer", "X"}}), "printer must be a name from the discovered list");
  discover();
  struct Case {
    JsonValue params;
    std::string_view error;
  };
  // A call is taken whole or not at all: the valid grayscale beside the unknown colour, the 3
  // copies beside the misspelt printer and the refresh beside the bad grayscale must all have no
  // effect. 2.0 is refused although it is whole, since the JSON value has to be an integer, and
  // printer names are compared with regard to case.
  const Case kCases[] = {
      {{{"copies", 0}}, "copies must be an integer from 1 to 999"},
      {{{"copies", 1000}}, "copies must be an integer from 1 to 999"},
      {{{"copies", 2.0}}, "copies must be an integer from 1 to 999"},
      {{{"copies", "2"}}, "copies must be an integer from 1 to 999"},
      {{{"copies", -1}}, "copies must be an integer from 1 to 999"},
      {{{"grayscale", true}, {"colour", false}}, "unknown print setting; use printer, copies, duplex, grayscale or refresh"},
      {{{"copies", 3}, {"printer", "front_desk"}}, "printer must be a name from the discovered list"},
      {{{"duplex", "long-edge"}}, "duplex must be printerDefault, off, longEdge or shortEdge"},
      {{{"grayscale", "yes"}, {"refresh", true}}, "grayscale must be a boolean"},
      {{{"refresh", 1}}, "refresh must be a boolean"},
      {JsonValue::array(), "print settings must be an object"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.params.dump());
    EXPECT_EQ(settings_error(c.params), c.error);
  }
  // These are the values from before the refusals: one copy, no grayscale, and the printer that
  // the discovery selected.
  const print::PrintDialog& dialog = app_.print.dialog;
  EXPECT_EQ(dialog.copies, 1u);
  EXPECT_FALSE(dialog.grayscale);
  EXPECT_EQ(dialog.selected, "Front_Desk");
  EXPECT_EQ(fake_->discoveries, 1);  // the refused refresh started none
}

TEST_F(PrintingTest, SettingsApplyAndReport) {
  discover();
  // 999 is the upper end of the range that the test above finds closed at 1000.
  auto report = settings({{"copies", 999}, {"printer", "Lab_Printer"}, {"duplex", "shortEdge"}, {"grayscale", true}});
  ASSERT_TRUE(report) << report.error();
  // The whole object is compared, so a key that is added, lost or renamed fails here as well as a
  // wrong value.
  EXPECT_EQ(*report, (JsonValue{{"busy", false}, {"copies", 999}, {"detail", ""}, {"discovering", false},
                                {"duplex", "shortEdge"}, {"grayscale", true}, {"printer", "Lab_Printer"},
                                {"printers", {{{"default", true}, {"name", "Front_Desk"}}, {{"default", false}, {"name", "Lab_Printer"}}}},
                                {"ready", true}, {"status", "idle"}}));
  // Null is accepted for duplex and puts it back to the printer's own default.
  EXPECT_EQ(settings({{"duplex", nullptr}})->at("duplex"), "printerDefault");
  // A refresh: the chosen printer stays while it is listed.
  fake_->deliver_at_once = false;
  // The report of the refresh itself shows the new status; no frame has to pass first.
  EXPECT_EQ(settings({{"refresh", true}})->at("status"), "findingPrinters");
  // One piece of work at a time: a second refresh is refused and does not replace the pending
  // future.
  EXPECT_EQ(settings_error({{"refresh", true}}), "printer discovery or submission is already active");
  // An empty object changes nothing and so serves to read the state. Ready is false during the
  // search even though Lab_Printer is still chosen.
  EXPECT_EQ(settings(JsonValue::object())->at("ready"), false);
  fake_->discovery->set_value(fake_->installed);
  frames(1);
  // Front_Desk is the default in the new list too, so this would fail if a refresh went back to
  // the default.
  EXPECT_EQ(settings(JsonValue::object())->at("printer"), "Lab_Printer");

  // With no discover_printers callback, the refresh is answered with an error and no search
  // begins.
  App bare(engine_with_blank_book(), HostCallbacks{});
  EXPECT_EQ(bare.run_command("ui.printSettings", {{"refresh", true}}).error(), "native printer discovery is unavailable here");
}

// ---- Submitting and reporting -------------------------------------------------------------

TEST_F(PrintingTest, AJobNeedsADiscoveredPrinterBeforeAnyPdfIsMade) {
  // No discovery has run, so no printer is selected. The count of file.print commands shows that
  // the refusal comes before the step that makes the PDF.
  EXPECT_EQ(app_.run_command("ui.printSubmit", JsonValue::object()).error(),
            "Select an available printer in File > Print before submitting.");
  EXPECT_EQ(sent_count("file.print"), 0u);
  // A search that has begun but not finished leaves the submission just as impossible.
  fake_->deliver_at_once = false;
  ASSERT_TRUE(settings({{"refresh", true}}));
  EXPECT_EQ(app_.run_command("ui.printSubmit", JsonValue::object()).error(),
            "Select an available printer in File > Print before submitting.");
  EXPECT_EQ(sent_count("file.print"), 0u);
}

TEST_F(PrintingTest, AJobCarriesTheSettingsAndEachOutcomeIsReportedOnce) {
  put("A1", 42);
  discover();
  // The printer is left out, so the one selected by the discovery stays and has to turn up in the
  // job.
  ASSERT_TRUE(settings({{"copies", 2}, {"duplex", "longEdge"}, {"grayscale", true}}));
  // The command returns once the job is handed over, not once it is printed, hence pending in its
  // report.
  auto submitted = app_.run_command("ui.printSubmit", JsonValue{{"sheets", "active"}});
  ASSERT_TRUE(submitted) << submitted.error();
  ASSERT_EQ(fake_->jobs.size(), 1u);
  // This refers into the vector of jobs, which may move its elements when another is added, so it
  // is read before the next submission.
  const print::PrintJob& sent = fake_->jobs[0].second;
  EXPECT_EQ(sent.printer, "Front_Desk");
  EXPECT_EQ(sent.copies, 2u);
  EXPECT_TRUE(sent.grayscale);
  EXPECT_EQ(sent.duplex, print::Duplex::LongEdge);
  // The title comes from the document. The default of PrintJob is checked against as well, since a
  // title left unset would otherwise go unnoticed.
  EXPECT_EQ(sent.title, app_.engine.active_document().value()->display_name());  // the book's name, never the program's
  EXPECT_NE(sent.title, print::PrintJob{}.title);
  // The decoded PDF's bytes, not the base64 text's.
  EXPECT_EQ(*submitted, (JsonValue{{"bytes", fake_->jobs[0].first}, {"pending", true}, {"printing", true}}));
  frames(1);
  EXPECT_EQ(settings(JsonValue::object())->at("status"), "submitting");
  EXPECT_EQ(settings(JsonValue::object())->at("busy"), true);
  // While the outcome is awaited, a change of settings and a second submission are both refused,
  // each with its own text.
  EXPECT_EQ(settings_error({{"copies", 3}}), "wait for the active print submission before changing settings");
  EXPECT_EQ(app_.run_command("ui.printSubmit", JsonValue::object()).error(), "A print job is already being submitted.");

  // A receipt of nothing but blanks counts as none, so the toast ends in a full stop and has no
  // colon.
  finish_job(std::string("  \t "));
  ASSERT_TRUE(app_.widgets.toast);
  EXPECT_EQ(app_.widgets.toast->text, "Print job submitted.");
  // Cleared by hand so that a toast found after the next frames could only be a second report of
  // the same job.
  app_.widgets.toast.reset();
  frames(2);
  EXPECT_FALSE(app_.widgets.toast);  // reported once

  // Two jobs failing alike are two messages.
  for (int job = 0; job < 2; ++job) {
    SCOPED_TRACE(job);
    // Each round also shows that the previous outcome, good or bad, has freed the App for a new
    // submission.
    ASSERT_TRUE(app_.run_command("ui.printSubmit", JsonValue::object()));
    finish_job(std::unexpected(std::string("lp: paper jam")));
    ASSERT_TRUE(app_.widgets.message_box);
    EXPECT_EQ(app_.widgets.message_box->text, "Print failed: lp: paper jam");
    // Without this the second round would find the box of the first and pass without a new report.
    app_.widgets.message_box.reset();
    // The detail keeps the bare reason, without the prefix of the message, and outlives the
    // closing of the box.
    EXPECT_EQ(settings(JsonValue::object())->at("detail"), "lp: paper jam");
  }
  ASSERT_TRUE(app_.run_command("ui.printSubmit", JsonValue::object()));
  // Destroying a promise that holds no value makes its future throw on get; the App has to turn
  // that into a message of its own.
  fake_->job.reset();  // the worker ends without an outcome
  frames(2);
  ASSERT_TRUE(app_.widgets.message_box);
  EXPECT_EQ(app_.widgets.message_box->text, "Print failed: the printing worker stopped.");
}

TEST_F(PrintingTest, WithoutAPrintServiceThePdfGoesToTheHostOrNowhere) {
  // The callback below writes here by reference, so this is declared before the App that calls it.
  std::vector<std::size_t> handed;
  HostCallbacks host;
  // With submit_print left empty, this is the way out. It needs no printer from a discovery and
  // runs within the command, so the size is there on return and pending is false.
  host.print_via_host = [&](const std::vector<std::uint8_t>& pdf) { handed.push_back(pdf.size()); };
  App app(engine_with_blank_book(), host);
  ASSERT_TRUE(app.engine.run("cell.set", JsonValue{{"cell", "A1"}, {"value", 1}}));
  auto done = app.run_command("ui.printSubmit", JsonValue::object());
  ASSERT_TRUE(done) << done.error();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(done->at("bytes"), handed[0]);
  EXPECT_EQ(done->at("pending"), false);
  // With neither callback set, the command fails with a text that points to the PDF export.
  App nowhere(engine_with_blank_book(), HostCallbacks{});
  ASSERT_TRUE(nowhere.engine.run("cell.set", JsonValue{{"cell", "A1"}, {"value", 1}}));
  EXPECT_EQ(nowhere.run_command("ui.printSubmit", JsonValue::object()).error(),
            "Printing is unavailable here; export a PDF instead.");
}

TEST_F(PrintingTest, StatusTexts) {
  using print::PrintStatusKind;
  struct Case {
    print::PrintStatus status;
    std::string_view text;
  };
  // The detail is appended after a colon unless it is blank, and U+3000, the ideographic space,
  // counts as blank too. It is not trimmed, so " refused " gives two spaces after the colon, and
  // braces in it come out as they stand, not as placeholders.
  const Case kCases[] = {
      {{PrintStatusKind::FindingPrinters, ""}, "Finding printers\u2026"},
      {{PrintStatusKind::NoPrinters, ""}, "No printers found. Configure a system printer or export a PDF."},
      {{PrintStatusKind::DiscoveryFailed, ""}, "Printer discovery failed."},
      {{PrintStatusKind::Submitting, ""}, "Submitting print job\u2026"},
      {{PrintStatusKind::Submitted, " id {receipt} "}, "Print job submitted:  id {receipt} "},
      {{PrintStatusKind::Submitted, "\u3000"}, "Print job submitted."},
      {{PrintStatusKind::Failed, " refused "}, "Print failed:  refused "},
      {{PrintStatusKind::WorkerStopped, ""}, "Print failed: the printing worker stopped."},
  };
  for (const Case& c : kCases) EXPECT_EQ(print_status_text(c.status, Language::English), c.text);
}

TEST_F(PrintingTest, ClosingWaitsForAJobOnItsWay) {
  put("A1", 1);
  discover();
  ASSERT_TRUE(app_.run_command("ui.printSubmit", JsonValue::object()));
  platform_.close();
  // During this frame the App takes the close request back because the job is pending. No message
  // box opens either, although the cell entry has changed the book.
  frames(1);
  EXPECT_FALSE(platform_.close_requested());
  EXPECT_FALSE(app_.widgets.message_box);
  // The frames run in here bring the receipt back, and the toast quotes it in full.
  finish_job(std::string("request id is Front_Desk-1 (1 file(s))"));
  EXPECT_EQ(app_.widgets.toast->text, "Print job submitted: request id is Front_Desk-1 (1 file(s))");
}

// ---- The printer panel and the Print page -------------------------------------------------

TEST_F(PrintingTest, ThePanelIsDisabledWhileWorkIsPending) {
  // Holds the search open, so the panel is first seen in its waiting state.
  fake_->deliver_at_once = false;
  // Here file.print opens the File view; the first showing of its panel then starts the discovery
  // by itself.
  app_.dispatch_passed_on("file.print", JsonValue::object());
  frames(2);
  ASSERT_TRUE(app_.backstage);
  EXPECT_EQ(fake_->discoveries, 1);  // the panel's first showing
  // A missing control is recorded as a failure in here, so an expected false cannot pass merely
  // because nothing was found. The navigation column is left out, which makes Print mean the
  // page's tile.
  const auto enabled = [&](std::string_view role, std::string_view label) {
    auto c = control(role, label, kFileViewNavWidth);
    EXPECT_TRUE(c) << role << " " << label;
    return c && c->enabled;
  };
  EXPECT_FALSE(enabled("button", "Refresh printers"));
  // A search locks the refresh button alone; the settings can still be changed meanwhile.
  for (const auto& [role, label] : {std::pair{"combo box", "Printer"}, {"number field", "Copies"},
                                    {"combo box", "Two-sided printing"}, {"checkbox", "Grayscale"}})
    EXPECT_TRUE(enabled(role, label)) << label;
  // The combo box has reached its greatest width on this page.
  EXPECT_FLOAT_EQ(control("combo box", "Printer")->rect.width, kPrintComboMaxWidth);
  // The role "combo value" describes the text a combo box shows. With no printer found yet it is a
  // prompt.
  EXPECT_TRUE(control("combo value", "Select a printer"));
  EXPECT_TRUE(control("combo value", "Printer default"));
  EXPECT_TRUE(control("text", "Finding printers\u2026"));
  fake_->discovery->set_value(fake_->installed);
  frames(2);
  EXPECT_TRUE(enabled("button", "Refresh printers"));
  // The default printer has been selected without any action in the panel.
  EXPECT_TRUE(control("combo value", "Front_Desk"));

  put("A1", 1);
  ASSERT_TRUE(app_.run_command("ui.printSubmit", JsonValue::object()));
  frames(2);
  // A submission locks more than a search does: every setting, the refresh button and the Print
  // tile.
  for (const auto& [role, label] : {std::pair{"combo box", "Printer"}, {"button", "Refresh printers"}, {"number field", "Copies"},
                                    {"combo box", "Two-sided printing"}, {"checkbox", "Grayscale"}, {"button", "Print"}})
    EXPECT_FALSE(enabled(role, label)) << label;
  // The panel has been drawn in many frames since, yet only its first showing searched.
  EXPECT_EQ(fake_->discoveries, 1);
}

TEST_F(PrintingTest, DraggingTheCopiesStaysWithinItsRange) {
  discover();
  ASSERT_TRUE(app_.run_command("ui.backstage", JsonValue{{"page", "print"}}));
  frames(2);
  const auto field = control("number field", "Copies");
  ASSERT_TRUE(field);
  // The drag starts at the middle of the field. The position is worked out once and used for both
  // drags, as the field does not move.
  const float x = field->rect.x + field->rect.width / 2, y = field->rect.y + field->rect.height / 2;
  // Far enough to run into the limit, where the value has to stop at 999. The way back starts from
  // there, so its 1400 units must cover the whole range of 998 steps down to 1.
  app_.queue_drag(x, y, x + 1400, y, 40, {});
  frames(50);
  EXPECT_EQ(app_.print.dialog.copies, 999u);
  app_.queue_drag(x, y, x - 1400, y, 40, {});
  frames(50);
  EXPECT_EQ(app_.print.dialog.copies, 1u);
}

TEST_F(PrintingTest, PreviewPaperSizes) {
  struct Case {
    JsonValue entry;
    double width, height;
  };
  // Sizes are in points, and Letter portrait, 612 by 792, stands in for any entry that is not
  // usable. The fallback replaces both numbers: a width of 0 with a height of 612 gives 612 by
  // 792, so the good height is not kept.
  const Case kCases[] = {
      {{{"width", 792}, {"height", 612}}, 792, 612},
      {{{"width", 0}, {"height", 612}}, 612, 792},
      {{{"width", "wide"}, {"height", 612}}, 612, 792},
      {JsonValue::object(), 612, 792},
  };
  for (const Case& c : kCases) EXPECT_EQ(preview_paper_points(c.entry), (std::pair{c.width, c.height})) << c.entry.dump();
}

TEST_F(PrintingTest, ThePrintPagePreviewsPageByPage) {
  ASSERT_TRUE(app_.run_command("ui.backstage", JsonValue{{"page", "print"}}));
  // The File view and its preview cache are made while these frames run; the loop below reaches
  // through both.
  frames(2);
  // An empty page list, none, or a failed preview (kept as null).
  for (const JsonValue& result : {JsonValue{{"pageList", JsonValue::array()}}, JsonValue{{"pages", 0}}, JsonValue()}) {
    SCOPED_TRACE(result.dump());
    // Written straight into the cache. The book has not changed, so the next frame draws this
    // result and does not compute a new one.
    app_.backstage->preview_cache->result = result;
    frames(1);
    EXPECT_TRUE(control("text", "Nothing to print."));
    EXPECT_FALSE(control("page preview", "Sheet1"));
  }

  // Changing the book makes the cached result stale, so the null left by the loop is replaced by a
  // real preview.
  put("A1", "first");
  put("A200", "last");  // past one Letter page
  ASSERT_TRUE(app_.engine.run("pageLayout.orientation", JsonValue{{"orientation", "landscape"}}));
  frames(2);
  auto paper = control("page preview", "Sheet1");
  ASSERT_TRUE(paper);
  // The page is fitted into 440 by 520. Landscape Letter is 792 by 612, so the width decides: at
  // 440 wide the height is 612 * 440 / 792 = 340.
  EXPECT_NEAR(paper->rect.width, 440.0f, 0.01f);
  EXPECT_NEAR(paper->rect.height, 340.0f, 0.01f);
  EXPECT_FALSE(control("button", "Previous page")->enabled);
  ASSERT_TRUE(control("button", "Next page")->enabled);
  // The number of pages is read from the preview, as it depends on row heights and margins; the
  // texts are then checked against it.
  const std::string pages = std::to_string(app_.backstage->preview_cache->result.at("pageList").size());
  EXPECT_TRUE(control("text", "Page 1 of " + pages));
  app_.backstage->preview_page = 1000;  // past the end: kept to the last page
  frames(2);
  EXPECT_TRUE(control("text", "Page " + pages + " of " + pages));
  EXPECT_TRUE(control("button", "Previous page")->enabled);
  EXPECT_FALSE(control("button", "Next page")->enabled);

  ASSERT_TRUE(app_.engine.run("pageLayout.orientation", JsonValue{{"orientation", "portrait"}}));
  frames(2);
  paper = control("page preview", "Sheet1");
  // In portrait the height decides: 440 wide would need about 569, more than the 520 there are, so
  // the width is 612 * 520 / 792 = 401.8.
  EXPECT_NEAR(paper->rect.width, 401.8f, 0.05f);
  EXPECT_NEAR(paper->rect.height, 520.0f, 0.01f);
}

// The page is paper in either look: in the dark one its sheet text is drawn dark on the white
// page, as in the light one, never in the dark look's near-white text colour.
TEST_F(PrintingTest, ThePreviewPageKeepsItsPaperColoursInTheDarkLook) {
  put("A1", "a text on paper");
  ASSERT_TRUE(app_.run_command("view.theme", JsonValue{{"mode", "dark"}}));
  ASSERT_TRUE(app_.run_command("ui.backstage", JsonValue{{"page", "print"}}));
  frames(3);
  // Compares addresses, not colours, to make sure the dark palette is really in use; otherwise the
  // checks below would prove nothing.
  ASSERT_EQ(&paint::UiPalette::current(), &paint::UiPalette::dark());
  const auto paper = control("page preview", "Sheet1");
  ASSERT_TRUE(paper);
  std::set<ImU32> colours;
  // ImGui's draw data holds until the next frame begins, so no frame may run between finding the
  // paper and reading the vertices.
  const ImDrawData* data = ImGui::GetDrawData();
  ASSERT_NE(data, nullptr);
  // Gathers the colours of the vertices within the paper, with half a unit to spare at its edges.
  // Alpha is forced to full, so that a translucent vertex counts by its colour alone.
  for (int l = 0; l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.pos.x >= paper->rect.x - 0.5f && v.pos.x <= paper->rect.x + paper->rect.width + 0.5f &&
          v.pos.y >= paper->rect.y - 0.5f && v.pos.y <= paper->rect.y + paper->rect.height + 0.5f)
        colours.insert(v.col | IM_COL32_A_MASK);
  EXPECT_TRUE(colours.contains(IM_COL32_WHITE));
  EXPECT_TRUE(colours.contains(paint::UiPalette::light().text)) << "the sheet's text in the paper's ink";
  EXPECT_FALSE(colours.contains(paint::UiPalette::dark().text));
  // The palette in use is reached without going through the App, so the light look is put back for
  // the tests that follow.
  ASSERT_TRUE(app_.run_command("view.theme", JsonValue{{"mode", "light"}}));
}

TEST_F(PrintingTest, ThePrintTileCommitsTheEntryFirst) {
  // Without a printer the submission would be refused for that reason, and the first half would
  // not show what it is meant to.
  discover();
  ASSERT_TRUE(app_.run_command("ui.backstage", JsonValue{{"page", "print"}}));
  frames(2);
  // Looks the tile up again for each click, since a message or the entry may have changed the page
  // in between.
  const auto click_print = [&] {
    const auto tile = print_tile();
    ASSERT_TRUE(tile);
    app_.queue_click(tile->rect.x + tile->rect.width / 2, tile->rect.y + tile->rect.height / 2, 0, 1, {});
    frames(6);
  };
  // An unfinished formula cannot be committed, so the click must end in a message and not in a job
  // printed without the entry.
  ASSERT_TRUE(app_.begin_cell_edit("=1+"));
  click_print();
  EXPECT_TRUE(app_.widgets.message_box);  // refused: no job
  EXPECT_TRUE(fake_->jobs.empty());
  app_.widgets.message_box.reset();
  // The refused entry is still open for editing and has to be dropped before the next one begins.
  app_.cancel_cell_edit();
  ASSERT_TRUE(app_.begin_cell_edit("7"));
  click_print();
  ASSERT_EQ(fake_->jobs.size(), 1u);
  // The entry reached the cell as the number 7, so it was committed by the click on the tile.
  EXPECT_EQ(app_.engine.run("cell.get", JsonValue{{"cell", "A1"}})->at("value"), 7);
  EXPECT_TRUE(app_.backstage);  // the panel shows the job
}

TEST(PageThumbnail, TextsRunOnOverEmptyCellsAndNumbersKeepToTheirs) {
  model::Workbook book;
  model::Sheet& sheet = *book.sheet_mut(0);
  // Rows and columns count from 0, so this is A1 and the next line fills C1, leaving B1 empty
  // between them.
  sheet.put_value(0, 0, core::Value::text_from_str("a long text running on"));
  sheet.put_value(0, 2, core::Value::text_from_str("x"));
  sheet.put_value(1, 0, core::Value::text_from_str("a long text cut short"));
  sheet.put_value(1, 1, core::Value::text_from_str("y"));
  sheet.put_value(2, 0, core::Value::number(123456));
  sheet.print.margins[0] = 5.0f;  // drawn as 3 inches
  // The sheet is asked for in capitals and must still be found.
  const JsonValue entry{{"range", "A1:C3"}, {"sheet", "SHEET1"}, {"width", 612}, {"height", 792}};
  paint::PaintList shapes;
  // The painter's own clip is made huge, so the clips checked below come from the thumbnail and
  // not from here.
  paint::Painter painter(shapes, paint::RectF{-1e4f, -1e4f, 1e4f, 1e4f});
  const paint::RectF paper{0, 0, 612, 792};  // one pixel a point
  page_thumbnail(painter, paper, 612, entry, book, paint::UiPalette::light());
  std::vector<paint::Shape> texts;
  for (const paint::Shape& shape : shapes.shapes)
    if (shape.kind == paint::ShapeKind::TextAt) texts.push_back(shape);
  // The texts come row by row: A1, C1, A2, B2 and A3 have the indices 0 to 4.
  ASSERT_EQ(texts.size(), 5u);
  // The margin is 3 inches of 72 points, so column A begins at 216. Column widths are in pixels of
  // 1/96 inch, and 0.75 turns them into points.
  const float left = 3 * 72.0f, a_right = left + sheet.col_width(0) * 0.75f, b_right = a_right + sheet.col_width(1) * 0.75f;
  EXPECT_FLOAT_EQ(texts[0].a.x, left + 1.0f);
  EXPECT_FLOAT_EQ(texts[0].clip.right, b_right);  // over the empty B1, up to C1
  EXPECT_FLOAT_EQ(texts[2].clip.right, a_right);  // B2 is filled
  EXPECT_EQ(texts[4].text, "123456");
  EXPECT_FLOAT_EQ(texts[4].b.x, a_right - 1.0f);  // right-aligned, never running on
  EXPECT_FLOAT_EQ(texts[4].clip.right, a_right);

  // A sheet or range that cannot be found draws nothing.
  for (const JsonValue& lost : {JsonValue{{"range", "A1:C3"}, {"sheet", "Other"}}, JsonValue{{"range", "A1:"}, {"sheet", "Sheet1"}}}) {
    // A new list for each case, so that nothing drawn before can hide or imitate a result.
    paint::PaintList none;
    paint::Painter empty(none, paper);
    page_thumbnail(empty, paper, 612, lost, book, paint::UiPalette::light());
    EXPECT_TRUE(none.shapes.empty()) << lost.dump();
  }
}

}  // namespace
}  // namespace tabulon::ui
