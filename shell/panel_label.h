#pragma once

#include <array>

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QRawFont>
#include <QWidget>

namespace kurvo::shell {

// The window's 3-D panels are coloured through the palette, not a style
// sheet: a style sheet makes every caption change a full style pass, which
// costs the recording tick more than everything else it does.
inline void set_panel_colours(QWidget* widget, QColor background, QColor text = Qt::black)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

// A caption in a sunken 3-D panel. The read-outs change on every recorded
// tick, so the panel is drawn once per size and palette and kept, and a
// caption of Latin-1 (a number and its unit) is set from the font's glyphs directly
// instead of being laid out and shaped as any text would be.
class PanelLabel final : public QLabel {
    Q_OBJECT
public:
    PanelLabel(const QString& caption, QWidget* parent, QColor background, QColor text,
               int indent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // False when a character has no glyph of its own in the font.
    bool draw_latin1(QPainter& painter, QRect inside);

    QPixmap panel_;
    QRawFont raw_font_;
    // Latin-1, for the µ of the current read-out too; 0: not looked up or
    // not in the font.
    std::array<quint32, 256> glyph_{};
    std::array<qreal, 256> advance_{};
};

inline QLabel* panel_label(QWidget* parent, const QString& caption, QColor background,
                           QColor text, int indent)
{
    return new PanelLabel(caption, parent, background, text, indent);
}

}  // namespace kurvo::shell
