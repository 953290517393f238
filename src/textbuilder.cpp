#include "textbuilder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <clocale>
#endif

#if defined(_WIN32)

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

TextBuilder::TextBuilder(char *buffer, std::size_t capacity)
    : buffer(buffer), capacity(capacity), intact(buffer != nullptr && capacity > 0)
{
    if (intact)
        buffer[0] = '\0';
    if (!cLocale.active())
        abandon();
}

bool TextBuilder::append(const char *format, ...)
{
    if (!intact)
        return false;
    const std::size_t room = capacity - textLength; // at least 1: the NUL always fits
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(buffer + textLength, room, format, arguments);
    va_end(arguments);
    if (written < 0 || static_cast<std::size_t>(written) >= room) {
        abandon();
        return false;
    }
    textLength += static_cast<std::size_t>(written);
    return true;
}

bool TextBuilder::appendText(const char *text)
{
    return append("%s", text);
}

void TextBuilder::abandon()
{
    intact = false;
    textLength = 0;
    if (buffer != nullptr && capacity > 0)
        buffer[0] = '\0';
}
