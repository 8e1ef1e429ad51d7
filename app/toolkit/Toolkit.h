#pragma once
// What the program asks of the desktop besides its own windows: message boxes, the common
// file dialog and starting another program. Every window goes through this interface, so
// tests record the questions and answer them instead of blocking.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <limits>
#include <memory>

class QWidget;

namespace orbelo::app {

enum class MsgButtons { OK, YesNoCancel };
enum class MsgIcon { None, Exclamation };
enum class MsgAnswer { OK, Yes, No, Cancel };

// The common file dialog's settings, as the program sets them before showing it.
struct FileDialogRequest {
    bool save = false;
    // "description|pattern|description|pattern..."
    QString filter;
    // Added when the chosen name has no extension (with its dot: ".OBX").
    QString defaultExt;
    // Proposed file name (may be empty) and the folder it is proposed in.
    QString fileName;
    QString folder;
    bool overwritePrompt = false; // ask before replacing an existing file
    bool createPrompt = false;    // ask before creating a file that does not exist
};

struct FileDialogResult {
    enum Outcome { Chosen, Cancelled, Failed };
    Outcome outcome = Cancelled;
    QString fullPath;  // the chosen file
    QString fileTitle; // its name without directory
};

class Toolkit {
public:
    virtual ~Toolkit() = default;

    // A modal message box; answers the button pressed.
    virtual MsgAnswer MsgBox(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon,
                             const QString& caption) = 0;

    // A modal question with buttons of its own; answers the index of the button pressed, or
    // -1 when the box was closed without one (Escape, the window's close button).
    virtual int Choose(QWidget* owner, const QString& text, const QString& caption,
                       const QStringList& buttons) = 0;

    // The common file dialog, modal. Cancelling is an outcome of its own, never an error.
    virtual FileDialogResult ShowFileDialog(QWidget* owner, const FileDialogRequest& request) = 0;

    // Starts `program` with `arguments` in a window of its own, without a shell. False when
    // it could not be started.
    virtual bool StartProgram(const QString& program, const QStringList& arguments) = 0;

    // Runs `task` from the event loop once no question (no modal dialog) is open and the
    // routine that runs has returned: work that arrives from elsewhere (a port that came or
    // went, a search that ended) never runs inside a question's own event loop, where it
    // would find the state changed under the routine waiting for the answer.
    virtual void WhenNoQuestionOpen(std::function<void()> task) = 0;
};

class RequestQueue;

// The real desktop: QMessageBox, QFileDialog, QProcess. A question asked without an owner
// belongs to the default owner (the main window).
class DesktopToolkit final : public Toolkit {
public:
    void setDefaultOwner(QWidget* owner) { defaultOwner_ = owner; }

    MsgAnswer MsgBox(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon,
                     const QString& caption) override;
    int Choose(QWidget* owner, const QString& text, const QString& caption,
               const QStringList& buttons) override;
    FileDialogResult ShowFileDialog(QWidget* owner, const FileDialogRequest& request) override;
    bool StartProgram(const QString& program, const QStringList& arguments) override;
    void WhenNoQuestionOpen(std::function<void()> task) override;

    DesktopToolkit();
    ~DesktopToolkit() override;

private:
    QWidget* ownerOr(QWidget* owner) const { return owner ? owner : defaultOwner_.data(); }
    QPointer<QWidget> defaultOwner_;
    std::unique_ptr<RequestQueue> later_;
};

// The name the file dialog settles on: the default extension is added when `name` has no
// extension of its own.
QString WithDefaultExtension(const QString& name, const QString& defaultExt);

// The dialog's name filters from a "description|pattern|..." text.
QStringList FilterList(const QString& filter);

} // namespace orbelo::app
