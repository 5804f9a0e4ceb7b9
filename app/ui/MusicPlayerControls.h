#pragma once

#include "MusicInfoDisplayer.h"

#include <QLabel>
#include <QWidget>

class MusicListContainer;
class QAbstractButton;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;
class TrackingSeekBar;

// A label that shortens its text with "..." to the width it is given, so a
// long title never widens the bar; the whole text is in its tooltip.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void setFullText(const QString& text);
    QString fullText() const { return full; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QString full;
};

// The transport bar: the position slider over the playing song's
// title, shuffle, stop, previous, play/pause and next, mute with the volume
// slider, and the elapsed time. It drives the song list's slots and follows
// the song list's musicTick(qreal) and, as a MusicInfoDisplayer, the song that
// starts playing.
class MusicPlayerControls : public QWidget, public MusicInfoDisplayer
{
    Q_OBJECT
public:
    explicit MusicPlayerControls(MusicListContainer* container, QWidget* parent = nullptr);
    ~MusicPlayerControls() override;

    // mi started playing: its title, the pause button, the position slider on.
    void display(MusicInfo* mi) override;

    bool isMuted() const { return muted; }
    // The level heard, 0 to 1: the volume slider's, or 0 while muted.
    qreal volumeLevel() const;
    // The playing song's tracking image under the position slider, or none.
    void setTrackingSeekBar(bool on);

signals:
    // The volume slider moved or mute was turned.
    void volumeLevelChanged();

public slots:
    // The media keys.
    void pressPlayPause();
    void pressStop();
    void pressBackward();
    void pressFoward();
    // As a click on the shuffle button.
    void pressShuffle();
    // Moves the volume slider to `level` (clamped to 0 to 1) and unmutes, as
    // the user would to hear that level.
    void setVolumeLevel(qreal level);

private slots:
    void playPausePressed();
    void volumeSliderValueChanged(int value);
    void musicTick(qreal newPos);
    void musicSliderValueChanged(int value);
    void volumeButtonClicked();
    void shuffleButtonClicked();
    // Keys and clicks on the groove move the position slider without
    // sliderMoved; they seek as a drag does.
    void musicSliderActionTriggered(int action);
    // Images are drawn in the background; the playing song's may be done.
    void trackingProgress();
    // The player may have gone without a press here (its song removed).
    void playbackChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildForm();
    void retranslate();
    // Sets the button's icon from "resources/icons/<name>.svg" and its tooltip;
    // the name is kept in the button's "iconName" property.
    static void setButtonIcon(QAbstractButton* button, const QString& name,
                              const QString& toolTip);

    MusicListContainer* container;
    bool muted = false;

    QSlider* musicHorizontalSlider = nullptr;
    ElidedLabel* musicInfoLabel = nullptr;
    QPushButton* shufflePushButton = nullptr;
    QPushButton* stopPushButton = nullptr;
    QPushButton* backwardPushButton = nullptr;
    QPushButton* playPausePushButton = nullptr;
    QPushButton* fowardPushButton = nullptr;
    QToolButton* volumeToolButton = nullptr;
    QSlider* volumeHorizontalSlider = nullptr;
    QLabel* musicTimeLabel = nullptr;
    QVBoxLayout* outerLayout = nullptr;
    TrackingSeekBar* seekBar = nullptr;
};
