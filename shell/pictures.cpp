/*
 * Draws the button glyphs, the sweep markers and the application icon with QPainter instead of
 * loading image files. No picture is kept, so each call draws its own afresh. Shapes are given in
 * fixed coordinates of a 24 or 32 pixel square, so changing kGlyph or kMarker alone would resize
 * the square but not most of what is in it. Only the icon is scaled to the size asked for.
 */
#include "shell/pictures.h"

#include <array>

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

namespace kurvo::shell {
namespace {

constexpr int kGlyph = 24;
constexpr int kMarker = 32;
const QColor kGlyphInk(0, 0, 0);
const QColor kCyan(0, 255, 255);
const QColor kGlove(255, 255, 255);

// A new pixmap has undefined content until it is filled.
QPixmap blank(int size, QColor fill)
{
    QPixmap pixmap(size, size);
    pixmap.fill(fill);
    return pixmap;
}

void triangle(QPainter& p, QPointF a, QPointF b, QPointF c)
{
    p.drawPolygon(QPolygonF({a, b, c}));
}

void letter(QPainter& p, const QString& text)
{
    QFont font("DejaVu Sans");
    font.setBold(true);
    // Set in pixels, not points, so that the letter fills the same part of the 24 pixel square at
    // any screen resolution.
    font.setPixelSize(18);
    p.setFont(font);
    p.drawText(QRect(0, 0, kGlyph, kGlyph), Qt::AlignCenter, text);
}

// A gloved hand pointing right with a cyan bar at its left, in a 32 x 32
// square; the other pointing markers are this picture turned or mirrored.
QPixmap hand_pointing_right()
{
    QPixmap pixmap = blank(kMarker, Qt::black);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(1, 6, 3, 20), kCyan);
    p.setPen(QPen(Qt::black, 1));
    // Each part covers the outline of those before it where they overlap, so the finger, drawn
    // after the fist, seems to grow out of it.
    p.setBrush(kGlove);
    p.drawRoundedRect(QRectF(6, 10, 14, 14), 4, 4);            // fist
    p.drawRoundedRect(QRectF(16, 12, 15, 5), 2.5, 2.5);        // index finger
    p.drawRoundedRect(QRectF(9, 7, 7, 5), 2, 2);               // thumb
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.drawLine(QPointF(11, 18), QPointF(19, 18));              // knuckles
    p.drawLine(QPointF(11, 21), QPointF(19, 21));
    return pixmap;
}

QPixmap open_hand_with_stroke()
{
    QPixmap pixmap = blank(kMarker, Qt::black);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kCyan, 2));
    p.drawLine(QPointF(1, 1), QPointF(12, 12));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(kGlove);
    // The fingers start at x = 15, 19, 23 and 27, each 4 wide; the middle two begin at y = 9 and
    // the outer two at 11. The palm is drawn last to hide their lower ends.
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(15 + 4 * i, 11 - (i == 1 || i == 2 ? 2 : 0), 4, 11), 2, 2);
    p.drawRoundedRect(QRectF(10, 20, 8, 5), 2.5, 2.5);         // thumb
    p.drawRoundedRect(QRectF(15, 18, 16, 13), 4, 4);           // palm
    return pixmap;
}

}  // namespace

QPixmap button_glyph(Control button)
{
    QPixmap pixmap(kGlyph, kGlyph);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kGlyphInk, 2));
    p.setBrush(kGlyphInk);
    const double c = kGlyph / 2.0;
    switch (button) {
    case Control::ReadyButton:
        // Four strokes through the centre at 0, 45, 90 and 135 degrees make a star of eight rays.
        // Without save and restore the turns would add up to 0, 45, 135 and 270, and the shift to
        // the centre would be repeated as well.
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(c, c);
            p.rotate(45.0 * i);
            p.drawLine(QPointF(-8, 0), QPointF(8, 0));
            p.restore();
        }
        break;
    case Control::ContinueButton:
        p.fillRect(QRectF(5, 5, 3, 14), kGlyphInk);
        // A 2 pixel outline would make the triangle larger than its corners say and narrow the gap
        // to the bar.
        p.setPen(Qt::NoPen);
        triangle(p, {10, 5}, {19, 12}, {10, 19});
        break;
    case Control::PauseButton:
        p.fillRect(QRectF(6, 6, 12, 12), kGlyphInk);
        break;
    case Control::HoldButton:
        p.fillRect(QRectF(6, 5, 4, 14), kGlyphInk);
        p.fillRect(QRectF(14, 5, 4, 14), kGlyphInk);
        break;
    case Control::ClearButton:
        letter(p, "C");
        break;
    case Control::OptionButton:
        p.drawEllipse(QPointF(c, c), 6, 6);
        break;
    case Control::HorzExpandButton:
        // The expanding pairs point away from the centre, the shrinking pairs towards it with
        // their tips 2 pixels apart.
        p.setPen(Qt::NoPen);
        triangle(p, {2, 12}, {9, 6}, {9, 18});
        triangle(p, {22, 12}, {15, 6}, {15, 18});
        break;
    case Control::HorzShrinkButton:
        p.setPen(Qt::NoPen);
        triangle(p, {11, 12}, {4, 6}, {4, 18});
        triangle(p, {13, 12}, {20, 6}, {20, 18});
        break;
    case Control::VertExpandButton:
        p.setPen(Qt::NoPen);
        triangle(p, {12, 2}, {6, 9}, {18, 9});
        triangle(p, {12, 22}, {6, 15}, {18, 15});
        break;
    case Control::VertShrinkButton:
        p.setPen(Qt::NoPen);
        triangle(p, {12, 11}, {6, 4}, {18, 4});
        triangle(p, {12, 13}, {6, 20}, {18, 20});
        break;
    case Control::HomeButton:
        letter(p, "H");
        break;
    case Control::FitButton: {
        // A loop of a curve with the four corners of a frame drawn close
        // around it.
        p.setBrush(Qt::NoBrush);
        // Each row is a corner and the directions that lead inwards from it: 21, 3, -1, 1 draws
        // from (21, 8) to (21, 3) to (16, 3).
        for (const auto& [x, y, dx, dy] : {std::array{3, 3, 1, 1}, std::array{21, 3, -1, 1},
                                           std::array{3, 21, 1, -1}, std::array{21, 21, -1, -1}})
            p.drawPolyline(QPolygonF({QPointF(x, y + 5 * dy), QPointF(x, y),
                                      QPointF(x + 5 * dx, y)}));
        p.setPen(QPen(kGlyphInk, 1.5));
        p.drawEllipse(QPointF(c, c), 6, 3.5);
        break;
    }
    // A control without a glyph gets a fully transparent picture, not a null one.
    default:
        break;
    }
    return pixmap;
}

QPixmap marker_picture(Control marker)
{
    const QPixmap right = hand_pointing_right();
    switch (marker) {
    case Control::ImageLow:
        return right;
    case Control::ImageHigh:
        // transformed() moves the result back to the origin, so mirroring needs no shift of its
        // own; the bar is now at the right.
        return right.transformed(QTransform().scale(-1, 1));
    case Control::ImageBegin:
        // With y running down, 90 degrees turns clockwise: the hand points down and the bar lies
        // on top.
        return right.transformed(QTransform().rotate(90));
    case Control::ImageRest:
        return open_hand_with_stroke();
    default:
        return blank(kMarker, Qt::black);
    }
}

QPixmap application_icon_pixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // At the design size the straight lines fall on whole pixels and stay crisp without smoothing.
    if (size != 32) p.setRenderHint(QPainter::Antialiasing);
    // From here on all coordinates are those of the 32 grid: at size 64 the 26 x 24 sheet comes
    // out as 52 x 48.
    p.scale(size / 32.0, size / 32.0);
    p.fillRect(QRect(2, 1, 26, 24), Qt::white);
    p.setPen(QColor(0, 128, 128));
    for (int x = 6; x < 28; x += 5) p.drawLine(x, 2, x, 24);
    for (int y = 5; y < 25; y += 5) p.drawLine(3, y, 27, y);
    p.setPen(QPen(Qt::red, 2));
    p.drawPolyline(QPolygon({QPoint(3, 18), QPoint(9, 6), QPoint(14, 20), QPoint(20, 5),
                             QPoint(26, 16)}));
    p.setPen(Qt::black);
    // The instrument comes after the sheet and the curve so that it lies over the sheet's lower
    // right corner.
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(QRect(14, 20, 17, 11));
    p.setBrush(Qt::yellow);
    p.drawEllipse(QPoint(19, 25), 3, 3);
    p.fillRect(QRect(24, 23, 5, 2), Qt::green);
    p.fillRect(QRect(24, 27, 5, 2), Qt::red);
    return pixmap;
}

QIcon application_icon() { return QIcon(application_icon_pixmap(32)); }

}  // namespace kurvo::shell
