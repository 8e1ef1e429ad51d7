#include "dialogs/FileApp.h"

#include "state/Program.h"

namespace orbelo::app {

FileApp::FileApp(Program& program) : QWidget(nullptr), program_(program) {
    setObjectName(QStringLiteral("FileApp"));
}

FileApp::~FileApp() = default;

void FileApp::SelListClear() {}

void FileApp::SelListAddItem(const QString&, qint16, qint16) {}

void FileApp::SelectEntry(qint16) {}

void FileApp::SelList_DblClick() {}

void FileApp::RedispList(int) {}

void FileApp::SetDispTitleBox(int) {}

} // namespace orbelo::app
