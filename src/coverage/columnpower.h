// The column power: how much sound a column radiates into the whole space, per octave.
//
// The same free-field model as the rest of the prediction, taken far from the column: in a
// direction u the pressure is
//   p(u, f) = sum over drivers of A_d(f) g_s exp(-j 2 pi f tau_s) D(alpha_d) exp(+j k u.r_d),
// with the drivers at r_d = (x, 0, z), each aimed at its tilt, D the baffled piston (silent at
// off-axis angles of 90 degrees and more). The power is the integral of |p|^2 over all directions,
// summed over an octave's three bands; like PlanePower it is a quadratic form in the linear step
// gains, with coefficients that depend only on the column.
//
// The integral is taken in directions u = (cos psi cos theta, sin psi, cos psi sin theta): theta
// turns in the column's vertical plane, psi leaves it. Every piston's baffle edge is then a fixed
// theta (its tilt +- 90 degrees), so theta is cut there and each piece, like psi, is integrated
// with a Gauss-Legendre rule of as many nodes as the integrand's oscillation needs (from the
// wavenumber and the column's extent in that direction). Mirror symmetry (psi to -psi) halves the
// work. Plain C++, no Qt; the bands are split over two threads.
#pragma once

#include "coverage/coveragefield.h"

#include <vector>

// The coefficients of the column power per octave: kOctaveCount * stepPairCount(steps) values,
// octave after octave, pairs in PlanePower's order. The unit is PlanePower's power times square
// metres: a source whose direct power is 1 / r^2 in every direction radiates 4 pi. `density`
// scales the number of integration nodes in both directions (1 is within a few thousandths of a
// dB of the converged integral; the tests raise it to show that).
std::vector<double> columnPowerCoefficients(const CoverageColumn &column, double density = 1);

// The same for one band (an index of kBandFrequencies): stepPairCount(steps) values.
std::vector<double> bandPowerCoefficients(const CoverageColumn &column, int band,
                                          double density = 1);
