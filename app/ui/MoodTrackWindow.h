#pragma once

#include <QLabel>
#include <QString>

class MusicInfo;

// A window of its own showing a song's mood-tracking image, or the default
// image when the song has none yet. It deletes itself when closed, goes with
// its owner, and never keeps the program running once the main window closes.
class MoodTrackWindow : public QLabel
{
    Q_OBJECT
public:
    // mi may be null: the window then shows the default image.
    explicit MoodTrackWindow(const MusicInfo* mi, QWidget* owner = nullptr);

    // "resources/moodtrack/<id>.PNG" when that file exists, else the default image.
    static QString imagePathFor(const MusicInfo* mi);
    QString imagePath() const { return path; }

private:
    QString path;
};
