// The program's diagnostic lines.
//
// Every message goes to Qt's debug channel at debug level, in the default category and without a
// source location. Items are separated by single spaces with none at the end. Doubles go through
// `logged()`, which prints them exactly as C's %g does (six significant digits, a decimal point
// whatever the locale, and the sign of a negative zero, which QDebug's own formatting drops).
#pragma once

#include <QDebug>

#include <cstddef>

inline QDebug diagnostic()
{
    return QMessageLogger().debug();
}

// A double as the diagnostic lines print it.
struct LoggedNumber
{
    char text[32]; // "%g" of any double, sign and exponent included, fits easily
};

LoggedNumber logged(double value);

inline QDebug operator<<(QDebug line, const LoggedNumber &number)
{
    return line << static_cast<const char *>(number.text); // text items are written unquoted
}

// "File length: " and the length of the export text so far, as the GLL configuration writer
// reports it after each driver.
void logFileLength(std::size_t length);
