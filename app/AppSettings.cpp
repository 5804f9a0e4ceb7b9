/*
 * Moves an AppSettings value to and from QSettings. load and save each open their own store, enter
 * the same group and use the same key constants, so load finds what save wrote.
 */
#include "AppSettings.h"

#include <QSettings>

#include <memory>

namespace {

const QString kGroup = QStringLiteral("Application Definitions");
const QString kMusicFolders = QStringLiteral("musicFolders");
const QString kPlaylistN = QStringLiteral("playlistN");
const QString kPlaylistThreshold = QStringLiteral("playlistThreshold");

// The caller owns the result; both callers hold it in a unique_ptr.
QSettings* openSettings()
{
    return new QSettings(QStringLiteral("Orvalen"), QStringLiteral("AffectuneSA"));
}

} // namespace

AppSettings AppSettings::load()
{
    std::unique_ptr<QSettings> settings(openSettings());
    settings->beginGroup(kGroup);
    AppSettings values;
    values.musicFolders = settings->value(kMusicFolders, QStringList()).toStringList();
    // The default covers only a missing key: stored text that is not a number converts to 0.
    values.playlistN = settings->value(kPlaylistN, defaultPlaylistN).toInt();
    values.playlistThreshold =
        settings->value(kPlaylistThreshold, defaultPlaylistThreshold).toDouble();
    // Must run before endGroup, so that the switches' keys resolve inside the group.
    values.switches = FeatureSwitches::read(*settings);
    settings->endGroup();
    return values;
}

void AppSettings::save() const
{
    std::unique_ptr<QSettings> settings(openSettings());
    settings->beginGroup(kGroup);
    settings->setValue(kMusicFolders, musicFolders);
    settings->setValue(kPlaylistN, playlistN);
    settings->setValue(kPlaylistThreshold, playlistThreshold);
    switches.write(*settings);
    settings->endGroup();
    settings->sync();
}
