#include <string>
#include <vector>

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

#include "boards/simulated/simulated_board.h"
#include "shell/kurvo_window.h"
#include "state/settings.h"
#include "tests/shell/modal_answerer.h"
#include "tests/support/local_companion.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

// The control menu's trigger on the real window reaches a companion over
// the window's own link.
class TriggerWindowTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    testing::TempDir sockets;
    testing::ScopedEnvironment tmpdir{"TMPDIR", sockets.path().string()};
    testing::ManualClock clock;
    SimulatedBoard board{clock, dir.path()};
    Settings settings{"kurvo", dir.path()};
    testing::ModalAnswerer answerer;
    shell::KurvoWindow window{board, settings, clock, dir.path()};
};

TEST_F(TriggerWindowTest, TheMenuItemTriggersTheCompanion)
{
    window.show();
    QApplication::processEvents();

    window.action(Control::IDM_CONTROLTRIGGER)->trigger();
    EXPECT_EQ(answerer.texts, std::vector<std::string>{"DDE の初期化に失敗しました。"});

    testing::LocalCompanion companion(sockets.path() / "QSCOPE.System");
    window.action(Control::IDM_CONTROLTRIGGER)->trigger();
    window.action(Control::IDM_CONTROLTRIGGER)->trigger();
    EXPECT_EQ(companion.received(),
              (std::vector<std::string>{"ControlContinue", "FileSaveAs(T0.esv)",
                                        "ControlContinue", "FileSaveAs(T1.esv)"}));
    EXPECT_EQ(answerer.texts.size(), 1u);
    EXPECT_EQ(window.logic().state.trigger_file_counter, 2);
}

}  // namespace
}  // namespace kurvo
