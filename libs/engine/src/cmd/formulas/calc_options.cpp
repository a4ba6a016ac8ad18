// The workbook's calculation settings: the calculation mode and iteration.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "cmd/formulas/formulas_commands.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::formulas {
namespace {

// Applies whichever calculation settings a call supplies and answers with the full set as it then
// stands. The parameters are read into optionals, so an absent one leaves its setting alone. The
// mode text is translated before the edit begins; the edit then writes the workbook's settings and
// decides whether a recalculation is due. That decision compares the iteration settings with a
// copy taken before they are written, so the copy must stay ahead of those writes.
struct CalculationOptionsParams {
  std::optional<std::string> mode;  ///< "automatic", "automaticExceptTables" or "manual"; others ignored
  std::optional<bool> iterative;
  std::optional<std::uint64_t> max_iterations;
  std::optional<double> max_change;
  static const jsonbook::RecordSpec& record_spec() {
    using P = CalculationOptionsParams;
    static const jsonbook::RecordTable table(
        "CalculationOptionsParams", {param<&P::mode>("mode"), param<&P::iterative>("iterative"),
                                     param<&P::max_iterations>("maxIterations"), param<&P::max_change>("maxChange")});
    return table.spec();
  }
};

std::optional<model::CalcMode> mode_from_text(std::string_view text) {
  if (text == "automatic") return model::CalcMode::Automatic;
  if (text == "automaticExceptTables") return model::CalcMode::AutomaticExceptTables;
  if (text == "manual") return model::CalcMode::Manual;
  return std::nullopt;
}

std::string_view mode_name(model::CalcMode mode) {
  switch (mode) {
    case model::CalcMode::Automatic:
      return "Automatic";
    case model::CalcMode::AutomaticExceptTables:
      return "AutomaticExceptTables";
    case model::CalcMode::Manual:
      return "Manual";
  }
  return "Automatic";
}

// Modes go out capitalised, as "Manual", while mode_from_text takes "manual", so the two lists are
// not inverses. JSON has no infinity or NaN, so a maximum change that is not finite goes out as
// null.
JsonValue settings_json(const model::CalcSettings& calc) {
  return JsonValue{{"mode", mode_name(calc.mode)},
                   {"iterative", calc.iterative},
                   {"maxIterations", calc.max_iterations},
                   {"maxChange", std::isfinite(calc.max_change) ? JsonValue(calc.max_change) : JsonValue()}};
}

EngineResult<JsonValue> calculation_options(Engine& engine, const JsonValue& params) {
  TB_TRY(const CalculationOptionsParams p, read_params<CalculationOptionsParams>(params));
  // Unknown text gives the same empty value as an absent mode, so the rest of the call still takes
  // effect.
  const std::optional<model::CalcMode> mode = p.mode ? mode_from_text(*p.mode) : std::nullopt;
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    model::CalcSettings& calc = txn.workbook.calc;
    if (mode) calc.mode = *mode;
    // Copied after the mode is written because only the three iteration fields are compared with
    // it. Sending a value that is already set counts as no change.
    const model::CalcSettings before = calc;
    if (p.iterative) calc.iterative = *p.iterative;
    if (p.max_iterations) {
      // Clamped while still 64 bits wide: cast first, 4294967301 would wrap to 5 and look like an
      // ordinary count.
      calc.set_max_iterations(static_cast<std::uint32_t>(std::min<std::uint64_t>(*p.max_iterations, model::kMaxIterationsLimit)));
    }
    // The sign is dropped, so -0.01 is stored as 0.01.
    if (p.max_change) calc.max_change = std::abs(*p.max_change);
    const bool iteration_changed = calc.iterative != before.iterative || calc.max_iterations != before.max_iterations ||
                                   calc.max_change != before.max_change;
    // Values may be stale wherever calculation was manual, and iteration settings reach every
    // cycle: either recalculates the workbook. Switching to manual recalculates nothing.
    txn.structural = mode == model::CalcMode::Automatic ||
                     (iteration_changed && calc.mode != model::CalcMode::Manual);
    return settings_json(calc);
  });
}

}  // namespace

std::vector<CommandSpec> calc_options_rows() {
  return {
      {.id = "formulas.calculationOptions", .label = "Calculation Options", .menu = {"Formulas", "Calculation"},
       .params = "{mode?: automatic|automaticExceptTables|manual, iterative?: bool (Enable iterative calculation), "
                 "maxIterations?: 1–32767 (100), maxChange?: number (0.001)} → the settings. File › Options › "
                 "Formulas › Calculation options; stored in the workbook.",
       .enabled = enabled_when_workbook_open, .run = calculation_options,
       .params_spec = &CalculationOptionsParams::record_spec},
  };
}

}  // namespace tabulon::engine::formulas
