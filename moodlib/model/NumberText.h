#pragma once

#include <string>

namespace Sentio {

// Numbers in the library's text files (caches, tables) read with a decimal
// point whatever the locale: a host such as a Qt program adopts the user's
// C locale, under which atof stops at the point of "0.25".
class NumberText
{
public:
    // The leading decimal number of `token`, as atof reads it in the "C"
    // locale; 0 when there is none.
    static double toDouble(const std::string& token);
    // The leading decimal integer of `token` as atoi reads it (0 when there is
    // none), but false when it lies outside [min, max], where atoi's result
    // is undefined.
    static bool toInteger(const std::string& token, long long min, long long max,
                          long long& value);
};

} // namespace Sentio
