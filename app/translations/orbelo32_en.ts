<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CommandLine</name>
    <message>
        <source>--soundfont にはファイル名が必要です</source>
        <translation>--soundfont needs a file</translation>
    </message>
    <message>
        <source>--lang には言語 (ja または en) が必要です</source>
        <translation>--lang needs a language (ja or en)</translation>
    </message>
    <message>
        <source>不明なオプション %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>--soundfont と --lang は動いている Orbelo32 には効きません (--new-instance でもう一つ起動します)</source>
        <translation>--soundfont and --lang do not change the running Orbelo32 (--new-instance starts another one)</translation>
    </message>
    <message>
        <source>動いている Orbelo32 がファイルを受け取りません: %1</source>
        <translation>the running Orbelo32 does not take the files: %1</translation>
    </message>
    <message>
        <source>使い方: orbelo32 [--lang ja|en] [--soundfont FILE] [--new-instance]
                 [PLAYLIST.obx | LIST.m3u | MIDIFILE...]

Orbelo32 は演奏リストの MIDI ファイルを順に演奏します。
演奏リストの代わりに Standard MIDI ファイルを渡すと、新しいリストを作ってすぐに演奏します。
ほかのプレーヤーの M3U リスト (.m3u、.m3u8) は新しい演奏リストになります。
Orbelo32 がすでに動いているときは、ファイルはそちらに渡されます。

オプション:
  --lang ja|en      表示の言語: ja 日本語 (既定)、en 英語
  --soundfont FILE  内蔵シンセサイザーの General MIDI SoundFont (.sf2)
  --new-instance    動いている Orbelo32 に渡さず、もう一つ起動する
  --help            この説明
  --version         プログラムのバージョン

環境変数:
  ORBELO_LANG=ja|en  表示の言語 (--lang が優先、次に ORBELO_LANG、次に lang=)

設定: $XDG_CONFIG_HOME/orbelo32/ (既定は ~/.config/orbelo32/)
  ORBELO.ENV     最近使った演奏リスト 5 件
  orbelo32.conf  soundfont=FILE, reset=gm|gs|xg|none, mapper=PORT (&quot;Mapper&quot; が
                 演奏する MIDI ポート), mixer=PROGRAM (音量調節のプログラム),
                 lang=ja|en (表示の言語)

音が出ないときは: 内蔵シンセサイザーにはサウンドサーバー (PulseAudio、PipeWire
または JACK) と SoundFont が必要です。timgm6mb-soundfont を入れるか、--soundfont
または orbelo32.conf の soundfont= で指定してください。これらがなくても
プログラムは音なしで動きます。「ﾃﾞﾊﾞｲｽ」メニューには起動時に見つかった MIDI
ポートが並びます。
</source>
        <translation>Usage: orbelo32 [--lang ja|en] [--soundfont FILE] [--new-instance]
                [PLAYLIST.obx | LIST.m3u | MIDIFILE...]

Orbelo32 plays the MIDI files of a play list one after another.
Standard MIDI files given instead of a play list make a new list that plays at once.
An M3U list of another player (.m3u, .m3u8) becomes a new play list.
When Orbelo32 runs already, the files go to it.

Options:
  --lang ja|en      the language of the texts: ja Japanese (the default), en English
  --soundfont FILE  the General MIDI SoundFont (.sf2) of the built-in synthesizer
  --new-instance    start another one instead of handing the files to the running one
  --help            this text
  --version         the program&apos;s version

Environment:
  ORBELO_LANG=ja|en  the language of the texts (--lang first, then ORBELO_LANG, then lang=)

Settings: $XDG_CONFIG_HOME/orbelo32/ (default ~/.config/orbelo32/)
  ORBELO.ENV     the five most recently used play lists
  orbelo32.conf  soundfont=FILE, reset=gm|gs|xg|none, mapper=PORT (the MIDI port
                 &quot;Mapper&quot; plays to), mixer=PROGRAM (the volume control),
                 lang=ja|en (the language of the texts)

No sound? The built-in synthesizer needs a sound server (PulseAudio or PipeWire,
or JACK) and a SoundFont: install timgm6mb-soundfont or name one with --soundfont
or soundfont= in orbelo32.conf. Without them the program runs silently. The
Device menu lists the MIDI ports found at start-up.
</translation>
    </message>
</context>
<context>
    <name>QFileDialog</name>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 already exists.
Do you want to replace it?</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>ドラム</source>
        <translation>Drums</translation>
    </message>
</context>
<context>
    <name>QProgressDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>RowluxList</name>
    <message>
        <source>メモリ不足</source>
        <translation>Out of memory</translation>
    </message>
</context>
<context>
    <name>Toolkit</name>
    <message>
        <source>%1 は存在しません。
作成しますか?</source>
        <translation>%1 does not exist.
Do you want to create it?</translation>
    </message>
</context>
<context>
    <name>orbelo::app::ChannelWindow</name>
    <message>
        <source>チャンネル</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>チャンネル %1 の音量</source>
        <translation>Channel %1 level</translation>
    </message>
    <message>
        <source>チャンネル %1 をミュート</source>
        <translation>Mute channel %1</translation>
    </message>
    <message>
        <source>チャンネル %1 をソロ</source>
        <translation>Solo channel %1</translation>
    </message>
    <message>
        <source>移調: %1</source>
        <translation>Transpose: %1</translation>
    </message>
</context>
<context>
    <name>orbelo::app::FileApp</name>
    <message>
        <source>ﾌｧｲﾙ追加</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>ﾀｲﾄﾙ表示</source>
        <translation>Show titles</translation>
    </message>
    <message>
        <source>&lt;= 全削除</source>
        <translation>&lt;= Del all</translation>
    </message>
    <message>
        <source>&lt;= 削除</source>
        <translation>&lt;= Delete</translation>
    </message>
    <message>
        <source>全追加 =&gt;</source>
        <translation>Add all =&gt;</translation>
    </message>
    <message>
        <source>追加 =&gt;</source>
        <translation>Add =&gt;</translation>
    </message>
    <message>
        <source>ファイルを追加しています...</source>
        <translation>Adding files...</translation>
    </message>
    <message>
        <source>フォルダ</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>演奏リスト</source>
        <translation>Play list</translation>
    </message>
    <message>
        <source>曲名をファイルから取る</source>
        <translation>Take titles from the files</translation>
    </message>
</context>
<context>
    <name>orbelo::app::HelpViewer</name>
    <message>
        <source>Orbelo32 ヘルプ</source>
        <translation>Orbelo32 Help</translation>
    </message>
    <message>
        <source>&lt;h1&gt;Orbelo32 ヘルプ&lt;/h1&gt;&lt;p&gt;ヘルプ ページが見つかりません。&lt;/p&gt;&lt;p&gt;ヘルプは docs/help (インストール先では share/orbelo32/help) に置かれます。コマンド &lt;code&gt;orbelo32 --help&lt;/code&gt; で使い方を表示できます。&lt;/p&gt;</source>
        <translation>&lt;h1&gt;Orbelo32 Help&lt;/h1&gt;&lt;p&gt;The help pages were not found.&lt;/p&gt;&lt;p&gt;They are in docs/help/en (installed: share/orbelo32/help/en). The command &lt;code&gt;orbelo32 --help&lt;/code&gt; shows how to use the program.&lt;/p&gt;</translation>
    </message>
</context>
<context>
    <name>orbelo::app::Jukebox</name>
    <message>
        <source>新規ﾃﾞｰﾀ</source>
        <translation>New List</translation>
    </message>
    <message>
        <source>見つかりません</source>
        <translation>not found</translation>
    </message>
    <message>
        <source>読めません</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>MIDI ファイルではありません</source>
        <translation>not a MIDI file</translation>
    </message>
    <message>
        <source>演奏データがありません。</source>
        <translation>There is nothing to play.</translation>
    </message>
    <message>
        <source>ファイルテーブル</source>
        <translation>File table</translation>
    </message>
    <message>
        <source>最後まで演奏しました。</source>
        <translation>Played to the end of the list.</translation>
    </message>
    <message>
        <source>サウンドサーバーを待っています</source>
        <translation>Waiting for the sound server</translation>
    </message>
    <message>
        <source>サウンドサーバーが応答しません (%1 を試しました)。
サウンドサーバー (PulseAudio、PipeWire または JACK) を起動するか、「ﾃﾞﾊﾞｲｽ」メニューで MIDI ポートを選んでください。</source>
        <translation>No sound server answers (tried %1).
Start a sound server (PulseAudio, PipeWire or JACK), or choose a MIDI port in the Device menu.</translation>
    </message>
    <message>
        <source>ﾒﾃﾞｨｱ ﾃﾞﾊﾞｲｽ ﾄﾞﾗｲﾊﾞのﾛｰﾄﾞ時にｴﾗｰが発生しました。</source>
        <translation>An error occurred while loading the media device driver.</translation>
    </message>
    <message>
        <source>ﾃﾞﾊﾞｲｽを開けないか、または認識できません。</source>
        <translation>The device cannot be opened or is not recognised.</translation>
    </message>
    <message>
        <source>ﾃﾞﾊﾞｲｽ ID が無効です。</source>
        <translation>The device ID is not valid.</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ名が無効です。</source>
        <translation>The file name is not valid.</translation>
    </message>
    <message>
        <source>このﾃﾞﾊﾞｲｽではｱｸｼｮﾝを実行できません。</source>
        <translation>This action cannot be carried out on this device.</translation>
    </message>
    <message>
        <source>原因不明のｴﾗｰ (%1).</source>
        <translation>Unknown error (%1).</translation>
    </message>
    <message>
        <source>MIDI ポート %1 がなくなったため、内蔵シンセサイザーに切り替えました</source>
        <translation>The MIDI port %1 has gone away; the built-in synthesizer plays instead</translation>
    </message>
    <message>
        <source>最初まで演奏しました。</source>
        <translation>Reached the start of the list.</translation>
    </message>
    <message>
        <source>%1が起動できませんでした</source>
        <translation>%1 could not be started</translation>
    </message>
    <message>
        <source>初期化されていません</source>
        <translation>Not initialized</translation>
    </message>
    <message>
        <source>ファイルが開けません</source>
        <translation>The file cannot be opened</translation>
    </message>
    <message>
        <source>バッファが空です</source>
        <translation>The buffer is empty</translation>
    </message>
    <message>
        <source>演奏テーブルの位置が最終です</source>
        <translation>The play table is at its last entry</translation>
    </message>
    <message>
        <source>演奏テーブルと演奏データが同期していません</source>
        <translation>The play table and the play data are out of step</translation>
    </message>
    <message>
        <source>パラメータに誤りがあります</source>
        <translation>A parameter is wrong</translation>
    </message>
    <message>
        <source>フォーマットが違います</source>
        <translation>The file has the wrong format</translation>
    </message>
    <message>
        <source>インフォメーション・データ読み込み時にエラー発生</source>
        <translation>Error while reading the information data</translation>
    </message>
    <message>
        <source>インデックス・データ読み込み時にエラー発生</source>
        <translation>Error while reading the index data</translation>
    </message>
    <message>
        <source>テーブル・データ読み込み時にエラー発生</source>
        <translation>Error while reading the table data</translation>
    </message>
    <message>
        <source>ファイル・データ読み込み時にエラー発生</source>
        <translation>Error while reading the file data</translation>
    </message>
    <message>
        <source>インフォメーション・データ書き込み時にエラー発生</source>
        <translation>Error while writing the information data</translation>
    </message>
    <message>
        <source>インデックス・データ書き込み時にエラー発生</source>
        <translation>Error while writing the index data</translation>
    </message>
    <message>
        <source>テーブル・データ書き込み時にエラー発生</source>
        <translation>Error while writing the table data</translation>
    </message>
    <message>
        <source>ファイル・データ書き込み時にエラー発生</source>
        <translation>Error while writing the file data</translation>
    </message>
    <message>
        <source>メモリ不足です</source>
        <translation>Out of memory</translation>
    </message>
    <message>
        <source>知られていないエラーです[CODE=%1]</source>
        <translation>Unknown error [CODE=%1]</translation>
    </message>
    <message>
        <source>%1 はほかのプログラムによって変更されています。
上書きすると、その変更は失われます。</source>
        <translation>%1 was changed by another program.
Overwriting it loses that change.</translation>
    </message>
    <message>
        <source>ファイルセーブ</source>
        <translation>Save file</translation>
    </message>
    <message>
        <source>上書き保存</source>
        <translation>Overwrite</translation>
    </message>
    <message>
        <source>ディスクの内容を残す</source>
        <translation>Keep the file on disk</translation>
    </message>
    <message>
        <source>別の名前で保存...</source>
        <translation>Save under another name...</translation>
    </message>
    <message>
        <source>ファイル・セーブにてエラーが発生しました。</source>
        <translation>An error occurred while saving the file.</translation>
    </message>
    <message>
        <source>新規データの作成</source>
        <translation>Create a new list</translation>
    </message>
    <message>
        <source>%1内容が変更されています。保存しますか？</source>
        <translation>The list %1 has changed. Do you want to save it?</translation>
    </message>
    <message>
        <source>ファイル・オープンにてエラーが発生しました。</source>
        <translation>An error occurred while opening the file.</translation>
    </message>
    <message>
        <source>データの編集</source>
        <translation>Edit the list</translation>
    </message>
    <message>
        <source>リストを直す</source>
        <translation>Fix the List</translation>
    </message>
    <message>
        <source>直さない</source>
        <translation>Leave It</translation>
    </message>
    <message>
        <source>%1 個のファイルは MIDI ではないため追加しませんでした</source>
        <translation>%1 files were not added because they are not MIDI files</translation>
    </message>
    <message>
        <source>%1 個のファイルを追加しませんでした。</source>
        <translation>%1 files were not added.</translation>
    </message>
    <message>
        <source>見つかりません:</source>
        <translation>Not found:</translation>
    </message>
    <message>
        <source>このコンピューターのファイルではありません:</source>
        <translation>Not a file on this computer:</translation>
    </message>
    <message>
        <source>MIDI ファイルではありません:</source>
        <translation>Not MIDI files:</translation>
    </message>
    <message>
        <source>名前に NUL 文字があります:</source>
        <translation>A NUL character in the name:</translation>
    </message>
    <message>
        <source>パスが %1 バイトを超えています:</source>
        <translation>Paths longer than %1 bytes:</translation>
    </message>
    <message>
        <source>リストがいっぱいです (%1 項目):</source>
        <translation>The list is full (%1 entries):</translation>
    </message>
    <message>
        <source>ほか %1 個</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>%1 には %2 を超える項目があります。最初の %2 項目だけを読み込みました。</source>
        <translation>%1 has more than %2 entries. Only the first %2 were read.</translation>
    </message>
    <message>
        <source>プレイリスト %1 を読み込めませんでした。</source>
        <translation>The play list %1 could not be read.</translation>
    </message>
    <message>
        <source>%1 には演奏できる MIDI ファイルがありません。</source>
        <translation>%1 holds no MIDI file that can be played.</translation>
    </message>
    <message>
        <source>%1 は SoundFont ではありません。今の SoundFont のままにします。</source>
        <translation>%1 is not a SoundFont. The current SoundFont stays.</translation>
    </message>
    <message>
        <source>SoundFont</source>
        <translation>SoundFont</translation>
    </message>
    <message>
        <source>前回の終了時、名前のないリストを %1 に保存しました。
このリストを開きますか？</source>
        <translation>When the program last ended, a list without a name was kept as %1.
Open this list?</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>開かない</source>
        <translation>Do Not Open</translation>
    </message>
    <message>
        <source>ほか %1 件</source>
        <translation>and %1 more</translation>
    </message>
    <message>
        <source>見つからないファイルを、リストのフォルダーの下で見つけました。
リストを直すと、次のように変わります:

%1</source>
        <translation>Files that could not be found were found below the list&apos;s folder.
Fixing the list changes it as follows:

%1</translation>
    </message>
    <message>
        <source>同じ名前のファイルがいくつもあるため、次の曲は直しません:

%1</source>
        <translation>These are not fixed, as several files have their name:

%1</translation>
    </message>
    <message>
        <source>見つかったファイルの場所でリストを直しますか？</source>
        <translation>Fix the list with the places where the files were found?</translation>
    </message>
    <message>
        <source>ファイルを探しています</source>
        <translation>Looking for the file</translation>
    </message>
    <message>
        <source>このリストには演奏できる曲がありません。ファイルが見つからないか、MIDI ファイルとして読めません。</source>
        <translation>Nothing in this list can be played: the files cannot be found or cannot be read as MIDI files.</translation>
    </message>
</context>
<context>
    <name>orbelo::app::LyricsWindow</name>
    <message>
        <source>歌詞</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>歌っている行</source>
        <translation>Line being sung</translation>
    </message>
    <message>
        <source>次の行</source>
        <translation>Next line</translation>
    </message>
    <message>
        <source>歌詞はありません</source>
        <translation>No lyrics</translation>
    </message>
</context>
<context>
    <name>orbelo::app::OBMain</name>
    <message>
        <source>ﾌｧｲﾙ(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>新規作成(&amp;N)</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>開く(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>上書き保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>名前付き保存(&amp;A)</source>
        <translation>Save &amp;As</translation>
    </message>
    <message>
        <source>ﾃﾞｰﾀ編集(&amp;E)</source>
        <translation>&amp;Edit List</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>終了(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>ﾃﾞﾊﾞｲｽ(D)</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>ｵﾌﾟｼｮﾝ(&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>ﾗﾝﾀﾞﾑ</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>ｵｰﾄﾘﾋﾟｰﾄ</source>
        <translation>Auto Repeat</translation>
    </message>
    <message>
        <source>残り表示</source>
        <translation>Show Remaining Time</translation>
    </message>
    <message>
        <source>ﾀｲﾄﾙ表示</source>
        <translation>Show titles</translation>
    </message>
    <message>
        <source>ﾘｾｯﾄ</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>演奏設定</source>
        <translation>Play Settings</translation>
    </message>
    <message>
        <source>ﾎﾞﾘｭｰﾑ</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>目次</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>バージョン</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>曲名</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>演奏順の位置</source>
        <translation>Place in the play order</translation>
    </message>
    <message>
        <source>テンポ</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>演奏操作</source>
        <translation>Transport</translation>
    </message>
    <message>
        <source>曲の途中から再開</source>
        <translation>Resume Inside the Piece</translation>
    </message>
    <message>
        <source>表示(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>歌詞(&amp;L)</source>
        <translation>&amp;Lyrics</translation>
    </message>
    <message>
        <source>チャンネル(&amp;C)</source>
        <translation>&amp;Channels</translation>
    </message>
    <message>
        <source>移調(&amp;T)</source>
        <translation>&amp;Transpose</translation>
    </message>
    <message>
        <source>半音上げる</source>
        <translation>Up a Semitone</translation>
    </message>
    <message>
        <source>半音下げる</source>
        <translation>Down a Semitone</translation>
    </message>
    <message>
        <source>元の高さ</source>
        <translation>Original Pitch</translation>
    </message>
    <message>
        <source>移調: %1</source>
        <translation>Transpose: %1</translation>
    </message>
    <message>
        <source>ループを守る</source>
        <translation>Keep Loops</translation>
    </message>
    <message>
        <source>音量をそろえる</source>
        <translation>Match Loudness</translation>
    </message>
    <message>
        <source>タスクトレイに表示</source>
        <translation>Icon in the tray</translation>
    </message>
    <message>
        <source>曲ごとにデスクトップ通知</source>
        <translation>Notify each piece</translation>
    </message>
    <message>
        <source>SoundFont...</source>
        <translation>SoundFont...</translation>
    </message>
    <message>
        <source>システムの SoundFont</source>
        <translation>System SoundFonts</translation>
    </message>
</context>
<context>
    <name>orbelo::app::OBOption</name>
    <message>
        <source>オプション</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>ランダム</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>オートリピート</source>
        <translation>Auto repeat</translation>
    </message>
    <message>
        <source>演奏ｸﾞﾙｰﾌﾟ指定(&amp;G)</source>
        <translation>Play &amp;group</translation>
    </message>
    <message>
        <source>演奏ﾌﾟﾗｲｵﾘﾃｨ指定(&amp;P)</source>
        <translation>Play &amp;priority</translation>
    </message>
    <message>
        <source>演奏グループ</source>
        <translation>Play group</translation>
    </message>
    <message>
        <source>演奏プライオリティ</source>
        <translation>Play priority</translation>
    </message>
</context>
<context>
    <name>orbelo::app::ORBVersion</name>
    <message>
        <source>バージョン</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>orbelo::app::Propaty</name>
    <message>
        <source>データ設定</source>
        <translation>Entry</translation>
    </message>
    <message>
        <source>ﾃﾞｨﾚｸﾄﾘ</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>ﾌｧｲﾙ名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>タイトル(&amp;T)</source>
        <translation>&amp;Title</translation>
    </message>
    <message>
        <source>グループ(&amp;G)</source>
        <translation>&amp;Group</translation>
    </message>
    <message>
        <source>ﾌﾟﾗｲｵﾘﾃｨ(&amp;P)</source>
        <translation>&amp;Priority</translation>
    </message>
    <message>
        <source>前データ</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>次データ</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>設定データ  [%1/%2]</source>
        <translation>Entry  [%1/%2]</translation>
    </message>
    <message>
        <source>グループ</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>プライオリティ</source>
        <translation>Priority</translation>
    </message>
</context>
<context>
    <name>orbelo::app::TransportBar</name>
    <message>
        <source>前へ（機能なし）</source>
        <translation>Previous (no function)</translation>
    </message>
    <message>
        <source>次へ（機能なし）</source>
        <translation>Next (no function)</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>一時停止</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>前の曲</source>
        <translation>Previous piece</translation>
    </message>
    <message>
        <source>次の曲</source>
        <translation>Next piece</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>orbelo::app::TrayIcon</name>
    <message>
        <source>Orbelo32 の操作</source>
        <translation>Orbelo32 controls</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>一時停止</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>次の曲</source>
        <translation>Next piece</translation>
    </message>
    <message>
        <source>前の曲</source>
        <translation>Previous piece</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>ウィンドウを隠す</source>
        <translation>Hide the window</translation>
    </message>
    <message>
        <source>ウィンドウを表示</source>
        <translation>Show the window</translation>
    </message>
</context>
<context>
    <name>orbelo::app::VolumeWindow</name>
    <message>
        <source>ﾎﾞﾘｭｰﾑ</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>音量(&amp;V)</source>
        <translation>&amp;Volume</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>0 から 100 %。矢印キーで 1 %、Page Up/Down で 10 %</source>
        <translation>0 to 100 %. Arrow keys move 1 %, Page Up/Down 10 %</translation>
    </message>
    <message>
        <source>音量の値</source>
        <translation>Volume value</translation>
    </message>
</context>
</TS>
