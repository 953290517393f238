// Numbers in every text the program writes (exports, diagnostic lines, CSV files) carry a decimal
// point, whatever the user's locale. Once Qt's application object exists, C's printf family
// follows the user's locale on Linux and macOS and would print "0,00" under a decimal-comma
// locale; a ScopedCNumericLocale puts the C locale in place for the calling thread only and only
// while it lives, so every writer keeps printf's exact output otherwise.
#pragma once

#include <cstddef>
#include <string>

#if !defined(_WIN32)
#include <locale.h>
#endif

#if defined(__GNUC__)
#define VELARIX_PRINTF_FORMAT(formatIndex, firstArgument)                                          \
    __attribute__((format(printf, formatIndex, firstArgument)))
#else
#define VELARIX_PRINTF_FORMAT(formatIndex, firstArgument)
#endif

class ScopedCNumericLocale
{
public:
    ScopedCNumericLocale();
    ~ScopedCNumericLocale();
    ScopedCNumericLocale(const ScopedCNumericLocale &) = delete;
    ScopedCNumericLocale &operator=(const ScopedCNumericLocale &) = delete;

    // False when the C locale could not be put in place (the formatting would follow the user's).
    bool active() const { return isActive; }

private:
    bool isActive = false;
#if defined(_WIN32)
    int previousThreadMode = 0;
    std::string previousNumericLocale;
#else
    locale_t previousLocale = nullptr;
#endif
};

// Appends one printf-formatted piece to `text`, in the C locale. For the texts that are built in
// memory of their own (CSV files); the export files use TextBuilder's fixed buffer instead.
void appendFormatted(std::string &text, const char *format, ...) VELARIX_PRINTF_FORMAT(2, 3);
