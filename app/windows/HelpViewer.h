#pragma once
// The in-app viewer of the Japanese help pages (HTML in docs/help, installed with the
// program). "Contents" opens the index page; closing the program closes the viewer.

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace orbelo::app {

class HelpViewer : public QWidget {
    Q_OBJECT
public:
    // `folder` empty: the installed pages, else the source tree's docs/help.
    explicit HelpViewer(QString folder = {});

    // Shows the contents page (the index).
    void showContents();
    QTextBrowser* browser() const { return browser_; }
    // The folder the pages are taken from, or empty when none was found.
    const QString& folder() const { return folder_; }

    static QString FindHelpFolder();

private:
    QString folder_;
    QTextBrowser* browser_;
};

} // namespace orbelo::app
