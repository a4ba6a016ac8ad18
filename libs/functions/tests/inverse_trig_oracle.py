#!/usr/bin/env python3
"""Prints the table rows of MathElementary.InverseFunctionsKeepFullPrecision: the inverse
trigonometric and hyperbolic functions at arguments where a direct formula cancels, computed
with mpmath at 40 digits from the exact value of each double argument."""
from mpmath import mp, mpf, acot, acoth, atanh, asinh, acosh

mp.dps = 40
ARGS = {
    'ACOT': ['9999999999999', '-9999999999999', '1e300', '-1e-300', '1e-5'],
    'ACOTH': ['9999999999999', '-9999999999999', '1e300', '1.0000000001'],
    'ATANH': ['1e-13', '-0.9999999999'],
    'ASINH': ['1e-13', '-1e300'],
    'ACOSH': ['1.0000000001', '1e300'],
}
FUNCTIONS = {'ACOT': acot, 'ACOTH': acoth, 'ATANH': atanh, 'ASINH': asinh, 'ACOSH': acosh}

for name, args in ARGS.items():
    for a in args:
        x = mpf(float(a))
        v = FUNCTIONS[name](x)
        if name == 'ACOT' and x < 0:
            v += mp.pi  # ACOT runs from 0 to pi
        print(f'      {{"{name}({a})", {a}, {mp.nstr(v, 17)}}},')
