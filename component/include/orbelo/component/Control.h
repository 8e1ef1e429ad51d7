#pragma once
// The base of every control: what a container relies on besides the control's own
// members. A control is a widget created by the factory (Factory.h) from its plugin; the
// container calls it by DISPID (Dispatch.h) or through its abstract interface, saves and
// loads it through a property bag, and shows its about box and property pages.
//
// The stock properties (Font, BackColor, ForeColor, Appearance, Enabled), the stock methods
// (Refresh, AboutBox) and the stock events (Click, DblClick, Key*, Mouse*) live here; a
// control picks the stock properties it offers and the widget its stock events come from.

#include "orbelo/component/Dispatch.h"
#include "orbelo/component/Export.h"
#include "orbelo/component/PropertyBag.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QDialog;

namespace orbelo::component {

// The standard DISPIDs of the framework's stock members.
enum StockDispid : int {
    DISPID_BACKCOLOR = -501,
    DISPID_FONT = -512,
    DISPID_FORECOLOR = -513,
    DISPID_ENABLED = -514,
    DISPID_APPEARANCE = -520,
    DISPID_REFRESH = -550,
    DISPID_ABOUTBOX = -552,
    DISPID_CLICK = -600,
    DISPID_DBLCLICK = -601,
    DISPID_KEYDOWN = -602,
    DISPID_KEYPRESS = -603,
    DISPID_KEYUP = -604,
    DISPID_MOUSEDOWN = -605,
    DISPID_MOUSEMOVE = -606,
    DISPID_MOUSEUP = -607,
};

// Stock properties a control offers (a bit set).
enum StockProperty : int {
    kStockFont = 1,
    kStockBackColor = 2,
    kStockForeColor = 4,
    kStockAppearance = 8,
    kStockEnabled = 16,
};

// A container colour: 0x00bbggrr, or 0x800000nn for system colour nn.
ORBELO_COMPONENT_EXPORT QColor translateColor(qint32 oleColor);
ORBELO_COMPONENT_EXPORT qint32 toOleColor(const QColor& c);

class ORBELO_COMPONENT_EXPORT Control : public QWidget {
    Q_OBJECT
public:
    explicit Control(QWidget* parent = nullptr);
    ~Control() override;

    // --- identity and interfaces ---------------------------------------------------------
    virtual const DispatchTable& dispatchTable() const = 0;
    // Class identifier of the control, and of its property pages in the order offered.
    virtual QString classId() const = 0;
    virtual QStringList propertyPageIds() const { return {}; }
    // The picture a form designer shows in its toolbox (bitmap resource 1).
    virtual QPixmap toolboxPicture() const { return {}; }

    // --- persistence ---------------------------------------------------------------------
    // The exchange routine: the version stamp, the framework's block (extent and the stock
    // properties offered), then the control's named properties. Controls override it and
    // call exchangeFrameworkBlock() first.
    virtual void DoPropExchange(PropExchange& px);
    void save(PropertyBag& bag);
    void load(const PropertyBag& bag); // leaves the control unmodified
    void resetState();                 // every property to its default

    bool isModified() const { return modified_; }
    void setModifiedFlag(bool modified = true) { modified_ = modified; }

    // Makes the control's window once its properties are set (new or loaded); a window
    // fixes what the properties chose at that moment. The factory calls it.
    virtual void createWindow() {}

    // --- design time / run time ----------------------------------------------------------
    // False (the default) in a running program; true in a form designer.
    bool designMode() const { return designMode_; }
    void setDesignMode(bool design);
    // Hidden in a running program (a control without a user interface).
    virtual bool invisibleAtRuntime() const { return false; }
    // The extent in units of 0.01 mm at the screen's resolution.
    QSize extentHimetric() const;
    // The container proposes an extent; the control takes it or another (its size rule)
    // and answers the extent it took, shown or not.
    QSize setExtentHimetric(QSize extent);

    // --- property browser ----------------------------------------------------------------
    // The values a browser offers for a property, each with its display text (none: the
    // browser's own editing).
    struct PredefinedValue {
        QString text;
        QVariant value;
    };
    virtual QList<PredefinedValue> predefinedValues(int dispid) const;
    // The text a browser shows for the property's current value: the predefined text of
    // the value when it has one, else the value in the default form.
    virtual QString displayString(int dispid);

    // --- stock members -------------------------------------------------------------------
    int stockProperties() const { return stock_; }
    QFont stockFont() const { return font(); }
    void setStockFont(const QFont& f);
    qint32 BackColor() const { return backColor_; }
    void SetBackColor(qint32 c);
    qint32 ForeColor() const { return foreColor_; }
    void SetForeColor(qint32 c);
    qint16 Appearance() const { return appearance_; }
    void SetAppearance(qint16 a);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool e);
    virtual void Refresh();
    // The properties verb: the control's property pages in a modal property sheet, made by
    // the default factory. Returns once the sheet is closed.
    void showProperties(QWidget* parent = nullptr);
    // Shows the about box modally; returns once it is closed.
    void AboutBox();
    // The about box, not shown (the caller owns it).
    virtual QDialog* createAboutBox(QWidget* parent) = 0;

    // The stock Font property by its name, for typed callers.
    QFont Font() const { return stockFont(); }
    void SetFont(const QFont& f) { setStockFont(f); }

    // The dispatch members of the stock properties and methods this control offers, and
    // the stock events, for building its table.
    static std::vector<DispatchMember> stockMembers(int stockMask, bool withAboutBox = true);
    static std::vector<DispatchMember> stockEvents();
    static DispatchMember aboutBoxMember();
    // One stock property or method, or one stock event, by its DISPID.
    static DispatchMember stockMember(int dispid);
    static DispatchMember stockEvent(int dispid);

signals:
    // A property changed through the interface (the control is now modified).
    void OnChanged(int dispid);
    // Stock events.
    void Click();
    void DblClick();
    void KeyDown(short& KeyCode, short Shift);
    void KeyPress(short& KeyAscii);
    void KeyUp(short& KeyCode, short Shift);
    void MouseDown(short Button, short Shift, int x, int y);
    void MouseMove(short Button, short Shift, int x, int y);
    void MouseUp(short Button, short Shift, int x, int y);

protected:
    void setStockProperties(int mask) { stock_ = mask; }
    void exchangeFrameworkBlock(PropExchange& px);
    // Marks the control modified and tells listeners which property changed.
    void boundPropertyChanged(int dispid);
    // Raises the stock mouse and key events from `source` (this control or a child).
    void raiseStockEventsFrom(QWidget* source);
    // Stops raising MouseMove (while a drag is in progress).
    void setMouseMoveSuppressed(bool s) { mouseMoveSuppressed_ = s; }
    virtual void designModeChanged() {}
    // The container proposes a size in pixels: the control takes it, or another by its size
    // rule, at once (a hidden control gets no resize event before it is shown). The default
    // takes it as it is.
    virtual void takeProposedSize(const QSize& pixels) { resize(pixels); }
    // A stock property changed (by a put, a load or a reset): DISPID_FONT, DISPID_BACKCOLOR,
    // DISPID_FORECOLOR, DISPID_APPEARANCE or DISPID_ENABLED. A control whose drawing is done
    // by a child widget passes the value on here.
    virtual void stockPropertyChanged(int dispid) { Q_UNUSED(dispid); }
    // The default of Appearance: the 3-D look of the program's forms.
    virtual qint16 defaultAppearance() const { return 1; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColors();

    int stock_ = 0;
    qint32 backColor_;
    qint32 foreColor_;
    qint16 appearance_ = 1;
    bool modified_ = false;
    bool designMode_ = false;
    bool mouseMoveSuppressed_ = false;
    QList<QPointer<QWidget>> eventSources_;
    bool pressInside_ = false;
    bool dblClick_ = false;
};

// A control's default stock values (system window colours, the application font).
ORBELO_COMPONENT_EXPORT qint32 defaultBackColor();
ORBELO_COMPONENT_EXPORT qint32 defaultForeColor();

} // namespace orbelo::component
