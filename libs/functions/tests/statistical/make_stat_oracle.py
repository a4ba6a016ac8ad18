#!/usr/bin/env python3
"""Writes stat_oracle.inc: reference values of the special functions and the statistical
distributions, computed with mpmath at 50 digits from the exact double inputs.

Run from this directory:  python3 make_stat_oracle.py > stat_oracle.inc
Needs python3-mpmath (Debian). The table is checked in, so the build needs no Python.
Each row: {"name", {args...}, expected, relative error budget}; a lower-case name is an
internal routine, an upper-case one a worksheet function called with numbers (flags as 1 or 0).
"""
import mpmath as mp

mp.mp.dps = 50
F = mp.mpf  # float -> exact binary value


def norm_cdf(z):
    return mp.ncdf(F(z))


def norm_inv(p):
    # enough digits that 1 - 2p keeps p's own digits down to 1e-308
    with mp.workdps(700):
        x = -mp.sqrt(2) * mp.erfinv(1 - 2 * F(p))
    return +x


def reg_lower(a, x):
    return mp.gammainc(F(a), 0, F(x), regularized=True)


def reg_upper(a, x):
    return mp.gammainc(F(a), F(x), mp.inf, regularized=True)


def ibeta(x, a, b):
    return mp.betainc(F(a), F(b), 0, F(x), regularized=True)


def reg_lower_by_series(a, x):
    # P(a, x) = x^a e^-x / Gamma(a + 1) * sum x^n / ((a + 1) ... (a + n)), summed directly for
    # shapes where the hypergeometric routines give up
    a, x = F(a), F(x)
    term, total, n = mp.mpf(1), mp.mpf(1), 0
    while term > total * mp.mpf(10) ** -45:
        n += 1
        term *= x / (a + n)
        total += term
    return mp.exp(a * mp.log(x) - x - mp.loggamma(a + 1)) * total


def ibeta_integer(x, a, b):
    # I_x(a, b) for whole a, b is P(at least a successes in a + b - 1 trials); the terms by
    # their ratio, as hypergeometric series at these sizes converge too slowly
    n, x = a + b - 1, F(x)
    term = mp.binomial(n, a) * x ** a * (1 - x) ** (n - a)
    total = term
    for j in range(a, n):
        term *= mp.mpf(n - j) / (j + 1) * x / (1 - x)
        total += term
    return total


def t_tail(x, nu):
    # probability beyond |x| on one side
    x, nu = F(x), F(nu)
    return ibeta_exact(nu / (nu + x * x), nu / 2, F(0.5)) / 2


def ibeta_exact(x, a, b):
    return mp.betainc(a, b, 0, x, regularized=True)


def chisq_pdf(x, k):
    x, k = F(x), F(k)
    return mp.exp((k / 2 - 1) * mp.log(x) - x / 2 - (k / 2) * mp.log(2) - mp.loggamma(k / 2))


def f_cdf(x, m, n):
    x, m, n = F(x), F(m), F(n)
    return ibeta_exact(m * x / (m * x + n), m / 2, n / 2)


def f_pdf(x, m, n):
    x, m, n = F(x), F(m), F(n)
    return mp.exp((m / 2) * mp.log(m / n) + (m / 2 - 1) * mp.log(x)
                  - ((m + n) / 2) * mp.log(1 + m * x / n) - mp.log(mp.beta(m / 2, n / 2)))


def t_pdf(x, nu):
    x, nu = F(x), F(nu)
    return mp.gamma((nu + 1) / 2) / (mp.sqrt(mp.pi * nu) * mp.gamma(nu / 2)) * (1 + x * x / nu) ** (-(nu + 1) / 2)


def binom_pmf(k, n, p):
    k, n, p = int(k), int(n), F(p)
    return mp.binomial(n, k) * p ** k * (1 - p) ** (n - k)


def binom_cdf(k, n, p):
    return mp.fsum(binom_pmf(i, n, p) for i in range(0, int(k) + 1))


def poisson_pmf(k, lam):
    lam = F(lam)
    return mp.exp(-lam) * lam ** int(k) / mp.factorial(int(k))


def hyp_pmf(k, n, K, N):
    return mp.binomial(K, k) * mp.binomial(N - K, n - k) / mp.binomial(N, n)


def negbinom_pmf(f, s, p):
    p = F(p)
    return mp.binomial(f + s - 1, s - 1) * p ** s * (1 - p) ** f


rows = []


def add(name, args, value, budget=1e-12):
    # budget: the relative error allowed; looser only where a row says why
    rows.append((name, args, value, budget))


# --- special functions
for x in [0.1, 0.5, 1.5, 2.5, 3.7, 10.3, 14.5, 25.0, 100.5, 1000.0, 1e5, -0.5, -2.3, -7.9, 171.5]:
    add("ln_gamma", [x], mp.log(abs(mp.gamma(F(x)))))
for x in [0.3, 4.5, -1.5, -0.2, 20.5, 100.1, 170.5, 171.6, 30.0]:
    add("gamma_fn", [x], mp.gamma(F(x)))
for a, b in [(0.5, 0.5), (2.5, 3.5), (1e-3, 4.0), (30.0, 70.0), (200.5, 10.25)]:
    add("ln_beta", [a, b], mp.log(mp.beta(F(a), F(b))))
for a, x in [(0.5, 0.1), (0.5, 2.0), (1.0, 0.5), (2.5, 1.0), (2.5, 10.0), (10.0, 3.0), (10.0, 30.0),
             (100.0, 90.0), (100.0, 120.0), (0.1, 5.0), (50.0, 0.5), (3.0, 3.9), (1000.0, 1100.0), (7.5, 60.0)]:
    add("gamma_inc_lower", [a, x], reg_lower(a, x))
    add("gamma_inc_upper", [a, x], reg_upper(a, x))
for x, a, b in [(0.1, 2.0, 3.0), (0.5, 0.5, 0.5), (0.9, 5.0, 1.5), (0.3, 50.0, 60.0), (0.99, 0.2, 10.0),
                (0.001, 3.0, 4.0), (0.7, 200.0, 100.0), (0.5, 1000.0, 1000.0), (0.02, 0.5, 0.5), (0.999, 8.0, 2.0)]:
    add("beta_inc", [x, a, b], ibeta(x, a, b))
for x in [-3.0, -1.0, -0.6, -0.3, 1e-10, 0.1, 0.49, 0.5, 1.0, 2.0, 4.0, 5.9]:
    add("erf", [x], mp.erf(F(x)))
for x in [-3.0, -0.6, -0.3, 0.1, 0.49, 0.5, 1.0, 2.0, 4.0, 6.0, 10.0, 26.0]:
    add("erfc", [x], mp.erfc(F(x)))
for z in [-38.0, -10.0, -3.0, -1.0, -1e-3, 0.5, 2.0, 8.0]:
    add("norm_s_cdf", [z], norm_cdf(z))
for p in [1e-300, 1e-20, 1e-5, 0.02, 0.0243, 0.3, 0.4999, 0.7, 0.975, 0.99999, 1 - 1e-12]:
    add("norm_s_inv", [p], norm_inv(p))

# --- continuous distributions
for x, m, s in [(1.5, 0.5, 2.0), (-3.0, 1.0, 0.5), (42.0, 40.0, 3.0)]:
    add("NORM.DIST", [x, m, s, 1], norm_cdf((F(x) - F(m)) / F(s)))
    add("NORM.DIST", [x, m, s, 0], mp.npdf(F(x), F(m), F(s)))
for x, m, s in [(2.0, 0.5, 1.2), (0.1, -1.0, 0.3)]:
    z = (mp.log(F(x)) - F(m)) / F(s)
    add("LOGNORM.DIST", [x, m, s, 1], mp.ncdf(z))
    add("LOGNORM.DIST", [x, m, s, 0], mp.npdf(z) / (F(x) * F(s)))
for x, nu in [(1.3, 5.0), (-2.5, 3.0), (0.2, 30.0), (12.0, 2.0)]:
    tail = t_tail(x, nu)
    add("T.DIST", [x, nu, 1], tail if x < 0 else 1 - tail)
    add("T.DIST", [x, nu, 0], t_pdf(x, nu))
    add("T.DIST.RT", [x, nu], 1 - tail if x < 0 else tail)
    if x >= 0:
        add("T.DIST.2T", [x, nu], 2 * tail)
for x, k in [(3.0, 4.0), (0.5, 1.0), (40.0, 12.0), (150.0, 100.0)]:
    add("CHISQ.DIST", [x, k, 1], reg_lower(k / 2, x / 2))
    add("CHISQ.DIST", [x, k, 0], chisq_pdf(x, k))
    add("CHISQ.DIST.RT", [x, k], reg_upper(k / 2, x / 2))
for x, m, n in [(1.5, 3.0, 7.0), (0.2, 10.0, 4.0), (8.0, 1.0, 20.0)]:
    add("F.DIST", [x, m, n, 1], f_cdf(x, m, n))
    add("F.DIST", [x, m, n, 0], f_pdf(x, m, n))
    add("F.DIST.RT", [x, m, n], 1 - f_cdf(x, m, n))
for x, a, b, lo, hi in [(0.3, 2.0, 3.0, 0.0, 1.0), (3.5, 0.7, 1.8, 2.0, 6.0)]:
    z = (F(x) - F(lo)) / (F(hi) - F(lo))
    add("BETA.DIST", [x, a, b, 1, lo, hi], ibeta_exact(z, F(a), F(b)))
    add("BETA.DIST", [x, a, b, 0, lo, hi],
        z ** (F(a) - 1) * (1 - z) ** (F(b) - 1) / mp.beta(F(a), F(b)) / (F(hi) - F(lo)))
for x, a, b in [(2.0, 3.0, 1.5), (0.4, 0.8, 2.0), (120.0, 100.0, 1.0)]:
    add("GAMMA.DIST", [x, a, b, 1], reg_lower(a, F(x) / F(b)))
    add("GAMMA.DIST", [x, a, b, 0], F(x) ** (F(a) - 1) * mp.exp(-F(x) / F(b)) / (F(b) ** F(a) * mp.gamma(F(a))))
for x, lam in [(0.5, 2.0), (1e-9, 3.0)]:
    add("EXPON.DIST", [x, lam, 1], -mp.expm1(-F(lam) * F(x)))
    add("EXPON.DIST", [x, lam, 0], F(lam) * mp.exp(-F(lam) * F(x)))
for x, a, b in [(1.5, 2.0, 3.0), (0.01, 0.5, 1.0)]:
    t = (F(x) / F(b)) ** F(a)
    add("WEIBULL.DIST", [x, a, b, 1], -mp.expm1(-t))
    add("WEIBULL.DIST", [x, a, b, 0], F(a) / F(b) ** F(a) * F(x) ** (F(a) - 1) * mp.exp(-t))
for x in [0.25, -0.9, 1e-8]:
    add("FISHER", [x], mp.atanh(F(x)))
for x in [0.5, -2.0]:
    add("FISHERINV", [x], mp.tanh(F(x)))
add("PHI", [0.75], mp.npdf(F(0.75)))
add("GAUSS", [1.2], mp.ncdf(F(1.2)) - mp.mpf(1) / 2)
add("GAUSS", [0.01], mp.ncdf(F(0.01)) - mp.mpf(1) / 2)

# --- discrete distributions
for k, n, p in [(3, 10, 0.35), (0, 25, 0.02), (48, 100, 0.5), (7, 9, 0.9)]:
    add("BINOM.DIST", [k, n, p, 0], binom_pmf(k, n, p))
    add("BINOM.DIST", [k, n, p, 1], binom_cdf(k, n, p))
add("BINOM.DIST", [9990, 20000, 0.5, 1], binom_cdf(9990, 20000, 0.5))
add("BINOM.DIST.RANGE", [60, 0.3, 15, 20], mp.fsum(binom_pmf(i, 60, 0.3) for i in range(15, 21)))
for k, lam in [(0, 2.5), (4, 2.5), (30, 20.0)]:
    add("POISSON.DIST", [k, lam, 0], poisson_pmf(k, lam))
    add("POISSON.DIST", [k, lam, 1], mp.fsum(poisson_pmf(i, lam) for i in range(0, k + 1)))
add("POISSON.DIST", [2100, 2000.0, 1], reg_upper(2101, 2000))
for f, s, p in [(3, 2, 0.4), (10, 5, 0.7)]:
    add("NEGBINOM.DIST", [f, s, p, 0], negbinom_pmf(f, s, p))
    add("NEGBINOM.DIST", [f, s, p, 1], mp.fsum(negbinom_pmf(i, s, p) for i in range(0, f + 1)))
for k, n, K, N in [(2, 6, 8, 20), (1, 4, 5, 10), (30, 80, 150, 400)]:
    add("HYPGEOM.DIST", [k, n, K, N, 0], hyp_pmf(k, n, K, N))
    lo = max(0, n - N + K)
    add("HYPGEOM.DIST", [k, n, K, N, 1], mp.fsum(hyp_pmf(i, n, K, N) for i in range(lo, k + 1)))

# --- large parameters, where prefactors written as sums of large logarithms lose digits
add("gamma_inc_upper", [1e5, 1e5 + 300.0], reg_upper(1e5, 1e5 + 300.0))
add("gamma_inc_lower", [2.5e4, 2.4e4], reg_lower(2.5e4, 2.4e4))
add("beta_inc", [0.5, 5e4, 5.01e4], ibeta_integer(0.5, 50000, 50100))
add("beta_inc", [0.999, 0.5, 3e4], ibeta(0.999, 0.5, 3e4))
add("BINOM.DIST", [5030, 10000, 0.5, 0], binom_pmf(5030, 10000, 0.5))
add("BINOM.DIST", [120, 9000, 0.013, 1], binom_cdf(120, 9000, 0.013))
add("POISSON.DIST", [950, 1000.0, 0], poisson_pmf(950, 1000.0))
add("POISSON.DIST", [980, 1000.0, 1], mp.fsum(poisson_pmf(i, 1000.0) for i in range(0, 981)))
add("NEGBINOM.DIST", [2000, 1500, 0.43, 0], negbinom_pmf(2000, 1500, 0.43))
add("HYPGEOM.DIST", [510, 1000, 50000, 100000, 0], hyp_pmf(510, 1000, 50000, 100000))
add("CHISQ.DIST.RT", [5200.0, 5000.0], reg_upper(2500, 2600))
add("gamma_inc_lower", [1e8, 1e8 - 3000.0], reg_lower_by_series(1e8, 1e8 - 3000.0))
add("CHISQ.DIST", [1e9, 1e9, 1], reg_lower_by_series(5e8, 5e8))
# degrees of freedom so large that nu / (nu + x^2) rounds to 1: the t tail is the normal one
# (the next term is below 1e-17), and the F(2, n) upper tail is (1 + 2x/n)^(-n/2)
add("T.DIST.RT", [1.96, 1e17], norm_cdf(-1.96))
# many degrees of freedom on both sides of the switch to the expansion about the normal tail
for x, nu in [(2.5, 1e4), (2.5, 1e6), (1.0, 600.0), (0.3, 1e5), (5.0, 1e6), (12.0, 3e5)]:
    add("T.DIST.RT", [x, nu], t_tail(x, nu))
# one shape millions of times the other: many trials with a small success probability, and F
# with a huge denominator (its upper tail by quadrature of the density)
for n in [10 ** 7, 10 ** 9, 10 ** 12]:
    add("BINOM.DIST", [10, float(n), 10.0 / n, 1], binom_cdf(10, n, 10.0 / n))


def f_upper_by_quadrature(x, m, n, points):
    def density(t):
        return mp.exp(ln_f_pdf(t, m, n))
    return mp.quad(density, [F(x)] + [F(p) for p in points] + [mp.inf])


def ln_f_pdf(t, m, n):
    m, n = F(m), F(n)
    return ((m / 2) * mp.log(m / n) + (m / 2 - 1) * mp.log(t) - ((m + n) / 2) * mp.log1p(m * t / n)
            - (mp.loggamma(m / 2) + mp.loggamma(n / 2) - mp.loggamma((m + n) / 2)))


add("F.DIST.RT", [3.0, 5.0, 1e8], f_upper_by_quadrature(3.0, 5.0, 1e8, [4, 6, 10, 30]))
# a shape 5e5, short of a million times the other and the point: the continued fraction
# loses about 3e-17 times the shape
add("F.DIST.RT", [1.5, 30.0, 1e6], f_upper_by_quadrature(1.5, 30.0, 1e6, [2, 3, 5, 10]), 2e-11)

# near the switch, far out in the tail, neither side reaches 1e-12 (about 2e-14 |x|^3.2)
for x, nu in [(5.0, 8e4), (12.0, 2e6)]:
    add("T.DIST.RT", [x, nu], t_tail(x, nu), 1e-11)
add("T.INV", [0.975, 1e300], norm_inv(0.975))
add("F.DIST.RT", [1.0, 2.0, 9e9], (1 + 2 / F(9e9)) ** (-F(9e9) / 2))
add("F.DIST", [1.0, 2.0, 9e9, 1], 1 - (1 + 2 / F(9e9)) ** (-F(9e9) / 2))
add("GAMMA.DIST", [1010.0, 1000.0, 1.0, 0], mp.exp((F(999)) * mp.log(1010) - 1010 - mp.loggamma(1000)))
add("CHISQ.DIST", [5100.0, 5000.0, 0], chisq_pdf(5100.0, 5000.0))
add("F.DIST", [1.05, 1000.0, 2000.0, 0], f_pdf(1.05, 1000.0, 2000.0))
add("T.DIST", [0.5, 5000.0, 0], t_pdf(0.5, 5000.0))
add("BETA.DIST", [0.5, 300.0, 280.0, 0, 0.0, 1.0], F(0.5) ** 299 * F(0.5) ** 279 / mp.beta(300, 280))

# --- quantiles: the exact quantile of the exact double probability
def root(f, x0):
    # f is monotone: widen a bracket around x0 by doubling, then bisect far past double precision
    lo, hi = F(0), F(x0)
    while f(hi) * f(lo) > 0:
        lo, hi = hi, hi * 2
    f_lo = f(lo)
    for _ in range(200):
        mid = (lo + hi) / 2
        if f(mid) * f_lo > 0:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


for p, m, s in [(0.2, 3.0, 2.0), (0.999, -1.0, 0.25)]:
    add("NORM.INV", [p, m, s], F(m) + F(s) * norm_inv(p))
    add("LOGNORM.INV", [p, m, s], mp.exp(F(m) + F(s) * norm_inv(p)))
for p, nu in [(0.05, 4.0), (0.9, 12.0), (0.3, 1.0)]:
    q = min(F(p), 1 - F(p))
    t = root(lambda x: t_tail(x, nu) - q, 1.0)
    add("T.INV", [p, nu], -t if p < 0.5 else t)
    add("T.INV.2T", [p, nu], root(lambda x: 2 * t_tail(x, nu) - F(p), 1.0))
for p, k in [(0.05, 3.0), (0.5, 1.0), (0.975, 40.0)]:
    add("CHISQ.INV", [p, k], root(lambda x: reg_lower(k / 2, x / 2) - F(p), k))
    add("CHISQ.INV.RT", [p, k], root(lambda x: reg_upper(k / 2, x / 2) - F(p), k))
for p, m, n in [(0.1, 4.0, 9.0), (0.95, 2.0, 30.0)]:
    add("F.INV", [p, m, n], root(lambda x: f_cdf(x, m, n) - F(p), 1.0))
    add("F.INV.RT", [p, m, n], root(lambda x: 1 - f_cdf(x, m, n) - F(p), 1.0))
for p, a, b in [(0.25, 2.0, 5.0), (0.8, 0.5, 0.5)]:
    add("BETA.INV", [p, a, b], root(lambda x: ibeta_exact(x, F(a), F(b)) - F(p), 0.5))
for p, a, b in [(0.3, 2.0, 3.0), (0.99, 0.5, 1.0)]:
    add("GAMMA.INV", [p, a, b], root(lambda x: reg_lower(a, x / b) - F(p), a * b))


def cpp_double(v):
    r = repr(float(v))
    return r if ("e" in r or "." in r or "inf" in r or "nan" in r) else r + ".0"


print("// Generated by make_stat_oracle.py (mpmath, 50 digits); do not edit.")
for name, args, value, budget in rows:
    print('{"%s", {%s}, %s, %g},' % (name, ", ".join(cpp_double(a) for a in args), cpp_double(value),
                                     budget))
