// Running a tool: most copy some arguments into one engine command or backend method; a few
// do more work of their own (evaluate_formula, screenshot, sort_range, format_range,
// save_workbook, filter).
#include <array>

#include "reply_budget.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/engine/command.hpp"
#include "tabulon/mcp/headless.hpp"
#include "tabulon/mcp/server.hpp"
#include "tabulon/mcp/tools.hpp"
#include "text.hpp"
#include "tool_commands.hpp"

namespace tabulon::mcp {

namespace {

std::unexpected<std::string> fail(std::string text) { return std::unexpected(std::move(text)); }

/// A new object with each listed argument that is present and not null, unchanged.
JsonValue copy_arguments(const JsonValue& arguments,
                         std::initializer_list<std::string_view> names) {
  JsonValue params = JsonValue::object();
  for (std::string_view name : names) {
    const auto it = arguments.find(name);
    if (it != arguments.end() && !it->is_null()) params[std::string(name)] = *it;
  }
  return params;
}

std::expected<std::string, std::string> required_text(const JsonValue& arguments,
                                                      std::string_view name) {
  const auto it = arguments.find(name);
  if (it == arguments.end() || !it->is_string())
    return fail(format_text("missing string argument `{}`", name));
  return it->get<std::string>();
}

CallResult tool_execute_command(Backend& backend, const JsonValue& arguments) {
  auto command = required_text(arguments, "command");
  if (!command) return fail(command.error());
  JsonValue params = JsonValue::object();
  if (const auto it = arguments.find("params"); it != arguments.end() && !it->is_null()) {
    if (!it->is_object()) return fail("`params` must be an object");
    params = *it;
  }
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
  const std::string normalised = formula->starts_with('=') ? *formula : "=" + *formula;
  JsonValue params = copy_arguments(arguments, {"cell"});
  params["formula"] = normalised;
  auto result = backend_execute(backend, "formulas.evaluate", std::move(params));
  if (!result) return result;
  return JsonValue{{"formula", normalised},
                   {"result", page_of_array(std::move(*result), arguments)}};
}

CallResult tool_screenshot(Backend& backend, const JsonValue& arguments) {
  if (!backend.has_ui()) return fail(std::string(kNoUiText));
  auto path = required_text(arguments, "path");
  if (!path) return fail(path.error());
  auto allowed = path_within_roots(backend, *path);
  if (!allowed) return fail(allowed.error());
  return backend.call("ui.screenshot", JsonValue{{"path", *allowed}});
}

// A key text "B desc" reads as a column and an order; anything but "desc"/"descending" sorts up.
JsonValue sort_key_from_text(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t pos = 0;
  std::size_t piece_start = std::string_view::npos;
  while (pos < text.size() && pieces.size() < 2) {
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
  return {{"column", pieces.empty() ? std::string() : std::string(pieces[0])},
          {"order", order == "desc" || order == "descending" ? "desc" : "asc"}};
}

CallResult tool_sort_range(Backend& backend, const JsonValue& arguments) {
  const auto keys_it = arguments.find("keys");
  if (keys_it == arguments.end() || !keys_it->is_array()) return fail("`keys` must be an array");
  if (keys_it->empty()) return fail("`keys` needs at least one sort level");
  JsonValue keys = JsonValue::array();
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

struct FormatStep {
  std::string command;
  JsonValue params;
};

CallResult tool_format_range(Backend& backend, const JsonValue& arguments) {
  auto range = required_text(arguments, "range");
  if (!range) return fail(range.error());
  std::vector<FormatStep> steps;
  const auto add = [&](std::string command, JsonValue params) {
    params["range"] = *range;
    steps.push_back({std::move(command), std::move(params)});
  };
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
  if (const JsonValue* borders = arg("borders"); borders && !borders->is_null()) {
    if (borders->is_string()) {
      add("home.borders", {{"preset", *borders}});
    } else if (borders->is_object()) {
      add("home.borders", *borders);
    } else {
      return fail("`borders` must be a preset name or {preset, style?, color?}");
    }
  }
  if (steps.empty()) {
    return fail(
        "nothing to apply: give at least one of bold, italic, underline, fontName, fontSize, "
        "fontColor, fillColor, "
        "numberFormat, horizontalAlign, wrapText, borders");
  }
  JsonValue applied = JsonValue::array();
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
  JsonValue params = copy_arguments(arguments, {"path"});
  if (params.contains("path")) {
    auto allowed = path_within_roots(backend, params["path"].get_ref<const std::string&>());
    if (!allowed) return fail(allowed.error());
    params["path"] = *allowed;
    return backend_execute(backend, "file.save", params);
  }
  auto inspected = backend.call("document.inspect", JsonValue::object());
  if (!inspected) return inspected;
  if (inspected->is_object() && inspected->contains("path") && !(*inspected)["path"].is_null())
    return backend_execute(backend, "file.save", params);
  return fail("this workbook has never been saved: pass `path` (e.g. \"/tmp/book.xlsx\")");
}

CallResult tool_filter(Backend& backend, const JsonValue& arguments) {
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
  return backend_execute(backend, "range.setValues",
                         copy_arguments(arguments, {"range", "values"}));
}

// A file already open is switched to, not read again; `reload` closes that copy (dropping
// its unsaved changes) and reads the file anew.
CallResult tool_open_workbook(Backend& backend, const JsonValue& arguments) {
  auto path = required_text(arguments, "path");
  if (!path) return fail(path.error());
  auto allowed = path_within_roots(backend, *path);
  if (!allowed) return fail(allowed.error());
  const JsonValue params{{"path", *allowed}};
  auto opened = backend_execute(backend, "file.open", params);
  if (!opened || !opened->is_object() || !opened->contains("alreadyOpen")) return opened;
  const auto reload = arguments.find("reload");
  if (reload != arguments.end() && reload->is_boolean() && reload->get<bool>()) {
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

CallResult run_tool(Backend& backend, std::string_view name, const JsonValue& arguments) {
  if (name == "read_range") return tool_read_range(backend, arguments);
  if (name == "write_range") return tool_write_range(backend, arguments);
  if (name == "open_workbook") return tool_open_workbook(backend, arguments);
  if (const CopyingTool* tool = copying_tool(name)) {
    JsonValue params = copy_arguments(arguments, tool->arguments);
    return tool->engine_command ? backend_execute(backend, tool->target, std::move(params))
                                : backend.call(tool->target, std::move(params));
  }
  if (name == "execute_command") return tool_execute_command(backend, arguments);
  if (name == "evaluate_formula") return tool_evaluate_formula(backend, arguments);
  if (name == "screenshot") return tool_screenshot(backend, arguments);
  if (name == "sort_range") return tool_sort_range(backend, arguments);
  if (name == "format_range") return tool_format_range(backend, arguments);
  if (name == "save_workbook") return tool_save_workbook(backend, arguments);
  if (name == "filter") return tool_filter(backend, arguments);
  return fail(format_text("unknown tool `{}`", name));
}

}  // namespace

const CopyingTool* copying_tool(std::string_view name) {
  static const std::array<CopyingTool, 14> kTools = {{
      {"undo", true, "edit.undo", {"steps"}},
      {"redo", true, "edit.redo", {"steps"}},
      {"select", true, "selection.set", {"range", "active"}},
      {"set_cell", true, "cell.set", {"cell", "input"}},
      {"get_cell", true, "cell.get", {"cell"}},
      {"write_range", true, "range.setValues", {"range", "values"}},
      {"insert_chart", true, "insert.chart", {"range", "type", "subtype", "title", "at"}},
      {"create_table", true, "insert.table", {"range", "style", "header", "name"}},
      {"new_workbook", true, "file.new", {}},
      {"open_workbook", true, "file.open", {"path"}},
      {"list_functions", true, "formulas.functions", {"search", "category"}},
      {"list_commands", false, "engine.commands", {"search"}},
      {"read_range", false, "sheet.read", {"range", "sheet", "formulas", "formatted"}},
      {"inspect_workbook", false, "document.inspect", {}},
  }};
  const auto found = std::ranges::find(kTools, name, &CopyingTool::tool);
  return found == kTools.end() ? nullptr : &*found;
}

bool tool_commands_registered(std::string_view tool) {
  struct Needs {
    std::string_view tool;
    std::initializer_list<std::string_view> commands;
  };
  static const std::array<Needs, 6> kNeeds = {{
      {"evaluate_formula", {"formulas.evaluate"}},
      {"save_workbook", {"file.save"}},
      {"sort_range", {"data.sort"}},
      {"filter", {"selection.set", "data.filterBy"}},
      {"open_workbook", {"file.open", "file.close"}},
      {"format_range",
       {"home.bold", "home.italic", "home.underline", "home.fontName", "home.fontSize",
        "home.fontColor", "home.fillColor", "home.numberFormat", "home.alignLeft",
        "home.alignCenter", "home.alignRight", "home.justify", "home.wrapText", "home.borders"}},
  }};
  const auto registered = [](std::string_view id) {
    return engine::command_spec_by_id(id) != nullptr;
  };
  if (const auto found = std::ranges::find(kNeeds, tool, &Needs::tool); found != kNeeds.end())
    return std::ranges::all_of(found->commands, registered);
  const CopyingTool* row = copying_tool(tool);
  if (row && row->engine_command) return registered(row->target);
  return true;
}

bool is_tool_own_argument(std::string_view tool, std::string_view argument) {
  if (argument == "max_cells") return tool == "read_range" || tool == "evaluate_formula";
  return (tool == "evaluate_formula" && argument == "range") ||
         (tool == "open_workbook" && argument == "reload");
}

std::string_view parameters_command(std::string_view tool) {
  const CopyingTool* row = copying_tool(tool);
  // "sheet.read" is a backend method that the engine also registers as a command.
  if (row && (row->engine_command || row->target == "sheet.read")) return row->target;
  if (tool == "evaluate_formula") return "formulas.evaluate";
  if (tool == "save_workbook") return "file.save";
  return {};
}

CallResult backend_execute(Backend& backend, std::string_view command, JsonValue params) {
  return backend.call("engine.execute",
                      JsonValue{{"command", command}, {"params", std::move(params)}});
}

JsonValue ToolResult::to_json() const {
  return {{"content", JsonValue::array({JsonValue{{"text", text}, {"type", "text"}}})},
          {"isError", is_error}};
}

ToolResult mcp_call_tool(Backend& backend, std::string_view name, const JsonValue& arguments) {
  if (!arguments.is_null() && !arguments.is_object())
    return {"tool arguments must be a JSON object", true};
  const JsonValue object = arguments.is_null() ? JsonValue::object() : arguments;
  // An integral number is an integer whatever its spelling: {"steps": 2.0} is two steps.
  auto outcome = run_tool(backend, name, shortest_numbers(object));
  if (!outcome) return {cut_echoes(format_text("{}: {}", name, outcome.error())), true};
  return {fit_reply(compact_text(*outcome)), false};
}

}  // namespace tabulon::mcp
