/*
 * Keeps one resume point per list in a single JSON array file, newest first. find scans the array
 * for the list's path. remember rebuilds the array with the new point at the front, drops the
 * list's older entry, and caps the total at kKeep. A file that is missing, too large, not JSON or
 * not an array counts as holding no points.
 */
#include "jukebox/ResumePoints.h"

#include "jukebox/Settings.h"

#include "orbelo/base/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace orbelo::app {

namespace {

// Far more than kKeep points need.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Any read failure gives an empty array, so find reports nothing and remember starts a fresh file.
QJsonArray readPoints(const QString& file) {
    std::string bytes;
    if (base::readRegularFile(QFile::encodeName(file).toStdString(), kMaxFileBytes, bytes) != 0)
        return {};
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return doc.isArray() ? doc.array() : QJsonArray();
}

} // namespace

ResumePoints::ResumePoints(QString folder)
    : folder_(folder.isEmpty() ? DefaultFolder() : std::move(folder)) {}

QString ResumePoints::DefaultFolder() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules require.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/orbelo32");
}

QString ResumePoints::filePath() const {
    return folder_ + QStringLiteral("/resume.json");
}

std::optional<ResumePoint> ResumePoints::find(const QString& list) const {
    for (const QJsonValue& v : readPoints(filePath())) {
        const QJsonObject o = v.toObject();
        if (o.value(QStringLiteral("list")).toString() != list)
            continue;
        ResumePoint p;
        p.list = list;
        // A missing index reads as -1, and a missing ms as 0.
        p.index = static_cast<qint16>(o.value(QStringLiteral("index")).toInt(-1));
        p.piece = o.value(QStringLiteral("piece")).toString();
        p.ms = static_cast<qint64>(o.value(QStringLiteral("ms")).toDouble(0));
        // Only the first entry for the list is examined. If it is invalid, the result is no point,
        // without looking further.
        if (p.index < 0 || p.ms < 0)
            return std::nullopt;
        return p;
    }
    return std::nullopt;
}

void ResumePoints::remember(const ResumePoint& point) const {
    QJsonArray points;
    points.append(QJsonObject{{QStringLiteral("list"), point.list},
                              {QStringLiteral("index"), point.index},
                              {QStringLiteral("piece"), point.piece},
                              {QStringLiteral("ms"), static_cast<double>(point.ms)}});
    // The newest first; the list's older point goes.
    for (const QJsonValue& v : readPoints(filePath())) {
        // The new point is already in the array, so at most kKeep - 1 older points are kept: 100
        // entries in all.
        if (points.size() >= kKeep)
            break;
        if (v.toObject().value(QStringLiteral("list")).toString() != point.list)
            points.append(v);
    }
    // The folder is created first, so the first save on a new system can succeed.
    QDir().mkpath(folder_);
    Settings::saveFile(filePath(), QJsonDocument(points).toJson(QJsonDocument::Compact));
}

} // namespace orbelo::app
