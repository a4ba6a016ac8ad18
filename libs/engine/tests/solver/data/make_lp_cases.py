#!/usr/bin/python3
"""Writes lp_cases.txt: random small linear and integer programs with their status and
optimum as computed by scipy (linprog with HiGHS, milp for integer variables); and
nlp_cases.txt: smooth nonlinear models with the local optimum scipy's SLSQP reaches from
the model's own start point (see make_nlp).

One case per line, fields separated by " | ":
  kind | goal (max/min) | n m | objective coefficients | rows "rel rhs a1 .. an" joined by " ; "
  | lower bounds | upper bounds ("inf"/"-inf" allowed) | integer flags | status | optimum
status is optimal, infeasible or unbounded; optimum is the objective value (0 unless optimal).
Run again with the same seed to reproduce the table exactly.
"""
import random
import sys

import numpy as np
from scipy.optimize import Bounds, LinearConstraint, linprog, milp, minimize

REL = {"le": "<=", "ge": ">=", "eq": "="}


def solve(goal, c, rows, lower, upper, integer):
    sign = -1.0 if goal == "max" else 1.0
    cc = np.array(c, dtype=float) * sign
    if any(integer):
        cons = []
        for rel, rhs, a in rows:
            lo, hi = {"le": (-np.inf, rhs), "ge": (rhs, np.inf), "eq": (rhs, rhs)}[rel]
            cons.append(LinearConstraint(np.array([a], dtype=float), lo, hi))
        res = milp(cc, constraints=cons or None, bounds=Bounds(lower, upper), integrality=np.array(integer))
        status = {0: "optimal", 2: "infeasible", 3: "unbounded"}.get(res.status)
        value = sign * res.fun if status == "optimal" else 0.0
        return status, value
    a_ub, b_ub, a_eq, b_eq = [], [], [], []
    for rel, rhs, a in rows:
        if rel == "le":
            a_ub.append(a); b_ub.append(rhs)
        elif rel == "ge":
            a_ub.append([-v for v in a]); b_ub.append(-rhs)
        else:
            a_eq.append(a); b_eq.append(rhs)
    res = linprog(cc, A_ub=a_ub or None, b_ub=b_ub or None, A_eq=a_eq or None, b_eq=b_eq or None,
                  bounds=list(zip([None if np.isinf(v) else v for v in lower],
                                  [None if np.isinf(v) else v for v in upper])), method="highs")
    status = {0: "optimal", 2: "infeasible", 3: "unbounded"}.get(res.status)
    value = sign * res.fun if status == "optimal" else 0.0
    return status, value


def make(kind, rng):
    n = rng.randint(2, 6)
    m = rng.randint(1, 5)
    goal = rng.choice(["max", "min"])
    c = [rng.randint(-5, 9) for _ in range(n)]
    rows = []
    for _ in range(m):
        a = [rng.randint(-3, 6) for _ in range(n)]
        rows.append((rng.choice(["le", "le", "ge", "eq"]) if kind != "bounded" else "le", float(rng.randint(0, 30)), a))
    lower = [0.0] * n
    upper = [float(rng.randint(3, 12)) for _ in range(n)]
    integer = [0] * n
    if kind == "infeasible":
        a = [rng.randint(1, 4) for _ in range(n)]
        rows.append(("ge", 100.0 + sum(a) * 12, a))
    elif kind == "unbounded":
        upper = [np.inf] * n
        c = [abs(v) + 1 for v in c]
        goal = "max"
        rows = [("le", float(rng.randint(0, 10)), [rng.randint(-3, 0) for _ in range(n)]) for _ in range(m)]
    elif kind == "degenerate":
        a = [rng.randint(1, 3) for _ in range(n)]
        rows = [("le", 0.0, a), ("le", 0.0, [2 * v for v in a])] + rows[:2]
    elif kind == "free":
        lower = [-np.inf if i % 2 else -5.0 for i in range(n)]
        upper = [float(rng.randint(1, 9)) for _ in range(n)]
    elif kind in ("integer", "binary"):
        integer = [1 if rng.random() < 0.7 else 0 for _ in range(n)]
        integer[0] = 1
        rows = [(r, rhs + 0.5, a) for r, rhs, a in rows if r != "eq"] or [("le", 7.5, [1] * n)]
        if kind == "binary":
            upper = [1.0 if f else u for f, u in zip(integer, upper)]
    return goal, c, rows, lower, upper, integer


def num(v):
    return "inf" if v == np.inf else "-inf" if v == -np.inf else repr(float(v))


def main():
    rng = random.Random(20261220)
    kinds = ["bounded"] * 14 + ["infeasible"] * 8 + ["unbounded"] * 8 + ["degenerate"] * 8 + ["free"] * 6 \
        + ["integer"] * 12 + ["binary"] * 6
    out = []
    for kind in kinds:
        while True:
            goal, c, rows, lower, upper, integer = make(kind, rng)
            status, value = solve(goal, c, rows, lower, upper, integer)
            if status is not None:
                break
        rows_text = " ; ".join(f"{rel} {num(rhs)} " + " ".join(str(v) for v in a) for rel, rhs, a in rows)
        out.append(" | ".join([kind, goal, f"{len(c)} {len(rows)}", " ".join(str(v) for v in c), rows_text,
                               " ".join(num(v) for v in lower), " ".join(num(v) for v in upper),
                               " ".join(str(v) for v in integer), status, repr(float(value))]))
    path = sys.argv[1] if len(sys.argv) > 1 else "lp_cases.txt"
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


# Smooth models as formula texts over x1..xn ("^" is the power, as in a cell formula).
# One case per line, fields separated by " | ":
#   kind | goal | n | objective | rows "rel rhs formula" joined by " ; " (or "-") | start
#   | lower | upper | status (optimal or infeasible) | optimum
def py_expr(text, n):
    out = text.replace("^", "**")
    for i in range(n, 0, -1):
        out = out.replace(f"x{i}", f"x[{i - 1}]")
    return out


def slsqp(goal, n, objective, rows, start, lower, upper):
    f = eval("lambda x: " + py_expr(objective, n))
    sign = -1.0 if goal == "max" else 1.0
    cons = []
    for rel, rhs, text in rows:
        g = eval("lambda x: " + py_expr(text, n))
        if rel == "le":
            cons.append({"type": "ineq", "fun": (lambda g, r: lambda x: r - g(x))(g, rhs)})
        elif rel == "ge":
            cons.append({"type": "ineq", "fun": (lambda g, r: lambda x: g(x) - r)(g, rhs)})
        else:
            cons.append({"type": "eq", "fun": (lambda g, r: lambda x: g(x) - r)(g, rhs)})
    bounds = [(None if np.isinf(lo) else lo, None if np.isinf(hi) else hi) for lo, hi in zip(lower, upper)]
    res = minimize(lambda x: sign * f(x), np.array(start, dtype=float), method="SLSQP", bounds=bounds,
                   constraints=cons, options={"ftol": 1e-14, "maxiter": 2000})
    worst = 0.0
    for c in cons:
        v = c["fun"](res.x)
        worst = max(worst, abs(v) if c["type"] == "eq" else max(-v, 0.0))
    if res.success and worst <= 1e-8:
        return "optimal", float(f(res.x))
    if worst > 1e-3:
        return "infeasible", 0.0
    return None, 0.0


def quadratic(n, rng, goal):
    terms = []
    for i in range(1, n + 1):
        a = rng.randint(1, 5)
        c = rng.randint(-4, 6)
        terms.append(f"{a}*(x{i}-({c}))^2")
    for i in range(1, n):
        terms.append(f"{rng.choice([-1, 1]) * 0.5}*x{i}*x{i + 1}")
    text = "+".join(terms)
    return ("-(" + text + ")") if goal == "max" else text


def make_nlp(kind, rng):
    inf = np.inf
    if kind == "quadratic":
        n = rng.randint(2, 5)
        goal = rng.choice(["max", "min"])
        return goal, n, quadratic(n, rng, goal), [], [rng.randint(-3, 3) for _ in range(n)], [-inf] * n, [inf] * n
    if kind == "bounded":
        n = rng.randint(2, 5)
        goal = rng.choice(["max", "min"])
        lower = [float(rng.randint(-2, 0)) for _ in range(n)]
        upper = [float(rng.randint(1, 3)) for _ in range(n)]
        return goal, n, quadratic(n, rng, goal), [], [0.0] * n, lower, upper
    if kind == "constrained":
        n = rng.randint(2, 4)
        goal = rng.choice(["max", "min"])
        rows = [("le", float(rng.randint(1, 6)), "+".join(f"{rng.randint(1, 3)}*x{i}" for i in range(1, n + 1)))]
        if rng.random() < 0.5:
            rows.append(("ge", float(rng.randint(-3, 0)), f"x1-x{n}"))
        if rng.random() < 0.5:
            rows.append(("le", float(rng.randint(4, 9)), "+".join(f"x{i}^2" for i in range(1, n + 1))))
        return goal, n, quadratic(n, rng, goal), rows, [0.0] * n, [-inf] * n, [inf] * n
    if kind == "equality":
        n = rng.randint(2, 4)
        rows = [("eq", float(rng.randint(1, 5)), "+".join(f"x{i}" for i in range(1, n + 1)))]
        return "min", n, quadratic(n, rng, "min"), rows, [0.0] * n, [-inf] * n, [inf] * n
    if kind == "rosenbrock":
        lo = rng.choice([-2.0, -1.5])
        hi = rng.choice([0.5, 0.8, 2.0])
        return "min", 2, "100*(x2-x1^2)^2+(1-x1)^2", [], [-1.2, 1.0], [lo, -2.0], [hi, 3.0]
    if kind == "portfolio":
        n = 4
        a = np.array([[rng.uniform(-1, 1) for _ in range(n)] for _ in range(n)])
        cov = np.round(a @ a.T / n + 0.05 * np.eye(n), 3)
        mu = [round(rng.uniform(0.02, 0.12), 3) for _ in range(n)]
        terms = [f"{cov[i][j]}*x{i + 1}*x{j + 1}" for i in range(n) for j in range(n)]
        rows = [("eq", 1.0, "+".join(f"x{i}" for i in range(1, n + 1)))]
        if rng.random() < 0.6:
            rows.append(("ge", round(sum(mu) / n, 3), "+".join(f"{mu[i]}*x{i + 1}" for i in range(n))))
        return "min", n, "+".join(terms).replace("+-", "-"), rows, [1.0 / n] * n, [0.0] * n, [inf] * n
    # infeasible: the rows cannot all hold inside the bounds
    n = rng.randint(2, 3)
    rows = [("ge", float(4 * n + rng.randint(1, 5)), "+".join(f"x{i}" for i in range(1, n + 1)))]
    return "min", n, quadratic(n, rng, "min"), rows, [0.0] * n, [-1.0] * n, [2.0] * n


def main_nlp(path):
    rng = random.Random(20261221)
    kinds = ["quadratic"] * 5 + ["bounded"] * 5 + ["constrained"] * 7 + ["equality"] * 3 + ["rosenbrock"] * 3 \
        + ["portfolio"] * 5 + ["infeasible"] * 3
    out = []
    num = lambda v: "inf" if v == np.inf else "-inf" if v == -np.inf else repr(float(v))
    for kind in kinds:
        while True:
            goal, n, objective, rows, start, lower, upper = make_nlp(kind, rng)
            status, value = slsqp(goal, n, objective, rows, start, lower, upper)
            if status == ("infeasible" if kind == "infeasible" else "optimal"):
                break
        rows_text = " ; ".join(f"{rel} {num(rhs)} {text}" for rel, rhs, text in rows) or "-"
        out.append(" | ".join([kind, goal, str(n), objective, rows_text, " ".join(num(v) for v in start),
                               " ".join(num(v) for v in lower), " ".join(num(v) for v in upper), status,
                               repr(value)]))
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
    main_nlp(sys.argv[2] if len(sys.argv) > 2 else "nlp_cases.txt")
