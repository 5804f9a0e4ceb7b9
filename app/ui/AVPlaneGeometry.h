#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>

#include <array>

// Where songs sit on the arousal-valence plane and how they are coloured.
// The scene's origin is the plane's centre, valence grows to the right and
// arousal upwards (scene y grows downwards); a song disc is placed by its
// top-left corner, so its centre is half a diameter further.
class AVPlaneGeometry
{
public:
    // The scene rectangle: 400 units square around the origin.
    static constexpr double kLeft = -200.0;
    static constexpr double kTop = -200.0;
    static constexpr double kWidth = 400.0;
    static constexpr double kHeight = 400.0;
    static constexpr double kHalfWidth = kWidth / 2.0;
    static constexpr double kHalfHeight = kHeight / 2.0;
    // Diameter of a song disc, in scene units at zoom 1.
    static constexpr double kDiscDiameter = 8.0;

    static QRectF sceneRect() { return QRectF(kLeft, kTop, kWidth, kHeight); }

    // Scene point of the song's centre; values outside [-1, 1] (or not finite)
    // are drawn on the plane's edge (or its centre), never off the plane.
    static QPointF discCentre(double valence, double arousal);
    // Top-left corner of the song's disc.
    static QPointF discPosition(double valence, double arousal);

    // AV value (x valence, y arousal) of a disc whose top-left corner is at p,
    // each clamped to [-1, 1].
    static QPointF sceneToAV(const QPointF& p);
    // AV value of the scene point p itself (a pointer or a path sample), each
    // clamped to [-1, 1].
    static QPointF pointToAV(const QPointF& p);

    // The plot's quadrant of a disc centre: both coordinates are truncated to
    // integers first, so a value just below 0 counts as non-negative.
    static int quadrantOfCentre(const QPointF& centre);
    // Brush colour of a disc: its quadrant's colour, lighter towards the centre.
    static QColor discColor(const std::array<QColor, 4>& quadrantColors, double valence,
                            double arousal);
};
