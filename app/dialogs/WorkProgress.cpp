/*
 * Paces the progress reports with a millisecond clock. step does nothing more when the last update
 * was under 50 ms ago. It creates the dialog once 500 ms have passed since begin, while work
 * remains. Each later update sets the value, runs pending events and reads the cancel flag. end
 * drops the dialog, and the destructor calls end.
 */
#include "WorkProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

namespace orbelo::app {

namespace {
constexpr qint64 kShowAfterMs = 500; // short work never shows a dialog
constexpr qint64 kUpdateEveryMs = 50;
} // namespace

ProgressDialogWork::ProgressDialogWork(QWidget* owner, QString label, Clock clock)
    : owner_(owner), label_(std::move(label)), clock_(std::move(clock)) {
    if (!clock_) {
        // The timer starts on the first call, which is begin's. The shared_ptr lets std::function
        // copy the lambda.
        clock_ = [timer = std::make_shared<QElapsedTimer>()] {
            if (!timer->isValid())
                timer->start();
            return timer->elapsed();
        };
    }
}

ProgressDialogWork::~ProgressDialogWork() {
    end();
}

void ProgressDialogWork::begin(int total) {
    total_ = total;
    cancelled_ = false;
    started_ = lastUpdate_ = clock_();
}

bool ProgressDialogWork::step(int done) {
    if (cancelled_)
        return false;
    const qint64 now = clock_();
    if (now - lastUpdate_ < kUpdateEveryMs)
        return true;
    lastUpdate_ = now;
    // For example, at 520 ms with 3 of 10 done the dialog appears, but at 10 of 10 it never does.
    if (!dialog_ && now - started_ >= kShowAfterMs && done < total_) {
        dialog_ = std::make_unique<QProgressDialog>(
            label_, QCoreApplication::translate("QProgressDialog", "Cancel"), 0, total_, owner_);
        dialog_->setWindowModality(Qt::ApplicationModal);
        // No delay here, since the wait already happened above. Without auto close and auto reset,
        // the dialog stays until end.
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
