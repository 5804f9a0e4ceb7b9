#pragma once

#include "FeatureSwitches.h"

#include <QStringList>

// The application's persistent settings: QSettings of organization "Orvalen",
// application "AffectuneSA", group "Application Definitions".
class AppSettings
{
public:
    static constexpr int defaultPlaylistN = 20;
    static constexpr double defaultPlaylistThreshold = 0.35;

    // Stored values, or the defaults for keys not stored yet.
    static AppSettings load();
    // Writes every key and syncs, so they reach storage at once.
    void save() const;

    QStringList musicFolders;
    int playlistN = defaultPlaylistN;
    double playlistThreshold = defaultPlaylistThreshold;
    FeatureSwitches switches;
};
