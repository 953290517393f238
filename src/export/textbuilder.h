// Builds a NUL-terminated text in a caller's fixed buffer, one formatted piece at a time.
//
// The export files are read by simulators that expect a decimal point, whatever the user's
// locale: once Qt's application object exists, C's printf family follows the user's locale on
// Linux and macOS and would print "0,00" under a decimal-comma locale. A TextBuilder therefore
// formats every piece in the C locale, for the calling thread only and only while it lives, and
// otherwise keeps printf's exact output.
//
// Every piece is written with the room that is left, never past the buffer. The first piece that
// does not fit ends the text: the buffer is left holding an empty text (never a cut-off one) and
// every later append is ignored, so a writer can build on and check once at the end.
#pragma once

#include "core/cnumericlocale.h"

#include <cstddef>

class TextBuilder
{
public:
    // Starts an empty text at the buffer's first byte (when the buffer has a byte at all).
    TextBuilder(char *buffer, std::size_t capacity);

    // Appends one printf-formatted piece at the end of the text. False once the text is lost.
    bool append(const char *format, ...) VELARIX_PRINTF_FORMAT(2, 3);
    // Appends a fixed text, copied as it is.
    bool appendText(const char *text);
    // Appends exactly what append("%d") and append("%.Nf") would (N = decimals, 0 to 6), without
    // going through printf where that is certain to give the same characters: the writers
    // print thousands of small numbers, and printf's exact decimal conversion of a double is
    // most of an export's work. Anything else (a value near a rounding tie, a huge or not finite
    // value) goes through printf as it is.
    bool appendInteger(long long value);
    bool appendFixed(double value, int decimals);

    // Bytes of text so far, without the terminating NUL.
    std::size_t length() const { return textLength; }
    // True as long as every piece has fit (and numbers are formatted in the C locale).
    bool fits() const { return intact; }

private:
    void abandon();
    // Appends the characters from start up to end (a number's text).
    bool appendDigits(const char *start, const char *end);

    ScopedCNumericLocale cLocale;
    char *buffer;
    std::size_t capacity;
    std::size_t textLength = 0;
    bool intact;
};
