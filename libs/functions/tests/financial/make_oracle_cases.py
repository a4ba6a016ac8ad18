#!/usr/bin/env python3
"""Writes oracle_cases.txt: financial function calls with values computed independently
here, in 50-digit arithmetic (mpmath), from the textbook definitions: annuities by walking
the payment schedule, rates by root finding, coupon schedules by stepping calendar months,
depreciation by building the schedule period by period.

Each output line is `NAME arg1 arg2 ... -> expected tolerance`, the tolerance relative
(absolute below 1). Run from this directory: python3 make_oracle_cases.py
"""
import calendar
import datetime as dt

import mpmath as mp

mp.mp.dps = 50
EPOCH = dt.date(1899, 12, 30)  # serial 0 for dates from March 1900 on
lines = []


def serial(y, m, d):
    return (dt.date(y, m, d) - EPOCH).days


def date_of(s):
    return EPOCH + dt.timedelta(days=s)


def emit(name, args, expected, tol=1e-10):
    text = " ".join(repr(float(a)) for a in args)
    lines.append(f"{name} {text} -> {mp.nstr(mp.mpf(expected), 17)} {tol:g}")


# ---- annuities: walk the schedule period by period --------------------------------------
def schedule(rate, nper, pv, typ):
    """Payment, and the (interest, principal) of each period, for a loan paid to zero."""
    r = mp.mpf(rate)
    q = (1 + r) ** nper
    pmt = -pv * r * q / ((q - 1) * (1 + r * typ)) if r != 0 else -mp.mpf(pv) / nper
    balance, parts, after = mp.mpf(pv), [], None
    for k in range(1, nper + 1):
        if typ == 1:
            # Paid at the start: payment k carries the interest of the period before it.
            interest = 0 if k == 1 else -after * r
            after = balance + pmt
            balance = after * (1 + r)
        else:
            interest = -balance * r
            balance = balance * (1 + r) + pmt
        parts.append((interest, pmt - interest))
    return pmt, parts


for rate, nper, pv, typ in [(0.05 / 12, 360, 200000, 0), (0.08, 10, 5000, 1), (0.015, 24, 12000, 0),
                            (0.1, 5, 1000, 1)]:
    pmt, parts = schedule(rate, nper, pv, typ)
    emit("PMT", [rate, nper, pv, 0, typ], pmt)
    for per in sorted({1, 2, nper // 2, nper}):
        emit("IPMT", [rate, per, nper, pv, 0, typ], parts[per - 1][0], 1e-9)
        emit("PPMT", [rate, per, nper, pv, 0, typ], parts[per - 1][1], 1e-9)
    lo, hi = 2, max(2, nper // 3)
    emit("CUMIPMT", [rate, nper, pv, lo, hi, typ], mp.fsum(p[0] for p in parts[lo - 1:hi]), 1e-9)
    emit("CUMPRINC", [rate, nper, pv, lo, hi, typ], mp.fsum(p[1] for p in parts[lo - 1:hi]), 1e-9)


def fv_direct(rate, nper, pmt, pv, typ):
    r, v = mp.mpf(rate), mp.mpf(pv)
    for _ in range(nper):
        if typ == 1:
            v += pmt
        v *= 1 + r
        if typ == 0:
            v += pmt
    return -v


for rate, nper, pmt, pv, typ in [(0.06 / 12, 120, -200, -500, 0), (0.11, 7, 1000, 0, 1), (0.02, 40, -50, 3000, 0)]:
    emit("FV", [rate, nper, pmt, pv, typ], fv_direct(rate, nper, pmt, pv, typ))
    # PV: the pv for which the future value is fv, by linearity of fv_direct in pv.
    fv = 2500
    base = fv_direct(rate, nper, pmt, 0, typ)
    slope = fv_direct(rate, nper, 0, 1, typ)
    emit("PV", [rate, nper, pmt, fv, typ], (fv - base) / slope)

for rate, pmt, pv, fv, typ in [(0.01, -100, -1000, 10000, 1), (0.01, -100, -1000, 10000, 0),
                               (0.005, -1073.64, 200000, 0, 0), (0.07, 500, -4000, 0, 1)]:
    # NPER: the number of periods that balances the annuity equation, by root finding.
    r = mp.mpf(rate)
    f = lambda n: pv * (1 + r) ** n + pmt * (1 + r * typ) * ((1 + r) ** n - 1) / r + fv
    emit("NPER", [rate, pmt, pv, fv, typ], mp.findroot(f, (0.5, 2000), solver="anderson"), 1e-9)

for nominal, npery in [(0.0525, 4), (0.1, 12), (0.07, 1)]:
    emit("EFFECT", [nominal, npery], (1 + mp.mpf(nominal) / npery) ** npery - 1)
    emit("NOMINAL", [nominal, npery], npery * ((1 + mp.mpf(nominal)) ** (mp.mpf(1) / npery) - 1))
emit("PDURATION", [0.025, 2000, 2200], mp.log(mp.mpf(2200) / 2000) / mp.log(mp.mpf("1.025")))
emit("RRI", [96, 10000, 11000], (mp.mpf(11000) / 10000) ** (mp.mpf(1) / 96) - 1)
emit("ISPMT", [0.1 / 12, 1, 36, 8000000], mp.mpf(0.1 / 12) * 8000000 * (mp.mpf(1) / 36 - 1))

# ---- cash flows ---------------------------------------------------------------------------
flows = [-70000, 12000, 15000, 18000, 21000, 26000]
emit("NPV", [0.1] + flows[1:], mp.fsum(v / mp.mpf("1.1") ** (i + 1) for i, v in enumerate(flows[1:])))
irr = mp.findroot(lambda r: mp.fsum(v / (1 + r) ** i for i, v in enumerate(flows)), 0.1)
lines.append("IRR {" + ",".join(str(v) for v in flows) + "} -> " + mp.nstr(irr, 17) + " 1e-9")
fin, re = mp.mpf("0.1"), mp.mpf("0.12")
n = len(flows)
pos = mp.fsum(v * (1 + re) ** (n - 1 - i) for i, v in enumerate(flows) if v > 0)
neg = mp.fsum(v / (1 + fin) ** i for i, v in enumerate(flows) if v < 0)
mirr = (-pos / neg) ** (mp.mpf(1) / (n - 1)) - 1
lines.append("MIRR {" + ",".join(str(v) for v in flows) + "} 0.1 0.12 -> " + mp.nstr(mirr, 17) + " 1e-12")

xv = [-10000, 2750, 4250, 3250, 2750]
xd = [serial(2008, 1, 1), serial(2008, 3, 1), serial(2008, 10, 30), serial(2009, 2, 15), serial(2009, 4, 1)]
xf = lambda r: mp.fsum(v / (1 + r) ** (mp.mpf(d - xd[0]) / 365) for v, d in zip(xv, xd))
lines.append("XNPV 0.09 {" + ",".join(map(str, xv)) + "} {" + ",".join(map(str, xd)) + "} -> "
             + mp.nstr(xf(mp.mpf("0.09")), 17) + " 1e-12")
lines.append("XIRR {" + ",".join(map(str, xv)) + "} {" + ",".join(map(str, xd)) + "} -> "
             + mp.nstr(mp.findroot(xf, 0.1), 17) + " 1e-9")


# Rates that Newton steps from the guess alone do not reach: a first step below -1, a root
# near -1, a guess far from the only root. Every real rate above -1 is found from the
# polynomial in the discount factor (IRR) or a fine sign scan (XIRR); where there are two,
# the one nearer the guess is the answer.
def irr_rates(values):
    roots = mp.polyroots(list(reversed(values)), maxsteps=200, extraprec=200)
    return sorted(1 / mp.re(d) - 1 for d in roots if abs(mp.im(d)) < mp.mpf(10) ** -30 and mp.re(d) > 0)


def dated_rates(values, days):
    f = lambda r: mp.fsum(v / (1 + r) ** (mp.mpf(d - days[0]) / 365) for v, d in zip(values, days))
    grid = [mp.mpf(-1) + mp.mpf(10) ** -7] + [mp.mpf(k) / 1000 - 1 for k in range(1, 4000)]
    found = []
    for a, b in zip(grid, grid[1:]):
        if mp.sign(f(a)) != mp.sign(f(b)):
            found.append(mp.findroot(f, (a, b), solver="anderson"))
    return found


def nearest(rates, guess):
    return min(rates, key=lambda r: abs(r - guess))


for values, guess in [([-300, 2, 2, 2, 2], 0.1), ([-50, 12, 12, 12, 12, 12], 20),
                      ([30, -10, -25, -5, 12], 0.1), ([-100, 230, -132], 0.1),
                      ([-100, 230, -132], 0.25), ([-90, 40, -30, 50, 45, 10], 0.1)]:
    lines.append("IRR {" + ",".join(map(str, values)) + f"}} {guess!r} -> "
                 + mp.nstr(nearest(irr_rates(values), guess), 17) + " 1e-9")

for values, dates in [([-30, 6, 6, 9, -12, 6], [serial(2022, 1, 10), serial(2022, 2, 10), serial(2022, 3, 14),
                                                serial(2022, 4, 20), serial(2023, 6, 1), serial(2024, 7, 15)]),
                      ([-500, 10, 8, 6, 4, 2], [serial(2021, m, 1) for m in range(3, 9)]),
                      ([25, -8, -8, -8, -8], [serial(2023, 1, 1), serial(2023, 2, 1), serial(2023, 3, 1),
                                              serial(2023, 4, 1), serial(2025, 5, 1)])]:
    lines.append("XIRR {" + ",".join(map(str, values)) + "} {" + ",".join(map(str, dates)) + "} -> "
                 + mp.nstr(nearest(dated_rates(values, dates), 0.1), 17) + " 1e-9")

for nper, pmt, pv, fv, typ in [(48, -200, 8000, 0, 0), (10, -1000, 6000, 2000, 1), (360, -1100, 200000, 0, 0)]:
    f = lambda r: pv * (1 + r) ** nper + pmt * (1 + r * typ) * ((1 + r) ** nper - 1) / r + fv
    emit("RATE", [nper, pmt, pv, fv, typ], mp.findroot(f, 0.01), 1e-9)


# ---- coupon schedules ---------------------------------------------------------------------
def add_months(d, k, eom):
    idx = d.year * 12 + d.month - 1 + k
    y, m = divmod(idx, 12)
    last = calendar.monthrange(y, m + 1)[1]
    return dt.date(y, m + 1, last if eom or d.day > last else d.day)


def coupons(settle, mat, freq):
    eom = mat.day == calendar.monthrange(mat.year, mat.month)[1]
    k = 0
    while add_months(mat, -k * 12 // freq, eom) > settle:
        k += 1
    return add_months(mat, -k * 12 // freq, eom), add_months(mat, -(k - 1) * 12 // freq, eom), k


def feb_end(d):
    return d.month == 2 and d.day == calendar.monthrange(d.year, 2)[1]


def days360(a, b, basis):
    d1, d2 = a.day, b.day
    if basis == 4:
        d1, d2 = min(d1, 30), min(d2, 30)
    elif feb_end(a):
        d1 = 30
        if feb_end(b) or d2 == 31:
            d2 = 30
    else:
        if d1 == 31:
            d1 = 30
        if d2 == 31 and d1 >= 30:
            d2 = 30
    return (b.year - a.year) * 360 + (b.month - a.month) * 30 + d2 - d1


def days(a, b, basis):
    return days360(a, b, basis) if basis in (0, 4) else (b - a).days


def period_days(pcd, ncd, freq, basis):
    return (ncd - pcd).days if basis == 1 else (365 if basis == 3 else 360) / freq


bonds = [((2024, 5, 15), (2030, 11, 30), 2), ((2024, 5, 15), (2030, 11, 29), 2), ((2023, 2, 28), (2031, 8, 31), 4),
         ((2024, 1, 31), (2027, 6, 30), 1), ((2025, 7, 1), (2026, 3, 15), 2), ((2024, 2, 29), (2034, 2, 28), 4)]
for (s, m, freq) in bonds:
    settle, mat = dt.date(*s), dt.date(*m)
    pcd, ncd, count = coupons(settle, mat, freq)
    ss, ms = serial(*s), serial(*m)
    for basis in range(5):
        a = [ss, ms, freq, basis]
        emit("COUPPCD", a, serial(pcd.year, pcd.month, pcd.day), 0)
        emit("COUPNCD", a, serial(ncd.year, ncd.month, ncd.day), 0)
        emit("COUPNUM", a, count, 0)
        e = period_days(pcd, ncd, freq, basis)
        acc = days(pcd, settle, basis)
        emit("COUPDAYBS", a, acc, 0)
        emit("COUPDAYS", a, e, 1e-15)
        dsc = e - acc if basis in (0, 4) else (ncd - settle).days
        emit("COUPDAYSNC", a, dsc, 1e-15)
        # Price: the coupons and the redemption discounted to the settlement, less accrued.
        # The discount takes the period less the days since the last coupon on every basis
        # (not COUPDAYSNC's actual days on bases 2 and 3): saved workbooks price that way,
        # and they hold over the textbook's actual days.
        rate, yld, red = 0.0575, 0.065, 100
        c = mp.mpf(100) * rate / freq
        w = mp.mpf(e - acc) / e
        g = 1 + mp.mpf(yld) / freq
        if count == 1:
            price = (red + c) / (1 + w * mp.mpf(yld) / freq) - c * acc / e
        else:
            price = red / g ** (count - 1 + w) + mp.fsum(c / g ** (k - 1 + w) for k in range(1, count + 1)) - c * acc / e
        emit("PRICE", [ss, ms, rate, yld, red, freq, basis], price, 1e-11)
        emit("YIELD", [ss, ms, rate, float(price), red, freq, basis], yld, 1e-9)
        tk = [k - 1 + w for k in range(1, count + 1)]
        pvs = [(c + (100 if k == count else 0)) / g ** t for k, t in zip(range(1, count + 1), tk)]
        dur = mp.fsum(t * p for t, p in zip(tk, pvs)) / mp.fsum(pvs) / freq
        emit("DURATION", [ss, ms, rate, yld, freq, basis], dur, 1e-11)
        emit("MDURATION", [ss, ms, rate, yld, freq, basis], dur / g, 1e-11)


# ---- discount securities and T-bills ------------------------------------------------------
def year_len(settle, basis):
    return {0: 360, 2: 360, 4: 360, 3: 365}.get(basis, 366 if calendar.isleap(settle.year) else 365)


for s, m in [((2024, 2, 16), (2024, 4, 13)), ((2024, 11, 30), (2025, 7, 31)), ((2023, 1, 31), (2023, 3, 1))]:
    settle, mat = dt.date(*s), dt.date(*m)
    ss, ms = serial(*s), serial(*m)
    for basis in range(5):
        t = mp.mpf(days(settle, mat, basis)) / year_len(settle, basis)
        emit("PRICEDISC", [ss, ms, 0.0525, 100, basis], 100 - mp.mpf(0.0525) * 100 * t, 1e-12)
        emit("YIELDDISC", [ss, ms, 99.795, 100, basis], (100 / mp.mpf(99.795) - 1) / t, 1e-12)
        emit("DISC", [ss, ms, 97.975, 100, basis], (1 - mp.mpf(97.975) / 100) / t, 1e-12)
        emit("INTRATE", [ss, ms, 1000000, 1014420, basis], (mp.mpf(1014420) - 1000000) / 1000000 / t, 1e-12)
        emit("RECEIVED", [ss, ms, 1000000, 0.0575, basis], 1000000 / (1 - mp.mpf(0.0575) * t), 1e-12)
    dsm = (mat - settle).days
    if dsm <= 366:
        emit("TBILLPRICE", [ss, ms, 0.09], 100 * (1 - mp.mpf(0.09) * dsm / 360), 1e-12)
        emit("TBILLYIELD", [ss, ms, 98.45], (100 - mp.mpf(98.45)) / mp.mpf(98.45) * 360 / dsm, 1e-12)
        # Bond equivalent: simple interest up to half a year, else one compounding at half a year.
        price = 100 * (1 - mp.mpf(0.0914) * dsm / 360)
        if dsm <= 182:
            beq = 365 * mp.mpf(0.0914) / (360 - mp.mpf(0.0914) * dsm)
        else:
            beq = mp.findroot(lambda y: price * (1 + y / 2) * (1 + y * (mp.mpf(dsm) / 365 - mp.mpf(1) / 2)) - 100, 0.09)
        emit("TBILLEQ", [ss, ms, 0.0914], beq, 1e-12)


def yearfrac(a, b, basis):
    if basis in (0, 4):
        return mp.mpf(days360(a, b, basis)) / 360
    return mp.mpf((b - a).days) / {2: 360, 3: 365}[basis]


iss, st, mt = dt.date(2023, 11, 11), dt.date(2024, 2, 15), dt.date(2025, 4, 13)
for basis in (0, 2, 3, 4):
    yim, ysm, yis = yearfrac(iss, mt, basis), yearfrac(st, mt, basis), yearfrac(iss, st, basis)
    a = [serial(2024, 2, 15), serial(2025, 4, 13), serial(2023, 11, 11), 0.061]
    pm = (100 + yim * mp.mpf(0.061) * 100) / (1 + ysm * mp.mpf(0.061)) - yis * mp.mpf(0.061) * 100
    emit("PRICEMAT", a + [0.061, basis], pm, 1e-12)
    emit("YIELDMAT", a + [float(pm), basis], 0.061, 1e-12)
    emit("ACCRINTM", [serial(2023, 11, 11), serial(2024, 2, 15), 0.061, 1000, basis], 61 * yis, 1e-12)

# ---- odd first and last periods (actual/actual): each quasi-coupon period's share -----
def quasi_share(lo, hi, start, end):
    """The days of [start, end) that lie in [lo, hi), over the period's length."""
    a, b = max(lo, start), min(hi, end)
    return mp.mpf((b - a).days) / (end - start).days if b > a else 0


for s, m, i, fc, rate, yld in [((2024, 2, 10), (2034, 3, 1), (2023, 1, 15), (2024, 9, 1), 0.055, 0.04),
                               ((2008, 11, 11), (2021, 3, 1), (2008, 10, 15), (2009, 3, 1), 0.0785, 0.0625),
                               ((2024, 1, 31), (2030, 6, 30), (2023, 12, 1), (2024, 6, 30), 0.05, 0.07)]:
    settle, mat, issue, first = (dt.date(*x) for x in (s, m, i, fc))
    freq = 2
    eom = first.day == calendar.monthrange(first.year, first.month)[1]
    c, g = mp.mpf(100) * rate / freq, 1 + mp.mpf(yld) / freq
    dc = acc = 0
    j, t0 = 0, None
    while True:
        start, end = add_months(first, -6 * (j + 1), eom), add_months(first, -6 * j, eom)
        dc += quasi_share(issue, dt.date.max, start, end)
        acc += quasi_share(issue, settle, start, end)
        if start <= settle < end:
            t0 = j + mp.mpf((end - settle).days) / (end - start).days
        if issue >= start:
            break
        j += 1
    n = coupons(first, mat, freq)[2]
    price = c * dc / g ** t0 + mp.fsum(c / g ** (t0 + k) for k in range(1, n + 1)) + 100 / g ** (t0 + n) - c * acc
    emit("ODDFPRICE", [serial(*s), serial(*m), serial(*i), serial(*fc), rate, yld, 100, freq, 1], price, 1e-11)

for s, m, li, rate, yld in [((2024, 2, 10), (2024, 6, 15), (2023, 10, 15), 0.0375, 0.0405),
                            ((2024, 3, 1), (2025, 1, 20), (2023, 12, 31), 0.06, 0.05)]:
    settle, mat, last = (dt.date(*x) for x in (s, m, li))
    freq = 2
    eom = last.day == calendar.monthrange(last.year, last.month)[1]
    c = mp.mpf(100) * rate / freq
    dc = acc = dsc = 0
    start, k = last, 1
    while True:
        end = add_months(last, 6 * k, eom)
        dc += quasi_share(start, mat, start, end)
        acc += quasi_share(start, min(mat, settle), start, end)
        dsc += quasi_share(settle, mat, start, end)
        if mat <= end:
            break
        start, k = end, k + 1
    price = (100 + c * dc) / (1 + dsc * mp.mpf(yld) / freq) - c * acc
    emit("ODDLPRICE", [serial(*s), serial(*m), serial(*li), rate, yld, 100, freq, 1], price, 1e-12)

# ---- depreciation -------------------------------------------------------------------------
emit("SLN", [30000, 7500, 10], 2250)
for per in (1, 5, 10):
    emit("SYD", [30000, 7500, 10, per], mp.mpf(22500) * (10 - per + 1) / 55)
cost, salvage, life = 2400, 300, 10
for per in (1, 2, 10):
    before = cost * (1 - mp.mpf(2) / life) ** (per - 1)
    emit("DDB", [cost, salvage, life, per], max(before - max(salvage, before * (1 - mp.mpf(2) / life)), 0))

for cost, salvage, life, month in [(1000000, 100000, 6, 7), (50000, 5000, 4, 12)]:
    rate = mp.mpf(round(1 - (salvage / cost) ** (1 / life), 3))
    taken, amounts = 0, []
    for p in range(1, life + (2 if month < 12 else 1)):
        a = cost * rate * month / 12 if p == 1 else (cost - taken) * rate * ((12 - month) / mp.mpf(12) if p == life + 1 else 1)
        amounts.append(a)
        taken += a
    for p, a in enumerate(amounts, 1):
        emit("DB", [cost, salvage, life, p, month], a, 1e-12)


def vdb_periods(cost, salvage, life, factor):
    """Declining balance, switching to straight line over the rest of the life when larger."""
    book, out, straight = mp.mpf(cost), [], None
    for j in range(int(mp.ceil(life))):
        ddb = min(book * factor / life, max(book - salvage, 0))
        sl = (book - salvage) / max(life - j, 1) if straight is None else straight
        if straight is None and sl > ddb:
            straight = sl
        amount = min(straight, max(book - salvage, 0)) if straight is not None else ddb
        out.append(amount)
        book -= amount
    return out


for args in [(2400, 300, 10, 0, 1, 2), (2400, 300, 10, 6, 18 / 2, 1.5), (2400, 300, 10, 0, 0.875, 1.5),
             (10000, 1000, 7, 2.5, 6.25, 2)]:
    cost, salvage, life, start, end, factor = args
    per = vdb_periods(cost, salvage, life, factor)
    total = mp.fsum(a * max(min(j + 1, end) - max(j, start), 0) for j, a in enumerate(per))
    emit("VDB", [cost, salvage, life, start, end, factor], total, 1e-12)

with open("oracle_cases.txt", "w") as out:
    out.write("# Written by make_oracle_cases.py; do not edit.\n")
    out.write("\n".join(lines) + "\n")
print(len(lines), "cases")
