#!/usr/bin/python3
"""Writes lp_cases.txt: random small linear and integer programs with their status and
optimum as computed by scipy (linprog with HiGHS, milp for integer variables).

One case per line, fields separated by " | ":
  kind | goal (max/min) | n m | objective coefficients | rows "rel rhs a1 .. an" joined by " ; "
  | lower bounds | upper bounds ("inf"/"-inf" allowed) | integer flags | status | optimum
status is optimal, infeasible or unbounded; optimum is the objective value (0 unless optimal).
Run again with the same seed to reproduce the table exactly.
"""
import random
import sys

import numpy as np
from scipy.optimize import Bounds, LinearConstraint, linprog, milp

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


if __name__ == "__main__":
    main()
