// Running a tool: most copy some arguments into one engine command or backend method; a few
// do more work of their own (evaluate_formula, screenshot, sort_range, format_range,
// save_workbook, filter). Every reply is held to the budget: past it, at a value boundary with
// the rest kept for pages, or else cut as text with a note.
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "reply_budget.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/mcp/headless.hpp"
#include "tabulon/mcp/server.hpp"
#include "tabulon/mcp/tools.hpp"
#include "tabulon/model/base64.hpp"
#include "text.hpp"
#include "tool_rows.hpp"

namespace tabulon::mcp {

namespace {

// The std::unexpected converts to an expected of any value type whose error is text, so one helper
// serves both the tools and required_text.
std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

/// A new object with each listed argument that is present and not null, unchanged.
JsonValue copy_arguments(const JsonValue& arguments, std::span<const std::string_view> names) {
  // Starts as an object, so a call that copies nothing still sends `{}` and not null.
  JsonValue params = JsonValue::object();
  for (std::string_view name : names) {
    const auto it = arguments.find(name);
    // A null argument counts as not given: {"cell": null} and {} give the same params, and the
    // command falls back on its own handling of a missing one.
    if (it != arguments.end() && !it->is_null()) params[std::string(name)] = *it;
  }
  return params;
}

// Lets callers write the names as a braced list. The span points into that list, which lives until
// the call ends, so it must not be kept longer.
JsonValue copy_arguments(const JsonValue& arguments, std::initializer_list<std::string_view> names) {
  return copy_arguments(arguments, std::span<const std::string_view>(names.begin(), names.size()));
}

std::expected<std::string, std::string> required_text(const JsonValue& arguments,
                                                      std::string_view name) {
  const auto it = arguments.find(name);
  // Only a missing argument or one of another type fails here; an empty string passes and is left
  // to the command to judge.
  if (it == arguments.end() || !it->is_string())
    return fail(format_text("missing string argument `{}`", name));
  return it->get<std::string>();
}

// An image past this many bytes of base64 is not sent in a reply: the host's message limit
// (10 MiB with the common client) must hold it and the rest of the message.
constexpr std::size_t kMaxImageBase64Bytes = 8 << 20;

std::string too_large_text(std::uintmax_t base64_bytes) {
  return format_text("it holds {} bytes of base64, more than a reply takes (8 MiB)",
                     std::to_string(base64_bytes));
}

// The screenshot the window answered in base64, as the tool's value.
CallResult inline_shot(JsonValue shot) {
  // The type check comes first because a text key can only index an object. A missing `base64`
  // reads as null and so fails the string test too.
  if (!shot.is_object() || !shot["base64"].is_string()) return fail("the window sent no image");
  const std::size_t size = shot["base64"].get_ref<const std::string&>().size();
  // Without a file there is nothing else to hand over, so this is an error, where with_saved_image
  // answers with a note.
  if (size > kMaxImageBase64Bytes)
    return fail("the screenshot was not put in the reply: " + too_large_text(size) +
                "; pass `path` to save it to a file");
  // `image` is the key mcp_call_tool takes out of the value for tools that give an image. The
  // string is moved, as it may be megabytes long, and the emptied `base64` member is then erased
  // so that it does not show in the reply text.
  shot["image"] = std::move(shot["base64"]);
  shot.erase("base64");
  return shot;
}

// The screenshot saved at `path`, read back into the value; the window and this server share
// the machine.
CallResult with_saved_image(JsonValue shot, const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error)
    return fail(format_text("reading the screenshot back from {}: {}", path, error.message()));
  // Base64 writes 4 characters for each 3 bytes or part of them, so the division must round up
  // before the multiplication: 10 bytes give 12 / 3 * 4 = 16. The largest file that still passes
  // is 6291456 bytes, which gives exactly 8388608.
  const std::uintmax_t base64_size = (size + 2) / 3 * 4;
  // Checked from the size alone, before anything is read into memory. The file is already saved,
  // so the call still succeeds and the note says why no image comes with it.
  if (base64_size > kMaxImageBase64Bytes) {
    shot["note"] =
        "the image was saved to `path` but not put in the reply: " + too_large_text(base64_size);
    return shot;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  std::ifstream file(path, std::ios::binary);
  // Asks for exactly the size measured above; a file that cannot be opened or has become shorter
  // fails the read, and no partial image is sent.
  if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return fail(format_text("reading the screenshot back from {}", path));
  shot["image"] = model::base64_encode(bytes);
  return shot;
}

// Reply pages: a reply past the budget keeps the leading elements of its list that fit and
// names its `next_page`; the rest is kept for the next call, one reply's rest at a time.
constexpr std::size_t kPageNoteBytes = 4096;

// `sent` counts from the start of the whole list, not of this page: with 500 entries, pages of 200
// and 150 say 200 and then 350 of 500. The token must already be set in `rest`, since the note
// quotes it.
std::string page_note(const ReplyRest& rest, std::size_t sent) {
  return format_text(
      "this reply was cut to fit 1 MiB after {} of its {} {}; read on with execute_command "
      "{\"command\": \"{}\", \"page\": \"{}\"}",
      std::to_string(sent), std::to_string(rest.items.size()),
      rest.member.empty() ? std::string("items") : "`" + rest.member + "` entries", rest.command,
      rest.token);
}

// The next elements of the kept list that fit, from `rest.next` on, as the reply's list.
JsonValue take_page(ReplyRest& rest, JsonValue frame, Copies copies) {
  JsonValue part = JsonValue::array();
  // The frame's own bytes and a fixed allowance for the note, the token and the list's key are
  // charged first, so the elements only get what remains.
  std::size_t used = line_bytes(compact_text(frame), copies) + kPageNoteBytes;
  while (rest.next < rest.items.size()) {
    const std::size_t bytes = line_bytes(compact_text(rest.items[rest.next]), copies);
    // The first element is taken whatever its size. Without the test for an empty part, one
    // element larger than the budget would give an empty page and reading on would never advance.
    if (used + bytes > kMaxReplyBytes && !part.empty()) break;
    used += bytes;
    // The element is moved out but its slot stays in `rest.items`, so the list keeps its full
    // length for the total in the note and `rest.next` stays a valid index.
    part.push_back(std::move(rest.items[rest.next++]));
  }
  frame[rest.member.empty() ? std::string("items") : rest.member] = std::move(part);
  // Elements remain, so this page gets a token of its own and the one before it stops matching:
  // each page can be read once, in order. The counter is shared by all backends in the process,
  // and atomic so that two calls at once cannot draw the same number.
  if (rest.next < rest.items.size()) {
    static std::atomic<std::uint64_t> pages{0};
    rest.token = "p" + std::to_string(++pages);
    frame["next_page"] = rest.token;
    frame["truncated"] = page_note(rest, rest.next);
  } else {
    // The last page clears everything kept, the token included, which makes next_page refuse
    // further reads.
    rest = ReplyRest{};
  }
  return frame;
}

// Later pages start from an empty frame, so members that stood beside the list in the first reply
// are not repeated; they hold just the list and, while more remains, `next_page` and `truncated`.
CallResult next_page(ReplyRest& rest, const std::string& command, const std::string& page) {
  // An empty token means nothing is kept. It is tested on its own because an empty `page` would
  // otherwise equal it.
  if (rest.token.empty() || rest.token != page)
    return fail(
        format_text("page `{}` is not kept: only the rest of the newest cut reply is, "
                    "until it is read; run the command again",
                    page));
  // A mismatch leaves the kept rest untouched, so the caller can ask again with the right command.
  if (rest.command != command)
    return fail(format_text("page `{}` is the rest of a reply of `{}`, not `{}`", page,
                            rest.command, command));
  // Pages read on come through execute_command, whose replies are text only.
  return take_page(rest, JsonValue::object(), Copies::kText);
}

// The reply cut at a value boundary, its rest kept; none when it cannot be cut so.
std::optional<JsonValue> cut_reply(Backend& backend, std::string_view command, JsonValue reply,
                                   Copies copies) {
  // Planned before the kept rest is touched: a reply that cannot be cut leaves the rest of an
  // earlier one readable.
  const std::optional<ListCut> cut = plan_list_cut(reply, kMaxReplyBytes - kPageNoteBytes, copies);
  if (!cut) return std::nullopt;
  ReplyRest& rest = backend.reply_rest();
  // Replaces whatever an earlier reply left, even if it was not read to its end. The token stays
  // empty here; take_page sets it once it knows that elements remain.
  rest = ReplyRest{{}, std::string(command), cut->member, {}, 0};
  JsonValue frame = JsonValue::object();
  // An empty member name means the reply itself is the list; take_page then sends it under `items`
  // in a new object. Otherwise the list is lifted out and the other members become the frame, to
  // which take_page gives the list back under its old name.
  if (cut->member.empty()) {
    rest.items = std::move(reply);
  } else {
    rest.items = std::move(reply[cut->member]);
    frame = std::move(reply);
    frame.erase(cut->member);
  }
  return take_page(rest, std::move(frame), copies);
}

}  // namespace

// Runs any engine command by name, or reads on in a cut reply. With a string `page` the command is
// not run again and `params` is not looked at; `command` then only has to match the one the page
// came from.
CallResult tool_execute_command(Backend& backend, const JsonValue& arguments) {
  auto command = required_text(arguments, "command");
  if (!command) return fail(command.error());
  if (const auto page = arguments.find("page"); page != arguments.end() && page->is_string())
    return next_page(backend.reply_rest(), *command, page->get_ref<const std::string&>());
  JsonValue params = JsonValue::object();
  if (const auto it = arguments.find("params"); it != arguments.end() && !it->is_null()) {
    if (!it->is_object()) return fail("`params` must be an object");
    params = *it;
  }
  // A `path` given as text is replaced by what path_within_roots returns, so the engine receives
  // the resolved path and not the caller's spelling; a refusal ends the call before the command
  // runs.
  if (const auto path = params.find("path"); path != params.end() && path->is_string()) {
    auto allowed = path_within_roots(backend, path->get_ref<const std::string&>());
    if (!allowed) return fail(allowed.error());
    *path = *allowed;
  }
  return backend_execute(backend, *command, std::move(params));
}

CallResult tool_evaluate_formula(Backend& backend, const JsonValue& arguments) {
  auto formula = required_text(arguments, "formula");
  if (!formula) return fail(formula.error());
  // The leading equals sign is optional: "SUM(A1:A3)" and "=SUM(A1:A3)" are both sent, and echoed
  // in the reply, as the second.
  const std::string normalised = formula->starts_with('=') ? *formula : "=" + *formula;
  JsonValue params = copy_arguments(arguments, {"cell"});
  params["formula"] = normalised;
  auto result = backend_execute(backend, "formulas.evaluate", std::move(params));
  if (!result) return result;
  return JsonValue{{"formula", normalised},
                   {"result", page_of_array(std::move(*result), arguments)}};
}

// The window writes the file at a path, or without one answers the PNG in base64.
CallResult tool_screenshot(Backend& backend, const JsonValue& arguments) {
  if (!backend.has_ui()) return fail(std::string(kNoUiText));
  const auto path = arguments.find("path");
  // A `path` that is not text counts as none, so the image comes back in the reply and no file is
  // asked for.
  if (path == arguments.end() || !path->is_string()) {
    auto shot = backend.call("ui.screenshot", JsonValue::object());
    if (!shot) return shot;
    return inline_shot(std::move(*shot));
  }
  auto allowed = path_within_roots(backend, path->get_ref<const std::string&>());
  if (!allowed) return fail(allowed.error());
  auto shot = backend.call("ui.screenshot", JsonValue{{"path", *allowed}});
  const auto wants_image = arguments.find("inline");
  // The window's answer passes through as it is, errors included, unless `inline` is exactly the
  // boolean true; 1 or "true" do not count. `!shot` is tested first because the later tests look
  // inside the value.
  if (!shot || wants_image == arguments.end() || *wants_image != true || !shot->is_object())
    return shot;
  return with_saved_image(std::move(*shot), *allowed);
}

namespace {

// A key text "B desc" reads as a column and an order; anything but "desc"/"descending" sorts up.
JsonValue sort_key_from_text(std::string_view text) {
  // Splits off at most two pieces and ignores the rest. For "B desc", the space at offset 1 closes
  // "B" and the piece starting at 2 is still open when the text ends, so it is added after the
  // loop. "B" alone gives one piece and sorts up.
  std::vector<std::string_view> pieces;
  std::size_t pos = 0;
  std::size_t piece_start = std::string_view::npos;
  while (pos < text.size() && pieces.size() < 2) {
    // decode_utf8 moves `pos` past the code point, so its start is saved first; pieces must begin
    // and end there. Decoding whole code points also lets white space longer than one byte
    // separate the pieces.
    const std::size_t at = pos;
    const char32_t code_point = core::decode_utf8(text, pos);
    if (core::is_white_space(code_point)) {
      if (piece_start != std::string_view::npos)
        pieces.push_back(text.substr(piece_start, at - piece_start));
      piece_start = std::string_view::npos;
    } else if (piece_start == std::string_view::npos) {
      piece_start = at;
    }
  }
  if (piece_start != std::string_view::npos && pieces.size() < 2)
    pieces.push_back(text.substr(piece_start));
  const std::string order = pieces.size() > 1 ? core::ascii_lower(pieces[1]) : std::string();
  // Blank text gives an empty column name and no error here; the sort command receives it as it
  // is.
  return {{"column", pieces.empty() ? std::string() : std::string(pieces[0])},
          {"order", order == "desc" || order == "descending" ? "desc" : "asc"}};
}

}  // namespace

CallResult tool_sort_range(Backend& backend, const JsonValue& arguments) {
  const auto keys_it = arguments.find("keys");
  if (keys_it == arguments.end() || !keys_it->is_array()) return fail("`keys` must be an array");
  if (keys_it->empty()) return fail("`keys` needs at least one sort level");
  JsonValue keys = JsonValue::array();
  // Both spellings of a key end up as objects with an `order`: "B desc" becomes {"column": "B",
  // "order": "desc"}. An object key keeps its other members and its given order, and only a
  // missing order is filled in.
  for (const JsonValue& key : *keys_it) {
    if (key.is_string()) {
      keys.push_back(sort_key_from_text(key.get_ref<const std::string&>()));
    } else if (key.is_object()) {
      JsonValue copy = key;
      if (!copy.contains("order")) copy["order"] = "asc";
      keys.push_back(std::move(copy));
    } else {
      return fail("each sort key is a column letter or {column, order}");
    }
  }
  JsonValue params = copy_arguments(arguments, {"range", "header"});
  params["keys"] = std::move(keys);
  return backend_execute(backend, "data.sort", std::move(params));
}

namespace {

// One engine command waiting to run. All steps are collected before the first is sent, so a bad
// alignment or border argument is reported while the cells are still unchanged.
struct FormatStep {
  std::string command;
  JsonValue params;
};

}  // namespace

CallResult tool_format_range(Backend& backend, const JsonValue& arguments) {
  auto range = required_text(arguments, "range");
  if (!range) return fail(range.error());
  std::vector<FormatStep> steps;
  const auto add = [&](std::string command, JsonValue params) {
    // Set last, so the tool's range also replaces a `range` that came inside a `borders` object.
    params["range"] = *range;
    steps.push_back({std::move(command), std::move(params)});
  };
  // Gives null for an absent argument only; a JSON null is returned like any other value, which is
  // why each use below also checks the type. The pointer looks into `arguments` and needs no copy.
  const auto arg = [&](std::string_view name) -> const JsonValue* {
    const auto it = arguments.find(name);
    return it == arguments.end() ? nullptr : &*it;
  };
  struct Flag {
    std::string_view argument;
    std::string_view command;
  };
  for (const Flag flag : {Flag{"bold", "home.bold"}, Flag{"italic", "home.italic"},
                          Flag{"underline", "home.underline"}}) {
    // False is sent on as `on: false`, so it is a request to clear the format and not the same as
    // leaving the argument out. A value of another type is skipped.
    if (const JsonValue* on = arg(flag.argument); on && on->is_boolean())
      add(std::string(flag.command), {{"on", on->get<bool>()}});
  }
  if (const JsonValue* name = arg("fontName"); name && name->is_string())
    add("home.fontName", {{"name", *name}});
  if (const JsonValue* size = arg("fontSize"); size && size->is_number())
    add("home.fontSize", {{"size", size->get<double>()}});
  if (const JsonValue* color = arg("fontColor"); color && color->is_string())
    add("home.fontColor", {{"color", *color}});
  if (const JsonValue* color = arg("fillColor"); color && color->is_string())
    add("home.fillColor", {{"color", *color}});
  if (const JsonValue* format = arg("numberFormat"); format && format->is_string())
    add("home.numberFormat", {{"format", *format}});
  if (const JsonValue* align = arg("horizontalAlign"); align && align->is_string()) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kAlignments = {
        {{"left", "home.alignLeft"},
         {"center", "home.alignCenter"},
         {"right", "home.alignRight"},
         {"justify", "home.justify"}}};
    const std::string& text = align->get_ref<const std::string&>();
    const auto found = std::ranges::find(kAlignments, std::string_view(text),
                                         &std::pair<std::string_view, std::string_view>::first);
    if (found == kAlignments.end())
      return fail(format_text("horizontalAlign `{}` must be left, center, right or justify", text));
    // An alignment command given no "on" turns the alignment off where the active cell
    // already has it; the agent asked for this alignment, so it is always turned on.
    add(std::string(found->second), {{"on", true}});
  }
  if (const JsonValue* wrap = arg("wrapText"); wrap && wrap->is_boolean())
    add("home.wrapText", {{"on", *wrap}});
  // Here a wrong type is an error, while a null counts as not given.
  if (const JsonValue* borders = arg("borders"); borders && !borders->is_null()) {
    if (borders->is_string()) {
      add("home.borders", {{"preset", *borders}});
    } else if (borders->is_object()) {
      add("home.borders", *borders);
    } else {
      return fail("`borders` must be a preset name or {preset, style?, color?}");
    }
  }
  // Also reached when arguments were given but all had a type that was skipped above, such as
  // "bold": "yes".
  if (steps.empty()) {
    return fail(
        "nothing to apply: give at least one of bold, italic, underline, fontName, fontSize, "
        "fontColor, fillColor, "
        "numberFormat, horizontalAlign, wrapText, borders");
  }
  JsonValue applied = JsonValue::array();
  // The steps are separate commands, run in the order collected, and the first failure stops the
  // rest. Earlier ones are not undone, so the error lists them: if the second step fails after
  // bold, the text ends with home.bold as the one applied.
  for (FormatStep& step : steps) {
    auto result = backend_execute(backend, step.command, std::move(step.params));
    if (!result) {
      std::string before;
      for (const JsonValue& id : applied) before += (before.empty() ? "" : ", ") + json_compact(id);
      return fail(format_text("{}: {} (applied before the failure: [{}])", step.command,
                              result.error(), before));
    }
    applied.push_back(step.command);
  }
  return JsonValue{{"applied", std::move(applied)}, {"range", *range}};
}

CallResult tool_save_workbook(Backend& backend, const JsonValue& arguments) {
  // A null `path` is dropped by the copy, so it means saving in place, just like no path.
  JsonValue params = copy_arguments(arguments, {"path"});
  if (params.contains("path")) {
    auto allowed = path_within_roots(backend, params["path"].get_ref<const std::string&>());
    if (!allowed) return fail(allowed.error());
    params["path"] = *allowed;
    return backend_execute(backend, "file.save", params);
  }
  auto inspected = backend.call("document.inspect", JsonValue::object());
  if (!inspected) return inspected;
  // With no path given, the save only goes ahead when the workbook already has a file; `params` is
  // empty here, which leaves the place to the engine.
  if (inspected->is_object() && inspected->contains("path") && !(*inspected)["path"].is_null())
    return backend_execute(backend, "file.save", params);
  return fail("this workbook has never been saved: pass `path` (e.g. \"/tmp/book.xlsx\")");
}

CallResult tool_filter(Backend& backend, const JsonValue& arguments) {
  // The filter command is not given the range; it is selected first and the filter then works from
  // the selection. If selecting fails, no filter is applied. The new selection stays afterwards.
  if (const auto range = arguments.find("range"); range != arguments.end() && range->is_string()) {
    auto selected = backend_execute(backend, "selection.set", JsonValue{{"range", *range}});
    if (!selected) return selected;
  }
  return backend_execute(
      backend, "data.filterBy",
      copy_arguments(arguments, {"column", "values", "custom", "top", "blanks", "clear"}));
}

// Cells take numbers, text, booleans or nothing; an object or array would be written as
// its JSON text, which nobody means.
CallResult tool_write_range(Backend& backend, const JsonValue& arguments) {
  const auto values = arguments.find("values");
  if (values != arguments.end() && values->is_array()) {
    // The whole block is checked before anything is sent, so a bad cell in the last row leaves the
    // sheet unwritten. Positions in the messages count from 1: [[1, 2], [3, {}]] reports row 2,
    // cell 2. Missing `values`, or ones that are not an array, are left to the command.
    for (std::size_t row = 0; row < values->size(); ++row) {
      const JsonValue& line = (*values)[row];
      if (!line.is_array())
        return fail(
            format_text("`values` row {} must be an array of cells", std::to_string(row + 1)));
      for (std::size_t col = 0; col < line.size(); ++col) {
        if (line[col].is_object() || line[col].is_array())
          return fail(format_text(
              "`values` row {}, cell {} is an {}: give a number, text, true/false or null",
              std::to_string(row + 1), std::to_string(col + 1),
              line[col].is_object() ? "object" : "array"));
      }
    }
  }
  // Dereferenced without a test: the tool table must hold a row under this very name, as it must
  // for open_workbook below.
  const ToolRow& row = *tool_row("write_range");
  return backend_execute(backend, row.target, copy_arguments(arguments, copied_arguments(row)));
}

// A file already open is switched to, not read again; `reload` closes that copy (dropping
// its unsaved changes) and reads the file anew.
CallResult tool_open_workbook(Backend& backend, const JsonValue& arguments) {
  auto path = required_text(arguments, "path");
  if (!path) return fail(path.error());
  auto allowed = path_within_roots(backend, *path);
  if (!allowed) return fail(allowed.error());
  JsonValue params = copy_arguments(arguments, copied_arguments(*tool_row("open_workbook")));
  // Overwrites any copied `path` with the resolved one.
  params["path"] = *allowed;
  auto opened = backend_execute(backend, "file.open", params);
  // Without `alreadyOpen` the file has just been read, so `reload` has nothing left to do.
  if (!opened || !opened->is_object() || !opened->contains("alreadyOpen")) return opened;
  const auto reload = arguments.find("reload");
  if (reload != arguments.end() && reload->is_boolean() && reload->get<bool>()) {
    // The close names no file: it relies on the open above having switched to this workbook.
    // `params` was passed by copy there so that the same open can be sent again here.
    auto closed = backend_execute(backend, "file.close", JsonValue{{"force", true}});
    if (!closed) return fail("reload: " + closed.error());
    return backend_execute(backend, "file.open", params);
  }
  if (opened->contains("changedOnDisk"))
    (*opened)["hint"] =
        "call open_workbook with reload: true to read the file again (unsaved changes in the open "
        "copy are dropped)";
  return opened;
}

// Engine commands all travel through the single backend method `engine.execute`; tools that need a
// backend method of its own call `backend.call` directly.
CallResult backend_execute(Backend& backend, std::string_view command, JsonValue params) {
  return backend.call("engine.execute",
                      JsonValue{{"command", command}, {"params", std::move(params)}});
}

// A row's own function wins over its target. Without one, the listed arguments are copied and
// `method` decides whether the target names a backend method or an engine command.
CallResult run_tool_row(const ToolRow& row, Backend& backend, const JsonValue& arguments) {
  if (row.run != nullptr) return row.run(backend, arguments);
  JsonValue params = copy_arguments(arguments, copied_arguments(row));
  return row.method ? backend.call(row.target, std::move(params))
                    : backend_execute(backend, row.target, std::move(params));
}

// The text block always comes first and the image, if there is one, second. `structuredContent` is
// left out, not sent as null, when there is no structured value.
JsonValue ToolResult::to_json() const {
  JsonValue content = JsonValue::array({JsonValue{{"text", text}, {"type", "text"}}});
  if (!image_png.empty())
    content.push_back({{"data", image_png}, {"mimeType", "image/png"}, {"type", "image"}});
  JsonValue out = {{"content", std::move(content)}, {"isError", is_error}};
  if (!structured.is_null()) out["structuredContent"] = structured;
  return out;
}

// Failures come back as a result with the error flag set, not as a separate error type. The order
// matters: the image is taken out first, then the text is measured, cut if needed, and only then
// is the structured value made, so that it matches the text.
ToolResult mcp_call_tool(Backend& backend, std::string_view name, const JsonValue& arguments) {
  if (!arguments.is_null() && !arguments.is_object())
    return {"tool arguments must be a JSON object", true};
  const ToolRow* row = tool_row(name);
  if (row == nullptr) return {cut_echoes(format_text("{}: unknown tool `{}`", name, name)), true};
  const JsonValue object = arguments.is_null() ? JsonValue::object() : arguments;
  // An integral number is an integer whatever its spelling: {"steps": 2.0} is two steps.
  const JsonValue given = shortest_numbers(object);
  auto outcome = run_tool_row(*row, backend, given);
  if (!outcome) return {cut_echoes(format_text("{}: {}", name, outcome.error())), true};
  JsonValue value = std::move(*outcome);
  ToolResult result;
  if (row->gives_image && value.is_object() && value.contains("image")) {
    // Taken out before the text is built, so the base64 neither appears in the text nor counts
    // against its budget; it has its own limit.
    result.image_png = std::move(value["image"].get_ref<std::string&>());
    value.erase("image");
  }
  result.text = compact_text(value);
  // The bound holds for the whole line: the text escaped, and the value beside it where the
  // tool sends one.
  const Copies copies =
      row->output_schema.empty() || !value.is_object() ? Copies::kText : Copies::kTextAndValue;
  if (line_bytes(result.text, copies) > kMaxReplyBytes - kPageNoteBytes) {
    // A page is read on under the command it came from: execute_command's own, or the
    // tool's command (or the tool itself when it has none).
    const std::string command = row->run == tool_execute_command
                                    ? given["command"].get<std::string>()
                                    : std::string(row->target.empty() ? name : row->target);
    // `value` is moved into the call, so it is gone even when no cut is possible; the branches
    // below work from `result.text` alone.
    if (std::optional<JsonValue> page = cut_reply(backend, command, std::move(value), copies)) {
      value = std::move(*page);
      result.text = compact_text(value);
    } else if (!row->output_schema.empty()) {
      // Text cut in the middle would no longer agree with a structured value, so a tool with an
      // output schema fails here instead of sending a shortened text.
      return {format_text("{}: the reply holds {} bytes, more than 1 MiB with its structured "
                          "copy, and cannot be cut into pages; ask for less",
                          name, std::to_string(result.text.size())),
              true};
    } else {
      result.text = fit_reply(std::move(result.text));
      return result;
    }
  }
  // Built from the value as it now stands, so after a cut it holds the same page as the text,
  // `next_page` included.
  if (!row->output_schema.empty() && value.is_object())
    result.structured = shortest_numbers(std::move(value));
  return result;
}

}  // namespace tabulon::mcp
