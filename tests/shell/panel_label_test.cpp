#include <QImage>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include "shell/panel_label.h"

namespace kurvo::shell {
namespace {

// The read-out panel draws its numbers from the font's glyphs itself; it
// must look exactly as a label with the same frame and colours does.
TEST(PanelLabel, LooksAsALabelWithTheSameFrameAndColours)
{
    QWidget page;
    QLabel plain(&page);
    plain.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    plain.setLineWidth(2);
    plain.setIndent(3);
    set_panel_colours(&plain, Qt::black, Qt::red);
    PanelLabel panel(QString(), &page, Qt::black, Qt::red, 3);
    for (QLabel* label : {&plain, static_cast<QLabel*>(&panel)}) label->resize(73, 26);

    for (const char* caption : {" 0.123", "-9.999", " 12.5%", "X", "", "ﾒﾓﾘ", "(無題)"}) {
        plain.setText(QString::fromUtf8(caption));
        panel.setText(QString::fromUtf8(caption));
        const QImage want = plain.grab().toImage();
        const QImage got = panel.grab().toImage();
        int differing = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x) differing += want.pixel(x, y) != got.pixel(x, y);
        EXPECT_EQ(differing, 0) << caption;
    }
}

}  // namespace
}  // namespace kurvo::shell
