#pragma once

#include <QFileDialog>
#include <QString>

namespace kurvo::shell {

// Qt's own file dialog, whose Open or Save button takes an existing file that
// is named in the name field. Qt's check goes by what its list has read: once
// it has read a folder, that folder's hidden entries count as missing, so a
// path typed through one (~/.local/lib/... while the dialog shows the home
// folder) would leave Open disabled although the file is there and Enter
// would take it.
class FileDialog final : public QFileDialog {
public:
    explicit FileDialog(QWidget* parent);

private:
    // The existing file the name field names, read as Qt reads it (from the
    // folder shown, ~ for the home folder, the default suffix added to a name
    // without one); empty when it names none.
    QString named_file() const;
    void enable_for_named_file();
};

}  // namespace kurvo::shell
