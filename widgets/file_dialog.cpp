/*
 * Enables the Open or Save button when Qt has left it disabled although the name field names an
 * existing file. Changes of text, selection or current item lead to enable_for_named_file(), which
 * has named_file() look the text up on disk.
 */
#include "widgets/file_dialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

namespace kurvo::shell {

FileDialog::FileDialog(QWidget* parent) : QFileDialog(parent)
{
    // Comes first because the lookups below need Qt's own child widgets, which a native dialog
    // does not offer.
    setOption(QFileDialog::DontUseNativeDialog);
    // Qt sets the button on these signals in slots connected before these,
    // so this one has the last word.
    if (auto* name = findChild<QLineEdit*>("fileNameEdit"))
        connect(name, &QLineEdit::textChanged, this, &FileDialog::enable_for_named_file);
    if (auto* list = findChild<QAbstractItemView*>("listView")) {
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &FileDialog::enable_for_named_file);
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &FileDialog::enable_for_named_file);
    }
}

QString FileDialog::named_file() const
{
    const auto* name = findChild<QLineEdit*>("fileNameEdit");
    if (name == nullptr || name->text().isEmpty()) return {};
    QString text = name->text();
    if (text == "~" || text.startsWith("~/")) text.replace(0, 1, QDir::homePath());
    // Only the last path part is searched for a dot, so .local does not count: with suffix ESV,
    // ~/.local/runs/run1 ends in run1.ESV.
    if (!defaultSuffix().isEmpty() && !QFileInfo(text).fileName().contains('.'))
        text += '.' + defaultSuffix();
    // An absolute text overrides directory(); a folder fails isFile() and gives an empty result.
    const QFileInfo file(directory(), text);
    return file.isFile() ? file.absoluteFilePath() : QString();
}

void FileDialog::enable_for_named_file()
{
    auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
    if (buttons == nullptr) return;
    QPushButton* take = buttons->button(acceptMode() == AcceptOpen ? QDialogButtonBox::Open
                                                                   : QDialogButtonBox::Save);
    // Only ever enables; disabling stays with Qt.
    if (take != nullptr && !take->isEnabled() && !named_file().isEmpty()) take->setEnabled(true);
}

}  // namespace kurvo::shell
