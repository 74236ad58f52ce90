#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace kurvo::shell {

// The program's help viewer: the help document in a browser, opened at a
// topic's anchor, with a button back to the contents. A top-level window of
// its own, owned by no other window: it stays open until the operator closes
// it (閉じる or Esc), whichever window asked for it, and it does not keep the
// program running once the main window has closed.
class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    HelpWindow();

    // Shows the file at the anchor and brings the window to the front.
    void open_topic(const QString& file, const QString& anchor);

    QString anchor() const { return anchor_; }
    QTextBrowser* browser() const { return browser_; }

private:
    QTextBrowser* browser_;
    QString file_;
    QString anchor_;
};

}  // namespace kurvo::shell
