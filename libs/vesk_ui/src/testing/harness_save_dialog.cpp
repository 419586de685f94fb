// The harness's hands on Qt's own save dialog, for tests of programs that ask where to save.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include "../backend_qt/qt_convert.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace vesk_ui::testing {

namespace {

// Returns the first visible top-level QFileDialog, or null when none is showing, so each harness
// call below reports failure instead of acting on a hidden or absent dialog.
QFileDialog* open_save_dialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

} // namespace

// Pumps events in slices of up to 10 ms until a dialog shows or `limit` passes. The dialog is
// looked up again after the loop, so one that appears on the last pass still yields its title.
std::optional<std::string> Harness::wait_for_save_dialog(std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (open_save_dialog() == nullptr && timer.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (QFileDialog* dialog = open_save_dialog())
        return backend::to_utf8(dialog->windowTitle());
    return std::nullopt;
}

bool Harness::accept_save_dialog(std::string const& path)
{
    QFileDialog* dialog = open_save_dialog();
    // Relies on the dialog having a QLineEdit child named "fileNameEdit"; a dialog without one
    // returns false and is left untouched.
    auto* name_field = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (name_field == nullptr)
        return false;
    QFileInfo const target(backend::to_qstring(path));
    // The folder is set before the bare file name so the name is taken relative to the target's
    // directory.
    dialog->setDirectory(target.absolutePath());
    name_field->setText(target.fileName());
    static_cast<QDialog*>(dialog)->accept();
    // Lets the program react to the accepted dialog before the harness goes on.
    QCoreApplication::processEvents();
    return true;
}

bool Harness::cancel_save_dialog()
{
    QFileDialog* dialog = open_save_dialog();
    if (dialog == nullptr)
        return false;
    dialog->reject();
    QCoreApplication::processEvents();
    return true;
}

} // namespace vesk_ui::testing
