#pragma once
// The list editor: the file picker and the entry list `SelList` (a ROWLUX control), in which
// item i is entry i of the play table.

#include <QString>
#include <QWidget>

namespace orbelo::app {

class Program;

class FileApp : public QWidget {
    Q_OBJECT
public:
    explicit FileApp(Program& program);
    ~FileApp() override;

    // --- public operations (the main window and the other dialogs call them) -------------
    // SelList.Clear: the list emptied.
    void SelListClear();
    // SelList.AddItem: an item appended with its text, font type and colour number.
    void SelListAddItem(const QString& text, qint16 ftype, qint16 color);
    // SelList.ListIndex = index: entry `index` made the current item.
    void SelectEntry(qint16 index);
    // Double click on the list (or the main window's title label): the entry data dialog
    // for the current item.
    void SelList_DblClick();
    // Every item's text rewritten: titles (flag on) or file names.
    void RedispList(int flag);
    // The check box DispTitle set to 1 (checked) or 0; a change runs its Click steps.
    void SetDispTitleBox(int value);

private:
    Program& program_;
};

} // namespace orbelo::app
