/*
 * Answers requests for a clip's feature record from memory first, then from a cache file, and only
 * then by extracting it from the audio. whole and windowed share this path and differ in a flag,
 * which also picks the expected vector length and the letter in the keys.
 */
#include "FeatureStore.h"

#include "MoodExtractor.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

using Sentio::MoodExtractor;
using Sentio::song_data;

namespace {

// The vector length of the current layout: an empty extraction sets the names.
int layoutSize(bool wholeSong)
{
    std::vector<song_data> none;
    MoodExtractor::ExtractFeatures({}, none, wholeSong, 1);
    return static_cast<int>(MoodExtractor::FeatureNames().size());
}

std::string hashName(const std::string& path)
{
    std::uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : path)
        h = (h ^ c) * 1099511628211ull;
    // 16 hex digits for 64 bits, plus the closing null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

} // namespace

FeatureStore::FeatureStore(std::string cacheDir)
    : m_cacheDir(std::move(cacheDir)), m_wholeSize(layoutSize(true)),
      m_windowedSize(layoutSize(false))
{
    std::filesystem::create_directories(m_cacheDir);
}

std::optional<song_data> FeatureStore::whole(const Clip& clip)
{
    return get(clip.path, true);
}

std::optional<song_data> FeatureStore::windowed(const Clip& clip)
{
    return get(clip.path, false);
}

std::optional<song_data> FeatureStore::get(const std::string& path, bool wholeSong)
{
    // The letter keeps the two kinds of record for one path apart.
    const std::string key = (wholeSong ? "s" : "w") + path;
    const auto known = m_loaded.find(key);
    if (known != m_loaded.end())
        return known->second;
    // A failed load is stored as well, so an unreadable clip is not tried again by this object.
    return m_loaded[key] = load(path, wholeSong);
}

std::optional<song_data> FeatureStore::load(const std::string& path, bool wholeSong)
{
    // A re-rendered clip keeps its path, so its size and time are in the key too.
    std::error_code error;
    // With an error code these calls do not throw, so a missing file goes on to the extraction.
    const auto bytes = std::filesystem::file_size(path, error);
    const auto time = std::filesystem::last_write_time(path, error).time_since_epoch().count();
    const std::string key = path + "|" + std::to_string(bytes) + "|" + std::to_string(time);
    const std::string file = m_cacheDir + "/" + (wholeSong ? "s" : "w") + hashName(key) + ".dat";
    const int size = wholeSong ? m_wholeSize : m_windowedSize;
    song_data cached;
    // A cache file whose vector length differs from the current layout is ignored and written
    // anew.
    if (std::filesystem::exists(file) && MoodExtractor::LoadSongData(cached, file) == 1 &&
        cached.nFeatures == size && !cached.vectors.empty())
        return cached;
    std::vector<song_data> fresh;
    MoodExtractor::ExtractFeatures({path}, fresh, wholeSong, 1);
    if (fresh.size() != 1)
        return std::nullopt;
    MoodExtractor::SaveSongData(fresh.front(), file);
    return fresh.front();
}
