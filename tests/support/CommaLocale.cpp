#include "CommaLocale.h"

#include <clocale>
#include <cstdlib>

CommaLocale::CommaLocale()
{
    m_previous = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) {
            // Only a locale under which atof really stops at the point counts.
            m_active = std::atof("0.25") == 0.0;
            if (m_active)
                return;
        }
    }
    std::setlocale(LC_ALL, m_previous.c_str());
}

CommaLocale::~CommaLocale()
{
    std::setlocale(LC_ALL, m_previous.c_str());
}
