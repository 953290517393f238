// What every export text must look like, whatever state the column was left in: the checks that
// the fuzz targets apply to each text they make or find.
//
// A broken check is a finding, so it aborts at once: libFuzzer then keeps the input that led
// there and the run fails. The checks live in their own file, built without libFuzzer's
// comparison tracing: scanning every byte of every text through it would take most of the run.
#pragma once

#include "core/catalogue.h"

#include <cstddef>
#include <string_view>

#include <string>

// What the current input does, in words (for instance the argument vector it decodes to): shown
// with a broken invariant, since the input itself is only bytes.
void setFindingContext(std::string context);
[[noreturn]] void reportBrokenInvariant(const char *condition, const char *file, int line);

#define FUZZ_REQUIRE(condition)                                                                    \
    do {                                                                                           \
        if (!(condition))                                                                          \
            reportBrokenInvariant(#condition, __FILE__, __LINE__);                                 \
    } while (0)

// How often `piece` (not empty) occurs in `text`, without overlaps.
std::size_t occurrences(std::string_view text, std::string_view piece);

// Printable ASCII and tabs only, and every line end a CR LF pair: no lone CR, no lone LF.
bool isAsciiWithCrLf(std::string_view text);

// The GLL configuration of `model`, complete: a 17-line header announcing one override block per
// driver, the blocks of 17 lines with their 30 sample lines each, and the 12-line trailer.
bool isCompleteGll(std::string_view text, const ArrayModel &model);

// The CATT-CTA array of `model`, complete: one gain and one delay variable per step, the 24
// band levels, the marker element and one element per driver, the last one closed.
bool isCompleteCatt(std::string_view text, const ArrayModel &model);

// True when `text` is one complete export of some catalogue model, in either format.
bool isCompleteExport(std::string_view text);
