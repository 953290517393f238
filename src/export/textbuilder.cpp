#include "export/textbuilder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

TextBuilder::TextBuilder(char *text, std::size_t room)
    : buffer(text), capacity(room), intact(text != nullptr && room > 0)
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
