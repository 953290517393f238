// The two export texts of a column, built in a caller's buffer.
//
// Both are ASCII with CR LF line ends on every platform, numbers with a decimal point whatever the
// locale, and NUL-terminated in the buffer (the NUL is not part of the file). Each returns true
// when the whole text fit into `capacity` bytes (NUL included); otherwise the buffer holds an
// empty text, so a text that does not fit can never be taken for a complete one. Nothing is ever
// written past `capacity`, and the buffer's earlier content does not matter.
#pragma once

#include "catalogue.h"

#include <cstddef>

// The GLL configuration for EASE: one element whose internal filter is overridden once per driver
// with the gain and delay of the driver's step and the driver's one-third-octave response.
// `stepGains` holds one gain (dB) per step of `model`. Logs "File length: " with the length of the
// text after each driver, unless `logLengths` is false (for texts that are only compared, never
// saved).
bool writeGllConfiguration(const ArrayModel &model, const double *stepGains, char *buffer,
                           std::size_t capacity, bool logLengths = true);

// The CATT-CTA array for CATT-Acoustic: gain, delay and band-level variables per channel (step),
// a marker element for the column, then one element per driver with position, aiming, channel and
// polarity. `stepGains` holds one gain (dB) per step of `model`; the focal range (percent) and the
// balance appear in the description line. Logs nothing.
bool writeCattArray(const ArrayModel &model, const double *stepGains, double focalMin,
                    double focalMax, double spatialBalance, char *buffer, std::size_t capacity);
