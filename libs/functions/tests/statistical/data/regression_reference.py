#!/usr/bin/env python3
"""Writes regression_reference.inc: linear least-squares reference problems with their
coefficients, for the LINEST accuracy tests.

Norris, Pontius, Longley and Wampler 1-5 are the linear-regression datasets of the NIST
Statistical Reference Datasets (StRD, https://www.itl.nist.gov/div898/strd/lls/lls.shtml).
Their data are written out below (Wampler 1-5 by their defining polynomials and noise
pattern); the script refits each one in 60-digit arithmetic (mpmath) and stops unless the fit
agrees with the certified values NIST publishes (listed below) to 12 significant digits, so a
mistyped observation cannot pass unnoticed. The .inc file carries the certified values.

"Ill-conditioned polynomial" is NOT a NIST dataset: it is our own degree-10 polynomial problem
in the spirit of NIST's Filip (whose 82 observations are not reproduced here). Its reference
coefficients are the exact least-squares solution of the data below, computed here at 60
digits.

Run: python3 regression_reference.py > regression_reference.inc
"""
import mpmath as mp

mp.mp.dps = 60

NORRIS = [  # (y, x)
    (0.1, 0.2), (338.8, 337.4), (118.1, 118.2), (888.0, 884.6), (9.2, 10.1), (228.1, 226.5),
    (668.5, 666.3), (998.5, 996.3), (449.1, 448.6), (778.9, 777.0), (559.2, 558.2), (0.3, 0.4),
    (0.1, 0.6), (778.1, 775.5), (668.8, 666.9), (339.3, 338.0), (448.9, 447.5), (10.8, 11.6),
    (557.7, 556.0), (228.3, 228.1), (998.0, 995.8), (888.8, 887.6), (119.6, 120.2), (0.3, 0.3),
    (0.6, 0.3), (557.6, 556.8), (339.3, 339.1), (888.0, 887.2), (998.5, 999.0), (778.9, 779.0),
    (10.2, 11.1), (117.6, 118.3), (228.9, 229.2), (668.4, 669.1), (449.2, 448.9), (0.2, 0.5),
]

PONTIUS_Y = [
    "0.11019", "0.21956", "0.32949", "0.43899", "0.54803", "0.65694", "0.76562", "0.87487",
    "0.98292", "1.09146", "1.20001", "1.30822", "1.41599", "1.52399", "1.63194", "1.73947",
    "1.84646", "1.95392", "2.06128", "2.16844",
    "0.11052", "0.22018", "0.32939", "0.43886", "0.54798", "0.65739", "0.76596", "0.87474",
    "0.98300", "1.09150", "1.20004", "1.30818", "1.41613", "1.52408", "1.63159", "1.73965",
    "1.84696", "1.95445", "2.06177", "2.16829",
]
PONTIUS_X = [150000 * (i % 20 + 1) for i in range(40)]

LONGLEY = [  # y, GNP deflator, GNP, unemployed, armed forces, population, year
    (60323, "83.0", 234289, 2356, 1590, 107608, 1947),
    (61122, "88.5", 259426, 2325, 1456, 108632, 1948),
    (60171, "88.2", 258054, 3682, 1616, 109773, 1949),
    (61187, "89.5", 284599, 3351, 1650, 110929, 1950),
    (63221, "96.2", 328975, 2099, 3099, 112075, 1951),
    (63639, "98.1", 346999, 1932, 3594, 113270, 1952),
    (64989, "99.0", 365385, 1870, 3547, 115094, 1953),
    (63761, "100.0", 363112, 3578, 3350, 116219, 1954),
    (66019, "101.2", 397469, 2904, 3048, 117388, 1955),
    (67857, "104.6", 419180, 2822, 2857, 118734, 1956),
    (68169, "108.4", 442769, 2936, 2798, 120445, 1957),
    (66513, "110.8", 444546, 4681, 2637, 121950, 1958),
    (68655, "112.6", 482704, 3813, 2552, 123366, 1959),
    (69564, "114.2", 502601, 3931, 2514, 125368, 1960),
    (69331, "115.7", 518173, 4806, 2572, 127852, 1961),
    (70551, "116.9", 554894, 4007, 2827, 130081, 1962),
]

# Wampler 1-5: x = 0..20. Wampler1: y = 1 + x + ... + x^5; Wampler2: y = sum of (x/10)^k;
# Wampler3-5: Wampler1 plus the noise pattern below times 1, 100 and 10000.
WAMPLER_NOISE = [759, -2048, 2048, -2048, 2523, -2048, 2048, -2048, 1838, -2048, 2048,
                 -2048, 1838, -2048, 2048, -2048, 2523, -2048, 2048, -2048, 759]


def wampler(which):
    xs = list(range(21))
    if which == 2:
        ys = [sum(mp.mpf(x) ** k / mp.mpf(10) ** k for k in range(6)) for x in xs]
    else:
        scale = {1: 0, 3: 1, 4: 100, 5: 10000}[which]
        ys = [sum(mp.mpf(x) ** k for k in range(6)) + scale * WAMPLER_NOISE[x] for x in xs]
    return ys, [[mp.mpf(x) ** k for k in range(1, 6)] for x in xs]


# Certified values (intercept first, then the slopes in regressor order; residual standard
# deviation; R squared), as published with each dataset.
CERTIFIED = {
    "Norris": (["-0.262323073774029", "1.00211681802045"], "0.884796396144373",
               "0.999993745883712"),
    "Pontius": (["0.673565789473684E-03", "0.732059160401003E-06", "-0.316081871345029E-14"],
                "0.205177424076185E-03", "0.999999900178537"),
    "Longley": (["-3482258.63459582", "15.0618722713733", "-0.358191792925910E-01",
                 "-2.02022980381683", "-1.03322686717359", "-0.511041056535807E-01",
                 "1829.15146461355"], "304.854073561965", "0.995479004577296"),
    "Wampler1": (["1"] * 6, "0", "1"),
    "Wampler2": (["1", "0.1", "0.01", "0.001", "0.0001", "0.00001"], "0", "1"),
    "Wampler3": (["1"] * 6, "2360.14502379268", "0.999995559025820"),
    "Wampler4": (["1"] * 6, "236014.502379268", "0.957478440825662"),
    "Wampler5": (["1"] * 6, "23601450.2379268", "0.224668921574940E-02"),
}


def fit(ys, rows):
    """Exact least squares with an intercept: coefficients (intercept first), residual
    standard deviation and R squared."""
    n, k = len(ys), len(rows[0])
    X = mp.matrix([[1] + list(r) for r in rows])
    y = mp.matrix(ys)
    beta = mp.lu_solve(X.T * X, X.T * y)
    resid = y - X * beta
    ss_res = sum(r ** 2 for r in resid)
    ybar = sum(ys) / n
    ss_tot = sum((v - ybar) ** 2 for v in ys)
    return [beta[i] for i in range(k + 1)], mp.sqrt(ss_res / (n - k - 1)), 1 - ss_res / ss_tot


def check(name, got):
    coefs, sd, r2 = got
    want_coefs, want_sd, want_r2 = CERTIFIED[name]
    for g, w in zip(coefs + [sd, r2], want_coefs + [want_sd, want_r2]):
        w = mp.mpf(w)
        scale = abs(w) if w != 0 else 1
        if abs(g - w) > mp.mpf("1e-12") * scale:
            raise SystemExit(f"{name}: {mp.nstr(g, 20)} differs from certified {w}")


def datasets():
    out = []
    out.append(("Norris", [mp.mpf(str(y)) for y, _ in NORRIS],
                [[mp.mpf(str(x))] for _, x in NORRIS]))
    out.append(("Pontius", [mp.mpf(y) for y in PONTIUS_Y],
                [[mp.mpf(x), mp.mpf(x) ** 2] for x in PONTIUS_X]))
    out.append(("Longley", [mp.mpf(r[0]) for r in LONGLEY],
                [[mp.mpf(v) for v in r[1:]] for r in LONGLEY]))
    for which in range(1, 6):
        ys, rows = wampler(which)
        out.append((f"Wampler{which}", ys, rows))
    return out


def ill_conditioned():
    # x from -8.8 to -3.1 in 82 steps; y a smooth bump with a deterministic wobble, rounded
    # to 7 digits, fitted by a degree-10 polynomial.
    xs = [mp.mpf(-8.8) + mp.mpf(57) * i / (81 * 10) for i in range(82)]
    # Every value is rounded to a double first, so the fit below is of exactly the numbers
    # the test passes.
    xs = [mp.mpf(float(mp.nstr(x, 7))) for x in xs]
    ys = [mp.mpf(float(mp.nstr(0.9 - 0.05 * mp.cos(x) + 0.001 * mp.sin(7 * x), 7))) for x in xs]
    return ys, [[mp.mpf(float(x ** k)) for k in range(1, 11)] for x in xs]


def cxx(x):
    return mp.nstr(x, 17, strip_zeros=False, min_fixed=-mp.inf, max_fixed=mp.inf) \
        if x != 0 else "0.0"


def emit(name, ys, rows, coefs, sd, r2, certified):
    k = len(rows[0])
    print(f"// {name}: {len(ys)} observations, {k} regressor(s).")
    print(f"{{\"{name}\", {len(ys)}, {k}, {'true' if certified else 'false'},")
    print("  {" + ", ".join(cxx(mp.mpf(v)) for v in ys) + "},")
    print("  {" + ", ".join(cxx(mp.mpf(v)) for r in rows for v in r) + "},")
    print("  {" + ", ".join(mp.nstr(c, 20) for c in coefs) + "},")
    print(f"  {mp.nstr(sd, 20)}, {mp.nstr(r2, 20)}}},")


def main():
    print("// Generated by regression_reference.py; do not edit.")
    print("// Norris, Pontius, Longley, Wampler1-5: NIST Statistical Reference Datasets (StRD),")
    print("// linear least squares, with NIST's certified values. IllConditionedPolynomial is our")
    print("// own problem, not NIST's; its values are its exact least-squares fit (mpmath, 60 digits).")
    print("// Row: name, n, k, certified, y, x (n rows of k), coefficients (intercept first),")
    print("// residual standard deviation, R squared.")
    for name, ys, rows in datasets():
        got = fit(ys, rows)
        check(name, got)
        want_coefs, want_sd, want_r2 = CERTIFIED[name]
        emit(name, ys, rows, [mp.mpf(c) for c in want_coefs], mp.mpf(want_sd),
             mp.mpf(want_r2), True)
    ys, rows = ill_conditioned()
    coefs, sd, r2 = fit(ys, rows)
    emit("IllConditionedPolynomial", ys, rows, coefs, sd, r2, False)


main()
