/*
 * Paints a caption over a stored picture of its panel, first trying to place known glyphs itself
 * and otherwise leaving the text to the style. The panel picture and the glyph tables are filled
 * when first needed, and changeEvent drops whichever one a new palette, style or font makes stale.
 * Anything else that comes to affect their look has to drop them as well.
 */
#include "shell/panel_label.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace kurvo::shell {

PanelLabel::PanelLabel(const QString& caption, QWidget* parent, QColor background, QColor text,
                       int indent)
    : QLabel(caption, parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setIndent(indent);
    set_panel_colours(this, background, text);
}

void PanelLabel::paintEvent(QPaintEvent*)
{
    // A dropped panel_ is a null pixmap of size 0 x 0, so this one test covers both a resize and a
    // palette change.
    if (panel_.size() != size()) {
        panel_ = QPixmap(size());
        panel_.fill(palette().color(QPalette::Window));
        QPainter panel(&panel_);
        qDrawShadePanel(&panel, rect(), palette(), true, lineWidth());
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, panel_);
    QRect inside = contentsRect();
    inside.setLeft(inside.left() + indent());
    if (draw_latin1(painter, inside)) return;
    style()->drawItemText(&painter, inside, int(alignment()), palette(), isEnabled(), text(),
                          foregroundRole());
}

bool PanelLabel::draw_latin1(QPainter& painter, QRect inside)
{
    if (alignment() != (Qt::AlignLeft | Qt::AlignVCenter)) return false;
    if (!raw_font_.isValid()) raw_font_ = QRawFont::fromFont(font());
    const QString caption = text();
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(caption.size());
    positions.reserve(caption.size());
    qreal x = 0;
    for (const QChar c : caption) {
        const char16_t code = c.unicode();
        // One character above 255, such as Ω at 937, sends the whole caption to the style. Nothing
        // has been painted by then, so no half caption is left behind.
        if (code >= glyph_.size()) return false;
        if (glyph_[code] == 0) {
            const QList<quint32> found = raw_font_.glyphIndexesForString(QString(c));
            // Glyph 0 is the font's sign for a missing character; the style can find it in another
            // font.
            if (found.size() != 1 || found.front() == 0) return false;
            glyph_[code] = found.front();
            advance_[code] = raw_font_.advancesForGlyphIndexes(found).front().x();
        }
        glyphs.append(glyph_[code]);
        positions.append(QPointF(x, 0));
        x += advance_[code];
    }
    QGlyphRun run;
    run.setRawFont(raw_font_);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    // One line, at the left and in the middle, as a label places it.
    const qreal line = raw_font_.ascent() + raw_font_.descent();
    // Glyphs are placed by their baseline: in a height of 20 with ascent 11 and descent 3, it lies
    // 3 + 11 = 14 below the top.
    const QPointF origin(inside.left(),
                         inside.top() + (inside.height() - line) / 2 + raw_font_.ascent());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   foregroundRole()));
    painter.drawGlyphRun(origin, run);
    return true;
}

void PanelLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        panel_ = QPixmap();
    if (event->type() == QEvent::FontChange) {
        raw_font_ = QRawFont();
        glyph_.fill(0);
    }
    QLabel::changeEvent(event);
}

}  // namespace kurvo::shell
