/*
 * Builds and updates the ellipse items that stand for songs, and reads back what they carry.
 * Creation sets what is the same for every disc, then hands over to the assignment that a reused
 * disc also goes through, so both end in the same state. The item's data keys are the only link
 * from a disc to its song.
 */
#include "SongDisc.h"

#include "AVPlaneGeometry.h"

#include <QBrush>
#include <QCursor>
#include <QGraphicsEllipseItem>
#include <QPen>
#include <QVariant>

QGraphicsEllipseItem* SongDisc::create(const std::array<QColor, 4>& quadrantColors,
                                       double valence, double arousal, const QString& title,
                                       const QString& fileName, int index)
{
    const double d = AVPlaneGeometry::kDiscDiameter;
    auto* disc = new QGraphicsEllipseItem(0.0, 0.0, d, d);
    // Zooming scales the disc about its centre, so it stays on its value.
    disc->setTransformOriginPoint(d / 2.0, d / 2.0);
    disc->setPen(QPen(Qt::transparent));
    disc->setCursor(Qt::PointingHandCursor);
    assign(disc, quadrantColors, valence, arousal, title, fileName, index);
    return disc;
}

void SongDisc::assign(QGraphicsEllipseItem* disc, const std::array<QColor, 4>& quadrantColors,
                      double valence, double arousal, const QString& title,
                      const QString& fileName, int index)
{
    const QPointF position = AVPlaneGeometry::discPosition(valence, arousal);
    disc->setPos(position);
    // A reused disc may have been raised or hidden, so both are reset here.
    disc->setZValue(0.0);
    disc->setVisible(true);
    disc->setBrush(QBrush(AVPlaneGeometry::discColor(quadrantColors, valence, arousal)));
    disc->setToolTip(title);
    disc->setData(FileNameKey, fileName);
    // The casts cut towards zero: 12.9 becomes 12 and -0.5 becomes 0.
    disc->setData(PositionKey, QPoint(static_cast<int>(position.x()),
                                      static_cast<int>(position.y())));
    // The invalid variant also wipes the index a reused disc had before; index() turns it back
    // into -1.
    disc->setData(IndexKey, index != -1 ? QVariant(index) : QVariant());
}

bool SongDisc::isSong(const QGraphicsItem* item)
{
    return item && !item->data(FileNameKey).toString().isEmpty();
}

int SongDisc::index(const QGraphicsItem* item)
{
    const QVariant value = item ? item->data(IndexKey) : QVariant();
    return value.isValid() ? value.toInt() : -1;
}
