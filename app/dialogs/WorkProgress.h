#pragma once
// Progress of a long piece of work done on the user-interface thread, one step at a time
// (adding a folder of files, filling a list). The work asks step() between two steps; the
// answer false means the user cancelled and the work stops there, keeping what it did.
//
// ProgressDialogWork shows a cancellable progress dialog once the work has run for about
// half a second and lets the program's windows repaint between steps; the other windows
// take no input meanwhile, so nothing changes the data under the work.

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace orbelo::app {

class WorkProgress {
public:
    virtual ~WorkProgress() = default;
    virtual void begin(int total) = 0;
    // `done` steps of `total` are finished; false: stop here.
    virtual bool step(int done) = 0;
    virtual void end() = 0;
};

class ProgressDialogWork final : public WorkProgress {
public:
    // Milliseconds of a steady clock; tests give a clock of their own.
    using Clock = std::function<qint64()>;

    ProgressDialogWork(QWidget* owner, QString label, Clock clock = {});
    ~ProgressDialogWork() override;

    void begin(int total) override;
    bool step(int done) override;
    void end() override;

    // The dialog while it is shown (none before the work has run for about half a second).
    QProgressDialog* dialog() const { return dialog_.get(); }

private:
    QPointer<QWidget> owner_;
    QString label_;
    Clock clock_;
    int total_ = 0;
    qint64 started_ = 0;
    qint64 lastUpdate_ = 0;
    std::unique_ptr<QProgressDialog> dialog_;
    bool cancelled_ = false;
};

} // namespace orbelo::app
