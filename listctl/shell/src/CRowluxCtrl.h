#pragma once
// ROWLUX's control: the extended list widget behind the dispatch interface _DRowlux and the
// event interface _DRowluxEvents, with the stock properties, persistence of the list
// properties, the property page and the about box.

#include "orbelo/component/Control.h"
#include "orbelo/component/DRowlux.h"
#include "orbelo/component/PropertyPage.h"

#include <QPixmap>

class QCheckBox;
class QComboBox;

namespace orbelo::listctl {
class RowluxList;
}

namespace orbelo::rowlux {

inline constexpr const char* kRowluxClsid = "{A4C7E193-6F2B-4E8D-B513-7E0D3C9F5A21}";
inline constexpr const char* kRowluxPropPageClsid = "{A4C7E194-6F2B-4E8D-B513-7E0D3C9F5A21}";
inline constexpr quint32 kRowluxMiscStatus = 0x20191;

// Bitmap resource 1: the toolbox picture.
QPixmap rowluxPicture();

class CRowluxCtrl : public component::Control, public component::DRowlux {
    Q_OBJECT
    Q_INTERFACES(orbelo::component::DRowlux)
    // The persisted list properties, for a designer's property editor.
    Q_PROPERTY(short MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
    Q_PROPERTY(bool ListItemMove READ ListItemMove WRITE SetListItemMove)
    Q_PROPERTY(short SortMode READ SortMode WRITE SetSortMode)
    Q_PROPERTY(bool IntegralHeight READ IntegralHeight WRITE SetIntegralHeight)
    Q_PROPERTY(short Appearance READ Appearance WRITE SetAppearance)
public:
    explicit CRowluxCtrl(QWidget* parent = nullptr);
    ~CRowluxCtrl() override;

    const component::DispatchTable& dispatchTable() const override;
    QString classId() const override { return QString::fromLatin1(kRowluxClsid); }
    QStringList propertyPageIds() const override;
    QPixmap toolboxPicture() const override { return rowluxPicture(); }
    void DoPropExchange(component::PropExchange& px) override;
    QDialog* createAboutBox(QWidget* parent) override;
    void createWindow() override;
    QList<PredefinedValue> predefinedValues(int dispid) const override;
    QSize sizeHint() const override { return {120, 90}; }

    listctl::RowluxList* list() const { return list_; }

    // _DRowlux: every member of its surface table (DRowlux.h).
    ORBELO_ROWLUX_SURFACE(ORBELO_SURFACE_OVERRIDE)

signals:
    // _DRowluxEvents (the stock events are Control's).
    void MoveListStart(int ncnt, int mcnt, int mpos);
    void MoveListAppend(int appnum);
    void MoveListInsert(int ipos, int insnum);
    void MoveListRemove(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void takeProposedSize(const QSize& pixels) override;
    void stockPropertyChanged(int dispid) override;
    void designModeChanged() override;

private:
    // Takes a size by the height rule and lays the list over the whole control.
    void applySize(QSize pixels);

    listctl::RowluxList* list_;
    bool exchanging_ = false;
    bool following_ = false; // inside applySize
};

// The property page "General": sort, selection style, item move and integral height.
class CRowluxPropPage : public component::PropertyPage {
    Q_OBJECT
public:
    explicit CRowluxPropPage(QWidget* parent = nullptr);

    QCheckBox* sortedBox() const { return sorted_; }
    QComboBox* multiSelectCombo() const { return multiSelect_; }
    QCheckBox* listItemMoveBox() const { return listItemMove_; }
    QCheckBox* integralHeightBox() const { return integralHeight_; }

private:
    QCheckBox* sorted_;
    QComboBox* multiSelect_;
    QCheckBox* listItemMove_;
    QCheckBox* integralHeight_;
};

} // namespace orbelo::rowlux
