/*
 * Turns the argument list, without the program name, into a CommandLine by walking it once from
 * left to right. Known options set flags or values. Qt's own toolkit options are skipped, together
 * with their value when one follows. After "--", and for any argument that is not an option, the
 * argument is a file; the first file is also the data file. Error texts come from
 * QCoreApplication::translate, so they use whatever language is installed when ParseCommandLine
 * runs.
 */
#include "startup/CommandLine.h"

#include <QCoreApplication>

namespace orbelo::app {

namespace {

// The options the Qt application takes out of the command line itself (QGuiApplication,
// QApplication, the X11 platform), with one dash or two. The line is read before the
// application exists, so they are still there: they are passed over, not reported.
struct ToolkitOption {
    // The option name without its leading dashes, compared exactly and case-sensitively.
    QLatin1StringView name;
    // True when the option's value may be the next argument, so that argument must be skipped as
    // well.
    bool takesValue;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {QLatin1StringView("platform"), true},
    {QLatin1StringView("platformpluginpath"), true},
    {QLatin1StringView("platformtheme"), true},
    {QLatin1StringView("plugin"), true},
    {QLatin1StringView("qwindowgeometry"), true},
    {QLatin1StringView("qwindowicon"), true},
    {QLatin1StringView("qwindowtitle"), true},
    {QLatin1StringView("session"), true},
    {QLatin1StringView("display"), true},
    {QLatin1StringView("geometry"), true},
    {QLatin1StringView("title"), true},
    {QLatin1StringView("icon"), true},
    {QLatin1StringView("name"), true},
    {QLatin1StringView("style"), true},
    {QLatin1StringView("stylesheet"), true},
    {QLatin1StringView("reverse"), false},
    {QLatin1StringView("widgetcount"), false},
    {QLatin1StringView("testability"), false},
};

// The toolkit's option `arg` is (--name or --name=value), or null.
const ToolkitOption* toolkitOption(const QString& arg) {
    // Only the two-dash forms are looked up here, so a one-dash form such as "-style" is not found
    // by this function.
    if (!arg.startsWith(u"--"))
        return nullptr;
    // The name ends at the first '=': for "--style=fusion", equals is 7 and mid(2, 5) gives
    // "style"; when there is no '=', a length of -1 takes the rest.
    const qsizetype equals = arg.indexOf(u'=');
    const QStringView name = QStringView(arg).mid(2, equals < 0 ? -1 : equals - 2);
    // A linear scan; the names are distinct, so at most one entry can match.
    for (const ToolkitOption& o : kToolkitOptions) {
        if (name == o.name)
            return &o;
    }
    // A two-dash argument with an unlisted name gives null, and the caller then reports it as an
    // unknown option.
    return nullptr;
}

} // namespace

// The options are tested in order, each guarded by optionsEnd. An argument that matches none of
// them and does not start with "--" becomes a file, so an unknown one-dash argument such as "-x"
// is taken as a file name.
CommandLine ParseCommandLine(const QStringList& args) {
    CommandLine c;
    // The first bad option is reported; the rest of the line is still read, so a --lang
    // after it chooses the language of the report.
    auto fail = [&c](const QString& text) {
        // Later failures leave the first message in place, so the user sees the earliest bad
        // option.
        if (c.error.isEmpty())
            c.error = text;
    };
    // After a bare "--", every later argument is a file, even one that starts with dashes.
    bool optionsEnd = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (!optionsEnd && a == u"--") {
            optionsEnd = true;
        } else if (!optionsEnd && (a == u"--help" || a == u"-h")) {
            c.help = true;
        } else if (!optionsEnd && (a == u"--version" || a == u"-v")) {
            c.version = true;
        } else if (!optionsEnd && a == u"--new-instance") {
            c.newInstance = true;
        } else if (!optionsEnd && a == u"--soundfont") {
            // The value is missing only when "--soundfont" is the last argument, so the break
            // loses nothing that follows.
            if (i + 1 >= args.size()) {
                fail(QCoreApplication::translate("CommandLine",
                                                 "--soundfont にはファイル名が必要です"));
                break;
            }
            // The pre-increment consumes the value, so in `--soundfont --x` the text "--x" is
            // taken as the file name.
            c.soundFont = args[++i];
        } else if (!optionsEnd && a.startsWith(u"--soundfont=")) {
            // 12 is the length of "--soundfont=", so "--soundfont=" with nothing after it gives an
            // empty name.
            c.soundFont = a.mid(12);
        } else if (!optionsEnd && a == u"--lang") {
            if (i + 1 >= args.size()) {
                fail(QCoreApplication::translate("CommandLine",
                                                 "--lang には言語 (ja または en) が必要です"));
                break;
            }
            // The value is kept as given; it is not checked here.
            c.language = args[++i];
        } else if (!optionsEnd && a.startsWith(u"--lang=")) {
            // 7 is the length of "--lang=".
            c.language = a.mid(7);
        } else if (const ToolkitOption* o = optionsEnd ? nullptr : toolkitOption(a)) {
            // For a value-taking option written without '=', the value is skipped; if the option
            // comes last, i moves past the end and the loop ends.
            if (o->takesValue && !a.contains(u'='))
                ++i;
        } else if (!optionsEnd && a.startsWith(u"--")) {
            // Unlike a missing value, an unknown option does not stop the loop, so a later --lang
            // is still read.
            fail(QCoreApplication::translate("CommandLine", "不明なオプション %1").arg(a));
        } else {
            // The first file also becomes dataFile, and files keeps every file in order, the first
            // one included.
            if (c.dataFile.isEmpty())
                c.dataFile = a;
            c.files.append(a);
        }
    }
    return c;
}

QString VersionText() {
    // A fixed text that is not translated.
    return QStringLiteral("Orbelo32 Ver 0.90\n");
}

QString HelpText() {
    // translate() looks texts up by this source string under the "CommandLine" context, so editing
    // the Japanese text leaves it without its existing translations.
    return QCoreApplication::translate(
        "CommandLine",
        "使い方: orbelo32 [--lang ja|en] [--soundfont FILE] [--new-instance]\n"
        "                 [PLAYLIST.obx | LIST.m3u | MIDIFILE...]\n"
        "\n"
        "Orbelo32 は演奏リストの MIDI ファイルを順に演奏します。\n"
        "演奏リストの代わりに Standard MIDI "
        "ファイルを渡すと、新しいリストを作ってすぐに演奏します。\n"
        "ほかのプレーヤーの M3U リスト (.m3u、.m3u8) は新しい演奏リストになります。\n"
        "Orbelo32 がすでに動いているときは、ファイルはそちらに渡されます。\n"
        "\n"
        "オプション:\n"
        "  --lang ja|en      表示の言語: ja 日本語 (既定)、en 英語\n"
        "  --soundfont FILE  内蔵シンセサイザーの General MIDI SoundFont (.sf2)\n"
        "  --new-instance    動いている Orbelo32 に渡さず、もう一つ起動する\n"
        "  --help            この説明\n"
        "  --version         プログラムのバージョン\n"
        "\n"
        "環境変数:\n"
        "  ORBELO_LANG=ja|en  表示の言語 (--lang が優先、次に ORBELO_LANG、次に lang=)\n"
        "\n"
        "設定: $XDG_CONFIG_HOME/orbelo32/ (既定は ~/.config/orbelo32/)\n"
        "  ORBELO.ENV     最近使った演奏リスト 5 件\n"
        "  orbelo32.conf  soundfont=FILE, reset=gm|gs|xg|none, mapper=PORT (\"Mapper\" が\n"
        "                 演奏する MIDI ポート), mixer=PROGRAM (音量調節のプログラム),\n"
        "                 lang=ja|en (表示の言語)\n"
        "\n"
        "音が出ないときは: 内蔵シンセサイザーにはサウンドサーバー (PulseAudio、PipeWire\n"
        "または JACK) と SoundFont が必要です。timgm6mb-soundfont を入れるか、--soundfont\n"
        "または orbelo32.conf の soundfont= で指定してください。これらがなくても\n"
        "プログラムは音なしで動きます。「ﾃﾞﾊﾞｲｽ」メニューには起動時に見つかった MIDI\n"
        "ポートが並びます。\n");
}

} // namespace orbelo::app
