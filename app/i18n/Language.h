#pragma once
// The language of the program's texts. The texts are written in Japanese in the code and
// Japanese is the default whatever the desktop's locale; an English translation (Qt
// Linguist, orbelo32_en.qm) is chosen by the user:
//   1. the command line: --lang en (or --lang ja)
//   2. the environment: ORBELO_LANG=en
//   3. the settings file orbelo32.conf: lang=en
// The first of these that names a known language decides; a name that is not known is
// reported and skipped. LANG, LC_ALL and LC_MESSAGES are never looked at.
//
// New texts in the code: keep the Japanese text as it is and mark it, tr("...") in a class
// with Q_OBJECT, QCoreApplication::translate("Context", "...") elsewhere, with %1 for the
// parts that are data (file names, numbers), and then run
// `cmake --build build --target update_translations` and translate the new entries of
// app/translations/orbelo32_en.ts.

#include <QString>
#include <QStringList>

#include <optional>

namespace orbelo::app {

enum class Language { Japanese, English };

// "ja" / "en" (case does not matter; "ja_JP", "en_US.UTF-8", "japanese", "english" too).
std::optional<Language> LanguageFromName(const QString& name);
QString LanguageCode(Language language);

// The language from the three sources in order (empty = not given). Every given name that is
// not known adds a line to `warnings`.
Language ChooseLanguage(const QString& commandLine, const QString& environment,
                        const QString& setting, QStringList* warnings = nullptr);

// The folder of the program's compiled translations: ../share/orbelo32/translations beside
// the program (build tree and installation alike), else the folder given to
// SetExtraTranslationsFolder (tests, whose programs live elsewhere). Empty when none holds
// orbelo32_en.qm.
QString TranslationsFolder();
void SetExtraTranslationsFolder(const QString& folder);

// Installs the translators for `language` in the application, replacing those of an earlier
// call: for English the program's orbelo32_en.qm and Qt's own English texts; for Japanese
// Qt's Japanese texts (standard buttons, file dialog). False when the program's translation
// is missing: the texts then stay Japanese and CurrentLanguage() says so.
bool SetLanguage(Language language);
Language CurrentLanguage();

// The sub-folder of the help folder that holds the pages of the current language: empty for
// Japanese, "en" for English.
QString HelpPagesSubfolder();

} // namespace orbelo::app
