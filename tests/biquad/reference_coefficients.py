#!/usr/bin/env python3
"""Reference biquad coefficients for test_biquad.cpp, computed independently of the C++ code.

Each analogue prototype is written from its poles, zeros and levels, and mapped to z by expanding
the bilinear substitution s = 2 fs (1 - x) / (1 + x), x = z^-1, with plain polynomial arithmetic
(no closed-form coefficient formulas). Prints one C++ table row per design.
Standard library only:  python3 tests/biquad/reference_coefficients.py
"""
import math


def warp(fs, f):
    """The analogue frequency that the bilinear transform maps onto f."""
    return 2 * fs * math.tan(math.pi * f / fs)


def poly_mul(p, q):
    out = [0.0] * (len(p) + len(q) - 1)
    for i, a in enumerate(p):
        for j, b in enumerate(q):
            out[i + j] += a * b
    return out


def poly_pow(p, n):
    out = [1.0]
    for _ in range(n):
        out = poly_mul(out, p)
    return out


def bilinear(coeffs, order, fs):
    """Sum of c_k s^k, times (1 + x)^order, as a polynomial in x of degree `order`."""
    out = [0.0] * (order + 1)
    for k, c in enumerate(coeffs):
        term = poly_mul(poly_pow([1.0, -1.0], k), poly_pow([1.0, 1.0], order - k))
        for i, t in enumerate(term):
            out[i] += c * (2 * fs) ** k * t
    return out


def design(num, den, order, fs):
    """Digital section (b0, b1, b2, a0, a1, a2) with a0 = 1 from s-polynomials (ascending)."""
    b = bilinear(num, order, fs) + [0.0] * (2 - order)
    a = bilinear(den, order, fs) + [0.0] * (2 - order)
    return [v / a[0] for v in b] + [1.0] + [v / a[0] for v in a[1:]]


def quadratic(w, q):
    """1 + s / (q w) + s^2 / w^2: a resonance at w whose level there is q (as a denominator)."""
    return [1.0, 1.0 / (q * w), 1.0 / (w * w)]


def db(level, n=20):
    return 10 ** (level / n)


def peak(fs, f0, g0, octaves):
    w0 = warp(fs, f0)
    lower = warp(fs, f0 * 2 ** (-octaves / 2))
    upper = w0 * w0 / lower  # the band edges are geometric around w0
    g = db(g0, 40)
    return design([w0 * w0, (upper - lower) * g, 1], [w0 * w0, (upper - lower) / g, 1], 2, fs)


def lowpass2(fs, f0, g0):
    return design([1], quadratic(warp(fs, f0), db(g0)), 2, fs)


def highpass2(fs, f0, g0):
    w0 = warp(fs, f0)
    return design([0, 0, 1 / (w0 * w0)], quadratic(w0, db(g0)), 2, fs)


def highshelf1(fs, f0, g0):
    w0, g = warp(fs, f0), db(g0, 40)
    zero, pole = w0 / g, w0 * g  # (1 + s/zero) / (1 + s/pole)
    return design([1, 1 / zero], [1, 1 / pole], 1, fs)


def lowshelf1(fs, f0, g0):
    w0, g = warp(fs, f0), db(g0, 40)
    zero, pole = w0 * g, w0 / g  # g^2 (1 + s/zero) / (1 + s/pole)
    return design([g * g, g * g / zero], [1, 1 / pole], 1, fs)


def polezero(fs, f0, g0, f1, g1, unity_high):
    w0, w1 = warp(fs, f0), warp(fs, f1)
    scale = (w0 / w1) ** 2 if unity_high else 1.0
    num = [scale * c for c in quadratic(w0, db(-g0))]
    return design(num, quadratic(w1, db(g1)), 2, fs)


def allpass1(fs, f0):
    w0 = warp(fs, f0)
    return design([1, -1 / w0], [1, 1 / w0], 1, fs)


def allpass2(fs, f0, q):
    w0 = warp(fs, f0)
    return design([1, -1 / (q * w0), 1 / (w0 * w0)], quadratic(w0, q), 2, fs)


def bandshelf(fs, f0, g0, f1, g1):
    w0, w1 = warp(fs, f0), warp(fs, f1)
    z1, p1 = w0 * db(-g0, 40), w0 * db(g0, 40)
    z2, p2 = w1 * db(g1, 40), w1 * db(-g1, 40)
    num = poly_mul([1, 1 / z1], [1, 1 / z2])
    den = poly_mul([1, 1 / p1], [1, 1 / p2])
    return design(num, den, 2, fs)


# (kind, fs, f0, g0, f1, g1, coefficients); unused parameters are 0.
CASES = [
    ("PEAK", 48000, 1000, 6, 1, 0, peak(48000, 1000, 6, 1)),
    ("LOWPASS2", 48000, 1000, -3.0103, 0, 0, lowpass2(48000, 1000, -3.0103)),
    ("HIGHPASS2", 44100, 80, 0, 0, 0, highpass2(44100, 80, 0)),
    ("HIGHSHELF1", 48000, 2000, 6, 0, 0, highshelf1(48000, 2000, 6)),
    ("LOWSHELF1", 48000, 200, -4.5, 0, 0, lowshelf1(48000, 200, -4.5)),
    ("POLEZERO_DC", 48000, 60, -6, 30, 3, polezero(48000, 60, -6, 30, 3, False)),
    ("POLEZERO_HF", 48000, 60, -6, 30, 3, polezero(48000, 60, -6, 30, 3, True)),
    ("ALLPASS1", 96000, 500, 0, 0, 0, allpass1(96000, 500)),
    ("ALLPASS2", 48000, 1500, 0.7, 0, 0, allpass2(48000, 1500, 0.7)),
    ("BANDSHELF", 48000, 100, 6, 8000, 4, bandshelf(48000, 100, 6, 8000, 4)),
]

for kind, fs, f0, g0, f1, g1, c in CASES:
    params = ", ".join(repr(float(v)) for v in (fs, f0, g0, f1, g1))
    values = ", ".join(repr(v) for v in c)
    print(f"    {{{kind}, {params},\n     {{{values}}}}},")
