#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>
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

// A caption in a sunken 3-D panel.
inline QLabel* panel_label(QWidget* parent, const QString& caption, QColor background,
                           QColor text, int indent)
{
    auto* label = new QLabel(caption, parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(2);
    label->setIndent(indent);
    set_panel_colours(label, background, text);
    return label;
}

}  // namespace kurvo::shell
