/*
 * Shows an HTML help file in a text browser and moves it to a named anchor. open_topic() loads the
 * file when needed, scrolls and brings the window forward; it also remembers the file, which is
 * how the contents button can return to the same document.
 */
#include "shell/help_window.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kurvo::shell {

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window), browser_(new QTextBrowser)
{
    setWindowTitle("KURVO ヘルプ");
    setObjectName("HelpWindow");
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* contents = new QPushButton("目次(&C)");
    auto* back = new QPushButton("戻る(&B)");
    auto* close_button = new QPushButton("閉じる");
    connect(contents, &QPushButton::clicked, this,
            [this] { open_topic(file_, QStringLiteral("contents")); });
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    // Disabled by hand until the browser first emits backwardAvailable, as there is no history
    // yet.
    back->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addStretch();
    buttons->addWidget(close_button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
    browser_->setOpenExternalLinks(false);
    resize(560, 600);
}

void HelpWindow::open_topic(const QString& file, const QString& anchor)
{
    file_ = file;
    anchor_ = anchor;
    // Compared without the fragment, so that after a link to another anchor of the same file the
    // document is not loaded again. Scrolling alone then reaches the new anchor.
    QUrl url = QUrl::fromLocalFile(file);
    // The file is named as the platform's help files were; its content is HTML.
    if (browser_->source().adjusted(QUrl::RemoveFragment) != url)
        browser_->setSource(url, QTextDocument::HtmlResource);
    browser_->scrollToAnchor(anchor);
    show();
    raise();
    activateWindow();
}

}  // namespace kurvo::shell
