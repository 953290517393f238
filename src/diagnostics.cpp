#include "diagnostics.h"

#include "textbuilder.h"

#include <cstdio>

LoggedNumber logged(double value)
{
    LoggedNumber number;
    const ScopedCNumericLocale cLocale;
    std::snprintf(number.text, sizeof number.text, "%g", value);
    return number;
}
