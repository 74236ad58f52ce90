#include <vector>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRegion>

#include <gtest/gtest.h>

#include "shell/plot_picture.h"

namespace kurvo::shell {
namespace {

const QSize kPlot(301, 203);  // not a whole number of tiles
const QColor kGrid(0, 128, 128);
const QColor kTrace(255, 0, 0);
const QColor kCorner(192, 192, 192);

// A frame of long lines and a bar, a trace of short lines that crosses tile
// borders and returns over itself, a long jump, and frame lines drawn after
// the trace: the order matters wherever they cross.
struct Drawing {
    struct Step {
        QLineF geometry;
        QColor colour;
        int width;  // 0: a filled rectangle
    };
    std::vector<Step> steps;

    Drawing()
    {
        for (int x = 10; x < kPlot.width(); x += 60)
            steps.push_back({{x + 0.0, 0, x + 0.0, 203}, kGrid, 1});
        steps.push_back({{0, 101.5, 301, 101.5}, Qt::black, 2});
        steps.push_back({{40, 96, 250, 107}, QColor(0, 0, 255), 0});
        QPointF at(20, 150);
        for (int i = 0; i < 400; ++i) {
            const QPointF next(20 + (i % 200) * 1.3, 150 - (i % 200) * 0.6 - (i / 200) * 7.25);
            steps.push_back({{at, next}, kTrace, 1});
            at = next;
        }
        steps.push_back({{at, QPointF(5, 5)}, kTrace, 1});
        steps.push_back({{5, 5, 6.5, 31.75}, kTrace, 3});
        steps.push_back({{0, 60, 301, 64}, kGrid, 1});
        steps.push_back({{31, 31, 33, 33}, kCorner, 0});
    }

    // What the picture asked to paint again, as it was told the steps.
    QRegion into(PlotPicture& picture) const
    {
        picture.clear(kPlot);
        QRegion changed;
        for (const Step& s : steps)
            changed += s.width == 0
                           ? picture.add_rect(QRectF(s.geometry.p1(), s.geometry.p2()), s.colour)
                           : picture.add_line(s.geometry, QPen(s.colour, s.width));
        return changed;
    }
    // The same drawing straight onto one picture of the whole plot.
    QImage reference() const
    {
        QImage image(kPlot, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (const Step& s : steps) {
            if (s.width == 0) {
                painter.fillRect(QRectF(s.geometry.p1(), s.geometry.p2()), s.colour);
            } else {
                painter.setPen(QPen(s.colour, s.width));
                painter.drawLine(s.geometry);
            }
        }
        return image;
    }
};

// What a paint event for the region shows, on a page that was not white.
QImage painted(PlotPicture& picture, const QRegion& region)
{
    QImage image(kPlot, QImage::Format_RGB32);
    image.fill(Qt::green);
    QPainter painter(&image);
    painter.setClipRegion(region);
    picture.paint(painter, region);
    return image;
}

// Whether the colour lies within one pixel of (x, y) in the image.
bool near(const QImage& image, int x, int y, QRgb colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint p(x + dx, y + dy);
            if (image.rect().contains(p) && image.pixel(p) == colour) return true;
        }
    return false;
}

TEST(PlotPicture, AnyRegionPaintsAsTheWholeDrawingOnOnePictureWould)
{
    const Drawing drawing;
    PlotPicture picture;
    drawing.into(picture);
    const QImage expected = drawing.reference();

    QRegion scattered;
    for (int i = 0; i < 12; ++i) scattered += QRect(7 + i * 23, 3 + (i * 37) % 190, 9, 14);
    const QRegion regions[] = {
        QRect(QPoint(0, 0), kPlot),
        QRect(30, 30, 4, 4),      // across the corner of four tiles
        QRect(280, 180, 21, 23),  // the cut tiles at the edge
        QRect(0, 90, 301, 20),    // along the bar and the axis
        scattered,
        QRegion(QRect(0, 0, 301, 203)) - QRect(60, 60, 150, 80),
    };
    for (const QRegion& region : regions) {
        const QImage shown = painted(picture, region);
        // A slanted line cut at a tile's edge may step one pixel sooner or
        // later there; nothing may be missing, added or moved further.
        int moved = 0;
        int wrong = 0;
        for (int y = 0; y < kPlot.height(); ++y)
            for (int x = 0; x < kPlot.width(); ++x) {
                if (!region.contains(QPoint(x, y))) {
                    wrong += shown.pixel(x, y) != QColor(Qt::green).rgb();
                    continue;
                }
                const QRgb got = shown.pixel(x, y);
                const QRgb want = expected.pixel(x, y);
                if (got == want) continue;
                ++moved;
                wrong += !near(expected, x, y, got) || !near(shown, x, y, want);
            }
        const QRect box = region.boundingRect();
        EXPECT_EQ(wrong, 0) << "region at " << box.x() << "," << box.y();
        EXPECT_LE(moved, 12) << "region at " << box.x() << "," << box.y();
    }
}

TEST(PlotPicture, AsksToPaintAgainWhatChangedOnceUntilItIsPainted)
{
    const Drawing drawing;
    PlotPicture picture;
    const QRegion changed = drawing.into(picture);
    // Everything the drawing touched, by its items' pixels.
    const QImage expected = drawing.reference();
    for (int y = 0; y < kPlot.height(); ++y) {
        for (int x = 0; x < kPlot.width(); ++x) {
            if (expected.pixel(x, y) != QColor(Qt::white).rgb()) {
                ASSERT_TRUE(changed.contains(QPoint(x, y))) << x << "," << y;
            }
        }
    }

    const QPen trace(kTrace, 1);
    // On the trace's tiles, whose paint is still to come.
    EXPECT_TRUE(picture.add_line(QLineF(21, 150, 23, 149), trace).isEmpty());
    QImage page(kPlot, QImage::Format_RGB32);
    QPainter painter(&page);
    picture.paint(painter, changed);
    painter.end();
    EXPECT_TRUE(picture.add_line(QLineF(21, 150, 23, 149), trace).contains(QPoint(22, 150)));
    // A long line is always painted again along its length.
    EXPECT_TRUE(picture.add_line(QLineF(0, 5, 300, 5), trace).contains(QRect(0, 5, 300, 1)));
}

// Thousands of short lines with no paint between them, as while the window
// is minimised: 2000 dashes, then every other one again in another colour.
// Level dashes step nowhere at a tile's edge, so the picture must match one
// picture exactly.
TEST(PlotPicture, ThousandsOfLinesBeforeAPaintAreAllDrawnInTheirOrder)
{
    PlotPicture picture;
    picture.clear(kPlot);
    QImage expected(kPlot, QImage::Format_RGB32);
    expected.fill(Qt::white);
    QPainter reference(&expected);
    const auto dash = [&](int place, const QColor& colour) {
        const double x = 2 + (place % 50) * 6;
        const double y = 2 + (place / 50) * 5;
        const QLineF line(x, y, x + 2, y);
        const QPen pen(colour, 1);
        (void)picture.add_line(line, pen);
        reference.setPen(pen);
        reference.drawLine(line);
    };
    for (int place = 0; place < 2000; ++place) dash(place, kTrace);
    for (int place = 0; place < 2000; place += 2) dash(place, kGrid);
    reference.end();
    EXPECT_EQ(painted(picture, QRect(QPoint(0, 0), kPlot)), expected);
}

TEST(PlotPicture, ClearingLeavesPaperOfTheNewSize)
{
    const Drawing drawing;
    PlotPicture picture;
    drawing.into(picture);
    picture.clear(QSize(64, 40));
    static_cast<void>(picture.add_line(QLineF(0, 0, 500, 500), QPen(kTrace, 1)));

    QImage image(QSize(64, 40), QImage::Format_RGB32);
    image.fill(Qt::green);
    QPainter painter(&image);
    picture.paint(painter, QRect(0, 0, 64, 40));
    painter.end();
    int red = 0;
    int white = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            red += image.pixel(x, y) == kTrace.rgb();
            white += image.pixel(x, y) == QColor(Qt::white).rgb();
        }
    EXPECT_EQ(red, 40);  // the diagonal, one pixel per row
    EXPECT_EQ(red + white, 64 * 40);
}

}  // namespace
}  // namespace kurvo::shell
