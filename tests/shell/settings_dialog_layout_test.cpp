/*
 * Checks the channel and comment dialogs against a table that gives each one's size in twips, its
 * help context and a way to build it. Each test walks the table and calls make, which opens the
 * dialog's logic on the shared MainWindow and then builds the Qt dialog on top of it. One test
 * follows help requests into the fake window and Cancel back into the logic; the other measures
 * the fixed size and whether captions fit.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "dialogs/comment.h"
#include "dialogs/xych.h"
#include "shell/channel_dialog.h"
#include "shell/comment_dialog.h"
#include "shell/twips.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/fake_window.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

// The two dialogs on scripted window ports, so that the help requests show.
class SettingsDialogLayout : public ::testing::Test {
protected:
    struct Design {
        const char* name;
        int width_twips, height_twips;
        int help_context;
        // Captures the fixture through this, so a Design must not outlive the test that asked for
        // it.
        std::function<std::unique_ptr<QDialog>()> make;
    };

    std::vector<Design> designs()
    {
        return {
            {"FormXYChannel", 8055, 3405, 1001,
             [this] {
                 channel.open(window);
                 return std::make_unique<shell::ChannelDialog>(channel, window, nullptr);
             }},
            {"CommentDlg", 7395, 4110, 2000,
             [this] {
                 comment.open(window);
                 return std::make_unique<shell::CommentDialog>(comment, window, nullptr);
             }},
        };
    }

    testing::TempDir dir;
    Settings settings{"kurvo", dir.path()};
    testing::FakeDriver driver;
    testing::FakeWindow ui;
    testing::ManualClock clock;
    // Takes driver, settings, clock and ui, so it must stay declared below them: members are
    // constructed in order of declaration.
    MainWindow window{driver, settings, clock, ui.ports()};
    FormXYChannel channel;
    CommentDlg comment;
};

TEST_F(SettingsDialogLayout, F1AndTheHelpButtonOpenTheDialogsHelpTopicAndKeepItOpen)
{
    for (const Design& design : designs()) {
        SCOPED_TRACE(design.name);
        // The fake window keeps collecting contexts across the loop, so the list is emptied for
        // each dialog.
        ui.help_contexts.clear();
        std::unique_ptr<QDialog> dialog = design.make();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));

        QTest::keyClick(dialog->focusWidget(), Qt::Key_F1);
        dialog->findChild<QPushButton*>("CommandHelp")->click();
        // One entry comes from F1 and one from the button.
        EXPECT_EQ(ui.help_contexts, (std::vector<int>{design.help_context, design.help_context}));
        EXPECT_TRUE(dialog->isVisible());

        dialog->findChild<QPushButton*>("CommandCancel")->click();
        EXPECT_FALSE(dialog->isVisible());
    }
    EXPECT_TRUE(channel.closed());
    EXPECT_TRUE(comment.closed());
}

TEST_F(SettingsDialogLayout, FixedSizeFromTwipsWithEveryCaptionWhole)
{
    for (const Design& design : designs()) {
        SCOPED_TRACE(design.name);
        std::unique_ptr<QDialog> dialog = design.make();
        const int dpi_x = dialog->logicalDpiX();
        const int dpi_y = dialog->logicalDpiY();
        // A twip is 1/1440 inch: at 96 dpi, 8055 x 3405 twips give 537 x 227 pixels.
        const QSize size(shell::twips_to_pixels(design.width_twips, dpi_x),
                         shell::twips_to_pixels(design.height_twips, dpi_y));
        EXPECT_EQ(dialog->minimumSize(), size);
        EXPECT_EQ(dialog->maximumSize(), size);

        // A child's geometry is relative to its immediate parent, so deeper widgets could not be
        // compared with the dialog's rectangle.
        for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            SCOPED_TRACE(child->objectName().toStdString());
            EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(child->geometry()));
            QString caption;
            int room = child->width();
            if (auto* label = qobject_cast<QLabel*>(child)) caption = label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(child)) {
                caption = button->text();
                room -= 8;  // the button's frame
            }
            // Widgets that are neither label nor button, such as text boxes, leave the caption
            // empty and are not measured.
            if (!caption.isEmpty()) {
                EXPECT_LE(child->fontMetrics().horizontalAdvance(caption), room);
                EXPECT_LE(child->fontMetrics().height(), child->height());
            }
        }
    }
}

}  // namespace
}  // namespace kurvo
