/*
 * Implements the base widget for embeddable controls: the stock colour, font, enabled and
 * appearance properties, their persistence, and the stock mouse and keyboard events. Colours are
 * kept as packed 32-bit values, either a system-colour flag plus an index or RGB bytes, and
 * applyColors turns them into the widget palette. Save, load and reset all run the same
 * DoPropExchange routine in different modes and then clear modified_, while the Set* methods mark
 * the control modified and emit OnChanged. Dispatch rows for the stock members and events are
 * built here, and an event filter on registered source widgets turns their Qt input events into
 * the stock event signals.
 */
#include "orbelo/component/Control.h"

#include "orbelo/component/DRowlux.h"
#include "orbelo/component/DTunestak.h"
#include "orbelo/component/DispatchRows.h"

#include "orbelo/component/Factory.h"
#include "orbelo/component/PropertyPage.h"
#include "orbelo/keys/StockInput.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>

#include <memory>

namespace orbelo::component {

// The interface headers name the stock members the controls expose; they are these.
static_assert(
    dispid::rowlux::BackColor == DISPID_BACKCOLOR && dispid::rowlux::Font == DISPID_FONT &&
    dispid::rowlux::ForeColor == DISPID_FORECOLOR && dispid::rowlux::Enabled == DISPID_ENABLED &&
    dispid::rowlux::Appearance == DISPID_APPEARANCE && dispid::rowlux::Refresh == DISPID_REFRESH &&
    dispid::rowlux::AboutBox == DISPID_ABOUTBOX && dispid::tunestak::AboutBox == DISPID_ABOUTBOX);
static_assert(dispid::rowlux_events::Click == DISPID_CLICK &&
              dispid::rowlux_events::DblClick == DISPID_DBLCLICK &&
              dispid::rowlux_events::KeyDown == DISPID_KEYDOWN &&
              dispid::rowlux_events::KeyPress == DISPID_KEYPRESS &&
              dispid::rowlux_events::KeyUp == DISPID_KEYUP &&
              dispid::rowlux_events::MouseDown == DISPID_MOUSEDOWN &&
              dispid::rowlux_events::MouseMove == DISPID_MOUSEMOVE &&
              dispid::rowlux_events::MouseUp == DISPID_MOUSEUP);

namespace {

// Marks a packed colour as a system-colour index rather than RGB; translateColor compares the
// whole top byte against it, so the other bits of that byte must be clear.
constexpr qint32 kSystemColorFlag = qint32(0x80000000);

// Reads from the current application palette, so a system colour follows palette changes; an index
// with no case falls back to the Window colour instead of failing.
QColor systemColor(int index) {
    const QPalette pal = QApplication::palette();
    switch (index) {
    case 5:
        return pal.color(QPalette::Base); // window background
    case 6:
        return pal.color(QPalette::Shadow); // window frame
    case 8:
        return pal.color(QPalette::Text); // window text
    case 13:
        return pal.color(QPalette::Highlight); // selection
    case 14:
        return pal.color(QPalette::HighlightedText); // selected text
    case 15:
        return pal.color(QPalette::Button); // button face
    case 17:
        return pal.color(QPalette::Disabled, QPalette::Text); // grey text
    case 18:
        return pal.color(QPalette::ButtonText); // button text
    default:
        return pal.color(QPalette::Window);
    }
}

} // namespace

// When the top byte equals the flag, the low byte selects a palette colour; otherwise the bytes
// are red, green and blue from low to high, e.g. 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
QColor translateColor(qint32 oleColor) {
    if ((quint32(oleColor) & 0xff000000u) == quint32(kSystemColorFlag))
        return systemColor(oleColor & 0xff);
    return QColor(oleColor & 0xff, (oleColor >> 8) & 0xff, (oleColor >> 16) & 0xff);
}

// Inverse of the RGB branch of translateColor: QColor(255, 128, 0) packs to 0x0080FF. Alpha is
// dropped and the top byte stays zero, so the result never reads back as a system colour.
qint32 toOleColor(const QColor& c) {
    return c.red() | c.green() << 8 | c.blue() << 16;
}

// The defaults are system colours rather than fixed RGB: index 5 resolves to the palette's Base
// colour and index 8 to its Text colour.
qint32 defaultBackColor() {
    return kSystemColorFlag | 5;
}
qint32 defaultForeColor() {
    return kSystemColorFlag | 8;
}

// Colours start at the system defaults; they reach the palette only when applyColors runs, after a
// load or a colour setter.
Control::Control(QWidget* parent)
    : QWidget(parent), backColor_(defaultBackColor()), foreColor_(defaultForeColor()) {}

Control::~Control() = default;

// Runs in save, load or reset mode. The extent is always exchanged; each stock property is
// exchanged only when its bit is set in stock_, so a control without that member neither writes
// nor reads it. Each value goes through a local, which the exchange reads when saving and may
// overwrite when loading.
void Control::exchangeFrameworkBlock(PropExchange& px) {
    QSize ext = extentHimetric();
    qint32 cx = ext.width();
    qint32 cy = ext.height();
    // The current size is passed as its own default.
    px.exchange(QStringLiteral("_ExtentX"), cx, cx);
    px.exchange(QStringLiteral("_ExtentY"), cy, cy);
    // The widget is resized only when loading, and only after both dimensions are read, so a
    // single resize applies the pair.
    if (px.mode() == PropExchange::Mode::Load)
        setExtentHimetric({cx, cy});

    if (stock_ & kStockForeColor) {
        qint32 c = foreColor_;
        px.exchangeColor(QStringLiteral("ForeColor"), c, defaultForeColor());
        if (px.isLoading())
            foreColor_ = c;
    }
    if (stock_ & kStockBackColor) {
        qint32 c = backColor_;
        px.exchangeColor(QStringLiteral("BackColor"), c, defaultBackColor());
        if (px.isLoading())
            backColor_ = c;
    }
    if (stock_ & kStockFont) {
        QFont f = font();
        px.exchange(QStringLiteral("Font"), f, QApplication::font());
        if (px.isLoading())
            setFont(f);
    }
    if (stock_ & kStockEnabled) {
        bool e = isEnabled();
        px.exchange(QStringLiteral("Enabled"), e, true);
        if (px.isLoading())
            setEnabled(e);
    }
    if (stock_ & kStockAppearance) {
        qint16 a = appearance_;
        px.exchange(QStringLiteral("Appearance"), a, defaultAppearance());
        if (px.isLoading())
            appearance_ = a;
    }
    // After a load the colours go into the palette, and stockPropertyChanged runs for all five
    // stock DISPIDs, including those not set in stock_.
    if (px.isLoading()) {
        applyColors();
        for (int dispid :
             {DISPID_FORECOLOR, DISPID_BACKCOLOR, DISPID_FONT, DISPID_ENABLED, DISPID_APPEARANCE})
            stockPropertyChanged(dispid);
    }
}

// The version marker is exchanged before the framework block, so it comes ahead of every property
// in the exchange order.
void Control::DoPropExchange(PropExchange& px) {
    px.exchangeVersion(1, 0);
    exchangeFrameworkBlock(px);
}

void Control::save(PropertyBag& bag) {
    PropExchange px(PropExchange::Mode::Save, &bag);
    DoPropExchange(px);
    modified_ = false;
}

// PropExchange takes a mutable bag pointer, so loading works on a copy and leaves the caller's bag
// untouched.
void Control::load(const PropertyBag& bag) {
    PropertyBag copy = bag;
    PropExchange px(PropExchange::Mode::Load, &copy);
    DoPropExchange(px);
    modified_ = false;
}

// Same routine in Reset mode with no bag at all; as with save and load, the control ends
// unmodified.
void Control::resetState() {
    PropExchange px(PropExchange::Mode::Reset, nullptr);
    DoPropExchange(px);
    modified_ = false;
}

// A control that is invisible at runtime is shown only while in design mode. designModeChanged
// runs after the flag and visibility are updated.
void Control::setDesignMode(bool design) {
    designMode_ = design;
    if (invisibleAtRuntime())
        setVisible(design);
    designModeChanged();
}

// Converts pixels to HIMETRIC units at 2540 per inch, using 96 DPI when the reported DPI is not
// positive. Example: 96 pixels at 96 DPI gives 2540, and 120 pixels at 120 DPI also gives 2540.
QSize Control::extentHimetric() const {
    const int dx = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const int dy = logicalDpiY() > 0 ? logicalDpiY() : 96;
    return {qRound(width() * 2540.0 / dx), qRound(height() * 2540.0 / dy)};
}

// Converts back to pixels (2540 at 120 DPI is 120 pixels). It returns the extent measured after
// takeProposedSize rather than the one requested, so a size the widget adjusts or rounds is
// reported as it actually is.
QSize Control::setExtentHimetric(QSize extent) {
    const int dx = logicalDpiX() > 0 ? logicalDpiX() : 96;
    const int dy = logicalDpiY() > 0 ? logicalDpiY() : 96;
    takeProposedSize(
        QSize(qRound(extent.width() * dx / 2540.0), qRound(extent.height() * dy / 2540.0)));
    return extentHimetric();
}

// Sets the unsaved flag that save, load and resetState clear, and tells listeners which DISPID
// changed. Each setter below calls this last, after the widget already reflects the new value.
void Control::boundPropertyChanged(int dispid) {
    modified_ = true;
    emit OnChanged(dispid);
}

// Does nothing unless the control exposes a stock colour. The back colour fills Base and Window
// and the fore colour fills Text and WindowText, so both input-style and frame-style widgets pick
// them up.
void Control::applyColors() {
    if (!(stock_ & (kStockBackColor | kStockForeColor)))
        return;
    QPalette pal = palette();
    const QColor back = translateColor(backColor_);
    const QColor fore = translateColor(foreColor_);
    pal.setColor(QPalette::Base, back);
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Text, fore);
    pal.setColor(QPalette::WindowText, fore);
    setPalette(pal);
}

void Control::setStockFont(const QFont& f) {
    setFont(f);
    stockPropertyChanged(DISPID_FONT);
    boundPropertyChanged(DISPID_FONT);
}

// Order matters: store the value, apply it to the palette, run the subclass hook, then notify, so
// listeners reading BackColor see the applied state.
void Control::SetBackColor(qint32 c) {
    backColor_ = c;
    applyColors();
    stockPropertyChanged(DISPID_BACKCOLOR);
    boundPropertyChanged(DISPID_BACKCOLOR);
}

void Control::SetForeColor(qint32 c) {
    foreColor_ = c;
    applyColors();
    stockPropertyChanged(DISPID_FORECOLOR);
    boundPropertyChanged(DISPID_FORECOLOR);
}

// Only stores and notifies; nothing in this file draws with appearance_.
void Control::SetAppearance(qint16 a) {
    appearance_ = a;
    stockPropertyChanged(DISPID_APPEARANCE);
    boundPropertyChanged(DISPID_APPEARANCE);
}

void Control::SetEnabled(bool e) {
    setEnabled(e);
    stockPropertyChanged(DISPID_ENABLED);
    boundPropertyChanged(DISPID_ENABLED);
}

// repaint paints synchronously, not queued like update.
void Control::Refresh() {
    repaint();
}

QList<Control::PredefinedValue> Control::predefinedValues(int) const {
    return {};
}

// Reads the property through Invoke and returns an empty string if the read fails. A font shows
// its family name; any other value whose integer form matches a predefined value shows that
// entry's text; otherwise the value is converted to a string.
QString Control::displayString(int dispid) {
    const InvokeResult r = Invoke(*this, dispid, kInvokePropertyGet);
    if (!r.ok())
        return {};
    if (r.value.metaType().id() == QMetaType::QFont)
        return r.value.value<QFont>().family();
    for (const PredefinedValue& p : predefinedValues(dispid))
        if (toI4(p.value) == toI4(r.value))
            return p.text;
    return toStr(r.value);
}

// Builds one page per id that the factory can create, silently skipping ids it can't, binds each
// page to this control, and runs the sheet modally over the given parent or this control's window.
void Control::showProperties(QWidget* parent) {
    const ControlFactory factory;
    QList<PropertyPage*> pages;
    for (const QString& id : propertyPageIds()) {
        if (PropertyPage* page = factory.createPropertyPage(id, nullptr)) {
            page->setObjects({this});
            pages << page;
        }
    }
    PropertySheet sheet(pages, parent ? parent : window());
    sheet.setWindowTitle(QStringLiteral("%1 Properties").arg(objectName()));
    sheet.exec();
}

// The unique_ptr deletes the dialog after the modal run returns; a null box shows nothing.
void Control::AboutBox() {
    std::unique_ptr<QDialog> box(createAboutBox(window()));
    if (box)
        box->exec();
}

namespace {

// Flags a row as a stock member; every row built in stockMember and stockEvents goes through it
// except the AboutBox row.
DispatchMember stockRow(DispatchMember m) {
    m.stock = true;
    return m;
}

} // namespace

// Debug builds assert on an unknown DISPID. Release builds return a row that carries only that
// DISPID, so a caller should pass only the cases listed here.
DispatchMember Control::stockMember(int dispid) {
    switch (dispid) {
    case DISPID_FONT:
        return stockRow(
            propertyRow(DISPID_FONT, "Font", &Control::stockFont, &Control::setStockFont));
    case DISPID_BACKCOLOR:
        return stockRow(withType(
            propertyRow(DISPID_BACKCOLOR, "BackColor", &Control::BackColor, &Control::SetBackColor),
            VarType::Color));
    case DISPID_FORECOLOR:
        return stockRow(withType(
            propertyRow(DISPID_FORECOLOR, "ForeColor", &Control::ForeColor, &Control::SetForeColor),
            VarType::Color));
    case DISPID_APPEARANCE:
        return stockRow(propertyRow(DISPID_APPEARANCE, "Appearance", &Control::Appearance,
                                    &Control::SetAppearance));
    case DISPID_ENABLED:
        return stockRow(
            propertyRow(DISPID_ENABLED, "Enabled", &Control::Enabled, &Control::SetEnabled));
    case DISPID_REFRESH:
        return stockRow(methodRow(DISPID_REFRESH, "Refresh", &Control::Refresh));
    case DISPID_ABOUTBOX:
        return aboutBoxMember();
    default:
        Q_ASSERT_X(false, "Control::stockMember", "not a stock property or method");
        DispatchMember none;
        none.dispid = dispid;
        return none;
    }
}

// The order is fixed by the table, not by the mask, and Refresh is added whenever any stock bit is
// set. Example: Font plus Enabled with withAboutBox gives Font, Enabled, Refresh, AboutBox; a mask
// of zero gives only AboutBox, or nothing.
std::vector<DispatchMember> Control::stockMembers(int stockMask, bool withAboutBox) {
    std::vector<DispatchMember> m;
    const std::pair<int, int> properties[] = {{kStockFont, DISPID_FONT},
                                              {kStockBackColor, DISPID_BACKCOLOR},
                                              {kStockForeColor, DISPID_FORECOLOR},
                                              {kStockAppearance, DISPID_APPEARANCE},
                                              {kStockEnabled, DISPID_ENABLED}};
    for (const auto& [bit, dispid] : properties)
        if (stockMask & bit)
            m.push_back(stockMember(dispid));
    if (stockMask)
        m.push_back(stockMember(DISPID_REFRESH));
    if (withAboutBox)
        m.push_back(stockMember(DISPID_ABOUTBOX));
    return m;
}

DispatchMember Control::aboutBoxMember() {
    return methodRow(DISPID_ABOUTBOX, "AboutBox", &Control::AboutBox);
}

// Builds a new list on each call. The four mouse events share the same parameter names, and KeyUp
// and KeyDown share theirs.
std::vector<DispatchMember> Control::stockEvents() {
    const std::initializer_list<ParamName> mouse{"Button", "Shift", "x", "y"};
    return {
        stockRow(eventRow(DISPID_CLICK, "Click", &Control::Click)),
        stockRow(eventRow(DISPID_DBLCLICK, "DblClick", &Control::DblClick)),
        stockRow(eventRow(DISPID_MOUSEDOWN, "MouseDown", &Control::MouseDown, mouse)),
        stockRow(eventRow(DISPID_MOUSEUP, "MouseUp", &Control::MouseUp, mouse)),
        stockRow(eventRow(DISPID_MOUSEMOVE, "MouseMove", &Control::MouseMove, mouse)),
        stockRow(eventRow(DISPID_KEYPRESS, "KeyPress", &Control::KeyPress, {"KeyAscii"})),
        stockRow(eventRow(DISPID_KEYUP, "KeyUp", &Control::KeyUp, {"KeyCode", "Shift"})),
        stockRow(eventRow(DISPID_KEYDOWN, "KeyDown", &Control::KeyDown, {"KeyCode", "Shift"})),
    };
}

// Linear search over a fresh list, so moving the match out of it is harmless. An unknown DISPID
// asserts in debug builds and yields an empty event row otherwise.
DispatchMember Control::stockEvent(int dispid) {
    for (DispatchMember& e : stockEvents())
        if (e.dispid == dispid)
            return std::move(e);
    Q_ASSERT_X(false, "Control::stockEvent", "not a stock event");
    DispatchMember none;
    none.dispid = dispid;
    none.kind = MemberKind::Event;
    return none;
}

// Tracked through QPointer, so a source destroyed later turns into a null entry that no live
// widget matches. The source has to be this control or one of its descendants, because eventFilter
// maps its coordinates with mapTo(this).
void Control::raiseStockEventsFrom(QWidget* source) {
    eventSources_ << QPointer<QWidget>(source);
    source->installEventFilter(this);
}

// Only events from registered sources raise stock events, and all events fall through to the base
// filter unless a key is swallowed, so the source still handles its own input. Coordinates are
// always reported in this control's space.
bool Control::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !eventSources_.contains(QPointer<QWidget>(w)))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = w->mapTo(this, e->position().toPoint());
        pressInside_ = true;
        // A double-click also raises MouseDown; the flag makes the following release raise
        // DblClick instead of Click.
        dblClick_ = event->type() == QEvent::MouseButtonDblClick;
        emit MouseDown(keys::buttonCode(e->button()), keys::shiftCode(e->modifiers()), p.x(),
                       p.y());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = w->mapTo(this, e->position().toPoint());
        emit MouseUp(keys::buttonCode(e->button()), keys::shiftCode(e->modifiers()), p.x(), p.y());
        // Click needs both the press and the release on a source, with the release inside this
        // control's rect. Example: press at (5,5), drag out and release at (-3,5) gives MouseUp
        // only. Both flags reset on every release.
        if (pressInside_ && rect().contains(p)) {
            if (dblClick_)
                emit DblClick();
            else
                emit Click();
        }
        pressInside_ = false;
        dblClick_ = false;
        break;
    }
    case QEvent::MouseMove: {
        // While mouseMoveSuppressed_ is set, moves are not reported, but they still go on to the
        // source.
        if (mouseMoveSuppressed_)
            break;
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = w->mapTo(this, e->position().toPoint());
        // Moves report every button held (buttons()), while presses and releases report only the
        // button that changed (button()).
        emit MouseMove(keys::buttonCode(e->buttons()), keys::shiftCode(e->modifiers()), p.x(),
                       p.y());
        break;
    }
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        // A key with no virtual-key code is still reported, with code 0. If a nonzero code reads 0
        // after KeyDown is emitted, the event is consumed and the source never sees it; a key
        // whose code was already 0 can't be swallowed this way.
        const short before = keys::virtualKey(e->key(), e->modifiers());
        short code = before;
        emit KeyDown(code, keys::shiftCode(e->modifiers()));
        if (before != 0 && code == 0)
            return true; // the container swallowed the key
        const QString text = e->text();
        // KeyPress is raised only for keys that produce text, from the first UTF-16 unit; if the
        // character reads 0 after the emit, the key is consumed.
        if (!text.isEmpty() && text.at(0).unicode() != 0) {
            short ascii = short(text.at(0).unicode());
            emit KeyPress(ascii);
            if (ascii == 0)
                return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(event);
        const short before = keys::virtualKey(e->key(), e->modifiers());
        short code = before;
        // Same swallow rule as KeyDown; releases raise no KeyPress.
        emit KeyUp(code, keys::shiftCode(e->modifiers()));
        if (before != 0 && code == 0)
            return true;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orbelo::component
