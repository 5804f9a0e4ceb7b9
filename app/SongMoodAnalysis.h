#pragma once

// The mood analysis of one song as the tag reader needs it: predict first
// (arousal and valence into the record; false leaves them as they were), then,
// after the record has been stored and has its id, keep the computed features.
class SongMoodAnalysis
{
public:
    virtual ~SongMoodAnalysis() = default;
    virtual bool predictMood() = 0;
    virtual void saveFeatureCache() = 0;
};
