#!/usr/bin/python3
"""Writes analysis_oracles.json: random data sets with the numbers their regression,
descriptive statistics, single-factor Anova, histogram, two-sample test, correlation and
covariance reports must show, computed with numpy and scipy. Run with the system python3 (it has numpy and scipy):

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


def f_upper(p, d1, d2):
    """The F quantile with upper tail p, polished on the tail like t_upper."""
    x = stats.f.isf(p, d1, d2)
    for _ in range(3):
        x += (stats.f.sf(x, d1, d2) - p) / stats.f.pdf(x, d1, d2)
    return x


def f_lower(p, d1, d2):
    x = stats.f.ppf(p, d1, d2)
    for _ in range(3):
        x -= (stats.f.cdf(x, d1, d2) - p) / stats.f.pdf(x, d1, d2)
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


def even_bins(values):
    """Boundaries as the report spaces them: floor(sqrt(n)) bins (1 to 1000) from the
    smallest number to the largest, the last set to the largest exactly."""
    lo, hi = min(values), max(values)
    if lo == hi:
        return [lo]
    k = min(max(int(np.floor(np.sqrt(len(values)))), 1), 1000)
    return [lo + i * (hi - lo) / k for i in range(k)] + [hi]


def histogram_case(n, given_bins):
    # One decimal, so that many numbers fall exactly on the whole-number boundaries.
    values = [float(round(v, 1)) for v in rng.normal(20, 6, n)]
    bins = [float(b) for b in given_bins] if given_bins else even_bins(values)
    bounds = sorted(bins)
    # numpy's bins are closed on the left ([a, b)), the report's on the right ((a, b]): count
    # with numpy over edges widened by -inf and +inf, then move every number that sits on an
    # edge from the bin right of it into the bin left of it.
    edges = np.array([-np.inf] + bounds + [np.inf])
    counts, _ = np.histogram(values, bins=edges)
    counts = counts.astype(int).tolist()
    seen = set()
    for j, b in enumerate(bounds):
        if b in seen:  # equal boundaries: the numbers were moved below the first one
            continue
        seen.add(b)
        on_edge = sum(1 for v in values if v == b)
        right = j + 1 + sum(1 for c in bounds if c == b) - 1
        counts[right] -= on_edge
        counts[j] += on_edge
    # The same counts straight from the rule, so an adjustment slip cannot pass unseen.
    check = np.bincount(np.searchsorted(bounds, values, side="left"), minlength=len(bounds) + 1)
    assert counts == check.tolist(), (counts, check.tolist())
    return {"values": values, "bins": given_bins, "expect": {"bounds": bounds, "counts": counts}}


def t_rows(t, df, alpha):
    big_t = abs(t)
    return {"df": df, "t": float(t), "pOneTail": float(stats.t.sf(big_t, df)),
            "tCritOneTail": float(t_upper(alpha, df)), "pTwoTail": float(2 * stats.t.sf(big_t, df)),
            "tCritTwoTail": float(t_upper(alpha / 2, df))}


def two_sample_case(kind, n1, n2, h, alpha):
    x1 = rounded(rng.normal(10, rng.uniform(1, 4), n1))
    x2 = rounded(rng.normal(10.5, rng.uniform(1, 4), n2))
    a1, a2 = np.array(x1), np.array(x2)
    v1, v2 = float(np.var(a1, ddof=1)), float(np.var(a2, ddof=1))
    expect = {"mean1": float(np.mean(a1)), "mean2": float(np.mean(a2)), "var1": v1, "var2": v2}
    if kind == "fTest":
        f = v1 / v2
        d1, d2 = n1 - 1, n2 - 1
        lower = f < 1  # the lower tail when the first variance is the smaller
        expect.update({"f": f,
                       "p": float(stats.f.cdf(f, d1, d2) if lower else stats.f.sf(f, d1, d2)),
                       "fCrit": float(f_lower(alpha, d1, d2) if lower else f_upper(alpha, d1, d2))})
    elif kind == "tTestPaired":
        res = stats.ttest_rel(a1 - h, a2)
        expect["pearson"] = float(np.corrcoef(a1, a2)[0, 1])
        expect.update(t_rows(res.statistic, n1 - 1, alpha))
        assert abs(expect["pTwoTail"] - res.pvalue) <= 1e-12 * max(1, res.pvalue)
    elif kind == "tTestEqual":
        res = stats.ttest_ind(a1 - h, a2, equal_var=True)
        df = n1 + n2 - 2
        expect["pooled"] = ((n1 - 1) * v1 + (n2 - 1) * v2) / df
        expect.update(t_rows(res.statistic, df, alpha))
    else:
        # scipy uses the unrounded Welch degrees of freedom; the report rounds them (halves
        # away from zero) and takes its probabilities at the rounded value.
        res = stats.ttest_ind(a1 - h, a2, equal_var=False)
        a, b = v1 / n1, v2 / n2
        welch = (a + b) ** 2 / (a * a / (n1 - 1) + b * b / (n2 - 1))
        expect.update(t_rows(res.statistic, int(np.floor(welch + 0.5)), alpha))
    return {"tool": kind, "x1": x1, "x2": x2, "h": h, "alpha": alpha, "expect": expect}


def matrix_case(n, v):
    base = rng.normal(0, 1, n)
    columns = [rounded(base * rng.uniform(-2, 2) + rng.normal(0, 1, n) * rng.uniform(0.2, 3) + 5 * j)
               for j in range(v)]
    m = np.array(columns)
    corr = np.atleast_2d(np.corrcoef(m))
    cov = np.atleast_2d(np.cov(m, bias=True))
    return {"columns": columns, "expect": {"correlation": corr.tolist(), "covariance": cov.tolist()}}


def standard_errors(x, forecasts, w):
    """The root mean square of the last w forecast errors, None until w forecasts stand."""
    out = []
    for i in range(len(x)):
        window = range(i - w + 1, i + 1)
        if i + 1 < w or any(forecasts[k] is None for k in window):
            out.append(None)
        else:
            out.append(float(np.sqrt(sum((x[k] - forecasts[k]) ** 2 for k in window) / w)))
    return out


def smoothing_case(tool, n, parameter):
    x = rounded(np.cumsum(rng.normal(0.5, 3, n)) + 50)
    if tool == "movingAverage":
        m = parameter
        means = np.convolve(x, np.ones(m) / m, mode="valid")
        forecasts = [None] * (m - 1) + [float(v) for v in means]
        w = m
    else:
        d = parameter
        forecasts = [None, x[0]]
        for i in range(2, n):
            forecasts.append(d * forecasts[-1] + (1 - d) * x[i - 1])
        w = 3
    return {"tool": tool, "values": x, "parameter": parameter,
            "expect": {"forecasts": forecasts, "standardErrors": standard_errors(x, forecasts, w)}}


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
        "histogram": [histogram_case(n, bins) for n, bins in [
            (10, None), (17, None), (50, None), (99, None), (400, None), (2500, None),
            (30, [20, 10, 30, 15, 25]), (60, [18, 18, 22, 20]), (200, list(range(5, 36))), (80, [19])]],
        "twoSample": [two_sample_case(kind, n1, n2, h, alpha) for kind, n1, n2, h, alpha in [
            ("fTest", 6, 9, 0, 0.05), ("fTest", 12, 5, 0, 0.05), ("fTest", 25, 30, 0, 0.1),
            ("fTest", 3, 40, 0, 0.01), ("fTest", 50, 4, 0, 0.05),
            ("tTestPaired", 5, 5, 0, 0.05), ("tTestPaired", 12, 12, 0.5, 0.05),
            ("tTestPaired", 30, 30, 0, 0.01), ("tTestPaired", 3, 3, -1, 0.1),
            ("tTestEqual", 5, 7, 0, 0.05), ("tTestEqual", 20, 20, 1, 0.05), ("tTestEqual", 3, 30, 0, 0.1),
            ("tTestEqual", 40, 15, -0.5, 0.01),
            ("tTestUnequal", 5, 7, 0, 0.05), ("tTestUnequal", 20, 9, 1, 0.05), ("tTestUnequal", 3, 30, 0, 0.1),
            ("tTestUnequal", 40, 15, -0.5, 0.01), ("tTestUnequal", 8, 8, 0, 0.05)]],
        "matrix": [matrix_case(n, v) for n, v in [(5, 1), (6, 2), (10, 3), (30, 4), (100, 6), (12, 10)]],
        "smoothing": [smoothing_case(tool, n, q) for tool, n, q in [
            ("movingAverage", 10, 2), ("movingAverage", 40, 3), ("movingAverage", 60, 7), ("movingAverage", 25, 25),
            ("movingAverage", 200, 12), ("exponentialSmoothing", 12, 0.3), ("exponentialSmoothing", 50, 0.8),
            ("exponentialSmoothing", 100, 0.05)]],
    }
    with open(os.path.join(HERE, "analysis_oracles.json"), "w") as out:
        json.dump(table, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
