/*
 * Builds the bar of player controls and keeps it in step with the container, which does the
 * playing. A press goes to the container first; the icons are then set from the state it reports,
 * so that order matters. Playback ticks come back to move the slider and time, while drags and
 * slider keys go out as seeks given as a fraction of the song. Volume is the slider's value plus a
 * mute flag, and each song shown gets it anew. An optional second seek bar comes and goes at run
 * time, so its pointer is tested before use.
 */
#include "MusicPlayerControls.h"

#include "MusicListContainer.h"
#include "SvgIcon.h"
#include "TrackingSeekBar.h"

#include <QAbstractSlider>
#include <QBoxLayout>
#include <QEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>

#include <cmath>

namespace {

const int kPositionSteps = 2000;
const QSize kSmallIcon(20, 20);
const QSize kPlayIcon(26, 26);
const QSize kVolumeIcon(18, 18);
const int kMaximumHeight = 110;

// m:ss with two digits each at least (03:07; 100:00 past 99 minutes).
QString timeText(qreal seconds)
{
    // Written as a negation so that not-a-number ends up as zero too.
    if (!(seconds > 0.0))
        seconds = 0.0;
    // Fractions are cut off, not rounded: 187.9 becomes 187, which gives 3 minutes and 7 seconds.
    const long long whole = (long long)(seconds);
    const long long minutes = whole / 60;
    const long long rest = whole % 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text)
{
    // The whole text is kept apart, because text() holds the shortened form and a wider label
    // needs the rest again.
    full = text;
    setToolTip(text);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    // The width comes from the set minimum and not from the text. Otherwise a long title would
    // widen the layout, and each call to elide could change the hint.
    return QSize(minimumWidth(), QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(minimumWidth(), QLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    const int room = contentsRect().width();
    setText(fontMetrics().elidedText(full, Qt::ElideRight, qMax(room, 0)));
}

MusicPlayerControls::MusicPlayerControls(MusicListContainer* container, QWidget* parent)
    : QWidget(parent), container(container)
{
    // The connections below need the widgets this creates. The volume slider also gets its first
    // 100 in there, before valueChanged is connected, so nothing is sent to the container yet.
    buildForm();

    connect(volumeToolButton, &QToolButton::clicked, this,
            &MusicPlayerControls::volumeButtonClicked);
    // Slots run in the order they were connected: the container changes state first, then
    // playPausePressed reads it. The play and shuffle pairs below rely on the same order.
    connect(stopPushButton, &QPushButton::clicked, container, &MusicListContainer::stop);
    connect(stopPushButton, &QPushButton::clicked, this, &MusicPlayerControls::playPausePressed);
    connect(playPausePushButton, &QPushButton::clicked, container,
            &MusicListContainer::tooglePlayPause);
    connect(playPausePushButton, &QPushButton::clicked, this,
            &MusicPlayerControls::playPausePressed);
    connect(fowardPushButton, &QPushButton::clicked, container, &MusicListContainer::foward);
    connect(backwardPushButton, &QPushButton::clicked, container, &MusicListContainer::backward);
    connect(volumeHorizontalSlider, &QSlider::valueChanged, this,
            &MusicPlayerControls::volumeSliderValueChanged);
    connect(container, &MusicListContainer::musicTick, this, &MusicPlayerControls::musicTick);
    connect(container, &MusicListContainer::playbackChanged, this,
            &MusicPlayerControls::playbackChanged);
    // sliderMoved comes from a drag and not from setValue, so musicTick can move the handle
    // without causing a seek.
    connect(musicHorizontalSlider, &QSlider::sliderMoved, this,
            &MusicPlayerControls::musicSliderValueChanged);
    connect(musicHorizontalSlider, &QSlider::actionTriggered, this,
            &MusicPlayerControls::musicSliderActionTriggered);
    connect(shufflePushButton, &QPushButton::clicked, container,
            &MusicListContainer::toogleShuffle);
    connect(shufflePushButton, &QPushButton::clicked, this,
            &MusicPlayerControls::shuffleButtonClicked);
}

MusicPlayerControls::~MusicPlayerControls() = default;

void MusicPlayerControls::buildForm()
{
    setObjectName(QStringLiteral("MusicPlayerControls"));
    resize(600, 84);
    setMinimumWidth(600);
    setMaximumHeight(kMaximumHeight);
    setFont(QFont(QStringLiteral("Segoe UI"), 9));
    QPalette colours = palette();
    colours.setColor(QPalette::Active, QPalette::WindowText, QColor(213, 213, 213));
    colours.setColor(QPalette::Inactive, QPalette::WindowText, QColor(213, 213, 213));
    colours.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    setPalette(colours);
    setStyleSheet(QStringLiteral(
        "#musicInfoLabel { padding-left: 3px; padding-right: 3px; font: 10pt \"Segoe UI\"; "
        "color: rgb(44, 44, 44); }\n"
        "#musicTimeLabel { padding-right: 3px; font: 10pt \"Segoe UI\"; "
        "color: rgb(44, 44, 44); }"));

    musicHorizontalSlider = new QSlider(Qt::Horizontal, this);
    musicHorizontalSlider->setObjectName(QStringLiteral("musicHorizontalSlider"));
    musicHorizontalSlider->setRange(0, kPositionSteps);
    musicHorizontalSlider->setSingleStep(kPositionSteps / 100);
    musicHorizontalSlider->setPageStep(kPositionSteps / 20);
    musicHorizontalSlider->setEnabled(false);

    musicInfoLabel = new ElidedLabel(this);
    musicInfoLabel->setObjectName(QStringLiteral("musicInfoLabel"));
    musicInfoLabel->setMinimumWidth(120);

    auto makeButton = [this](const char* name, QSize size) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setFixedSize(size);
        button->setText(QString());
        return button;
    };
    shufflePushButton = makeButton("shufflePushButton", QSize(32, 27));
    stopPushButton = makeButton("stopPushButton", QSize(32, 27));
    backwardPushButton = makeButton("backwardPushButton", QSize(45, 27));
    playPausePushButton = makeButton("playPausePushButton", QSize(40, 35));
    fowardPushButton = makeButton("fowardPushButton", QSize(45, 27));
    for (QPushButton* button :
         {shufflePushButton, stopPushButton, backwardPushButton, fowardPushButton})
        button->setIconSize(kSmallIcon);
    playPausePushButton->setIconSize(kPlayIcon);

    volumeToolButton = new QToolButton(this);
    volumeToolButton->setObjectName(QStringLiteral("volumeToolButton"));
    volumeToolButton->setMaximumSize(23, 22);
    volumeToolButton->setIconSize(kVolumeIcon);
    volumeToolButton->setAutoRaise(true);

    volumeHorizontalSlider = new QSlider(Qt::Horizontal, this);
    volumeHorizontalSlider->setObjectName(QStringLiteral("volumeHorizontalSlider"));
    volumeHorizontalSlider->setInvertedAppearance(false);
    volumeHorizontalSlider->setFixedWidth(80);
    volumeHorizontalSlider->setRange(0, 100);
    volumeHorizontalSlider->setValue(100);
    volumeHorizontalSlider->setToolTip(QStringLiteral("100%"));

    musicTimeLabel = new QLabel(this);
    musicTimeLabel->setObjectName(QStringLiteral("musicTimeLabel"));
    musicTimeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    {
        // 50 wide, or as wide as "000:00" needs in the label's font.
        QFont timeFont(QStringLiteral("Segoe UI"), 10);
        const int needed =
            QFontMetrics(timeFont).horizontalAdvance(QStringLiteral("000:00")) + 3 + 4;
        musicTimeLabel->setFixedWidth(qMax(50, needed));
    }

    auto* horizontalLayout_4 = new QHBoxLayout;
    horizontalLayout_4->setSpacing(1);
    horizontalLayout_4->addItem(new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    horizontalLayout_4->addWidget(volumeToolButton);
    horizontalLayout_4->addWidget(volumeHorizontalSlider);

    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setSpacing(1);
    horizontalLayout->addWidget(backwardPushButton);
    horizontalLayout->addWidget(playPausePushButton);
    horizontalLayout->addWidget(fowardPushButton);
    horizontalLayout->addLayout(horizontalLayout_4);

    auto* horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->addWidget(shufflePushButton);
    horizontalLayout_3->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    horizontalLayout_3->addWidget(stopPushButton);
    horizontalLayout_3->addLayout(horizontalLayout);

    auto* horizontalLayout_5 = new QHBoxLayout;
    horizontalLayout_5->addWidget(musicInfoLabel, 1);
    horizontalLayout_5->addItem(
        new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_5->addLayout(horizontalLayout_3);
    horizontalLayout_5->addItem(
        new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_5->addWidget(musicTimeLabel);

    outerLayout = new QVBoxLayout(this);
    outerLayout->setContentsMargins(2, outerLayout->contentsMargins().top(), 2,
                                    outerLayout->contentsMargins().bottom());
    outerLayout->addWidget(musicHorizontalSlider);
    outerLayout->addLayout(horizontalLayout_5);

    // These three icons follow a state, so they are not set in retranslate, where a language
    // change would turn a pause icon back into play.
    setButtonIcon(shufflePushButton, QStringLiteral("shuffle"), tr("Activate shuffle."));
    setButtonIcon(playPausePushButton, QStringLiteral("play"), tr("Play"));
    setButtonIcon(volumeToolButton, QStringLiteral("volume"), tr("Mute sound"));
    retranslate();
}

void MusicPlayerControls::setTrackingSeekBar(bool on)
{
    if (on == (seekBar != nullptr))
        return;
    if (!on) {
        // Deleting the bar also takes it out of the layout and ends its own connection to the
        // container.
        delete seekBar;
        seekBar = nullptr;
        setMaximumHeight(kMaximumHeight);
        return;
    }
    seekBar = new TrackingSeekBar(this);
    // Index 1 is between the position slider and the row of buttons.
    outerLayout->insertWidget(1, seekBar);
    setMaximumHeight(kMaximumHeight + TrackingSeekBar::kHeight + outerLayout->spacing());
    // A click on the image seeks as the slider does.
    connect(seekBar, &TrackingSeekBar::seekRequested, container, &MusicListContainer::seek);
    // This connection ends at the controls and not at the bar, so it outlives the bar.
    // UniqueConnection keeps a second switching on from doubling it, and trackingProgress tests
    // for the bar.
    connect(container, &MusicListContainer::isWorking, this, &MusicPlayerControls::trackingProgress,
            Qt::UniqueConnection);
    if (const MusicInfo* song = container->currentSong())
        seekBar->showSong(song->id(), song->duration());
}

void MusicPlayerControls::trackingProgress()
{
    if (seekBar)
        seekBar->reload();
}

void MusicPlayerControls::playbackChanged()
{
    // A removed song's record takes its player with it: its image must go too.
    if (seekBar && container->isStopped())
        seekBar->clear();
}

void MusicPlayerControls::retranslate()
{
    setWindowTitle(tr("Form"));
    setButtonIcon(stopPushButton, QStringLiteral("stop"), tr("Stop"));
    setButtonIcon(backwardPushButton, QStringLiteral("first"), tr("Go to previous song"));
    setButtonIcon(fowardPushButton, QStringLiteral("last"), tr("Go to next song"));
    musicHorizontalSlider->setToolTip(tr("Position in the song: drag to jump"));
    musicTimeLabel->setText(QStringLiteral("00:00"));
    musicTimeLabel->setToolTip(tr("Time played"));
}

void MusicPlayerControls::setButtonIcon(QAbstractButton* button, const QString& name,
                                        const QString& toolTip)
{
    button->setIcon(SvgIcon::icon(name));
    button->setProperty("iconName", name);
    button->setToolTip(toolTip);
}

void MusicPlayerControls::display(MusicInfo* mi)
{
    if (!mi)
        return;
    musicInfoLabel->setFullText(mi->title());
    setButtonIcon(playPausePushButton, QStringLiteral("pause"), tr("Pause"));
    musicHorizontalSlider->setEnabled(true);
    if (seekBar)
        seekBar->showSong(mi->id(), mi->duration());
    // Every song has a player of its own: it gets the volume on show.
    container->setVolume(muted ? 0.0 : volumeHorizontalSlider->value() / 100.0);
}

void MusicPlayerControls::pressPlayPause()
{
    // The same two steps as a click on the button, in the same order; a change to the connections
    // in the constructor belongs here too.
    container->tooglePlayPause();
    playPausePressed();
}

void MusicPlayerControls::pressStop()
{
    container->stop();
    playPausePressed();
}

void MusicPlayerControls::pressBackward()
{
    container->backward();
}

void MusicPlayerControls::pressFoward()
{
    container->foward();
}

void MusicPlayerControls::pressShuffle()
{
    container->toogleShuffle();
    shuffleButtonClicked();
}

qreal MusicPlayerControls::volumeLevel() const
{
    // Muting leaves the slider alone: with the slider at 35 this is 0.35, and 0 while muted.
    return muted ? 0.0 : volumeHorizontalSlider->value() / 100.0;
}

// Takes 0 to 1 and rounds to whole percents. Rounding matters: 0.29 * 100 is 28.999999999999996 in
// binary, which a plain cast would turn into 28.
void MusicPlayerControls::setVolumeLevel(qreal level)
{
    // Not a number falls to silence with the clamp.
    const int value = static_cast<int>(std::lround(qBound(0.0, level, 1.0) * 100.0));
    volumeHorizontalSlider->setValue(value);
    // volumeButtonClicked toggles, so it is called only while muted. Setting a level, even 0, thus
    // ends the mute.
    if (muted)
        volumeButtonClicked();
}

void MusicPlayerControls::playPausePressed()
{
    if (container->isPlaying()) {
        setButtonIcon(playPausePushButton, QStringLiteral("pause"), tr("Pause"));
        musicHorizontalSlider->setEnabled(true);
        return;
    }
    // Not playing can mean paused or stopped. When paused the position slider stays usable; only a
    // stop disables it and clears the bar.
    setButtonIcon(playPausePushButton, QStringLiteral("play"), tr("Play"));
    if (container->isStopped()) {
        musicHorizontalSlider->setEnabled(false);
        if (seekBar)
            seekBar->clear();
    }
}

void MusicPlayerControls::volumeSliderValueChanged(int value)
{
    container->setVolume(value / 100.0);
    volumeHorizontalSlider->setToolTip(QString::number(value) + QLatin1Char('%'));
    emit volumeLevelChanged();
}

void MusicPlayerControls::musicTick(qreal newPos)
{
    // Time and bar are updated before the checks below, so they move even when the song's length
    // is unknown or a drag is on.
    musicTimeLabel->setText(timeText(newPos));
    if (seekBar)
        seekBar->setPosition(newPos);
    const MusicInfo* song = container->currentSong();
    // A drag in progress keeps the handle under the mouse.
    if (!song || !(song->duration() > 0.0) || musicHorizontalSlider->isSliderDown())
        return;
    // 50 seconds into a song of 200 is 0.25, or step 500 of 2000. The clamp holds the handle at
    // the end if the position runs past the stated length.
    const double fraction = qBound(0.0, double(newPos) / song->duration(), 1.0);
    musicHorizontalSlider->setValue(int(fraction * musicHorizontalSlider->maximum()));
}

void MusicPlayerControls::musicSliderValueChanged(int value)
{
    // The cast avoids an integer division, which would give 0 for every value below the maximum.
    // Step 500 seeks to 0.25.
    container->seek(qreal(value) / musicHorizontalSlider->maximum());
}

void MusicPlayerControls::musicSliderActionTriggered(int action)
{
    // A drag also reports itself as SliderMove, and sliderMoved has already sent that seek. Key
    // and page steps go on from here.
    if (action == QAbstractSlider::SliderNoAction || action == QAbstractSlider::SliderMove)
        return;
    // actionTriggered is sent before the value changes, so value() would be the old place.
    // sliderPosition() is the new one: a page step from 500 gives 600 / 2000 = 0.3.
    container->seek(qreal(musicHorizontalSlider->sliderPosition()) /
                    musicHorizontalSlider->maximum());
}

void MusicPlayerControls::volumeButtonClicked()
{
    if (!muted) {
        setButtonIcon(volumeToolButton, QStringLiteral("volume_mute"), tr("Enable sound"));
        container->setVolume(0.0);
        muted = true;
    } else {
        setButtonIcon(volumeToolButton, QStringLiteral("volume"), tr("Mute sound"));
        // The slider kept its own value during the mute, so the volume comes back from it.
        container->setVolume(volumeHorizontalSlider->value() / 100.0);
        muted = false;
    }
    // Sent after muted has changed, since a listener that reads volumeLevel() must get the new
    // level.
    emit volumeLevelChanged();
}

void MusicPlayerControls::shuffleButtonClicked()
{
    // Reads the state after the container has toggled it, so it must run second.
    if (container->isShuffleOn())
        setButtonIcon(shufflePushButton, QStringLiteral("shuffle_alt"), tr("Disable shuffle."));
    else
        setButtonIcon(shufflePushButton, QStringLiteral("shuffle"), tr("Activate shuffle."));
}

void MusicPlayerControls::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
