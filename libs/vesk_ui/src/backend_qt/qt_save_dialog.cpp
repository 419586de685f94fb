/*
 * Shows Qt's own non-native save dialog, which is used when no portal answers. show_qt_save_dialog
 * wraps the sender in a shared pointer and queues open_dialog on the application object's thread.
 * The dialog then sends Picked or Cancelled through that sender, and it is closed if the receiver
 * leaves first. Without a widget application the request fails at once.
 */
#include "qt_save_dialog.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QWindow>
#include <memory>

#include "qt_convert.hpp"

namespace vesk_ui::portal {

namespace {

using backend::to_qstring;

/// "CSV (*.csv)": the form Qt's dialog reads a named filter in.
QStringList name_filters(PickRequest const& request)
{
    // Example: a filter "CSV" with globs *.csv and *.tsv becomes "CSV (*.csv *.tsv)".
    QStringList filters;
    for (auto const& filter : request.filters()) {
        QStringList globs;
        for (auto const& glob : filter.globs())
            globs.push_back(to_qstring(glob));
        filters.push_back(
            to_qstring(filter.name()) + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    return filters;
}

/// The application's own window, for the dialog to stay above.
QWindow* application_window()
{
    if (QWindow* focused = QGuiApplication::focusWindow())
        return focused;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // Otherwise the first visible window that is not a dialog is used, so the save dialog is
        // not stacked over another dialog.
        if (window->isVisible() && window->type() != Qt::Dialog)
            return window;
    }
    return nullptr;
}

void open_dialog(PickRequest const& request, std::shared_ptr<PickSender> const& sender)
{
    // Checked again here because the receiver may have left between the queuing and this call.
    if (sender->channel().is_receiver_gone())
        return;
    auto* dialog = new QFileDialog(nullptr, to_qstring(request.title()));
    // The dialog owns itself and is deleted once closed, however it ends.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Qt's own dialog everywhere, so it looks and behaves the same on every desktop. Whether an
    // existing file may be replaced is the program's decision, not the dialog's.
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog->setLabelText(QFileDialog::Accept, to_qstring(request.accept_label()));
    if (!request.filters().empty())
        dialog->setNameFilters(name_filters(request));
    dialog->selectFile(to_qstring(request.suggested_name()));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
        [sender](QString const& path) { sender->send(Picked { backend::to_utf8(path) }); });
    QObject::connect(dialog, &QDialog::rejected, dialog, [sender] { sender->send(Cancelled {}); });
    // The QPointer means a dialog that is already deleted is not touched; the close is queued onto
    // the application object's thread.
    sender->channel().on_receiver_gone([target = QPointer<QFileDialog>(dialog)] {
        QMetaObject::invokeMethod(
            qApp,
            [target] {
                if (target)
                    target->close();
            },
            Qt::QueuedConnection);
    });
    // winId creates the native window, so windowHandle is not null for setTransientParent.
    dialog->winId();
    if (QWindow* parent = application_window())
        dialog->windowHandle()->setTransientParent(parent);
    // open shows the dialog window-modal and returns at once; the answer comes later through the
    // signals.
    dialog->open();
}

} // namespace

void show_qt_save_dialog(PickRequest const& request, PickSender sender)
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        sender.send(Failed { "no desktop file chooser, and no window to show a save dialog" });
        return;
    }
    // Shared because both signal lambdas keep the sender past this call and must send through the
    // same object.
    auto shared = std::make_shared<PickSender>(std::move(sender));
    QMetaObject::invokeMethod(
        qApp, [request, shared] { open_dialog(request, shared); }, Qt::QueuedConnection);
}

} // namespace vesk_ui::portal
