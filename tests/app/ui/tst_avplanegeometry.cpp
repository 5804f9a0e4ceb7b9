/*
 * Checks the mapping between a song's valence and arousal, each from -1 to 1, and a scene 400
 * units wide with its origin in the middle and y growing downwards. Rows of values pass through
 * the forward functions to a disc's corner, centre, quadrant and colour, and other rows take scene
 * points back to values. The disc corner lies 4 units left of and above its centre, so the way
 * back depends on whether a corner or a plain point is given.
 */
#include "AVPlaneGeometry.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Indexed by quadrant minus one, so quadrant 1 is red and quadrant 4 blue.
const std::array<QColor, 4> kColors{QColor(Qt::red), QColor(Qt::yellow), QColor(Qt::green),
                                    QColor(Qt::blue)};

// The tolerance is an absolute distance, so it works at zero too. A NaN coordinate makes the
// comparison false and fails the check.
bool near(const QPointF& a, const QPointF& b)
{
    return QLineF(a, b).length() < 1e-9;
}

} // namespace

// Where a song's disc goes, which quadrant colours it, and how scene points
// become arousal and valence.
class TestAVPlaneGeometry : public QObject
{
    Q_OBJECT

private slots:
    void discPlaceAndQuadrant_data()
    {
        QTest::addColumn<double>("valence");
        QTest::addColumn<double>("arousal");
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<int>("quadrant");
        // x is 0.5 * 200 - 4 = 96, and y is 0.25 * 200 - 4 = 46, because arousal is negated for a
        // downward y.
        QTest::newRow("quadrant 4 example") << 0.5 << -0.25 << QPointF(96, 46) << 4;
        QTest::newRow("centre") << 0.0 << 0.0 << QPointF(-4, -4) << 1;
        QTest::newRow("quadrant 2") << -0.5 << 0.5 << QPointF(-104, -104) << 2;
        QTest::newRow("quadrant 3") << -0.5 << -0.75 << QPointF(-104, 146) << 3;
        // The centre's x is -0.004 * 200 = -0.8, which truncates to 0 and counts as the right
        // half. In the next row -1.2 truncates to -1, which is the left half. The position itself
        // keeps its fraction.
        QTest::newRow("valence -0.004 truncates to 0") << -0.004 << 0.3 << QPointF(-4.8, -64) << 1;
        QTest::newRow("valence -0.006 is negative") << -0.006 << 0.3 << QPointF(-5.2, -64) << 2;
        QTest::newRow("arousal -0.004 truncates to 0") << 0.3 << -0.004 << QPointF(56, -3.2) << 1;
        QTest::newRow("corner") << 1.0 << 1.0 << QPointF(196, -204) << 1;
        QTest::newRow("beyond the edge is drawn on it") << 1.5 << -3.0 << QPointF(196, 196) << 4;
    }

    void discPlaceAndQuadrant()
    {
        QFETCH(double, valence);
        QFETCH(double, arousal);
        QFETCH(QPointF, position);
        QFETCH(int, quadrant);
        QVERIFY(near(AVPlaneGeometry::discPosition(valence, arousal), position));
        QVERIFY(near(AVPlaneGeometry::discCentre(valence, arousal), position + QPointF(4, 4)));
        QCOMPARE(AVPlaneGeometry::quadrantOfCentre(AVPlaneGeometry::discCentre(valence, arousal)),
                 quadrant);
        const QColor colour = AVPlaneGeometry::discColor(kColors, valence, arousal);
        // Hue alone is compared with the palette, because lightness changes with the distance from
        // the centre.
        QCOMPARE(colour.hslHue(), kColors[quadrant - 1].hslHue());
        QCOMPARE(colour.hslSaturation(), 255);
        QCOMPARE(colour.alpha(), 255);
    }

    void valuesThatAreNotNumbersAreDrawnAtTheCentre()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // NaN becomes 0, while an infinity is clamped like a large number: arousal of minus
        // infinity becomes -1, so y is 200.
        QVERIFY(near(AVPlaneGeometry::discCentre(nan, nan), QPointF(0, 0)));
        QVERIFY(near(AVPlaneGeometry::discCentre(inf, -inf), QPointF(200, 200)));
        QVERIFY(AVPlaneGeometry::discColor(kColors, nan, inf).isValid());
    }

    // Lightness 0.5 + 0.5 (1 - (0.7 d/dmax + 0.3)), d measured to the disc's corner.
    void discsAreLightestAtTheCentre_data()
    {
        QTest::addColumn<double>("valence");
        QTest::addColumn<double>("arousal");
        QTest::addColumn<double>("lightness");
        const double dmax = std::hypot(200, 200);
        // For the centre disc the corner (-4, -4) is 5.66 from the origin, 0.02 of dmax, which
        // gives 0.5 + 0.5 * (1 - 0.314) = 0.843.
        auto expected = [dmax](double x, double y) {
            return 0.5 + 0.5 * (1 - (0.7 * std::hypot(x, y) / dmax + 0.3));
        };
        QTest::newRow("centre") << 0.0 << 0.0 << expected(-4, -4);
        QTest::newRow("half way") << 0.5 << 0.5 << expected(96, -104);
        QTest::newRow("corner") << -1.0 << -1.0 << expected(-204, 196);
    }

    void discsAreLightestAtTheCentre()
    {
        QFETCH(double, valence);
        QFETCH(double, arousal);
        QFETCH(double, lightness);
        const QColor colour = AVPlaneGeometry::discColor(kColors, valence, arousal);
        QVERIFY2(std::abs(colour.lightnessF() - lightness) < 0.005,
                 qPrintable(QString::number(colour.lightnessF())));
    }

    void lightnessFallsTowardsTheCorners()
    {
        double previous = 1.0;
        for (int i = 0; i <= 10; ++i) {
            // Walks the diagonal to the top left. Its last corner (-204, -204) lies slightly
            // beyond dmax, so lightness ends near 0.493, just under one half.
            const double l = AVPlaneGeometry::discColor(kColors, -i / 10.0, i / 10.0).lightnessF();
            QVERIFY(l < previous);
            previous = l;
        }
        QVERIFY(previous >= 0.49 && previous <= 0.51);
    }

    void sceneToAV_data()
    {
        QTest::addColumn<QPointF>("corner");
        QTest::addColumn<QPointF>("av");
        QTest::newRow("disc corner back to its value") << QPointF(96, 46) << QPointF(0.5, -0.25);
        QTest::newRow("centre disc") << QPointF(-4, -4) << QPointF(0, 0);
        // 250 + 4 is 254, or 1.27 as valence, which is clamped to 1.
        QTest::newRow("beyond the right and top edge") << QPointF(250, -300) << QPointF(1, 1);
        QTest::newRow("beyond the left and bottom edge") << QPointF(-999, 999) << QPointF(-1, -1);
        QTest::newRow("on the edge") << QPointF(196, 196) << QPointF(1, -1);
    }

    void sceneToAV()
    {
        QFETCH(QPointF, corner);
        QFETCH(QPointF, av);
        QVERIFY(near(AVPlaneGeometry::sceneToAV(corner), av));
    }

    void everyDiscCornerGoesBackToItsValue()
    {
        // 0.125 is exact in binary, so the loops reach 1.0 itself and cover both edges.
        for (double v = -1.0; v <= 1.0; v += 0.125) {
            for (double a = -1.0; a <= 1.0; a += 0.125)
                QVERIFY(near(AVPlaneGeometry::sceneToAV(AVPlaneGeometry::discPosition(v, a)),
                             QPointF(v, a)));
        }
    }

    void pointToAV_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("av");
        // No disc offset applies here: 100 / 200 = 0.5 and 50 / 200 = 0.25.
        QTest::newRow("marker example") << QPointF(100, -50) << QPointF(0.5, 0.25);
        QTest::newRow("origin") << QPointF(0, 0) << QPointF(0, 0);
        QTest::newRow("beyond") << QPointF(-450, -201) << QPointF(-1, 1);
    }

    void pointToAV()
    {
        QFETCH(QPointF, point);
        QFETCH(QPointF, av);
        QVERIFY(near(AVPlaneGeometry::pointToAV(point), av));
    }
};

QTEST_MAIN(TestAVPlaneGeometry)
#include "tst_avplanegeometry.moc"
