/*
 * Implements the desktop side of the Toolkit interface with Qt's message boxes, its own file
 * dialog and detached processes, plus two helpers the file dialog uses. Message boxes, questions
 * and the file dialog take the owner passed in, or the default owner when that is null, as their
 * parent, and run modally through exec. ShowFileDialog turns the request's filter text into name
 * filters with FilterList and settles the chosen name with WithDefaultExtension. Only then does it
 * ask the overwrite or create question, reopening the dialog when one is answered No. Deferred
 * tasks are handed to a RequestQueue held by the toolkit.
 */
#include "toolkit/Toolkit.h"

#include "toolkit/RequestQueue.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

namespace orbelo::app {

// An empty name or an empty extension leaves the name as it is. With ".OBX": "song" becomes
// "song.OBX" and "song.txt" stays. "song." has an empty suffix and ends with a dot, so the dot is
// not doubled: "song." + "OBX".
QString WithDefaultExtension(const QString& name, const QString& defaultExt) {
    if (name.isEmpty() || defaultExt.isEmpty())
        return name;
    const QFileInfo info(name);
    if (!info.suffix().isEmpty())
        return name;
    return name.endsWith(u'.') ? name + defaultExt.mid(1) : name + defaultExt;
}

// Takes the text in description, pattern pairs. A trailing description without a pattern is
// dropped, and empty text gives an empty list. "Text|*.txt;*.text" gives "Text (*.txt *.text)",
// while "Orbelo (*.obx)|*.obx" stays "Orbelo (*.obx)".
QStringList FilterList(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const QString pattern = parts[i + 1];
        // Qt takes the patterns from the brackets; add them when the description has none.
        if (!description.contains(u'('))
            description += QStringLiteral(" (%1)").arg(QString(pattern).replace(u';', u' '));
        out.append(description);
    }
    return out;
}

namespace {

// A box's title bar as the caption says. The platform writes the program's name into a title
// that is empty; a box whose caption is empty has a blank title bar.
QString titleOf(const QString& caption) {
    return caption.isEmpty() ? QStringLiteral(" ") : caption;
}

} // namespace

DesktopToolkit::DesktopToolkit()
    : later_(std::make_unique<RequestQueue>(std::numeric_limits<qsizetype>::max())) {}

DesktopToolkit::~DesktopToolkit() = default;

// The queue decides when the task runs; this only hands it over.
void DesktopToolkit::WhenNoQuestionOpen(std::function<void()> task) {
    later_->add(std::move(task));
}

MsgAnswer DesktopToolkit::MsgBox(QWidget* owner, const QString& text, MsgButtons buttons,
                                 MsgIcon icon, const QString& caption) {
    QMessageBox box(icon == MsgIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    titleOf(caption), text,
                    buttons == MsgButtons::YesNoCancel
                        ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                        : QMessageBox::Ok,
                    ownerOr(owner));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MsgAnswer::Yes;
    case QMessageBox::No:
        return MsgAnswer::No;
    case QMessageBox::Cancel:
        return MsgAnswer::Cancel;
    default:
        // Escape on a box with OK alone answers OK; with Cancel it answers Cancel.
        return buttons == MsgButtons::YesNoCancel ? MsgAnswer::Cancel : MsgAnswer::OK;
    }
}

int DesktopToolkit::Choose(QWidget* owner, const QString& text, const QString& caption,
                           const QStringList& buttons) {
    QMessageBox box(QMessageBox::Question, titleOf(caption), text, QMessageBox::NoButton,
                    ownerOr(owner));
    QList<QAbstractButton*> added;
    for (const QString& b : buttons) {
        QAbstractButton* button =
            box.addButton(b, added.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::ActionRole);
        added.append(button);
    }
    box.exec();
    return static_cast<int>(added.indexOf(box.clickedButton()));
}

FileDialogResult DesktopToolkit::ShowFileDialog(QWidget* owner, const FileDialogRequest& request) {
    QFileDialog dialog(ownerOr(owner));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(FilterList(request.filter));
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The overwrite question is asked below, after the default extension is added.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // Each pass runs the same dialog again with its last state, so answering No to a replace or
    // create question returns the user to the dialog instead of ending it.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {FileDialogResult::Cancelled, {}, {}};
        const QString path =
            WithDefaultExtension(dialog.selectedFiles().constFirst(), request.defaultExt);
        const QFileInfo info(path);
        // A chosen folder is reported as Failed with its path and is not opened.
        if (info.isDir())
            return {FileDialogResult::Failed, path, {}};
        if (request.save && info.exists() && request.overwritePrompt) {
            const auto a = QMessageBox::question(
                &dialog, dialog.windowTitle(),
                QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                    .arg(info.fileName()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (a != QMessageBox::Yes)
                continue;
        }
        if (request.save && !info.exists() && request.createPrompt) {
            const auto a = QMessageBox::question(
                &dialog, dialog.windowTitle(),
                QCoreApplication::translate("Toolkit", "%1 は存在しません。\n作成しますか?")
                    .arg(info.fileName()),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
            if (a != QMessageBox::Yes)
                continue;
        }
        return {FileDialogResult::Chosen, info.absoluteFilePath(), info.fileName()};
    }
}

bool DesktopToolkit::StartProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

} // namespace orbelo::app
