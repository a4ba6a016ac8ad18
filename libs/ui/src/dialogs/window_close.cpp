// Closing the window: each modified workbook is asked about in turn, one question per frame
// at most, and the window goes once none is left. The question's buttons do the work
// (`save_changes_body`); this walk only starts each question and reads how it ended.
#include "sent/dialogs_sends.hpp"
#include "sent/ribbon_sends.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

// The modified workbook to ask about next: the active one first, then in opening order.
std::optional<std::size_t> next_modified(const engine::Engine& engine) {
  if (engine.has_active_document() && engine.documents[engine.active].is_dirty()) return engine.active;
  for (std::size_t index = 0; index < engine.documents.size(); ++index)
    if (engine.documents[index].is_dirty()) return index;
  return std::nullopt;
}

}  // namespace

void App::quit_discarding_changes(Platform& platform) {
  quit_unasked_ = true;
  platform.close();
}

void App::close_leaving_print_job() {
  leave_print_job_ = true;
  close_next_frame_ = true;
}

void App::logic_window_close(Platform& platform) {
  if (std::exchange(close_next_frame_, false)) platform.close();
  if (!print.dialog.job_pending()) leave_print_job_ = false;
  // The close's question about a job that has since ended is withdrawn: nothing is left for it
  // to stop. (One opened bare, with no job, stays until answered.)
  const bool asking_print = dialog && dialog->name == "printPending";
  if (asking_print && asked_print_job_ && !print.dialog.job_pending()) {
    dialog.reset();
    platform.request_repaint();
  }
  asked_print_job_ = asked_print_job_ && asking_print && dialog.has_value();
  // A walk whose question went with its workbook still open has ended (Cancel, a save that did
  // not complete, a question that could not be asked). Noticed before a close asked since: one
  // that came between the question's going and this frame would otherwise be taken for the
  // ended walk and dropped, the window staying with no question.
  const bool walk_ended = window.closing && !(dialog && dialog->name == "saveChanges") && asked_document_ &&
                          engine.document_by_id(*asked_document_);
  if (walk_ended) {
    window.closing = false;
    leave_print_job_ = false;
    asked_document_.reset();
  }
  if (platform.close_requested()) {
    if (std::exchange(quit_unasked_, false)) return;
    platform.cancel_close();
    if (print.dialog.job_pending() && !leave_print_job_) {
      // The spooler may never answer, so a job on its way never keeps the window: the user is
      // asked whether to stop it and close.
      if (!(dialog && dialog->name == "printPending")) {
        open_dialog("printPending", engine::JsonValue::object());
        asked_print_job_ = dialog && dialog->name == "printPending";
      }
      return;
    }
    if (!window.closing) {
      // An entry being typed is part of the work the question is about. A refused one keeps
      // the window, and its message box says why.
      if (!commit_editor()) return;
      if (auto refused = commit_text_box()) {
        widgets.message_box = MessageBox{kTextBoxTitle, error_detail(*refused)};
        return;
      }
      window.closing = true;
    }
  }
  if (!window.closing) return;
  const bool asking = dialog && dialog->name == "saveChanges";
  if (asking) {
    // Also a question that was open before the window was closed (Close of one workbook).
    if (auto doc = engine.active_document()) asked_document_ = (*doc)->id;
    return;
  }
  // The question went and its workbook is closed: on to the next.
  asked_document_.reset();
  const std::optional<std::size_t> next = next_modified(engine);
  if (!next) {
    window.closing = false;
    platform.close();
    return;
  }
  asked_document_ = engine.documents[*next].id;
  SentCommand activate = sent::activate_window(*next);
  auto asked = run_command(activate.id, std::move(activate.params));
  // Without force the engine keeps a modified workbook open and asks for the question.
  if (asked) {
    SentCommand close = sent::close_book(false);
    asked = run_command(close.id, std::move(close.params));
  }
  if (!asked) {
    window.closing = false;
    asked_document_.reset();
    show_command_error(std::move(asked).error());
  }
}

}  // namespace tabulon::ui
