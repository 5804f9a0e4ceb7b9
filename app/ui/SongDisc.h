#pragma once

#include <QColor>
#include <QString>

#include <array>

class QGraphicsEllipseItem;
class QGraphicsItem;

// The disc item of one song on the plane: an ellipse whose top-left corner is
// its position, carrying the song's file name (data key 0, which marks it as a
// song item), its position in whole units (key 1) and its index in the plot's
// song list (key 2, absent for no index).
class SongDisc
{
public:
    enum DataKey { FileNameKey = 0, PositionKey = 1, IndexKey = 2 };

    // A new disc (not in any scene) for a song at (valence, arousal).
    static QGraphicsEllipseItem* create(const std::array<QColor, 4>& quadrantColors,
                                        double valence, double arousal, const QString& title,
                                        const QString& fileName, int index);

    // Makes an existing disc the disc of another song (or the same song moved):
    // place, colour, tooltip and data as create() gives them.
    static void assign(QGraphicsEllipseItem* disc, const std::array<QColor, 4>& quadrantColors,
                       double valence, double arousal, const QString& title,
                       const QString& fileName, int index);

    // Whether the item is a song disc (a non-empty key 0).
    static bool isSong(const QGraphicsItem* item);
    // The disc's index in the song list, or -1 when it has none.
    static int index(const QGraphicsItem* item);
};
