#include "helpers/call_arity.hpp"

#include "tabulon/functions/function_spec.hpp"

namespace tabulon::engine {

void check_call_arity(const formula::Expr& node, std::optional<std::string>& error) {
  if (error) return;
  const auto* call = node.get_if<formula::Expr::Call>();
  if (call == nullptr) return;
  const functions::FunctionSpec* spec = functions::FunctionSpec::lookup(call->name);
  if (spec == nullptr) return;  // names the registry does not hold are left to evaluation
  // The evaluator refuses the same counts through the same row.
  if (spec->accepts_arg_count(call->args.size())) return;
  const bool too_few = call->args.size() < spec->min_args;
  error = std::string(spec->name) + " has too " + (too_few ? "few" : "many") + " arguments. Use " +
          std::string(spec->signature);
}

std::optional<std::string> first_call_arity_error(const formula::Expr& tree) {
  std::optional<std::string> error;
  tree.walk([&](const formula::Expr& node) { check_call_arity(node, error); });
  return error;
}

}  // namespace tabulon::engine
