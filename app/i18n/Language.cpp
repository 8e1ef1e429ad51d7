/*
 * Picks the language and installs its translators. The translators are kept in one function-local
 * static, so each SetLanguage removes those of the previous call first. The recorded language is
 * English only when the program's translation actually loads. Qt's own texts are loaded for
 * whichever language results.
 */
#include "i18n/Language.h"

#include "toolkit/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

#include <memory>

namespace orbelo::app {

namespace {

const QString kProgramTranslation = QStringLiteral("orbelo32_en");

// Owns the installed translators; `language` is what was actually installed.
struct Installed {
    std::unique_ptr<QTranslator> program;
    std::unique_ptr<QTranslator> qt;
    Language language = Language::Japanese;
};

Installed& installed() {
    static Installed i;
    return i;
}

void remove(std::unique_ptr<QTranslator>& t) {
    if (t) {
        QCoreApplication::removeTranslator(t.get());
        t.reset();
    }
}

// Returns null, installing nothing, when the folder is empty or the file does not load.
std::unique_ptr<QTranslator> load(const QString& name, const QString& folder) {
    auto t = std::make_unique<QTranslator>();
    if (folder.isEmpty() || !t->load(name, folder))
        return nullptr;
    QCoreApplication::installTranslator(t.get());
    return t;
}

} // namespace

// For example, " en_US.UTF-8 " becomes "en_us.utf-8", is cut at index 2 to "en", and gives
// English. A name that starts with a separator is kept whole and fails.
std::optional<Language> LanguageFromName(const QString& name) {
    QString n = name.trimmed().toLower();
    // "en_US.UTF-8", "ja-JP": the language part.
    const qsizetype cut = n.indexOf(QRegularExpression(QStringLiteral("[_.@-]")));
    if (cut > 0)
        n.truncate(cut);
    if (n == u"ja" || n == u"japanese")
        return Language::Japanese;
    if (n == u"en" || n == u"english")
        return Language::English;
    return std::nullopt;
}

QString LanguageCode(Language language) {
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("ja");
}

// Blank sources are skipped silently. An unknown name adds a warning and the next source is tried,
// so "fr" on the command line with "en" in the environment gives English plus one warning. If
// nothing is known, the result is Japanese.
Language ChooseLanguage(const QString& commandLine, const QString& environment,
                        const QString& setting, QStringList* warnings) {
    const std::pair<const QString*, const char*> sources[] = {
        {&commandLine, "--lang"}, {&environment, "ORBELO_LANG"}, {&setting, "orbelo32.conf lang"}};
    for (const auto& [value, where] : sources) {
        if (value->trimmed().isEmpty())
            continue;
        if (const auto l = LanguageFromName(*value))
            return *l;
        if (warnings)
            warnings->append(QStringLiteral("%1: unknown language \"%2\" (ja or en)")
                                 .arg(QLatin1String(where), *value));
    }
    return Language::Japanese;
}

QString& extraFolder() {
    static QString folder;
    return folder;
}

void SetExtraTranslationsFolder(const QString& folder) {
    extraFolder() = folder;
}

// The folder beside the program is tried before the extra one. A folder counts only when it holds
// orbelo32_en.qm.
QString TranslationsFolder() {
    QStringList candidates{QCoreApplication::applicationDirPath() +
                           QStringLiteral("/../share/orbelo32/translations")};
    if (!extraFolder().isEmpty())
        candidates.append(extraFolder());
    for (const QString& c : candidates) {
        if (QFileInfo::exists(c + u'/' + kProgramTranslation + QStringLiteral(".qm")))
            return QDir(c).absolutePath();
    }
    return {};
}

bool SetLanguage(Language language) {
    Installed& i = installed();
    remove(i.program);
    remove(i.qt);
    // Reset first, so any failure below ends in Japanese.
    i.language = Language::Japanese;
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool ok = true;
    if (language == Language::English) {
        i.program = load(kProgramTranslation, TranslationsFolder());
        if (i.program) {
            i.language = Language::English;
            // A missing qtbase_en only leaves i.qt empty; the result still reflects the program's
            // translation alone.
            i.qt = load(QStringLiteral("qtbase_en"), qtFolder);
        } else {
            qCWarning(lcApp) << "the English translation" << kProgramTranslation
                             << "was not found; the texts stay Japanese";
            ok = false;
        }
    }
    // Standard buttons and dialogs in Japanese, as the program's own texts are.
    if (i.language == Language::Japanese)
        i.qt = load(QStringLiteral("qtbase_ja"), qtFolder);
    return ok;
}

Language CurrentLanguage() {
    return installed().language;
}

QString HelpPagesSubfolder() {
    return CurrentLanguage() == Language::English ? QStringLiteral("en") : QString();
}

} // namespace orbelo::app
