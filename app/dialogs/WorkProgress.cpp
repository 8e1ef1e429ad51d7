#include "WorkProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace orbelo::app {

namespace {
constexpr qint64 kShowAfterMs = 500; // short work never shows a dialog
constexpr qint64 kUpdateEveryMs = 50;
} // namespace

ProgressDialogWork::ProgressDialogWork(QWidget* owner, QString label)
    : owner_(owner), label_(std::move(label)) {}

ProgressDialogWork::~ProgressDialogWork() {
    end();
}

void ProgressDialogWork::begin(int total) {
    total_ = total;
    cancelled_ = false;
    started_.start();
    lastUpdate_.start();
}

bool ProgressDialogWork::step(int done) {
    if (cancelled_)
        return false;
    if (lastUpdate_.elapsed() < kUpdateEveryMs)
        return true;
    lastUpdate_.restart();
    if (!dialog_ && started_.elapsed() >= kShowAfterMs && done < total_) {
        dialog_ = std::make_unique<QProgressDialog>(
            label_, QCoreApplication::translate("QProgressDialog", "Cancel"), 0, total_, owner_);
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        dialog_->show();
    }
    if (dialog_) {
        dialog_->setValue(done);
        // Repaint and take the cancel click; the modal dialog keeps every other window's
        // input away while the work runs.
        QCoreApplication::processEvents();
        if (dialog_->wasCanceled())
            cancelled_ = true;
    }
    return !cancelled_;
}

void ProgressDialogWork::end() {
    dialog_.reset();
}

} // namespace orbelo::app
