#pragma once
// The program's command line: an optional data file (the first argument that is not an
// option; a double-quoted name loses its first and last character) and the options
// --soundfont FILE, --lang ja|en, --new-instance, --help and --version.

#include <QString>
#include <QStringList>

namespace orbelo::app {

struct CommandLine {
    QString dataFile; // as given (the quote rule is applied at start-up)
    QString soundFont;
    QString language; // --lang: as given (see i18n/Language.h)
    // --new-instance: run beside a program that runs already instead of handing it the files.
    bool newInstance = false;
    bool help = false;
    bool version = false;
    QString error; // the first bad option; empty when the line is good
    // Every file argument in order, dataFile first (MIDI files make a new list).
    QStringList files;
};

// `args` without the program name. The texts (error, help) are in the language installed
// when called.
CommandLine ParseCommandLine(const QStringList& args);

QString HelpText();
QString VersionText();

} // namespace orbelo::app
