#pragma once
// A toolkit that records every message box and file dialog and answers them from queues
// the test fills, instead of blocking. Unanswered message boxes answer OK (Cancel for
// Yes/No/Cancel); unanswered file dialogs are cancelled.

#include "toolkit/Toolkit.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace orbelo::app::test {

struct RecordedMessage {
    QString text;
    QString caption;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
};

class TestToolkit final : public Toolkit {
public:
    MsgAnswer MsgBox(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon,
                     const QString& caption) override;
    int Choose(QWidget* owner, const QString& text, const QString& caption,
               const QStringList& buttons) override;
    FileDialogResult ShowFileDialog(QWidget* owner, const FileDialogRequest& request) override;
    bool StartProgram(const QString& program, const QStringList& arguments) override;
    // The task runs from the event loop, once no question is open.
    void WhenNoQuestionOpen(std::function<void()> task) override;

    // Runs once, inside the next question, before it is answered (a signal, a port that goes,
    // a search that ends while the user reads the question).
    std::function<void()> duringQuestion;
    // Questions open now.
    int open = 0;

    // Answers for the next questions, in order.
    std::deque<MsgAnswer> answers;
    std::deque<FileDialogResult> fileAnswers;
    // Answers for the next Choose questions (button indexes); none left: -1 (closed).
    std::deque<int> choices;
    bool startSucceeds = true;

    QList<RecordedMessage> messages; // Choose questions too, with their buttons
    QList<QStringList> choiceButtons;
    QList<FileDialogRequest> fileRequests;
    QStringList started;

    QStringList texts() const;
    void clear();

private:
    void asking();
    void answered();
    void runLater();
    QObject poster_;
    std::deque<std::function<void()>> later_;
};

// A chosen file for a file dialog answer.
FileDialogResult Chosen(const QString& fullPath);
FileDialogResult Cancelled();

} // namespace orbelo::app::test
