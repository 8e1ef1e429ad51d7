/*
 * Every question goes the same way: record it, run duringQuestion through asking(), close it
 * through answered(), then pop the next queued answer or fall back to a default. Tasks from
 * WhenNoQuestionOpen wait in later_ and run from a posted call only while open is 0.
 */
#include "TestToolkit.h"

#include <QFileInfo>

namespace orbelo::app::test {

void TestToolkit::asking() {
    ++open;
    // exchange empties duringQuestion before calling it, so a question the task itself opens does
    // not run it again.
    if (auto f = std::exchange(duringQuestion, {}))
        f();
}

void TestToolkit::answered() {
    // Only the last open question closing posts a run; extra posts find later_ empty or open above
    // 0 and do nothing.
    if (--open == 0 && !later_.empty())
        QMetaObject::invokeMethod(
            &poster_, [this] { runLater(); }, Qt::QueuedConnection);
}

void TestToolkit::WhenNoQuestionOpen(std::function<void()> task) {
    later_.push_back(std::move(task));
    QMetaObject::invokeMethod(
        &poster_, [this] { runLater(); }, Qt::QueuedConnection);
}

void TestToolkit::runLater() {
    // Tasks queued by a running task are taken in this same loop.
    while (open == 0 && !later_.empty()) {
        std::function<void()> task = std::move(later_.front());
        later_.pop_front();
        task();
    }
}

MsgAnswer TestToolkit::MsgBox(QWidget*, const QString& text, MsgButtons buttons, MsgIcon icon,
                              const QString& caption) {
    messages.append({text, caption, buttons, icon});
    asking();
    answered();
    if (!answers.empty()) {
        const MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    return buttons == MsgButtons::YesNoCancel ? MsgAnswer::Cancel : MsgAnswer::OK;
}

int TestToolkit::Choose(QWidget*, const QString& text, const QString& caption,
                        const QStringList& buttons) {
    messages.append({text, caption, MsgButtons::OK, MsgIcon::None});
    choiceButtons.append(buttons);
    asking();
    answered();
    if (choices.empty())
        return -1;
    const int c = choices.front();
    choices.pop_front();
    return c;
}

FileDialogResult TestToolkit::ShowFileDialog(QWidget*, const FileDialogRequest& request) {
    fileRequests.append(request);
    asking();
    answered();
    if (!fileAnswers.empty()) {
        FileDialogResult r = fileAnswers.front();
        fileAnswers.pop_front();
        // Only chosen paths get the request's default extension; the file title is then taken from
        // the final path, so a queued answer's title is ignored.
        if (r.outcome == FileDialogResult::Chosen)
            r.fullPath = WithDefaultExtension(r.fullPath, request.defaultExt);
        r.fileTitle = QFileInfo(r.fullPath).fileName();
        return r;
    }
    return {FileDialogResult::Cancelled, {}, {}};
}

bool TestToolkit::StartProgram(const QString& program, const QStringList& arguments) {
    started.append((QStringList{program} + arguments).join(u' '));
    return startSucceeds;
}

QStringList TestToolkit::texts() const {
    QStringList out;
    for (const auto& m : messages)
        out.append(m.text);
    return out;
}

// Clears the records only; queued answers, open and waiting tasks stay.
void TestToolkit::clear() {
    messages.clear();
    choiceButtons.clear();
    fileRequests.clear();
    started.clear();
}

FileDialogResult Chosen(const QString& fullPath) {
    return {FileDialogResult::Chosen, fullPath, QFileInfo(fullPath).fileName()};
}

FileDialogResult Cancelled() {
    return {FileDialogResult::Cancelled, {}, {}};
}

} // namespace orbelo::app::test
