#pragma once

#include "FakeSongListSource.h"
#include "MusicListContainer.h"
#include "ThayerPlot.h"

#include <QPoint>
#include <QPointF>

#include <memory>

class QWidget;

// A Thayer plot on screen, wired to a song list on a fake data source the way
// the main window wires them, with helpers that act on the plane as a user
// does: through mouse events at the pixels where scene points are shown.
class ThayerPlotRig
{
public:
    ThayerPlotRig();

    // A song (owned by the data source) at (valence, arousal), with its id.
    MusicInfo* add(const QString& title, double valence, double arousal, int id);
    // The data source reports the library, so the plot receives it.
    void announce() { emit source->newMusicsAvailable(); }

    QWidget* viewport() const;
    // The viewport pixel that shows the scene point.
    QPoint pixelOf(const QPointF& scenePoint) const;
    // The viewport pixel at the centre of the song's disc.
    QPoint pixelOf(const MusicInfo* mi) const;

    void press(const QPoint& pixel, Qt::MouseButton button = Qt::LeftButton);
    void moveTo(const QPoint& pixel);
    void release(const QPoint& pixel, Qt::MouseButton button = Qt::LeftButton);
    // Press, move in steps along a straight line, release.
    void drag(const QPoint& from, const QPoint& to, int steps = 10);

    FakeSongListSource* source = new FakeSongListSource;
    MusicListContainer list{std::unique_ptr<SongListSource>(source)};
    ThayerPlot plot{false};
};
