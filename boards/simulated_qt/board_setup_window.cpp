/*
 * Shows the form of a BoardSetupDialog in Qt widgets and carries the user's actions back to it.
 * The constructor fills the widgets from the form. Before each action that uses the entries,
 * copy_entries_to_form() writes them back; the dialog object then acts on the form, and the
 * handler shows again the part that may have changed. The dialog object decides whether OK closes
 * the window, while every way of closing passes through done().
 */
#include "boards/simulated_qt/board_setup_window.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "boards/simulated/board_setup_dialog.h"
#include "widgets/file_dialog.h"
#include "widgets/qt_text.h"

namespace kurvo::shell {
namespace {

// The box has no parent yet; the form layout it is added to gives it one, which then deletes it.
QComboBox* list_of(const std::vector<std::string>& entries, int selected)
{
    auto* box = new QComboBox;
    for (const std::string& e : entries) box->addItem(q(e));
    box->setCurrentIndex(selected);
    return box;
}

}  // namespace

// The dialog is kept by reference and must outlive the window.
BoardSetupWindow::BoardSetupWindow(BoardSetupDialog& dialog, QWidget* owner,
                                   std::function<void()> help)
    : QDialog(owner), dialog_(dialog)
{
    const BoardSetupForm& form = dialog.form;
    setWindowTitle(q(BoardSetupDialog::kCaption));
    setObjectName("BoardSetupWindow");

    resolution_ = list_of(form.resolutions, form.resolution);
    range_ = list_of(form.ranges, form.range);
    tick_ = new QLineEdit(q(form.tick_text));
    noise_ = new QLineEdit(q(form.noise_text));
    cell_ = list_of(form.cells, form.cell);

    auto* converter = new QGroupBox("AD/DA 変換器");
    auto* converter_rows = new QFormLayout(converter);
    converter_rows->addRow("分解能(&R):", resolution_);
    converter_rows->addRow("入出力範囲(&V):", range_);
    converter_rows->addRow("割り込み周期 [µs](&T):", tick_);
    converter_rows->addRow("ノイズ [目盛り](&N):", noise_);

    auto* cell_box = new QGroupBox("セル");
    cell_rows_ = new QFormLayout(cell_box);
    cell_rows_->addRow("種類(&C):", cell_);
    show_cell_parameters();
    // Connected only after the list is filled and its entry selected, so building the window does
    // not trigger a cell change.
    connect(cell_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The box already has the new index here, so form.cell becomes the new cell while the
        // parameter texts are still those typed for the previous one. The rows are rebuilt only
        // after choose_cell() has worked on the form.
        copy_entries_to_form();
        dialog_.choose_cell(index);
        show_cell_parameters();
    });

    library_ = new QLineEdit(q(form.library_text));
    library_->setMinimumWidth(260);
    browse_ = new QPushButton("参照(&B)...");
    // Return always confirms the dialog; the browse button never takes it over.
    browse_->setAutoDefault(false);
    connect(browse_, &QPushButton::clicked, this, [this] { press_browse(); });
    auto* driver_box = new QGroupBox("ドライバ");
    auto* driver_rows = new QVBoxLayout(driver_box);
    auto* library_row = new QHBoxLayout;
    auto* library_label = new QLabel("ライブラリ(&L):");
    // QFormLayout ties its labels to their fields by itself; in this plain row the buddy must be
    // set by hand, or the label's shortcut key would not reach the entry.
    library_label->setBuddy(library_);
    library_row->addWidget(library_label);
    library_row->addWidget(library_, 1);
    library_row->addWidget(browse_);
    driver_rows->addLayout(library_row);
    auto* library_note = new QLabel(q(form.library_note));
    library_note->setWordWrap(true);
    driver_rows->addWidget(library_note);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    buttons->addButton("ｷｬﾝｾﾙ", QDialogButtonBox::RejectRole);
    QPushButton* help_button = buttons->addButton("ﾍﾙﾌﾟ", QDialogButtonBox::HelpRole);
    help_button->setAutoDefault(false);
    ok->setDefault(true);
    // OK goes to press_ok() and not straight to accept(), because the dialog object may keep the
    // window open.
    connect(ok, &QPushButton::clicked, this, [this] { press_ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help_button, &QPushButton::clicked, this, help);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // The help button has already taken its copy, so the last use may move the function; in the
    // other order the button would receive a moved-from one.
    connect(f1, &QShortcut::activated, this, std::move(help));

    auto* left = new QVBoxLayout;
    left->addWidget(converter);
    left->addWidget(driver_box);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(cell_box, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    if (!form.note.empty()) layout->addWidget(new QLabel(q(form.note)));
    layout->addWidget(buttons);
}

// Rebuilds the rows below the cell list, which stays as row 0. removeRow() also deletes the
// widgets, so the pointers in parameters_ are dead until the vector is cleared and filled again.
// Each parameter text needs a label at the same index.
void BoardSetupWindow::show_cell_parameters()
{
    while (cell_rows_->rowCount() > 1) cell_rows_->removeRow(1);
    parameters_.clear();
    const BoardSetupForm& form = dialog_.form;
    for (std::size_t i = 0; i < form.parameter_texts.size(); ++i) {
        auto* entry = new QLineEdit(q(form.parameter_texts[i]));
        cell_rows_->addRow(q(form.parameter_labels[i]), entry);
        parameters_.push_back(entry);
    }
}

void BoardSetupWindow::copy_entries_to_form()
{
    BoardSetupForm& form = dialog_.form;
    form.resolution = resolution_->currentIndex();
    form.range = range_->currentIndex();
    form.tick_text = tick_->text().toStdString();
    form.noise_text = noise_->text().toStdString();
    form.cell = cell_->currentIndex();
    // Bounded by both lists, so a differing number of entries and texts cannot index past either.
    for (std::size_t i = 0; i < parameters_.size() && i < form.parameter_texts.size(); ++i)
        form.parameter_texts[i] = parameters_[i]->text().toStdString();
    form.library_text = library_->text().toStdString();
}

void BoardSetupWindow::press_browse()
{
    // Without this copy, setting the entry from the form at the end could replace a path typed by
    // hand with the older text.
    copy_entries_to_form();
    FileDialog files(this);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setWindowTitle(q(BoardSetupDialog::kLibraryCaption));
    files.setNameFilter(q(BoardSetupDialog::kLibraryFilter));
    if (const std::string folder = dialog_.library_folder(); !folder.empty())
        files.setDirectory(q(folder));
    const bool picked = files.exec() == QDialog::Accepted && !files.selectedFiles().isEmpty();
    // An empty string tells the dialog object that no file was picked.
    dialog_.choose_library(picked ? files.selectedFiles().first().toStdString() : std::string());
    library_->setText(q(dialog_.form.library_text));
}

void BoardSetupWindow::press_ok()
{
    copy_entries_to_form();
    dialog_.ok();
    // A message and closing are independent: a warning is shown whether or not the window closes
    // after it. Clearing it keeps the next press of OK from showing it again.
    if (!dialog_.message.empty()) {
        QMessageBox::warning(this, windowTitle(), q(dialog_.message));
        dialog_.message.clear();
    }
    if (dialog_.closed()) accept();
}

// accept() and reject() both end up here. After a successful OK the dialog object is already
// closed, so cancel() is skipped.
void BoardSetupWindow::done(int result)
{
    // Esc and the close box cancel, as the Cancel button does.
    if (!dialog_.closed()) dialog_.cancel();
    QDialog::done(result);
}

}  // namespace kurvo::shell
