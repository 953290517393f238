#include "export/textbuilder.h"

#include <cmath>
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
    const std::size_t length = std::strlen(text);
    if (!intact || capacity - textLength <= length) {
        abandon();
        return false;
    }
    std::memcpy(buffer + textLength, text, length + 1);
    textLength += length;
    return true;
}

namespace {

// Writes the decimal digits of `value` backwards from `end`; returns where they start.
char *digitsBefore(char *end, unsigned long long value)
{
    do {
        *--end = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return end;
}

constexpr double kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
constexpr int kMaxFastDecimals = 6;
// Below this the product value * 10^decimals is exact to within an eighth, see appendFixed.
constexpr double kFastLimit = 1125899906842624.0; // 2^50

} // namespace

bool TextBuilder::appendDigits(const char *start, const char *end)
{
    const std::size_t length = static_cast<std::size_t>(end - start);
    if (!intact || capacity - textLength <= length) {
        abandon();
        return false;
    }
    std::memcpy(buffer + textLength, start, length);
    textLength += length;
    buffer[textLength] = '\0';
    return true;
}

bool TextBuilder::appendInteger(long long value)
{
    char text[24];
    char *const end = text + sizeof text;
    const unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    char *start = digitsBefore(end, magnitude);
    if (value < 0)
        *--start = '-';
    return appendDigits(start, end);
}

bool TextBuilder::appendFixed(double value, int decimals)
{
    // printf rounds the exact binary value to the nearest multiple of 10^-decimals. The product
    // scaled = value * 10^decimals carries a rounding error below |scaled| * 2^-53, under an
    // eighth here; so when scaled lies within a quarter of an integer, the exact value lies
    // within three eighths of it, that integer is the one printf rounds to, and no tie is near.
    if (decimals < 0 || decimals > kMaxFastDecimals || !(std::fabs(value) < kFastLimit))
        return append("%.*f", decimals, value);
    const double scaled = value * kPowersOfTen[decimals];
    const double nearest = std::nearbyint(scaled);
    if (!(std::fabs(scaled - nearest) < 0.25) || !(std::fabs(nearest) < kFastLimit))
        return append("%.*f", decimals, value);

    char text[32];
    char *const end = text + sizeof text;
    char *start = end;
    unsigned long long units = static_cast<unsigned long long>(std::fabs(nearest));
    for (int d = 0; d < decimals; ++d) {
        *--start = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    if (decimals > 0)
        *--start = '.';
    start = digitsBefore(start, units);
    if (std::signbit(value)) // printf keeps the sign of a value that rounds to zero: -0.00
        *--start = '-';
    return appendDigits(start, end);
}

void TextBuilder::abandon()
{
    intact = false;
    textLength = 0;
    if (buffer != nullptr && capacity > 0)
        buffer[0] = '\0';
}
