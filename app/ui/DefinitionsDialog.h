#pragma once

#include "FeatureSwitches.h"

#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;

// The settings window: the size of a point playlist and the
// proximity threshold, each as a slider coupled to a box. However the window
// is closed (OK, Cancel, Escape or the close box) it emits closed(this), and
// the main window takes over the values shown.
class DefinitionsDialog : public QWidget
{
    Q_OBJECT
public:
    explicit DefinitionsDialog(QWidget* parent = nullptr);

    void setPlaylistSize(int n);
    // The size box's value (0 to 99; the slider shows at most 40).
    int playlistSize() const;
    void setThreshold(double threshold);
    // The threshold box's value, 0 to 1 in steps of 0.01.
    double threshold() const;
    // The "More" tab's boxes, one for each addition beyond the first version.
    void setSwitches(const FeatureSwitches& switches);
    FeatureSwitches switches() const;

signals:
    void closed(DefinitionsDialog* p_this);

private slots:
    // From the threshold slider (hundredths) to the box.
    void thresholdValueChanged(int value);
    // From the threshold box to the slider.
    void thresholdValueChanged(double value);
    void okBtnReleased();
    void buildMoreTab();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPushButton* okButton;
    QPushButton* cancelButton;
    QTabWidget* tabWidget;
    QWidget* playlistTtab;
    QGroupBox* groupBox;
    QLabel* label;
    QLabel* label_2;
    QSlider* nHorizontalSlider;
    QSlider* thresholdHorizontalSlider;
    QSpinBox* nSpinBox;
    QDoubleSpinBox* thresholdDoubleSpinBox;
    QWidget* moreTab;
    QCheckBox* moreFormatsCheckBox;
    QCheckBox* showTempoCheckBox;
    QCheckBox* writeMoodTagsCheckBox;
    QCheckBox* trackingSeekBarCheckBox;
    QCheckBox* placeNextCheckBox;
    QCheckBox* guardedRetrainCheckBox;
    QCheckBox* mediaControlsCheckBox;
    // What the window was given, and what its boxes made of it.
    int givenSize = 0;
    int shownSize = 0;
    double givenThreshold = 0.0;
    double shownThreshold = 0.0;
};
