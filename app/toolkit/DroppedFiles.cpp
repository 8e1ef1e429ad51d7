/*
 * Turns drop data into local file paths.
 */
#include "toolkit/DroppedFiles.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

namespace orbelo::app {

QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    // Null data or no URLs: an empty list.
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        // cleanPath removes '.', '..' and doubled separators.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.append(QDir::cleanPath(url.toLocalFile()));
    }
    return files;
}

} // namespace orbelo::app
