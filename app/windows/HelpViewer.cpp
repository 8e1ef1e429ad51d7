/*
 * Finds the folder holding the help pages, preferring the language's subfolder to the Japanese
 * pages, and shows its index page in a text browser that opens links to other sites outside it.
 * When no folder holds an index page, showContents shows a built-in page saying where the pages
 * go.
 */
#include "windows/HelpViewer.h"

#include "i18n/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace orbelo::app {

namespace {

const QString kIndex = QStringLiteral("index.html");

// The pages under `base` in the language shown (base/en for English), else base's own
// (Japanese) pages; empty when `base` has none.
QString pagesIn(const QString& base) {
    const QString sub = HelpPagesSubfolder();
    if (!sub.isEmpty() && QFileInfo::exists(base + u'/' + sub + u'/' + kIndex))
        return QDir(base + u'/' + sub).absolutePath();
    if (QFileInfo::exists(base + u'/' + kIndex))
        return QDir(base).absolutePath();
    return {};
}

} // namespace

QString HelpViewer::FindHelpFolder() {
    const QString app = QCoreApplication::applicationDirPath();
    // The installed location, relative to the program's own folder, is tried before the source
    // tree. The source tree is a candidate only when ORBELO_SOURCE_DIR is defined at build time,
    // and the first candidate with pages wins.
    const QStringList candidates{
        app + QStringLiteral("/../share/orbelo32/help"),
#ifdef ORBELO_SOURCE_DIR
        QStringLiteral(ORBELO_SOURCE_DIR "/docs/help"),
#endif
    };
    for (const QString& c : candidates) {
        if (const QString pages = pagesIn(c); !pages.isEmpty())
            return pages;
    }
    return {};
}

HelpViewer::HelpViewer(QString folder)
    : QWidget(nullptr), folder_(folder.isEmpty() ? FindHelpFolder() : pagesIn(folder)) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(tr("Orbelo32 ヘルプ"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);
    layout->addWidget(browser_);
    resize(640, 480);
}

void HelpViewer::showContents() {
    const QString index = folder_ + u'/' + kIndex;
    if (!folder_.isEmpty() && QFileInfo::exists(index)) {
        // The search path lets relative links between pages resolve inside the help folder.
        browser_->setSearchPaths({folder_});
        browser_->setSource(QUrl::fromLocalFile(index));
    } else {
        browser_->setHtml(
            tr("<h1>Orbelo32 ヘルプ</h1>"
               "<p>ヘルプ ページが見つかりません。</p>"
               "<p>ヘルプは docs/help (インストール先では share/orbelo32/help) に置かれます。"
               "コマンド <code>orbelo32 --help</code> で使い方を表示できます。</p>"));
    }
    show();
    raise();
    activateWindow();
}

} // namespace orbelo::app
