// What evaluating one node of a formula gives: a value, a reference (a list of areas) or a
// lambda; plus the records a lambda carries (its parameters, captured bindings and body).
//
//   EvalResult r = EvalResult::refs({Area{0, 0, 9, 0, 0}});   // A1:A10
//   if (r.is_refs() && r.as_refs().size() == 1) use(r.as_refs()[0]);
//   EvalResult e = EvalResult::error(core::CellError::Ref);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tabulon/calc/area.hpp"
#include "tabulon/core/result.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/formula/expr.hpp"

namespace tabulon::calc {

struct Lambda;
/// Lambdas are shared: copying a result that holds one takes one more reference.
using LambdaPtr = std::shared_ptr<const Lambda>;
/// A reference: after a successful resolution at least one area.
using Refs = std::vector<Area>;

/// The result of one node: tag 0 a value, 1 a reference, 2 a lambda.
class EvalResult {
 public:
  EvalResult() = default;
  EvalResult(core::Value value) : alt_(std::move(value)) {}  // NOLINT: implicit on purpose

  static EvalResult value(core::Value value) { return EvalResult(std::move(value)); }
  static EvalResult error(core::CellError error) { return EvalResult(core::Value::error(error)); }
  static EvalResult refs(Refs areas) {
    EvalResult r;
    r.alt_ = std::move(areas);
    return r;
  }
  static EvalResult area(const Area& area) { return refs(Refs{area}); }
  static EvalResult lambda(LambdaPtr fn) {
    EvalResult r;
    r.alt_ = std::move(fn);
    return r;
  }

  bool is_value() const noexcept { return alt_.index() == 0; }
  bool is_refs() const noexcept { return alt_.index() == 1; }
  bool is_lambda() const noexcept { return alt_.index() == 2; }
  /// Whether the result is a value holding an error.
  bool is_error() const noexcept { return is_value() && as_value().is_error(); }

  /// Preconditions: the matching is_...() holds.
  const core::Value& as_value() const noexcept { return get<0>(); }
  core::Value& as_value() noexcept { return get<0>(); }
  const Refs& as_refs() const noexcept { return get<1>(); }
  Refs& as_refs() noexcept { return get<1>(); }
  const LambdaPtr& as_lambda() const noexcept { return get<2>(); }

 private:
  using Alt = std::variant<core::Value, Refs, LambdaPtr>;
  template <std::size_t I>
  std::variant_alternative_t<I, Alt>& get() noexcept {
    TB_DCHECK(alt_.index() == I, "EvalResult read as an alternative it does not hold");
    return std::get<I>(alt_);
  }
  template <std::size_t I>
  const std::variant_alternative_t<I, Alt>& get() const noexcept {
    TB_DCHECK(alt_.index() == I, "EvalResult read as an alternative it does not hold");
    return std::get<I>(alt_);
  }

  Alt alt_;
};

/// One name bound by LET or a lambda parameter; matched ignoring ASCII case. A bound
/// reference stays a reference.
struct Binding {
  std::string name;
  EvalResult value;
};

/// A lambda value: parameter names, the bindings visible where it was made, and its body.
struct Lambda {
  std::vector<std::string> params;
  /// Which parameters were written in brackets ([x]) and may be left out of a call;
  /// shorter than `params` when the trailing ones are all required.
  std::vector<bool> optional;
  std::vector<Binding> captured;
  formula::Expr body;
  /// The reference offset in force where the lambda was made (its body is part of that tree).
  std::int32_t ref_dr = 0;
  std::int32_t ref_dc = 0;
};

}  // namespace tabulon::calc
