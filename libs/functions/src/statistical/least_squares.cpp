// The least-squares solver of the regression functions.
//
// Householder QR with column pivoting, then iterative refinement. Forming the cross-product
// matrix squares the condition number, which leaves few or no correct digits on designs such
// as polynomials in x or economic series with a large common level; QR works on the design
// itself.
//
// - The constant is a column of ones taken first, so every later column is seen centred.
// - Pivoting takes next the column with the largest share of its own length left once the
//   columns already taken are projected out, so the choice does not depend on the units of a
//   column; when what is left of every remaining column is rounding noise, those columns
//   depend linearly on the ones taken and are dropped.
// - On a fit with large residuals the rounding of the factorisation itself costs digits in
//   proportion to the square of the condition number. Refinement of the augmented system
//   (r + A x = y, A^T r = 0), with its residuals summed in double-double arithmetic from the
//   design as given, recovers them.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "regression.hpp"

namespace tabulon::functions::stat {
namespace {

// A column whose length left after projection is at most this share of its raw length is
// taken as linearly dependent on the columns already chosen.
constexpr double kRankTolerance = 1e-12;
constexpr int kMaxRefinements = 6;

double nan() { return std::numeric_limits<double>::quiet_NaN(); }

// A sum kept as an unevaluated pair hi + lo (about 106 bits).
struct DoubleDouble {
  double hi = 0.0;
  double lo = 0.0;

  void add(double x) {
    const double s = hi + x;
    const double v = s - hi;
    lo += (hi - (s - v)) + (x - v);
    hi = s;
  }
  void add_product(double a, double b) {
    const double p = a * b;
    add(p);
    lo += std::fma(a, b, -p);
  }
  [[nodiscard]] double value() const { return hi + lo; }
};

// The dot product of a[from, to) and b[from, to), in four running sums so that long columns
// are not held up by the latency of one chain of additions.
double dot(const double* a, const double* b, std::size_t from, std::size_t to) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  std::size_t i = from;
  for (; i + 4 <= to; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  for (; i < to; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

// A pivoted Householder factorisation A P = Q R of an n x m column-major matrix, stopped at
// its numerical rank.
class PivotedQr {
 public:
  PivotedQr(std::vector<double> a, std::size_t n, std::size_t m, std::vector<double> raw_norms,
            bool keep_first)
      : a_(std::move(a)), n_(n), m_(m), perm_(m), rdiag_(m, 0.0), vnorm2_(m, 0.0), tail_(m, 0.0) {
    for (std::size_t col = 0; col < m_; ++col) {
      perm_[col] = col;
      tail_[col] = tail_norm(col, 0);
    }
    for (std::size_t step = 0; step < m_ && step < n_; ++step) {
      std::size_t best = m_;
      double best_ratio = 0.0;
      for (std::size_t col = step; col < m_; ++col) {
        if (!(raw_norms[col] > 0.0)) continue;
        const double ratio = tail_[col] / raw_norms[col];
        if (ratio > best_ratio || (keep_first && step == 0 && col == 0)) {
          best = col;
          best_ratio = ratio;
          if (keep_first && step == 0) break;
        }
      }
      if (best == m_ || !(best_ratio > kRankTolerance)) break;
      if (best != step) {
        for (std::size_t row = 0; row < n_; ++row) std::swap(at(row, best), at(row, step));
        std::swap(perm_[best], perm_[step]);
        std::swap(raw_norms[best], raw_norms[step]);
        std::swap(tail_[best], tail_[step]);
      }
      reflect(step);
      rank_ = step + 1;
    }
  }

  [[nodiscard]] std::size_t rank() const noexcept { return rank_; }
  /// The original column at pivoted position `pos`.
  [[nodiscard]] std::size_t column_at(std::size_t pos) const noexcept { return perm_[pos]; }

  /// v := Q^T v (n values).
  void apply_qt(std::vector<double>& v) const {
    for (std::size_t step = 0; step < rank_; ++step) apply_reflector(step, v.data());
  }
  /// v := Q v (n values).
  void apply_q(std::vector<double>& v) const {
    for (std::size_t step = rank_; step-- > 0;) apply_reflector(step, v.data());
  }
  /// Solves R z = b in place (rank values).
  void solve_r(std::vector<double>& b) const {
    for (std::size_t pos = rank_; pos-- > 0;) {
      double sum = b[pos];
      for (std::size_t col = pos + 1; col < rank_; ++col) sum -= r(pos, col) * b[col];
      b[pos] = sum / rdiag_[pos];
    }
  }
  /// Solves R^T z = b in place (rank values).
  void solve_rt(std::vector<double>& b) const {
    for (std::size_t pos = 0; pos < rank_; ++pos) {
      double sum = b[pos];
      for (std::size_t row = 0; row < pos; ++row) sum -= r(row, pos) * b[row];
      b[pos] = sum / rdiag_[pos];
    }
  }

  /// (R^T R)^-1 in pivoted order, rank x rank, row-major.
  [[nodiscard]] std::vector<double> inverse_cross_product() const {
    const std::size_t m = rank_;
    std::vector<double> inv(m * m, 0.0);  // R^-1, upper triangular, row-major
    for (std::size_t col = 0; col < m; ++col) {
      inv[col * m + col] = 1.0 / rdiag_[col];
      for (std::size_t row = col; row-- > 0;) {
        double sum = 0.0;
        for (std::size_t mid = row + 1; mid <= col; ++mid) sum += r(row, mid) * inv[mid * m + col];
        inv[row * m + col] = -sum / rdiag_[row];
      }
    }
    std::vector<double> g(m * m, 0.0);
    for (std::size_t row = 0; row < m; ++row) {
      for (std::size_t col = row; col < m; ++col) {
        double sum = 0.0;
        for (std::size_t mid = col; mid < m; ++mid) sum += inv[row * m + mid] * inv[col * m + mid];
        g[row * m + col] = sum;
        g[col * m + row] = sum;
      }
    }
    return g;
  }

 private:
  double& at(std::size_t row, std::size_t col) { return a_[col * n_ + row]; }
  [[nodiscard]] double at(std::size_t row, std::size_t col) const { return a_[col * n_ + row]; }
  // R above the diagonal (the diagonal is rdiag_).
  [[nodiscard]] double r(std::size_t row, std::size_t col) const { return at(row, col); }

  [[nodiscard]] double tail_norm(std::size_t col, std::size_t from) const {
    const double* column = a_.data() + col * n_;
    return std::sqrt(dot(column, column, from, n_));
  }

  // Turns column `step` into (alpha, 0, ..., 0) from row `step` down, keeping the reflector's
  // vector in its place, and applies the reflection to the columns on its right, measuring
  // what is left of each below row `step` while it is at hand.
  void reflect(std::size_t step) {
    double* v = a_.data() + step * n_;
    const double alpha = v[step] > 0.0 ? -tail_[step] : tail_[step];
    v[step] -= alpha;
    const double vnorm2 = dot(v, v, step, n_);
    rdiag_[step] = alpha;
    vnorm2_[step] = vnorm2;
    for (std::size_t col = step + 1; col < m_; ++col) {
      apply_reflector(step, a_.data() + col * n_);
      tail_[col] = tail_norm(col, step + 1);
    }
  }

  void apply_reflector(std::size_t step, double* column) const {
    if (!(vnorm2_[step] > 0.0)) return;
    const double* v = a_.data() + step * n_;
    const double scale = 2.0 * dot(v, column, step, n_) / vnorm2_[step];
    for (std::size_t row = step; row < n_; ++row) column[row] -= scale * v[row];
  }

  std::vector<double> a_;
  std::size_t n_;
  std::size_t m_;
  std::vector<std::size_t> perm_;
  std::vector<double> rdiag_;
  std::vector<double> vnorm2_;
  std::vector<double> tail_;  // each column's length below the rows already reduced
  std::size_t rank_ = 0;
};

// The design as given (column-major, the ones first with the constant) and its kept columns.
class Design {
 public:
  Design(const std::vector<double>& xs, std::size_t n, std::size_t k, bool with_constant)
      : n_(n), offset_(with_constant ? 1 : 0), m_(k + offset_), a_(n * m_) {
    for (std::size_t row = 0; row < n; ++row) {
      if (with_constant) a_[row] = 1.0;
      for (std::size_t col = 0; col < k; ++col) a_[(col + offset_) * n + row] = xs[row * k + col];
    }
  }
  [[nodiscard]] std::size_t columns() const noexcept { return m_; }
  [[nodiscard]] const std::vector<double>& values() const noexcept { return a_; }
  [[nodiscard]] const double* column(std::size_t col) const { return a_.data() + col * n_; }

  [[nodiscard]] std::vector<double> raw_norms() const {
    std::vector<double> norms(m_, 0.0);
    for (std::size_t col = 0; col < m_; ++col) {
      double sum = 0.0;
      for (const double* x = column(col); x != column(col) + n_; ++x) sum += *x * *x;
      norms[col] = std::sqrt(sum);
    }
    return norms;
  }

 private:
  std::size_t n_;
  std::size_t offset_;
  std::size_t m_;
  std::vector<double> a_;
};

// The least-squares solution (in pivoted order) and its residuals y - A x, refined.
struct Solution {
  std::vector<double> x;
  std::vector<double> residuals;
};

Solution refined_solution(const Design& design, const PivotedQr& qr,
                          const std::vector<double>& ys) {
  const std::size_t n = ys.size();
  const std::size_t rank = qr.rank();
  Solution s{std::vector<double>(rank, 0.0), std::vector<double>(n, 0.0)};
  std::vector<double> f(n);
  std::vector<double> h(rank);
  double previous_change = std::numeric_limits<double>::infinity();
  // From x = 0 and r = 0 the first pass is the plain QR solution; later passes correct it.
  for (int pass = 0; pass < kMaxRefinements; ++pass) {
    // f = y - r - A x and g = -A^T r, each summed in double-double.
    for (std::size_t row = 0; row < n; ++row) {
      DoubleDouble sum;
      sum.add(ys[row]);
      sum.add(-s.residuals[row]);
      for (std::size_t pos = 0; pos < rank; ++pos)
        sum.add_product(-design.column(qr.column_at(pos))[row], s.x[pos]);
      f[row] = sum.value();
    }
    for (std::size_t pos = 0; pos < rank; ++pos) {
      DoubleDouble sum;
      const double* column = design.column(qr.column_at(pos));
      for (std::size_t row = 0; row < n; ++row) sum.add_product(-column[row], s.residuals[row]);
      h[pos] = sum.value();
    }
    // With A = Q [R; 0]: Q^T dr = [h; d2] where R^T h = g, and R dx = d1 - h.
    qr.solve_rt(h);
    qr.apply_qt(f);
    std::vector<double> dx(rank);
    for (std::size_t pos = 0; pos < rank; ++pos) dx[pos] = f[pos] - h[pos];
    qr.solve_r(dx);
    for (std::size_t pos = 0; pos < rank; ++pos) f[pos] = h[pos];
    qr.apply_q(f);
    double change = 0.0;
    for (std::size_t pos = 0; pos < rank; ++pos) {
      s.x[pos] += dx[pos];
      change = std::max(change, std::fabs(dx[pos]) / std::max(std::fabs(s.x[pos]), 1e-300));
    }
    for (std::size_t row = 0; row < n; ++row) s.residuals[row] += f[row];
    // Stop once a correction moves only the last bits, or stops shrinking.
    if (pass > 0 && (!(change > 1e-15) || !(change < 0.5 * previous_change))) break;
    if (pass > 0) previous_change = change;
  }
  // The residuals of the final solution, computed directly.
  for (std::size_t row = 0; row < n; ++row) {
    DoubleDouble sum;
    sum.add(ys[row]);
    for (std::size_t pos = 0; pos < rank; ++pos)
      sum.add_product(-design.column(qr.column_at(pos))[row], s.x[pos]);
    s.residuals[row] = sum.value();
  }
  return s;
}

}  // namespace

ArgResult<LeastSquaresFit> least_squares(const std::vector<double>& ys,
                                         const std::vector<double>& xs, std::size_t k,
                                         bool with_constant) {
  const std::size_t n = ys.size();
  if (n == 0 || k == 0 || xs.size() != n * k) return std::unexpected(CellError::Value);
  const double count = static_cast<double>(n);

  const Design design(xs, n, k, with_constant);
  std::vector<double> raw_norms = design.raw_norms();
  // Regressors so large that their squares overflow leave no lengths to compare.
  for (double norm : raw_norms)
    if (!std::isfinite(norm)) return std::unexpected(CellError(CellError::Num));
  const PivotedQr qr(design.values(), n, design.columns(), std::move(raw_norms), with_constant);
  const std::size_t rank = qr.rank();
  const Solution solution = refined_solution(design, qr, ys);
  const std::size_t offset = with_constant ? 1 : 0;

  LeastSquaresFit fit;
  fit.has_intercept = with_constant;
  fit.coefficients.assign(k, 0.0);
  for (std::size_t pos = 0; pos < rank; ++pos) {
    const std::size_t col = qr.column_at(pos);
    if (with_constant && col == 0) {
      fit.intercept = solution.x[pos];
    } else {
      fit.coefficients[col - offset] = solution.x[pos];
    }
  }

  double y_mean = 0.0;
  if (with_constant) {
    double sum = -0.0;
    for (double y : ys) sum += y;
    y_mean = sum / count;
  }
  double ss_resid = 0.0;
  double ss_tot = 0.0;
  for (std::size_t row = 0; row < n; ++row) {
    ss_resid += solution.residuals[row] * solution.residuals[row];
    ss_tot += (ys[row] - y_mean) * (ys[row] - y_mean);
  }
  const double ss_reg = ss_tot - ss_resid;
  const double kept = static_cast<double>(rank - std::min(rank, offset));
  const double df = count - static_cast<double>(rank);
  const double variance = df > 0.0 ? ss_resid / df : nan();

  // Standard errors from the diagonal of (A^T A)^-1 = P (R^T R)^-1 P^T.
  const std::vector<double> g = qr.inverse_cross_product();
  fit.coefficient_se.assign(k, 0.0);
  for (std::size_t pos = 0; pos < rank; ++pos) {
    const double se = std::sqrt(g[pos * rank + pos] * variance);
    const std::size_t col = qr.column_at(pos);
    if (with_constant && col == 0) {
      fit.intercept_se = se;
    } else {
      fit.coefficient_se[col - offset] = se;
    }
  }
  fit.df = df;
  fit.ss_reg = ss_reg;
  fit.ss_resid = ss_resid;
  fit.r2 = ss_tot == 0.0 ? nan() : ss_reg / ss_tot;
  fit.se_y = df > 0.0 ? std::sqrt(ss_resid / df) : nan();
  fit.f = (df > 0.0 && kept > 0.0 && variance > 0.0) ? (ss_reg / kept) / variance : nan();
  return fit;
}

}  // namespace tabulon::functions::stat
