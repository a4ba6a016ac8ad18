#!/usr/bin/env python3
"""Writes ets_reference.inc: FORECAST.ETS results on a few series from a plain, independent
transcription of the smoothing model (period detection, initial states, grid and simplex
search, forecast, statistics and interval), for the forecast tests.

Run: python3 ets_reference.py > ets_reference.inc
"""
import math

GRID = [0.05, 0.25, 0.5, 0.75, 0.95]


def line(xs, zs):
    n = len(xs)
    if n == 0:
        return 0.0, 0.0
    mx = sum(xs) / n
    mz = sum(zs) / n
    sxz = sum((x - mx) * (z - mz) for x, z in zip(xs, zs))
    sxx = sum((x - mx) ** 2 for x in xs)
    slope = sxz / sxx if sxx > 0 else 0.0
    return mz - slope * mx, slope


def detect_period(y):
    n = len(y)
    if n < 4:
        return 0
    b0, b1 = line(list(range(n)), y)
    r = [y[i] - (b0 + b1 * i) for i in range(n)]
    R = sum(v * v for v in r)
    Y = sum(v * v for v in y)
    if not math.isfinite(R) or R <= max(Y, 2.2250738585072014e-308) * 1e-20:
        return 0
    K = min(n // 2, 8760)
    U = min(K + 1, n - 1)
    acf = [sum(r[i] * r[i + k] for i in range(n - k)) / R for k in range(U + 1)]
    threshold, best = 2 / math.sqrt(n), 0
    L = 2
    while L <= U and L <= K:
        cur, prev = acf[L], acf[L - 1]
        nxt = acf[L + 1] if L + 1 <= U else -math.inf
        if cur > prev and cur >= nxt and cur > threshold:
            best, threshold = L, cur
        L += 1
    return best


def initial_states(y, m):
    n = len(y)
    s = []
    if m >= 2:
        sums, counts = [0.0] * m, [0] * m
        if n >= 2 * m:
            L = min(4 * m, n)
            c = [0.0] * (L + 1)
            for i in range(1, L + 1):
                c[i] = c[i - 1] + y[i - 1]
            h = m // 2
            for k in range(h, L - h):
                if m % 2 == 1:
                    ma = (c[k + h + 1] - c[k - h]) / m
                else:
                    ma = ((c[k + h] - c[k - h + 1]) + 0.5 * (y[k - h] + y[k + h])) / m
                sums[k % m] += y[k] - ma
                counts[k % m] += 1
        else:
            b0, b1 = line(list(range(n)), y)
            for i in range(n):
                sums[i % m] += y[i] - (b0 + b1 * i)
                counts[i % m] += 1
        s = [sums[j] / counts[j] if counts[j] else 0.0 for j in range(m)]
        mean = sum(s) / m
        s = [v - mean for v in s]
    k = min(n, 10)
    b0, b1 = line([j + 1 for j in range(k)], [y[j] - (s[j % m] if s else 0.0) for j in range(k)])
    return s, b0, b1


def run(y, init, p):
    s, l, b = list(init[0]), init[1], init[2]
    a, bs, g = p
    beta = a * bs
    m = len(s)
    sse, res = 0.0, []
    for t, v in enumerate(y):
        st = s[t % m] if m else 0.0
        e = v - (l + b + st)
        if m:
            s[t % m] = st + g * e
        l = l + b + a * e
        b = b + beta * e
        sse += e * e
        res.append(e)
    return sse, res, s, l, b


def sse_of(y, init, p):
    try:
        v = run(y, init, p)[0]
    except OverflowError:
        return math.inf
    return v if math.isfinite(v) else math.inf


def clamp(x):
    return [min(max(c, 0.0), 1.0) for c in x]


def fit(y, m):
    m = m if m >= 2 else 0
    init = initial_states(y, m)
    best, best_p = math.inf, (0.5, 0.1, 0.1)
    for a in GRID:
        for bs in GRID:
            for g in (GRID if m else [0.0]):
                v = sse_of(y, init, (a, bs, g))
                if v < best:
                    best, best_p = v, (a, bs, g)
    dims = 3 if m else 2
    x0 = [best_p[0], best_p[1], best_p[2] if m else 0.0]
    f = lambda x: sse_of(y, init, tuple(x))
    simplex = [(x0, best)]
    for c in range(dims):
        x = list(x0)
        x[c] += -0.1 if x[c] > 0.5 else 0.1
        x = clamp(x)
        simplex.append((x, f(x)))
    for _ in range(400):
        simplex.sort(key=lambda p: p[1])
        (xb, fb), (xw, fw), fs = simplex[0], simplex[-1], simplex[-2][1]
        if abs(fw - fb) <= 1e-12 * abs(fb) + 1e-300:
            break
        if max(abs(p[0][c] - xb[c]) for p in simplex for c in range(3)) < 1e-7:
            break
        cen = [sum(p[0][c] for p in simplex[:-1]) / (len(simplex) - 1) for c in range(3)]
        along = lambda t: clamp([cen[c] + t * (cen[c] - xw[c]) for c in range(3)])
        xr = along(1.0)
        fr = f(xr)
        if fr < fb:
            xe = along(2.0)
            fe = f(xe)
            simplex[-1] = (xe, fe) if fe < fr else (xr, fr)
        elif fr < fs:
            simplex[-1] = (xr, fr)
        else:
            xc = along(-0.5)
            fc = f(xc)
            if fc < fw:
                simplex[-1] = (xc, fc)
            else:
                for i in range(1, len(simplex)):
                    x = clamp([xb[c] + 0.5 * (simplex[i][0][c] - xb[c]) for c in range(3)])
                    simplex[i] = (x, f(x))
    simplex.sort(key=lambda p: p[1])
    x = clamp(simplex[0][0])
    p = (x[0], x[1], x[2] if m else 0.0)
    sse, res, s, l, b = run(y, init, p)
    return dict(alpha=p[0], beta=p[1], gamma=p[2], sse=sse, res=res, s=s, l=l, b=b, m=m, n=len(y))


def forecast(model, h):
    def at(k):
        v = model["l"] + k * model["b"]
        if model["m"]:
            v += model["s"][(model["n"] - 1 + k) % model["m"]]
        return v
    k = math.floor(h)
    return at(k) if h == k else at(k) + (h - k) * (at(k + 1) - at(k))


def confint(model, h, z):
    k = max(math.ceil(max(h, 0)), 1)
    j = k - 1
    a, b, g, m = model["alpha"], model["alpha"] * model["beta"], model["gamma"], model["m"]
    V = j * a * a + a * b * j * (j + 1) + b * b * j * (j + 1) * (2 * j + 1) / 6
    if m > 0:
        q = j // m
        V += g * g * q + 2 * g * (a * q + b * m * q * (q + 1) / 2)
    return z * math.sqrt(max((1 + V) * model["sse"] / max(model["n"], 1), 0))


def series():
    out = []
    pattern = [3, 7, 1, 9, 4, 12, 6, 2, 10, 5, 8, 11]
    out.append(("four noisy cycles of 12",
                [20 + 0.1 * t + pattern[t % 12] + 0.7 * math.sin(1.7 * t) for t in range(48)]))
    out.append(("trend with noise", [5 + 0.8 * t + 2.0 * math.cos(2.3 * t * t) for t in range(30)]))
    out.append(("weekly pattern",
                [100 + [0, 5, 9, 4, -3, -8, -7][t % 7] + 3 * math.sin(0.9 * t) for t in range(60)]))
    return out


def cxx(x):
    return repr(float(x))


def main():
    z95 = 1.959963984540054
    print("// Generated by ets_reference.py; do not edit.")
    for name, y in series():
        m = detect_period(y)
        model = fit(y, m)
        n = len(y)
        mae = sum(abs(e) for e in model["res"]) / n
        rmse = math.sqrt(sum(e * e for e in model["res"]) / n)
        d = sum(abs(y[t] - y[t - 1]) for t in range(1, n)) / (n - 1)
        smape_terms = [abs(e) / q for e, v in zip(model["res"], y)
                       for q in [(abs(v) + abs(v - e)) * 0.5] if q > 0]
        smape = sum(smape_terms) / len(smape_terms)
        print(f"{{\"{name}\", {{{', '.join(cxx(v) for v in y)}}}, {m},")
        print(f"  {{{cxx(model['alpha'])}, {cxx(model['beta'])}, {cxx(model['gamma'])}, "
              f"{cxx(mae / d)}, {cxx(smape)}, {cxx(mae)}, {cxx(rmse)}}},")
        print(f"  {{{cxx(forecast(model, 0))}, {cxx(forecast(model, 1))}, "
              f"{cxx(forecast(model, 2.5))}, {cxx(forecast(model, 13))}}},")
        print(f"  {{{cxx(confint(model, 1, z95))}, {cxx(confint(model, 2.5, z95))}, "
              f"{cxx(confint(model, 13, z95))}}}}},")


main()
