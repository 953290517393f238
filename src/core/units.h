// Constants of the units the program works in: lengths in metres, angles in radians inside the
// arithmetic and in degrees wherever a user or a file sees them.
#pragma once

constexpr double kPi = 3.141592653589793;
constexpr double kRadiansPerDegree = kPi / 180;
