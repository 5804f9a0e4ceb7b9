/*
 * Loads, saves and compares a set of on/off switches through one table that pairs a settings key
 * with a pointer to the member holding its value. Reading, writing and comparing all walk that
 * table, so a switch without a row there is neither stored nor noticed when it changes.
 */
#include "FeatureSwitches.h"

#include <QSettings>

#include <utility>
#include <vector>

namespace {

using Member = bool FeatureSwitches::*;

const std::vector<std::pair<QString, Member>>& keys()
{
    static const std::vector<std::pair<QString, Member>> table = {
        {QStringLiteral("moreFormats"), &FeatureSwitches::moreFormats},
        {QStringLiteral("showTempo"), &FeatureSwitches::showTempo},
        {QStringLiteral("writeMoodTags"), &FeatureSwitches::writeMoodTags},
        {QStringLiteral("trackingSeekBar"), &FeatureSwitches::trackingSeekBar},
        {QStringLiteral("placeNext"), &FeatureSwitches::placeNext},
        {QStringLiteral("guardedRetrain"), &FeatureSwitches::guardedRetrain},
        {QStringLiteral("mediaControls"), &FeatureSwitches::mediaControls},
    };
    return table;
}

} // namespace

FeatureSwitches FeatureSwitches::read(const QSettings& settings)
{
    FeatureSwitches switches;
    // A key that is not stored yet reads as false, so a new switch starts turned off.
    for (const auto& [key, member] : keys())
        switches.*member = settings.value(key, false).toBool();
    return switches;
}

void FeatureSwitches::write(QSettings& settings) const
{
    for (const auto& [key, member] : keys())
        settings.setValue(key, this->*member);
}

bool FeatureSwitches::operator==(const FeatureSwitches& other) const
{
    for (const auto& entry : keys())
        if (this->*entry.second != other.*entry.second)
            return false;
    return true;
}
