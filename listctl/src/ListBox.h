#pragma once
// The list box under the extended list: a Qt list view over a model of its own, offering the
// list box operations the control is built on, with the list box's results (indexes, -1 for
// a refused request, -2 when full, selection requests that depend on the selection style).

#include <QAbstractListModel>
#include <QCollator>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

namespace orbelo::listctl {

// Texts and item data words of the list box. Appends are announced to the view in one batch
// (on the next pass of the event loop, or before any other change or query that needs the
// view), so filling a long list costs one insertion notice instead of one per item.
class ListBoxModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int count() const { return int(m_texts.size()); }
    const QString& text(int i) const { return m_texts[i]; }
    qint32 itemData(int i) const { return m_data[i]; }
    void setItemData(int i, qint32 value) { m_data[i] = value; }

    void append(const QString& text);
    // Appends every text with one insertion notice.
    void appendAll(const QList<QString>& texts);
    void insert(int i, const QString& text);
    // Replaces every item (item data 0, nothing selected).
    void replaceAll(const QList<QString>& texts);
    void remove(int i);
    void clear();
    // Announces pending appends to the views.
    void flush();

private:
    QList<QString> m_texts;
    QList<qint32> m_data;
    int m_announced = 0;
    bool m_flushQueued = false;
};

// Paints each visible item through the owner's drawing hooks.
class ListBoxDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using DrawFn = std::function<void(QPainter&, int row, const QRect&, bool selected, bool focus)>;
    ListBoxDelegate(DrawFn draw, std::function<int()> itemHeight, QObject* parent)
        : QStyledItemDelegate(parent), m_draw(std::move(draw)), m_height(std::move(itemHeight)) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    DrawFn m_draw;
    std::function<int()> m_height;
};

enum class SelectionStyle { Single, Multiple, Extended };

class ListBox final : public QListView {
    Q_OBJECT
public:
    // The items a list box can hold; indexes are 16-bit.
    static constexpr int MaxItems = 32767;
    static constexpr int Err = -1;
    static constexpr int ErrSpace = -2;

    ListBox(SelectionStyle style, bool sorted, QWidget* parent);

    SelectionStyle selectionStyle() const { return m_style; }
    bool isSorted() const { return m_sorted; }
    ListBoxModel* listModel() const { return m_model; }

    int count() const { return m_model->count(); }
    // Index the text was placed at: the end, or its sorted place in a sorted list.
    int addString(const QString& text);
    // Appends the texts in order to an unsorted list, as many as it can hold; the number
    // appended.
    int appendStrings(const QList<QString>& texts);
    // Inserts before index without sorting; index -1 appends.
    int insertString(int index, const QString& text);
    // Replaces the whole content in one step, as a reset followed by adding the texts.
    void replaceContent(const QList<QString>& texts) { m_model->replaceAll(texts); }
    int deleteString(int index);
    void resetContent();
    QString text(int index) const;

    int getSel(int index) const;
    // Honoured only in the multiple and extended styles.
    int setSel(bool select, int index);
    // Single style: the selected item or -1; multiple styles: the item with the focus.
    int getCurSel() const;
    // Honoured only in the single style.
    int setCurSel(int index);
    // Makes an item the one with the focus, its selection unchanged.
    int setCaretIndex(int index);
    // -1 in the single style.
    int getSelCount() const;
    // Selection state of every item, from one pass over the selection's ranges.
    std::vector<bool> selectedMask() const;
    int getTopIndex() const;
    int setTopIndex(int index);
    int getItemData(int index) const;
    int setItemData(int index, qint32 value);
    // Rectangle of an item in viewport coordinates; false for a bad index.
    bool getItemRect(int index, QRect* rect) const;
    // Item under a viewport point from the uniform item height, or -1.
    int itemAt(const QPoint& p, QRect* rect) const;

    int itemHeight() const { return m_itemHeight; }
    void setItemHeight(int h);

protected:
    bool event(QEvent* e) override;

private:
    int sortedPlace(const QString& text) const;
    bool valid(int index) const { return index >= 0 && index < count(); }

    ListBoxModel* m_model;
    SelectionStyle m_style;
    bool m_sorted;
    int m_itemHeight = 1;
    QCollator m_collator;
    bool m_plainOrder = false;
};

} // namespace orbelo::listctl
