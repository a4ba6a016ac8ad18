// "home.formatCells": a partial style merged into the style of every cell of a range.
#include "cmd/format/format_cells.hpp"

#include <string>
#include <vector>

#include "cmd/format/format_commands.hpp"
#include "cmd/format/format_params.hpp"
#include "cmd/format/format_ranges.hpp"
#include "helpers/style_rewrite.hpp"
#include "tabulon/jsonbook/json_value.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"

namespace tabulon::engine::format {
namespace {

// The number format's key in the workbook form, and the spelling callers also send.
constexpr std::string_view kNumFmtKey = "num_fmt";
constexpr std::string_view kNumFmtAlias = "numFmt";

// The patch merged into the style's JSON form and read back. A colour the patch gives
// replaces the style's colour whole: merged key by key, {"Rgb": …} into {"Theme": […]}
// would hold both and be no colour at all.
jsonbook::ReadResult<model::Style> read_merged(const JsonValue& base, const JsonValue& patch) {
  JsonValue merged = base;
  jsonbook::merge_style_patch(merged, patch);
  return jsonbook::read_parsed<model::Style>(merged);
}

// Narrows a failing patch to the deepest member that fails on its own, so the message
// names it: each step tries the members of the current object alone, wrapped back into
// their place. Stops where no single member fails (a combination does).
std::string describe_failure(const JsonValue& base, const JsonValue& patch, std::string message) {
  std::string path = "style";
  std::vector<const std::string*> keys;
  const JsonValue* node = &patch;
  while (node->is_object()) {
    const JsonValue* narrower = nullptr;
    for (const auto& [key, value] : node->items()) {
      JsonValue trial = value;
      trial = JsonValue{{key, std::move(trial)}};
      for (auto k = keys.rbegin(); k != keys.rend(); ++k) trial = JsonValue{{**k, std::move(trial)}};
      auto read = read_merged(base, trial);
      if (read) continue;
      message = std::move(read).error().message;
      path += "." + key;
      keys.push_back(&key);
      narrower = &value;
      break;
    }
    if (narrower == nullptr) break;
    node = narrower;
  }
  return "`" + path + "`: " + message;
}

}  // namespace

EngineResult<model::Style> patched_style(const JsonValue& patch, const model::Style& style) {
  const JsonValue base = jsonbook::to_json_value(style);
  auto read = read_merged(base, patch);
  if (read) return *std::move(read);
  return std::unexpected(
      EngineError::invalid_params_here(describe_failure(base, patch, std::move(read).error().message)));
}

void apply_style_patch_via_json(const JsonValue& patch, model::Style& style) {
  auto read = read_merged(jsonbook::to_json_value(style), patch);
  if (read) style = *std::move(read);
}

namespace {

EngineResult<JsonValue> run_format_cells(Engine& engine, const JsonValue& params) {
  TB_TRY(const FormatCellsParams p, read_params<FormatCellsParams>(params));
  if (!p.style.value) {
    engine.ui_requests.emplace_back(DialogRequest{"formatCells", JsonValue::object(), "`style`"});
    return JsonValue(nullptr);
  }
  JsonValue patch = *p.style.value;
  // The number format under the name callers are shown, unless the form's own name is there too.
  if (patch.is_object() && patch.contains(kNumFmtAlias)) {
    if (!patch.contains(kNumFmtKey)) patch[std::string(kNumFmtKey)] = patch[std::string(kNumFmtAlias)];
    patch.erase(std::string(kNumFmtAlias));
  }
  TB_TRY(const model::Style active, active_cell_style(engine));
  TB_TRY_STATUS(patched_style(patch, active));
  return format_params_target(engine, p, [&patch](model::StyleTable& table, std::uint32_t id) {
    return restyle(table, id, [&patch](model::Style& style) { apply_style_patch_via_json(patch, style); });
  });
}

}  // namespace

std::vector<CommandSpec> format_cells_rows() {
  return {
      {.id = "home.formatCells", .label = "Format Cells…", .menu = {"Home", "Cells", "Format"},
       .params = "{range?, style: {font?, fill?, borders?, align?, numFmt?, protection?}} (partial Style JSON merged in)",
       .enabled = enabled_when_workbook_open, .run = run_format_cells,
       .params_spec = &FormatCellsParams::record_spec},
  };
}

}  // namespace tabulon::engine::format
