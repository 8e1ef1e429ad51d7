#pragma once
// The test executable's QApplication (offscreen platform), and a helper that
// closes the next modal dialog from the event loop, so that a test can call a member that
// shows one and waits for it.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace orbelo::testing {

// The application QtTestMain.cpp made (link it into the test).
inline QApplication& qtApp() {
    return *static_cast<QApplication*>(QApplication::instance());
}

// Calls `inspect` with the modal dialog once it is shown, then closes it with `done`.
inline void closeNextModal(std::function<void(QWidget*)> inspect = {}) {
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, inspect] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            QTimer::singleShot(0, *poll);
            return;
        }
        if (inspect)
            inspect(w);
        w->close();
    };
    QTimer::singleShot(0, *poll);
}

} // namespace orbelo::testing
