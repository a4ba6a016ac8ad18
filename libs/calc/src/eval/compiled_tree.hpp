// What a formula's tree is turned into once per recalculation context, so that its many
// evaluations skip the evaluator's walk: a member program (operators and IFs over single
// cells), or a prepared call (one library function over literals, single cells and fixed
// rectangles, its row found and its references resolved). Either gives exactly what the
// evaluator gives for the tree.
//
//   const CompiledTree& compiled = *ctx.compiled_of(tree);   // compiled on first use
//   if (compiled.call) core::Value v = eval_prepared_call(ev, *compiled.call);
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "member_program.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::functions {
struct FunctionSpec;
}

namespace tabulon::calc {

struct Evaluator;

/// A tree that is one call of a registered function evaluated through the library (no
/// form, no streamed, widened or criteria argument), each argument a number, text or
/// logical literal, a reference to one cell, or a rectangle whose corners are all absolute.
struct PreparedCall {
  struct Arg {
    enum class Kind : std::uint8_t { Literal, Cell, Rect };
    Kind kind = Kind::Literal;
    core::Value literal;
    /// A cell at the member's offset, or a rectangle's corners (which never move).
    MemberProgram::CellRead read;
  };
  const functions::FunctionSpec* spec = nullptr;
  /// Argument 1 is a range the row searches, read after the other arguments (a lookup).
  bool defers = false;
  std::vector<Arg> args;

  /// The prepared call of such a tree; nothing for any other tree. Sheets are found in the
  /// workbook, which must stay as it is while the call is used.
  [[nodiscard]] static std::optional<PreparedCall> prepare(const formula::Expr& tree, const model::Workbook& workbook);
};

/// The value the evaluator gives for the call's tree at the evaluator's cell and offset.
[[nodiscard]] core::Value eval_prepared_call(Evaluator& ev, const PreparedCall& call);

struct CompiledTree {
  std::optional<MemberProgram> program;
  std::optional<PreparedCall> call;
};

}  // namespace tabulon::calc
