/*
 * Converts between valence and arousal and scene points, in both directions, and derives a disc's
 * colour from where it lands. Both directions clamp through onPlane() and flip the vertical sign.
 * The disc variants differ from the point variants by half a diameter, and discColor() builds on
 * the same positions.
 */
#include "AVPlaneGeometry.h"

#include <QtGlobal>

#include <cmath>

namespace {

// A value the plane can draw: within [-1, 1], and 0 for NaN.
double onPlane(double value)
{
    // Tested first, because comparisons with NaN are false and clamping would not give the centre.
    if (std::isnan(value))
        return 0.0;
    return qBound(-1.0, value, 1.0);
}

} // namespace

QPointF AVPlaneGeometry::discCentre(double valence, double arousal)
{
    return QPointF(kHalfWidth * onPlane(valence), -kHalfHeight * onPlane(arousal));
}

QPointF AVPlaneGeometry::discPosition(double valence, double arousal)
{
    const double r = kDiscDiameter / 2.0;
    return discCentre(valence, arousal) - QPointF(r, r);
}

QPointF AVPlaneGeometry::sceneToAV(const QPointF& p)
{
    const double r = kDiscDiameter / 2.0;
    return pointToAV(p + QPointF(r, r));
}

QPointF AVPlaneGeometry::pointToAV(const QPointF& p)
{
    return QPointF(onPlane(p.x() / kHalfWidth), onPlane(-p.y() / kHalfHeight));
}

// Counts anticlockwise from the upper right, 1 to 4. Valence -0.004 gives x = -0.8, which
// truncates to 0 and stays on the right.
int AVPlaneGeometry::quadrantOfCentre(const QPointF& centre)
{
    // Truncation towards zero, with the vertical axis pointing up.
    const int x = static_cast<int>(centre.x());
    const int y = static_cast<int>(-centre.y());
    if (x >= 0)
        return y >= 0 ? 1 : 4;
    return y >= 0 ? 2 : 3;
}

QColor AVPlaneGeometry::discColor(const std::array<QColor, 4>& quadrantColors, double valence,
                                  double arousal)
{
    // Quadrants start at 1, the array at 0.
    const QColor base = quadrantColors[quadrantOfCentre(discCentre(valence, arousal)) - 1];
    const QPointF corner = discPosition(valence, arousal);
    const double x = static_cast<int>(corner.x());
    const double y = static_cast<int>(corner.y());
    const double d = std::hypot(x, y);
    // The distance that adds nothing to the lightness. Valence and arousal 0 put the corner at
    // (-4, -4), so d / dmax is 0.02 and the lightness rises by about 0.343.
    const double dmax = std::hypot(static_cast<int>(kHalfWidth), static_cast<int>(kHalfHeight));
    qreal h = 0, s = 0, l = 0;
    base.getHslF(&h, &s, &l);
    // Lightest at the centre, the base colour towards the corners.
    const double lightness = l + 0.5 * (1.0 - (0.7 * d / dmax + 0.3));
    return QColor::fromHslF(h, s, qBound(0.0, lightness, 1.0), 1.0);
}
