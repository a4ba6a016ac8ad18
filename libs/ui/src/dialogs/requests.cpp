// What the engine asks of the interface, dialogs by name and the File view.
#include <filesystem>
#include <type_traits>

#include "editor/formula_text.hpp"
#include "sent/dialogs_sends.hpp"
#include "sent/frame_sends.hpp"
#include "tabulon/engine/appearance.hpp"
#include "tabulon/model/base64.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {

using engine::JsonValue;

// Empties the engine's queue of interface requests and turns each into a dialog, a message box, a
// notice, a cell edit or a call to the host. open_dialog tells apart by name what is no dialog
// row: opening and saving files go to the host, options and backstage to the File view, and the
// remaining names become a DialogState. Pending edits are committed first: the text box before a
// dialog, the cell editor before the File view.
void App::apply_ui_requests() {
  // The queue is swapped for an empty one before the loop, so a request queued while these are
  // handled waits for the next call and does not change the list being walked.
  auto requests = std::exchange(engine.ui_requests, {});
  for (auto& request : requests) {
    std::visit(
        [&](auto& r) {
          using R = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<R, engine::DialogRequest>) {
            open_dialog(std::move(r.name), std::move(r.params));
          } else if constexpr (std::is_same_v<R, engine::MessageRequest>) {
            widgets.message_box = MessageBox{kProgramTitle, std::move(r.text)};
          } else if constexpr (std::is_same_v<R, engine::NoticeRequest>) {
            widgets.notice = Notice{std::move(r.text), 1, std::nullopt};
          } else if constexpr (std::is_same_v<R, engine::BeginEditRequest>) {
            auto doc = engine.active_document();
            const model::Workbook* book = doc ? (*doc)->workbook.get() : nullptr;
            // Without a text the edit begins with none; without a document the formula is
            // localized with no workbook and sheet 0.
            if (r.text)
              r.text = localize_formula_for_edit(*r.text, ui.language == Language::Spanish, book,
                                                 book ? book->active_sheet : 0);
            begin_cell_edit(std::move(r.text));
          } else if constexpr (std::is_same_v<R, engine::OpenUrlRequest>) {
            if (host.open_external) host.open_external(r.url);
          }
        },
        request);
  }
}

void App::open_dialog(std::string name, JsonValue params) {
  // A refused text box entry drops the request: the reason is shown and no dialog opens.
  if (auto refused = commit_text_box()) {
    widgets.message_box = MessageBox{kTextBoxTitle, error_detail(*refused)};
    return;
  }
  if (name == "open") {
    if (host.open_via_host) {
      host.open_via_host();
    } else if (host.pick_open_path) {
      if (auto path = host.pick_open_path()) open_workbook_path(*path);
    }
  } else if (name == "saveAs") {
    save_as_dialog();
  } else if (name == "options") {
    open_backstage(BackstagePage::Options);
  } else if (name == "backstage") {
    const JsonValue* page =
        params.is_object() && params.contains("page") ? &params["page"] : nullptr;
    // A page that is missing, no string or not recognised leaves this empty, and Home is shown.
    std::optional<BackstagePage> parsed;
    if (page && page->is_string())
      parsed = parse_backstage_page(page->get_ref<const std::string&>());
    open_backstage(parsed.value_or(BackstagePage::Home));
  } else {
    dialog = DialogState::open(*this, std::move(name), std::move(params));
  }
}

void App::save_as_dialog() {
  const std::string suggestion = display_name_or_book1(engine);
  if (host.pick_save_path) {
    std::optional<std::string> path = host.pick_save_path(suggestion);
    if (!path) return;
    // A path typed as "Budget" is saved as "Budget.xlsx", while "Budget.csv" keeps its ending.
    if (std::filesystem::path(*path).extension().empty()) *path += ".xlsx";
    SentCommand save = sent::save_book(*path);
    dispatch(std::move(save));
    return;
  }
  if (!host.save_via_host) return;
  // Without a path picker the workbook comes back from the command as base64 text, and the host
  // receives the decoded bytes.
  SentCommand save = sent::save_xlsx_bytes();
  auto saved = run_command(save.id, std::move(save.params));
  if (!saved || !saved->is_object()) return;  // dropped without a message
  const auto base64 = saved->find("base64");
  if (base64 == saved->end() || !base64->is_string()) return;
  auto bytes = model::base64_decode(base64->get_ref<const std::string&>());
  if (!bytes) return;
  const auto name = saved->find("name");
  host.save_via_host(
      name != saved->end() && name->is_string() ? name->get<std::string>() : "Book.xlsx", *bytes);
}

void App::open_backstage(BackstagePage page) {
  if (!commit_editor()) return;
  // A File view already open is kept and only changes its page.
  if (!backstage) backstage = Backstage::create(page);
  backstage->page = page;
}

}  // namespace tabulon::ui
