#!/usr/bin/python3
"""Writes analysis_oracles.json: random data sets with the numbers their regression,
descriptive statistics and single-factor Anova reports must show, computed with numpy and
scipy. Run with the system python3 (it has numpy and scipy):

    /usr/bin/python3 gen_analysis_oracles.py
"""
import json
import os

import numpy as np
from scipy import stats

rng = np.random.default_rng(20261220)
HERE = os.path.dirname(os.path.abspath(__file__))


def t_upper(p, df):
    """The t quantile with upper tail p. The library's own quantile can be off by about 1e-9
    relative at a few degrees of freedom, while its tail is accurate: Newton steps on the tail
    polish it to the last digits."""
    x = stats.t.isf(p, df)
    for _ in range(3):
        x += (stats.t.sf(x, df) - p) / stats.t.pdf(x, df)
    return x


def rounded(values):
    return [float(round(v, 4)) for v in values]


def regression_case(n, k, constant_zero):
    x = [rounded(rng.normal(10 * (j + 1), 3 + j, n)) for j in range(k)]
    beta = rng.normal(0, 2, k)
    y = (0 if constant_zero else 5.0) + sum(beta[j] * np.array(x[j]) for j in range(k))
    y = rounded(y + rng.normal(0, 4, n))
    X = np.column_stack(x)
    if not constant_zero:
        X = np.column_stack([np.ones(n), X])
    coef, _, _, _ = np.linalg.lstsq(X, np.array(y), rcond=None)
    fitted = X @ coef
    resid = np.array(y) - fitted
    sse = float(resid @ resid)
    m = 0.0 if constant_zero else float(np.mean(y))
    ssr = float(np.sum((fitted - m) ** 2))
    df_res = n - k if constant_zero else n - k - 1
    df_tot = n if constant_zero else n - 1
    mse = sse / df_res
    cov = mse * np.linalg.inv(X.T @ X)
    se = np.sqrt(np.diag(cov))
    t = coef / se
    p = 2 * stats.t.sf(np.abs(t), df_res)
    t95 = t_upper(0.025, df_res)
    f = (ssr / k) / mse
    if constant_zero:  # the report's coefficient rows start with the forced intercept
        coef, se, t, p = (np.concatenate([[np.nan], a]) for a in (coef, se, t, p))
        coef[0] = 0.0
    sst = ssr + sse
    return {
        "y": y, "x": x, "constantZero": constant_zero,
        "expect": {
            "rSquare": ssr / sst,
            "adjustedRSquare": 1 - (sse / df_res) / (sst / df_tot),
            "standardError": float(np.sqrt(mse)),
            "ssr": ssr, "sse": sse, "f": float(f),
            "significanceF": float(stats.f.sf(f, k, df_res)),
            "coefficients": [float(v) for v in coef],
            "standardErrors": [None if np.isnan(v) else float(v) for v in se],
            "t": [None if np.isnan(v) else float(v) for v in t],
            "p": [None if np.isnan(v) else float(v) for v in p],
            "lower95": [None if np.isnan(s) else float(c - t95 * s) for c, s in zip(coef, se)],
            "predicted": [float(v) for v in fitted],
        },
    }


def descriptive_case(n):
    values = rounded(rng.gamma(2.0, 3.0, n) - 4)
    d = stats.describe(values, bias=False)
    sd = float(np.sqrt(d.variance))
    return {
        "values": values,
        "expect": {
            "mean": float(d.mean), "standardError": sd / np.sqrt(n), "median": float(np.median(values)),
            "standardDeviation": sd, "variance": float(d.variance), "kurtosis": float(d.kurtosis),
            "skewness": float(d.skewness), "range": float(d.minmax[1] - d.minmax[0]),
            "minimum": float(d.minmax[0]), "maximum": float(d.minmax[1]), "sum": float(np.sum(values)),
            "count": n, "confidence95": float(t_upper(0.025, n - 1) * sd / np.sqrt(n)),
        },
    }


def anova_case(sizes):
    groups = [rounded(rng.normal(rng.uniform(8, 12), 2, s)) for s in sizes]
    f, p = stats.f_oneway(*groups)
    everything = np.concatenate(groups)
    grand = np.mean(everything)
    ssb = sum(len(g) * (np.mean(g) - grand) ** 2 for g in groups)
    ssw = sum(np.sum((np.array(g) - np.mean(g)) ** 2) for g in groups)
    a, total = len(groups), len(everything)
    return {
        "groups": groups,
        "expect": {
            "ssb": float(ssb), "ssw": float(ssw), "f": float(f), "p": float(p),
            "fCrit": float(stats.f.isf(0.05, a - 1, total - a)),
            "variances": [float(np.var(g, ddof=1)) for g in groups],
        },
    }


def main():
    table = {
        "regression": [regression_case(n, k, cz) for n, k, cz in [
            (8, 1, False), (12, 1, False), (30, 1, True), (15, 2, False), (25, 2, False), (40, 3, False),
            (18, 3, True), (60, 4, False), (22, 5, False), (35, 5, True), (50, 6, False), (45, 8, False),
            (80, 10, False), (30, 12, True), (100, 16, False), (40, 16, True)]],
        "descriptive": [descriptive_case(n) for n in [4, 5, 6, 7, 9, 10, 13, 20, 31, 50, 64, 100, 250, 500]],
        "anova": [anova_case(sizes) for sizes in [
            [5, 5], [3, 4, 5], [5, 5, 5], [10, 2, 7], [6, 6, 6, 6], [20, 15, 25], [2, 2, 2, 2, 2],
            [8, 9, 10, 11, 12, 13], [30, 30], [4, 40, 4]]],
    }
    with open(os.path.join(HERE, "analysis_oracles.json"), "w") as out:
        json.dump(table, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
