#pragma once

#include <string>

// Switches the C locale to one that writes and reads "0,25" for as long as it
// lives, as a Qt program does under a German desktop. `active()` is false when
// no such locale is installed (scripts/install-deps.sh generates de_DE.UTF-8).
class CommaLocale
{
public:
    CommaLocale();
    ~CommaLocale();
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};
