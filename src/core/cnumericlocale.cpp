#include "core/cnumericlocale.h"

#include <cstdarg>
#include <cstdio>

#if defined(_WIN32)
#include <clocale>

// The Windows runtime has no uselocale(): the thread gets its own locale state, switched to C for
// numbers, and both are put back afterwards.
ScopedCNumericLocale::ScopedCNumericLocale()
{
    previousThreadMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    if (previousThreadMode == -1)
        return;
    if (const char *current = std::setlocale(LC_NUMERIC, nullptr))
        previousNumericLocale = current;
    isActive = std::setlocale(LC_NUMERIC, "C") != nullptr;
}

ScopedCNumericLocale::~ScopedCNumericLocale()
{
    if (previousThreadMode == -1)
        return;
    if (!previousNumericLocale.empty())
        std::setlocale(LC_NUMERIC, previousNumericLocale.c_str());
    _configthreadlocale(previousThreadMode);
}

#else

namespace {
// Made once and kept for the whole run: switching to it is then only a per-thread pointer swap.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}
} // namespace

ScopedCNumericLocale::ScopedCNumericLocale()
{
    if (const locale_t c = cLocale()) {
        previousLocale = uselocale(c);
        isActive = previousLocale != locale_t(nullptr);
    }
}

ScopedCNumericLocale::~ScopedCNumericLocale()
{
    if (isActive)
        uselocale(previousLocale);
}

#endif

void appendFormatted(std::string &text, const char *format, ...)
{
    const ScopedCNumericLocale cLocale;
    char piece[512]; // a number with a few decimals; DBL_MAX in %f has 309 digits
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(piece, sizeof piece, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    if (static_cast<std::size_t>(length) < sizeof piece) {
        text.append(piece, static_cast<std::size_t>(length));
        return;
    }
    // Longer than the piece buffer: format again into room of the exact size.
    const std::size_t start = text.size();
    text.resize(start + static_cast<std::size_t>(length) + 1);
    va_start(arguments, format);
    std::vsnprintf(&text[start], static_cast<std::size_t>(length) + 1, format, arguments);
    va_end(arguments);
    text.resize(start + static_cast<std::size_t>(length));
}
