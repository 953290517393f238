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

#include <cstddef>

#include "core/cnumericlocale.h"

class TextBuilder
{
public:
    // Starts an empty text at the buffer's first byte (when the buffer has a byte at all).
    TextBuilder(char *buffer, std::size_t capacity);

    // Appends one printf-formatted piece at the end of the text. False once the text is lost.
    bool append(const char *format, ...) VELARIX_PRINTF_FORMAT(2, 3);
    // Appends a fixed text, copied as it is.
    bool appendText(const char *text);

    // Bytes of text so far, without the terminating NUL.
    std::size_t length() const { return textLength; }
    // True as long as every piece has fit (and numbers are formatted in the C locale).
    bool fits() const { return intact; }

private:
    void abandon();

    ScopedCNumericLocale cLocale;
    char *buffer;
    std::size_t capacity;
    std::size_t textLength = 0;
    bool intact;
};
