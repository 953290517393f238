/*
 * Formats doubles for the log with C's %g under the C numeric locale, and logs an export's length.
 */
#include "controller/diagnostics.h"

#include "core/cnumericlocale.h"

#include <cstdio>

LoggedNumber logged(double value)
{
    LoggedNumber number;
    const ScopedCNumericLocale cLocale;
    std::snprintf(number.text, sizeof number.text, "%g", value);
    return number;
}

void logFileLength(std::size_t length)
{
    diagnostic() << "File length: " << static_cast<qulonglong>(length);
}
