// The program's diagnostic lines.
//
// Every message goes to Qt's debug channel at debug level, in the default category and without a
// source location. Items are separated by single spaces with none at the end; doubles print like
// %g with six significant digits and always a decimal point (QDebug formats through a C-locale
// stream, so neither the C locale nor QLocale's default changes them).
#pragma once

#include <QDebug>

inline QDebug diagnostic()
{
    return QMessageLogger().debug();
}
