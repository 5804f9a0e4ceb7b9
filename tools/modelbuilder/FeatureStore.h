#pragma once

#include "Manifest.h"
#include "song_data.h"

#include <map>
#include <optional>
#include <string>

// Feature records of corpus clips, extracted once and kept as cache files, so a
// second run (another recipe, another report) does not decode the corpus again.
// Delete the cache folder (or pass --fresh) after changing the extractor.
class FeatureStore
{
public:
    explicit FeatureStore(std::string cacheDir);

    // Null when the clip cannot be read.
    std::optional<Sentio::song_data> whole(const Clip& clip);
    std::optional<Sentio::song_data> windowed(const Clip& clip);

private:
    std::optional<Sentio::song_data> get(const std::string& path, bool wholeSong);
    std::optional<Sentio::song_data> load(const std::string& path, bool wholeSong);

    std::string m_cacheDir;
    int m_wholeSize;
    int m_windowedSize;
    // Every recipe and axis asks for the same clips: read each cache file once.
    std::map<std::string, std::optional<Sentio::song_data>> m_loaded;
};
