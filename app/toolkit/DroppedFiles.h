#pragma once
// The files of a drag from a file manager: its local file addresses as absolute paths, in
// their order. Addresses of other kinds (web pages, remote files) are left out.

#include <QStringList>

class QMimeData;

namespace orbelo::app {

QStringList DroppedFiles(const QMimeData* data);

} // namespace orbelo::app
