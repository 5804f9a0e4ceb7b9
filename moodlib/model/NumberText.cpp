/*
 * Parses numbers with std::from_chars, which ignores the locale and stops at the first character
 * that does not fit.
 */
#include "model/NumberText.h"

#include <charconv>

namespace Sentio {

double NumberText::toDouble(const std::string& token)
{
    const char* first = token.data();
    const char* last = first + token.size();
    // from_chars does not accept a leading '+'.
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(first, last, value);
    return r.ec == std::errc() ? value : 0.0;
}

bool NumberText::toInteger(const std::string& token, long long min, long long max,
                           long long& value)
{
    const char* first = token.data();
    const char* last = first + token.size();
    if (first != last && *first == '+')
        ++first;
    long long parsed = 0;
    const std::from_chars_result r = std::from_chars(first, last, parsed);
    // A token without a number becomes 0 and skips the range test; an overflowing or out-of-range
    // one returns false and leaves `value` untouched.
    if (r.ec == std::errc::invalid_argument)
        parsed = 0;
    else if (r.ec != std::errc() || parsed < min || parsed > max)
        return false;
    value = parsed;
    return true;
}

} // namespace Sentio
