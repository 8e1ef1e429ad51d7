// The extended list with items of mixed font types and colours.
//   rowlux_demo                      shows the list (drag selected items to move them)
//   rowlux_demo --screenshot FILE    saves a picture of the list and exits

#include "orbelo/listctl/RowluxList.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPixmap>
#include <QStringList>
#include <QVBoxLayout>

#include <cstdio>

using orbelo::listctl::RowluxList;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // -1 when the flag is absent; that choice decides below between running the window and saving
    // a picture.
    const int shot = args.indexOf(QStringLiteral("--screenshot"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Rowlux"));
    auto* layout = new QVBoxLayout(&window);
    auto* list = new RowluxList(&window);
    list->setObjectName(QStringLiteral("SelList"));
    list->SetMultiSelect(2);
    list->SetListItemMove(true);
    QFont f(QStringLiteral("Noto Sans CJK JP"));
    f.setPixelSize(16);
    list->setFont(f);
    list->SetBackColor(QColor(224, 224, 224)); // so that colour 16 (white) shows
    layout->addWidget(list);
    window.resize(360, 530);
    window.show();

    // ftype is a font type bit word (1 bold, 2 italic, 4 underline). color is a colour number,
    // where 0 is the foreground colour.
    struct Item {
        const char* text;
        int ftype;
        int color;
    };
    // By the colour rule declared for colorOfNumber, (number - 1) mod 16 picks the colour. So 17
    // gives 0, which is black, and 65535 gives 14, which has green and blue at 255, the same as
    // 15. Font type 8 sets none of the three bits.
    const Item items[] = {
        {"0 標準 (前景色)", 0, 0},
        {"1 太字 黒", 1, 1},
        {"2 斜体 暗い赤", 2, 2},
        {"3 下線 暗い緑", 4, 3},
        {"4 太字斜体 オリーブ", 3, 4},
        {"5 全部 紺", 7, 5},
        {"6 紫", 0, 6},
        {"7 太字 暗い青緑", 1, 7},
        {"8 灰色", 0, 8},
        {"9 黒 (1 と同じ)", 0, 9},
        {"10 赤 Bold", 1, 10},
        {"11 緑 Italic", 2, 11},
        {"12 黄 Underline", 4, 12},
        {"13 青", 1, 13},
        {"14 マゼンタ", 0, 14},
        {"15 シアン", 2, 15},
        {"16 白", 0, 16},
        {"17 = 1 (黒)", 1, 17},
        {"65535 = 15 シアン", 0, 65535},
        {"font type 8: 効果なし", 8, 0},
    };
    // The ints reach AddItem as QVariants, and OptionalToShort keeps their low 16 bits, so 65535
    // arrives whole as a colour number.
    for (const Item& it : items)
        list->AddItem(QString::fromUtf8(it.text), it.ftype, it.color);
    list->SetSelected(5, true);
    list->SetSelected(12, true);

    if (shot < 0)
        return app.exec();
    // The flag was the last argument, so no file name follows it.
    if (shot + 1 >= args.size()) {
        std::fprintf(stderr, "--screenshot needs a file name\n");
        return 2;
    }
    const QString file = args.at(shot + 1);
    // Makes any missing parent folders, since the save does not create them.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Lets the shown window lay out and paint before it is grabbed.
    app.processEvents();
    // The picture format comes from the file name's suffix.
    if (!window.grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }
    return 0;
}
