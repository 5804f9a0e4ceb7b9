/*
 * Builds the settings window and keeps each slider in step with its box. The boxes hold the
 * values: sliders write to them on drags and steps, and follow them through valueChanged. The
 * setters store both the value given and what the box made of it, so the getters can return a
 * value the box cannot show. The buttons and the closing keys all end in close(), and closeEvent()
 * then emits closed() without telling which of them it was.
 */
#include "DefinitionsDialog.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A slider action the user started (keys, page clicks, wheel); not a drag,
// which reports through sliderMoved.
bool isUserStep(int action)
{
    // Drags are left out because sliderMoved already carries them to the box.
    return action != QAbstractSlider::SliderNoAction && action != QAbstractSlider::SliderMove;
}

} // namespace

// The tab pages and check boxes are created without a parent; they get one when addTab() and the
// layout in buildMoreTab() take them in, and are deleted with the window from then on.
DefinitionsDialog::DefinitionsDialog(QWidget* parent)
    : QWidget(parent), okButton(new QPushButton(tr("OK"), this)),
      cancelButton(new QPushButton(tr("Cancel"), this)), tabWidget(new QTabWidget(this)),
      playlistTtab(new QWidget), groupBox(new QGroupBox(tr("Generation"), playlistTtab)),
      label(new QLabel(tr("&N:"), groupBox)), label_2(new QLabel(tr("&threshold:"), groupBox)),
      nHorizontalSlider(new QSlider(Qt::Horizontal, groupBox)),
      thresholdHorizontalSlider(new QSlider(Qt::Horizontal, groupBox)),
      nSpinBox(new QSpinBox(groupBox)), thresholdDoubleSpinBox(new QDoubleSpinBox(groupBox)),
      moreTab(new QWidget),
      moreFormatsCheckBox(new QCheckBox(tr("Import FLAC, Ogg Vorbis, Opus and WAV files too"))),
      showTempoCheckBox(new QCheckBox(tr("Show each song's tempo in a BPM column"))),
      writeMoodTagsCheckBox(
          new QCheckBox(tr("Write tempo, arousal and valence into the music files"))),
      trackingSeekBarCheckBox(new QCheckBox(tr("Show the playing song's mood tracking"))),
      placeNextCheckBox(new QCheckBox(tr("After an import, offer the least certain songs"))),
      guardedRetrainCheckBox(new QCheckBox(tr("Keep retrained models only when they do no worse"))),
      mediaControlsCheckBox(new QCheckBox(tr("Answer the desktop's media keys and panels")))
{
    setObjectName(QStringLiteral("DefinitionsDialog"));
    setWindowTitle(tr("Definitions"));
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    playlistTtab->setObjectName(QStringLiteral("playlistTtab"));
    groupBox->setObjectName(QStringLiteral("groupBox"));
    label->setObjectName(QStringLiteral("label"));
    label_2->setObjectName(QStringLiteral("label_2"));
    nHorizontalSlider->setObjectName(QStringLiteral("nHorizontalSlider"));
    thresholdHorizontalSlider->setObjectName(QStringLiteral("thresholdHorizontalSlider"));
    nSpinBox->setObjectName(QStringLiteral("nSpinBox"));
    thresholdDoubleSpinBox->setObjectName(QStringLiteral("thresholdDoubleSpinBox"));

    // Narrower than the box's 0 to 99: the slider covers the usual sizes, and the box takes the
    // rest.
    nHorizontalSlider->setRange(1, 40);
    nHorizontalSlider->setPageStep(5);
    // Sliders hold whole numbers, so this one counts hundredths: 29 stands for 0.29.
    thresholdHorizontalSlider->setRange(0, 100);
    thresholdHorizontalSlider->setPageStep(5);
    nSpinBox->setRange(0, 99);
    thresholdDoubleSpinBox->setRange(0.0, 1.0);
    thresholdDoubleSpinBox->setSingleStep(0.01);
    thresholdDoubleSpinBox->setDecimals(2);
    // The labels' Alt shortcuts go to the boxes, not to the sliders.
    label->setBuddy(nSpinBox);
    label_2->setBuddy(thresholdDoubleSpinBox);

    const QString sizeTip = tr("Most songs in a playlist around a point or a song");
    const QString thresholdTip =
        tr("Only songs closer than this to the point (in the plane's units) join its playlist");
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (QWidget* widget : {static_cast<QWidget*>(label), static_cast<QWidget*>(nSpinBox),
                            static_cast<QWidget*>(nHorizontalSlider)})
        widget->setToolTip(sizeTip);
    for (QWidget* widget :
         {static_cast<QWidget*>(label_2), static_cast<QWidget*>(thresholdDoubleSpinBox),
          static_cast<QWidget*>(thresholdHorizontalSlider)})
        widget->setToolTip(thresholdTip);
    okButton->setToolTip(tr("Use these settings"));
    cancelButton->setToolTip(tr("Close the window"));
    // A default button answers Enter only inside a QDialog; in this plain widget keyPressEvent()
    // does that.
    okButton->setDefault(true);

    // The form's rectangles as layouts, so no text is clipped whatever the
    // font or the scale: label, slider and box per row in the "Generation"
    // group on the "Playlists" tab, OK and Cancel at the bottom right.
    auto* grid = new QGridLayout(groupBox);
    grid->addWidget(label, 0, 0);
    grid->addWidget(nHorizontalSlider, 0, 1);
    grid->addWidget(nSpinBox, 0, 2);
    grid->addWidget(label_2, 1, 0);
    grid->addWidget(thresholdHorizontalSlider, 1, 1);
    grid->addWidget(thresholdDoubleSpinBox, 1, 2);
    // Spare width goes to the sliders, while labels and boxes keep their natural size.
    grid->setColumnStretch(1, 1);
    nHorizontalSlider->setMinimumWidth(160);
    thresholdHorizontalSlider->setMinimumWidth(160);

    auto* tabLayout = new QVBoxLayout(playlistTtab);
    tabLayout->addWidget(groupBox);
    tabLayout->addStretch(1);
    tabWidget->addTab(playlistTtab, tr("Playlists"));
    // Called after the first addTab(), which fixes the order of the tabs, and before the size is
    // worked out below.
    buildMoreTab();
    tabWidget->setCurrentIndex(0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 9, 7);
    layout->addWidget(tabWidget, 1);
    layout->addLayout(buttons);
    // Must come after both tabs and the buttons are laid out, since sizeHint() is read once and
    // then frozen. Neither side gets smaller than 400 by 300.
    setFixedSize(sizeHint().expandedTo(QSize(400, 300)));

    connect(okButton, &QPushButton::released, this, &DefinitionsDialog::okBtnReleased);
    connect(thresholdHorizontalSlider, &QSlider::sliderMoved, this,
            qOverload<int>(&DefinitionsDialog::thresholdValueChanged));
    connect(thresholdDoubleSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            qOverload<double>(&DefinitionsDialog::thresholdValueChanged));
    // With 60 in the box the slider stops at 40, and the box keeps 60: setValue() on a slider
    // nobody is holding sends neither sliderMoved nor actionTriggered.
    connect(nSpinBox, qOverload<int>(&QSpinBox::valueChanged), nHorizontalSlider,
            &QSlider::setValue);
    connect(nHorizontalSlider, &QSlider::sliderMoved, nSpinBox, &QSpinBox::setValue);
    connect(cancelButton, &QPushButton::released, this, &QWidget::close);
    // Keys, page clicks and the wheel move the sliders without sliderMoved:
    // the boxes follow them too.
    connect(nHorizontalSlider, &QSlider::actionTriggered, this, [this](int action) {
        // actionTriggered comes before the slider's value is updated, so the new place is in
        // sliderPosition(): after a page step from 10 it is 15 while value() is still 10.
        if (isUserStep(action))
            nSpinBox->setValue(nHorizontalSlider->sliderPosition());
    });
    connect(thresholdHorizontalSlider, &QSlider::actionTriggered, this, [this](int action) {
        if (isUserStep(action))
            thresholdValueChanged(thresholdHorizontalSlider->sliderPosition());
    });
}

// Given 150 the box shows 99, so givenSize is 150 and shownSize 99. The box has to be set before
// shownSize is read from it.
void DefinitionsDialog::setPlaylistSize(int n)
{
    nSpinBox->setValue(n);
    givenSize = n;
    shownSize = nSpinBox->value();
}

int DefinitionsDialog::playlistSize() const
{
    // A value the boxes cannot show (no limit, 150, a finer threshold) goes
    // back as it came unless the user changed it.
    return nSpinBox->value() == shownSize ? givenSize : nSpinBox->value();
}

// Same scheme as the size: 0.123 is shown as 0.12, and threshold() returns 0.123 as long as the
// box still holds 0.12.
void DefinitionsDialog::setThreshold(double threshold)
{
    thresholdDoubleSpinBox->setValue(threshold);
    givenThreshold = threshold;
    shownThreshold = thresholdDoubleSpinBox->value();
}

// Comparing doubles exactly works here because both sides are values read from the same box,
// already rounded by it.
double DefinitionsDialog::threshold() const
{
    return thresholdDoubleSpinBox->value() == shownThreshold ? givenThreshold
                                                            : thresholdDoubleSpinBox->value();
}

void DefinitionsDialog::buildMoreTab()
{
    moreTab->setObjectName(QStringLiteral("moreTab"));
    auto* layout = new QVBoxLayout(moreTab);
    // A new switch needs a row here, or its box gets neither a parent nor a place in the tab, and
    // a line each in setSwitches() and switches().
    const std::pair<QCheckBox*, const char*> boxes[] = {
        {moreFormatsCheckBox, "moreFormatsCheckBox"},
        {showTempoCheckBox, "showTempoCheckBox"},
        {writeMoodTagsCheckBox, "writeMoodTagsCheckBox"},
        {trackingSeekBarCheckBox, "trackingSeekBarCheckBox"},
        {placeNextCheckBox, "placeNextCheckBox"},
        {guardedRetrainCheckBox, "guardedRetrainCheckBox"},
        {mediaControlsCheckBox, "mediaControlsCheckBox"},
    };
    for (const auto& [box, name] : boxes) {
        box->setObjectName(QLatin1String(name));
        layout->addWidget(box);
    }
    layout->addStretch(1);
    tabWidget->addTab(moreTab, tr("More"));
}

// The check boxes are the only store for the switches; switches() reads them back, so both must
// cover the same fields.
void DefinitionsDialog::setSwitches(const FeatureSwitches& switches)
{
    moreFormatsCheckBox->setChecked(switches.moreFormats);
    showTempoCheckBox->setChecked(switches.showTempo);
    writeMoodTagsCheckBox->setChecked(switches.writeMoodTags);
    trackingSeekBarCheckBox->setChecked(switches.trackingSeekBar);
    placeNextCheckBox->setChecked(switches.placeNext);
    guardedRetrainCheckBox->setChecked(switches.guardedRetrain);
    mediaControlsCheckBox->setChecked(switches.mediaControls);
}

FeatureSwitches DefinitionsDialog::switches() const
{
    FeatureSwitches switches;
    switches.moreFormats = moreFormatsCheckBox->isChecked();
    switches.showTempo = showTempoCheckBox->isChecked();
    switches.writeMoodTags = writeMoodTagsCheckBox->isChecked();
    switches.trackingSeekBar = trackingSeekBarCheckBox->isChecked();
    switches.placeNext = placeNextCheckBox->isChecked();
    switches.guardedRetrain = guardedRetrainCheckBox->isChecked();
    switches.mediaControls = mediaControlsCheckBox->isChecked();
    return switches;
}

// Setting the box fires its valueChanged, which comes back to the slider through the overload
// below.
void DefinitionsDialog::thresholdValueChanged(int value)
{
    thresholdDoubleSpinBox->setValue(value / 100.0);
}

// A drag to 29 sets the box to 0.29, which returns here as 29. The slider is already there, so the
// round trip ends; truncation would pull it back to 28.
void DefinitionsDialog::thresholdValueChanged(double value)
{
    // Rounded, not truncated: 0.29 is 28.999... hundredths in binary.
    thresholdHorizontalSlider->setValue(int(std::lround(value * 100.0)));
}

// Nothing is stored here: whoever receives closed() reads the values through the getters.
void DefinitionsDialog::okBtnReleased()
{
    close();
}

// Emitted with the window's widgets still in place, so the receiver can call the getters on the
// pointer it is handed.
void DefinitionsDialog::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed(this);
}

// Gets the keys that the focused child has not consumed.
void DefinitionsDialog::keyPressEvent(QKeyEvent* event)
{
    // A window, not a dialog: Escape and Enter close it as Cancel and OK do.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        // Marks the key as used, so it does not travel on to a parent widget.
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
