/*
 * Reads --soundfont, --help/-h, --version/-v and "--". Any argument that is not an option becomes
 * a file, and the first file is also dataFile. The first error ends parsing at once with a fixed
 * English message, so nothing after it is read. Help and version texts are fixed English strings.
 */
#include "state/CommandLine.h"

namespace orbelo::app {

CommandLine ParseCommandLine(const QStringList& args) {
    CommandLine c;
    bool optionsEnd = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!optionsEnd && a == u"--") {
            optionsEnd = true;
        } else if (!optionsEnd && (a == u"--help" || a == u"-h")) {
            c.help = true;
        } else if (!optionsEnd && (a == u"--version" || a == u"-v")) {
            c.version = true;
        } else if (!optionsEnd && a == u"--soundfont") {
            // A missing value returns at once; flags already set stay in the result.
            if (i + 1 >= args.size()) {
                c.error = QStringLiteral("--soundfont needs a file");
                return c;
            }
            c.soundFont = args[++i];
        } else if (!optionsEnd && a.startsWith(u"--soundfont=")) {
            // 12 is the length of "--soundfont=".
            c.soundFont = a.mid(12);
        } else if (!optionsEnd && a.startsWith(u"--")) {
            c.error = QStringLiteral("unknown option %1").arg(a);
            return c;
        } else {
            // An unknown one-dash argument such as "-x" also ends up here as a file.
            if (c.dataFile.isEmpty())
                c.dataFile = a;
            c.files.append(a);
        }
    }
    return c;
}

QString VersionText() {
    return QStringLiteral("Orbelo32 Ver 0.90\n");
}

QString HelpText() {
    return QStringLiteral(
        "Usage: orbelo32 [--soundfont FILE] [PLAYLIST.obx | MIDIFILE...]\n"
        "\n"
        "Orbelo32 plays the MIDI files of a play list one after another.\n"
        "Standard MIDI files given instead of a play list make a new list that plays at once.\n"
        "\n"
        "Options:\n"
        "  --soundfont FILE  the General MIDI SoundFont (.sf2) of the built-in synthesizer\n"
        "  --help            this text\n"
        "  --version         the program's version\n"
        "\n"
        "Settings: $XDG_CONFIG_HOME/orbelo32/ (default ~/.config/orbelo32/)\n"
        "  ORBELO.ENV     the five most recently used play lists\n"
        "  orbelo32.conf  soundfont=FILE, reset=gm|gs|xg|none, mapper=PORT (the MIDI port\n"
        "                 \"Mapper\" plays to), mixer=PROGRAM (the volume control)\n"
        "\n"
        "No sound? The built-in synthesizer needs a sound server (PulseAudio or PipeWire,\n"
        "or JACK) and a SoundFont: install timgm6mb-soundfont or name one with --soundfont\n"
        "or soundfont= in orbelo32.conf. Without them the program runs silently. The\n"
        "Device menu lists the MIDI ports found at start-up.\n");
}

} // namespace orbelo::app
