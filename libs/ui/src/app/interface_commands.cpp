// The interface-level commands: the ids the router hands to their own handlers instead of the
// engine, one row each with its handler and its parameter struct.
#include "app/interface_commands.hpp"

#include <array>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/core/utf8.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "app/interface_params.hpp"
#include "sent/sent_command.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/tr.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using Outcome = std::expected<JsonValue, std::string>;

// The text as a JSON string: in quotes, with quotes, backslashes and control characters escaped.
std::string quoted(const std::string& text) {
  // The buffer starts empty and `append_escaped` adds to it, so the result holds this one text and
  // nothing else.
  std::string out;
  jsonbook::append_escaped(out, text);
  return out;
}

// The refused name is echoed through `quoted`, so a quote or line break in it cannot garble the
// message. The list of pages is written out by hand, so a page added to the File view has to be
// added to this text too.
std::string page_error(const std::string& given) {
  return "unknown File page " + quoted(given) +
         " (use home, new, open, info, saveAs, print, export, options or close)";
}
// The codes are collected from `kLanguageRows`, so a language added there appears in the message
// without a change here.
std::string language_error(const std::string& given) {
  std::string codes;
  for (const LanguageRow& row : kLanguageRows) {
    // The last row is told apart by its address, so `row` must stay a reference: a copy would have
    // an address of its own and " or " would not appear. Three rows a, b and c give "a", "b" or
    // "c".
    if (!codes.empty()) codes += &row == &kLanguageRows[std::size(kLanguageRows) - 1] ? " or " : ", ";
    codes += "\"" + std::string(row.code) + "\"";
  }
  return "unknown language " + quoted(given) + " (use " + codes + ")";
}
constexpr std::string_view kScaleError = "missing `percent` (75\u2013200, or \"auto\")";
constexpr std::string_view kThemeError = "theme mode must be system, light, or dark";

// Reads the page back from the app after the command has run, so the reply tells what is open now,
// not what was asked for. A closed File view gives a null page.
JsonValue page_result(const App& app) {
  if (!app.backstage) return JsonValue{{"page", nullptr}};
  return JsonValue{{"page", std::string(backstage_page_name(app.backstage->page))}};
}

JsonValue language_result(Language language) {
  return JsonValue{{"language", std::string(language_code(language))}};
}

// ---- Parameters, read as the engine's commands read theirs ----------------------------------

// A switch: `on` sets it, left out or null toggles it.
struct SwitchParams {
  std::optional<bool> on;
  static const jsonbook::RecordSpec& record_spec() {
    // The table is built on the first call and then lives as long as the program, which is why a
    // reference to its spec can be returned. The other parameter structs here do the same.
    static const jsonbook::RecordTable table("SwitchParams", {engine::param<&SwitchParams::on>("on")});
    return table.spec();
  }
};

// The commands that take one text: the dialog's `name`, the ribbon `tab`, the File view
// `page` and the theme `mode`.
#define TB_UI_TEXT_PARAMS(Type, key)                                                        \
  struct Type {                                                                             \
    std::optional<std::string> text;                                                        \
    static const jsonbook::RecordSpec& record_spec() {                                      \
      static const jsonbook::RecordTable table(#Type, {engine::param<&Type::text>(key)});   \
      return table.spec();                                                                  \
    }                                                                                       \
  }
// Each line makes a struct of its own with its own static table. Only the key in the JSON differs:
// the value lands in `text` in all five, and it is empty when the key was left out.
TB_UI_TEXT_PARAMS(DialogParams, "name");
TB_UI_TEXT_PARAMS(RibbonTabParams, "tab");
TB_UI_TEXT_PARAMS(PageParams, "page");
TB_UI_TEXT_PARAMS(ThemeParams, "mode");
// The header or footer field that `ui_header_footer_field` inserts at the caret.
TB_UI_TEXT_PARAMS(FieldParams, "field");
#undef TB_UI_TEXT_PARAMS

struct FooterParams {
  // Left out, it counts as false in `ui_header_footer_go_to`, which means the header.
  std::optional<bool> footer;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("FooterParams", {engine::param<&FooterParams::footer>("footer")});
    return table.spec();
  }
};

// The size of the interface: a percentage, or "auto".
struct ScaleParams {
  // Taken as any JSON value because a number and a string are both valid; `view_interface_scale`
  // sorts out the type itself.
  engine::AnyParam percent;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("ScaleParams", {engine::param<&ScaleParams::percent>("percent")});
    return table.spec();
  }
};

struct LanguageParams {
  std::optional<std::string> language;
  // Read only when `language` has no value; if both are given, `language` wins.
  std::optional<std::string> code;  ///< another name for `language`
  static const jsonbook::RecordSpec& record_spec() {
    using P = LanguageParams;
    static const jsonbook::RecordTable table(
        "LanguageParams", {engine::param<&P::language>("language"), engine::param<&P::code>("code")});
    return table.spec();
  }
};

// ---- The interface-level commands, one row each ---------------------------------------------

Outcome ui_dialog(App& app, const JsonValue& params, std::string_view id) {
  auto p = read_interface_params<DialogParams>(id, params);
  if (!p) return std::unexpected(std::move(p).error());
  // The whole parameter object goes along with the name, so keys beyond `name` reach the dialog as
  // well. This command's row has no parameter spec for the same reason:
  // `App::run_interface_command` must not refuse those extra keys.
  app.open_dialog(p->text.value_or(""), params);
  // The reply comes from the dialog that is open after the call, so a caller can tell from a null
  // that none is.
  if (!app.dialog) return JsonValue{{"dialog", nullptr}};
  return JsonValue{{"dialog", app.dialog->name}};
}

Outcome ui_notice(App& app, const JsonValue&, std::string_view) {
  // No notice is an ordinary answer, a bare null, and not an error.
  if (!app.widgets.notice) return JsonValue();
  return JsonValue{{"text", app.widgets.notice->text},
                   {"kind", app.widgets.notice->kind == 0 ? "info" : "warning"},
                   {"action", app.widgets.notice->action ? JsonValue(app.widgets.notice->action->dialog) : JsonValue()},
                   {"items", app.widgets.notice->items},
                   {"expanded", app.widgets.notice->expanded}};
}

Outcome ui_notice_dismiss(App& app, const JsonValue&, std::string_view) {
  app.widgets.notice.reset();
  return JsonValue();
}

Outcome ui_message_dismiss(App& app, const JsonValue&, std::string_view) {
  // The box is dropped without calling its `answer`, so dismissing a question this way picks none
  // of its buttons.
  app.widgets.message_box.reset();
  return JsonValue();
}

Outcome ui_ribbon_tab(App& app, const JsonValue& params, std::string_view id) {
  auto p = read_interface_params<RibbonTabParams>(id, params);
  if (!p) return std::unexpected(std::move(p).error());
  // Without a name the Home tab is chosen. The text is stored as given; `settle_ribbon_tab` runs
  // on it in `App::logic`, before the next control commands are taken.
  app.ui.ribbon_tab = p->text.value_or("Home");
  return JsonValue();
}

Outcome ui_backstage(App& app, const JsonValue& params, std::string_view id) {
  auto p = read_interface_params<PageParams>(id, params);
  if (!p) return std::unexpected(std::move(p).error());
  const std::optional<std::string>& given = p->text;
  // A missing page and a blank one differ: no `page` opens Home, while a blank text falls through
  // to the closing case below.
  if (!given) {
    app.open_backstage(BackstagePage::Home);
    return page_result(app);
  }
  // Surrounding white space is ignored, so " close " closes the view. The error further down still
  // quotes the text as it was given.
  const std::string_view name = core::trim_white_space(*given);
  if (name.empty() || name == "close" || name == "none") {
    app.backstage.reset();
    return page_result(app);
  }
  const std::optional<BackstagePage> page = parse_backstage_page(name);
  // An unknown name returns before anything is changed, so the File view stays open or closed as
  // it was.
  if (!page) return std::unexpected(page_error(*given));
  app.open_backstage(*page);
  return page_result(app);
}

Outcome view_dark_mode(App& app, const JsonValue& params, std::string_view id) {
  auto p = read_interface_params<SwitchParams>(id, params);
  if (!p) return std::unexpected(std::move(p).error());
  // While the system's theme is followed, `ui.dark` may not match the screen, so the toggle starts
  // from the look in use. With a dark system look and `ui.dark` false, a call without `on` gives
  // false and the screen turns light; toggling `ui.dark` itself would give true and change nothing
  // visible.
  const bool dark_now = app.ui.system_theme ? app.theme.effective_dark : app.ui.dark;
  app.ui.dark = p->on.value_or(!dark_now);
  // `App::logic_theme` ignores `ui.dark` while the system is followed, so an explicit choice has
  // to end that. The look itself is switched there too, not here.
  app.ui.system_theme = false;
  return JsonValue{{"on", app.ui.dark}};
}

Outcome view_theme(App& app, const JsonValue& params, std::string_view id) {
  auto p = read_interface_params<ThemeParams>(id, params);
  if (!p) return std::unexpected(std::move(p).error());
  const std::optional<std::string>& mode = p->text;
  // An empty optional equals no string, so a missing mode falls through to the error like an
  // unknown one. The words must match exactly, in lower case.
  if (mode == "dark" || mode == "light") {
    app.ui.dark = mode == "dark";
    app.ui.system_theme = false;
  } else if (mode == "system") {
    // `ui.dark` keeps its value here. Until the watcher has reported a setting, `App::logic_theme`
    // falls back to the light look.
    app.ui.system_theme = true;
  } else {
    return std::unexpected(std::string(kThemeError));
  }
  return JsonValue{{"mode", app.ui.system_theme ? "system" : app.ui.dark ? "dark" : "light"}};
}

Outcome view_animations(App& app, const JsonValue& params, std::string_view id) {
  auto p = read_interface_params<SwitchParams>(id, params);
  if (!p) return std::unexpected(std::move(p).error());
  app.ui.animations = p->on.value_or(!app.ui.animations);
  return JsonValue{{"on", app.ui.animations}};
}

Outcome view_collapse_ribbon(App& app, const JsonValue&, std::string_view) {
  app.ui.ribbon_collapsed = !app.ui.ribbon_collapsed;
  return JsonValue();
}

Outcome view_interface_scale(App& app, const JsonValue& params, std::string_view id) {
  auto p = read_interface_params<ScaleParams>(id, params);
  if (!p) return std::unexpected(std::move(p).error());
  // Null when `percent` was left out, so the type checks below can be skipped together.
  const JsonValue* percent = p->percent.value ? &*p->percent.value : nullptr;
  std::optional<std::uint16_t> scale;
  if (percent && percent->is_number())
    scale = scale_from_number(percent->get<double>());
  else if (percent && percent->is_string() &&
           core::eq_ignore_ascii_case(percent->get_ref<const std::string&>(), "auto"))
    scale = 100;
  // One check covers a missing value, a value of another type, a string other than "auto" and a
  // number that `scale_from_number` turned down. The current size is kept in each case.
  if (!scale) return std::unexpected(std::string(kScaleError));
  // Storing the number is enough: `App::logic` compares it with the platform's zoom and applies
  // the difference, so 150 becomes a zoom of 1.5.
  app.ui.interface_scale = *scale;
  return JsonValue{{"percent", *scale}};
}

Outcome options_auto_complete(App& app, const JsonValue& params, std::string_view id) {
  auto p = read_interface_params<SwitchParams>(id, params);
  if (!p) return std::unexpected(std::move(p).error());
  app.ui.autocomplete = p->on.value_or(!app.ui.autocomplete);
  return JsonValue{{"on", app.ui.autocomplete}};
}

Outcome ui_print_settings(App& app, const JsonValue& params, std::string_view) {
  // A local copy gives the callee a pointer of the type it expects. The pointer is valid only
  // until this function returns, and it is null when the host offers no printer discovery.
  const print::DiscoverPrinters discover = app.host.discover_printers;
  return print_settings_apply(app.print.dialog, params, app.host.discover_printers ? &discover : nullptr);
}

Outcome ui_print_submit(App& app, const JsonValue& params, std::string_view) { return app.submit_print_job(params); }

Outcome app_language_set(App& app, const JsonValue& params, std::string_view id) {
  auto p = read_interface_params<LanguageParams>(id, params);
  if (!p) return std::unexpected(std::move(p).error());
  // Tries `language`, then `code`; with neither, the empty text goes to the lookup and is handled
  // like any other code.
  const std::string code = p->language.or_else([&] { return p->code; }).value_or("");
  const std::optional<Language> language = language_from_code(code);
  if (!language) return std::unexpected(language_error(code));
  // `App::logic` notices the new language and installs the fonts again if the change is to or from
  // Japanese; `App::update` sets the language for the text it draws.
  app.ui.language = *language;
  return language_result(*language);
}

Outcome app_language_english(App& app, const JsonValue&, std::string_view) {
  app.ui.language = Language::English;
  return language_result(Language::English);
}

Outcome app_language_japanese(App& app, const JsonValue&, std::string_view) {
  app.ui.language = Language::Japanese;
  return language_result(Language::Japanese);
}

// The Page Layout view's header and footer editing: a field at the caret, the jump to the
// other band, and the Insert tab's way in.
Outcome ui_header_footer_field(App& app, const JsonValue& params, std::string_view id) {
  auto p = read_interface_params<FieldParams>(id, params);
  if (!p) return std::unexpected(std::move(p).error());
  // A field needs a caret to go to, so without an open edit the command is refused, with its own
  // id at the front of the message.
  if (!app.paper_view.edit) return std::unexpected(std::string(id) + ": no header or footer is being edited");
  insert_header_footer_field(app, p->text.value_or(""));
  return JsonValue::object();
}

Outcome ui_header_footer_go_to(App& app, const JsonValue& params, std::string_view id) {
  auto p = read_interface_params<FooterParams>(id, params);
  if (!p) return std::unexpected(std::move(p).error());
  go_to_header_footer(app, p->footer.value_or(false));
  return JsonValue::object();
}

Outcome ui_header_footer_begin(App& app, const JsonValue& params, std::string_view id) {
  auto p = read_interface_params<engine::NoParams>(id, params);
  if (!p) return std::unexpected(std::move(p).error());
  request_header_footer_edit(app);
  return JsonValue::object();
}

// The language command's hint names every language row's code, so a language added there is
// offered here too.
struct LanguageHint {
  // Filled while compiling. A hint longer than 160 characters would write past the array, which a
  // constant expression does not allow, so the build stops instead of the text being cut.
  std::array<char, 160> text{};
  std::size_t size = 0;
  constexpr void append(std::string_view part) {
    for (const char c : part) text[size++] = c;
  }
};
// For rows with codes a and b the text is {language: "a"|"b"} (alias: code). It is a constant at
// namespace scope because the command table keeps a view of its characters.
constexpr LanguageHint kLanguageHint = [] {
  LanguageHint hint;
  hint.append("{language: ");
  for (const LanguageRow& row : kLanguageRows) {
    // The first row gets no bar before it; it is recognised by its language, so each language may
    // have only one row.
    if (row.language != kLanguageRows[0].language) hint.append("|");
    hint.append("\"");
    hint.append(row.code);
    hint.append("\"");
  }
  hint.append("} (alias: code)");
  return hint;
}();

Outcome data_clear_validation_circles(App& app, const JsonValue& params, std::string_view id) {
  auto p = read_interface_params<engine::NoParams>(id, params);
  if (!p) return std::unexpected(std::move(p).error());
  // Removes the circles held by the grid panel; the workbook is not touched.
  app.grid_panel.validation_circles.reset();
  return JsonValue::object();
}

// The catalogue lists the rows with a label, in this order; the others are the control
// channel's own.
constexpr InterfaceCommand kInterfaceCommands[] = {
    {"ui.ribbonTab", ui_ribbon_tab, &RibbonTabParams::record_spec, "Ribbon Tab"},
    {"view.collapseRibbon", view_collapse_ribbon, &engine::NoParams::record_spec, "Collapse Ribbon"},
    {"view.darkMode", view_dark_mode, &SwitchParams::record_spec, "Dark Mode"},
    {"view.theme", view_theme, &ThemeParams::record_spec, "Display Theme"},
    {"view.animations", view_animations, &SwitchParams::record_spec, "Animations",
     "{on?: bool} (toggles without it) \u2192 {on}"},
    {"options.autoComplete", options_auto_complete, &SwitchParams::record_spec,
     "Enable AutoComplete for cell values", "{on?: bool} (toggles without it) \u2192 {on}"},
    {"view.interfaceScale", view_interface_scale, &ScaleParams::record_spec, "Interface Size",
     "{percent: 75\u2013200 | \"auto\"} (100 = auto; clamped)"},
    {"ui.dialog", ui_dialog, nullptr, "Open Dialog"},
    {"ui.backstage", ui_backstage, &PageParams::record_spec, "File (Backstage view)",
     "{page?: home|new|open|info|saveAs|print|export|options|close}"},
    {"app.language.set", app_language_set, &LanguageParams::record_spec, "Interface Language",
     std::string_view(kLanguageHint.text.data(), kLanguageHint.size)},
    {"app.language.english", app_language_english, &engine::NoParams::record_spec,
     "Interface Language: English"},
    {"app.language.japanese", app_language_japanese, &engine::NoParams::record_spec,
     "Interface Language: Japanese"},
    {"ui.notice", ui_notice, &engine::NoParams::record_spec},
    {"ui.notice.dismiss", ui_notice_dismiss, &engine::NoParams::record_spec},
    {"ui.message.dismiss", ui_message_dismiss, &engine::NoParams::record_spec},
    // Their own readers check them: the print settings in their fixed order and words, the
    // job's parameters by "file.print".
    {"ui.printSettings", ui_print_settings, nullptr},
    {"ui.printSubmit", ui_print_submit, nullptr},
    {"ui.headerFooter.field", ui_header_footer_field, &FieldParams::record_spec},
    {"ui.headerFooter.goTo", ui_header_footer_go_to, &FooterParams::record_spec},
    {"ui.headerFooter.begin", ui_header_footer_begin, &engine::NoParams::record_spec},
    {"data.clearValidationCircles", data_clear_validation_circles, &engine::NoParams::record_spec,
     "Clear Validation Circles"},
};

}  // namespace


// The span points at the constant table, so it stays valid for the whole run and keeps the rows'
// order.
std::span<const InterfaceCommand> interface_commands() noexcept { return kInterfaceCommands; }

// The result has two layers. An empty optional means that no row has this id, so the caller can
// look elsewhere; an error inside it means that the command was found but refused or failed.
std::optional<Outcome> App::run_interface_command(std::string_view id, const JsonValue& params) {
  for (const InterfaceCommand& command : kInterfaceCommands) {
    if (command.id != id) continue;
    // Unknown keys are refused before the handler runs, so a misspelt key changes nothing. Rows
    // with a null spec skip this check: "ui.dialog", "ui.printSettings" and "ui.printSubmit".
    if (command.params_spec != nullptr) {
      if (auto known = engine::check_param_keys(id, params, command.params_spec()); !known)
        return std::unexpected(known.error().text());
    }
    // The id goes along because handlers use it when reading their parameters and in their error
    // messages.
    return command.run(*this, params, id);
  }
  return std::nullopt;
}

}  // namespace tabulon::ui
