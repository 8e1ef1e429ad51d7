#pragma once
// The extended list: a list whose items carry a text, a font type, a colour number and an
// item data word, with sorting, three selection styles, a height snapped to whole items and
// drag-to-move of the selected items reported by four events.
//
// The widget holds the members of the control under their interface names (properties,
// invokable methods, signals for events); the control shell adds identity, persistence, the
// property page and the about box around it.

#include "orbelo/listctl/ItemAttributes.h"
#include "orbelo/listctl/listctl_export.h"

#include <QColor>
#include <QCursor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

namespace orbelo::listctl {

class ListBox;

class ORBELO_LISTCTL_EXPORT RowluxList : public QWidget {
    Q_OBJECT
    Q_PROPERTY(short SortMode READ SortMode WRITE SetSortMode)
    Q_PROPERTY(int ListCount READ ListCount)
    Q_PROPERTY(int ListIndex READ ListIndex WRITE SetListIndex)
    Q_PROPERTY(short MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(int SelCount READ SelCount)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(int TopIndex READ TopIndex WRITE SetTopIndex)
    Q_PROPERTY(bool ListItemMove READ ListItemMove WRITE SetListItemMove)
    Q_PROPERTY(bool IntegralHeight READ IntegralHeight WRITE SetIntegralHeight)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE SetForeColor)
    Q_PROPERTY(short Appearance READ Appearance WRITE SetAppearance)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)

public:
    // What a draw request asks of one item.
    enum class DrawAction { Entire, SelectionChanged, FocusChanged };
    // Control error raised when a move cannot get its work storage.
    static constexpr short ErrorOutOfMemory = 7;
    static constexpr int ScodeOutOfMemory = int(0x800A0007);

    explicit RowluxList(QWidget* parent = nullptr);
    ~RowluxList() override;

    // ---- the list box window ----
    // The list box is made here with the selection style, sort order and border of the
    // properties at this moment; they stay until the window is made again. Showing the
    // widget makes it when there is none. Items already in the store are put back in order
    // (their item data words start at 0).
    void createWindow();
    void destroyWindow();
    void recreateWindow();
    bool hasWindow() const;

    // ---- item store ----
    const QList<QString>& ItemTexts() const;
    const QList<quint32>& ItemAttrs() const;

    // ---- methods ----
    Q_INVOKABLE short AddItem(const QString& item, const QVariant& ftype = QVariant(),
                              const QVariant& color = QVariant());
    // AddItem of each text with its attribute word (makeAttr) in order, the list box filled
    // in one step; stops at the first item the list refuses. The number of items added.
    int AddItems(const QList<QString>& texts, const QList<quint32>& attrs);
    Q_INVOKABLE void RemoveItem(short index);
    Q_INVOKABLE void Clear();
    Q_INVOKABLE short InsertItem(short index, const QString& item,
                                 const QVariant& ftype = QVariant(),
                                 const QVariant& color = QVariant());
    // Takes its arguments and does nothing.
    Q_INVOKABLE void AddItem1(const QVariant& p1, QVariant& pp1);
    // Repaints at once.
    Q_INVOKABLE void Refresh();

    // ---- indexed properties ----
    Q_INVOKABLE QString List(short index) const;
    Q_INVOKABLE void SetList(short index, const QString& text);
    // SetList(k, texts[k]) for each item k, the list box refilled in one step when every item
    // gets a text; texts beyond the list's items are left out.
    void SetLists(const QList<QString>& texts);
    Q_INVOKABLE bool Selected(short index) const;
    Q_INVOKABLE void SetSelected(short index, bool select);
    Q_INVOKABLE short ItemFont(short index) const;
    Q_INVOKABLE void SetItemFont(short index, short fontType);
    Q_INVOKABLE short ItemColor(short index) const;
    Q_INVOKABLE void SetItemColor(short index, short colorNumber);
    Q_INVOKABLE int ItemData(short index) const;
    Q_INVOKABLE void SetItemData(short index, int value);

    // ---- properties ----
    short SortMode() const { return m_sortMode; }
    void SetSortMode(short value);
    int ListCount() const;
    int ListIndex() const;
    void SetListIndex(int value);
    short MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(short value);
    int SelCount() const;
    bool Sorted() const { return m_sorted; }
    void SetSorted(bool value);
    int TopIndex() const;
    void SetTopIndex(int value);
    bool ListItemMove() const { return m_listItemMove; }
    void SetListItemMove(bool value);
    bool IntegralHeight() const { return m_integralHeight; }
    void SetIntegralHeight(bool value);
    QColor BackColor() const { return m_backColor; }
    void SetBackColor(const QColor& c);
    QColor ForeColor() const { return m_foreColor; }
    void SetForeColor(const QColor& c);
    // 0 flat, 1 sunken 3-D edge (the edge is chosen when the window is made).
    short Appearance() const { return m_appearance; }
    void SetAppearance(short value);

    // ---- modified mark ----
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    // ---- drawing ----
    // Height of a new item: the text height of the control font, at least 1.
    int MeasureItem() const;
    void DrawItem(QPainter& painter, int index, DrawAction action, bool selected,
                  const QRect& rect) const;
    void DrawItemText(QPainter& painter, int index, const QRect& rect) const;
    // The picture of the control without a window (a design view): frame, BackColor and the
    // name the container uses for the control.
    void drawDesignPicture(QPainter& painter, const QRect& bounds, const QColor& ambientBackColor,
                           const QString& ambientDisplayName) const;
    // The height rule in pixels, with this control's font, borders and properties.
    int adjustHeight(int proposedHeight) const;
    // The height rule for a container's proposed extent in units of 0.01 mm; returns the
    // extent the control takes.
    QSize adjustExtent(const QSize& extent) const;
    int thinBorderHeight() const { return m_borderHeight; }
    int edgeHeight() const { return m_edgeHeight; }

    // ---- drag-to-move ----
    // Item under a point of the list's client area (viewport coordinates), or -1; rect gets
    // the item's rectangle (for a miss, the last item's).
    int ItemFromPoint(const QPoint& point, QRect* rect = nullptr) const;
    QRect ItemRect(int index) const;
    void MoveSelectedItems(int dropIndex);
    bool isPressed() const { return m_pressed != 0; }
    bool isDragging() const { return m_dragging != 0; }
    int caretItem() const { return m_caretItem; }
    bool isCaretVisible() const;
    QRect caretGeometry() const;

    // The client area of the list (where items are drawn and the mouse events arrive); null
    // with no window.
    QWidget* listViewport() const;
    QWidget* listView() const;

    // Answer to a compare request for two items: -1, 0, 1; -1 for a bad index. Case-sensitive,
    // by the items' UTF-8 bytes (code point order).
    int CompareItem(int index1, int index2) const;

signals:
    void MoveListStart(int ncnt, int mcnt, int mpos);
    void MoveListAppend(int appnum);
    void MoveListInsert(int ipos, int insnum);
    void MoveListRemove(int index);
    void Click();
    void DblClick();
    // Button: 1 left, 2 right, 4 middle; Shift: 1 Shift, 2 Ctrl, 4 Alt; x, y in pixels of
    // the list's client area.
    void MouseDown(short Button, short Shift, int x, int y);
    void MouseUp(short Button, short Shift, int x, int y);
    void MouseMove(short Button, short Shift, int x, int y);
    // A handler may set the code to 0 to swallow the key.
    void KeyDown(short& KeyCode, short Shift);
    void KeyUp(short& KeyCode, short Shift);
    void KeyPress(short& KeyAscii);
    // A control error outside a call (a move without work storage). Unless a handler sets
    // cancelDisplay, the description is shown in a message box.
    void Error(short Number, const QString& Description, int Scode, bool& CancelDisplay);

    // Every time the control marks its persistent state changed.
    void modifiedMarked();
    // The height rule was applied again (IntegralHeight set, font changed): a container
    // that holds the list at its own size applies the rule to that size too.
    void heightRuleApplied();
    // A list property changed (its name as a Qt property of this widget).
    void propertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Takes the work storage of a move; false when it cannot be had.
    virtual bool reserveMoveStorage(std::size_t moved, std::size_t staying);

private:
    struct MoveRecord {
        QString text;
        quint32 attr;
        int index;
    };

    void markModified();
    void notify(const char* name);
    void repaintList();
    void layoutListBox();
    void applyColors();
    int textHeight() const;
    bool validIndex(int index) const;

    // Mouse and keys of the list box.
    bool mouseEvent(QEvent* e);
    bool keyEvent(QEvent* e);
    bool pressSteps(const QPoint& p);
    bool moveSteps(const QPoint& p);
    void releaseSteps(const QPoint& p);
    void updateCaret(const QPoint& p);

    QPointer<ListBox> m_list;
    QWidget* m_caret = nullptr;
    QList<QString> m_texts;
    QList<quint32> m_attrs;

    short m_sortMode = 0;
    short m_multiSelect = 0;
    bool m_sorted = false;
    bool m_listItemMove = false;
    bool m_integralHeight = true;
    QColor m_backColor;
    QColor m_foreColor;
    short m_appearance = 1;
    short m_windowAppearance = 1;
    bool m_modified = false;

    // System measures, read once.
    int m_borderHeight = 1;
    int m_edgeHeight = 2;

    // Drag state.
    short m_pressed = 0;
    short m_dragging = 0;
    int m_caretItem = -1;
    QCursor m_normalCursor;
    bool m_afterDoubleClick = false;

    std::vector<MoveRecord> m_moved;
    std::vector<MoveRecord> m_staying;

    // A move whose rebuild nobody has looked at yet: the staying items appended and the
    // moved items inserted so far. The list box and the store still hold the old items; the
    // rebuilt list is put in place in one step at the end of the move, or at once when any
    // member reads or changes the list during a move event, so every event sees the list the
    // step-by-step rebuild would show.
    struct PendingRebuild {
        std::shared_ptr<const std::vector<MoveRecord>> staying;
        std::shared_ptr<const std::vector<MoveRecord>> moved;
        int appended = 0;
        int inserted = 0;
        int mpos = 0;
        bool active() const { return staying != nullptr; }
    };
    PendingRebuild m_rebuild;
    // Puts a pending rebuild in place; every member that reads or changes items calls it.
    void settleMove() const;
};

} // namespace orbelo::listctl
