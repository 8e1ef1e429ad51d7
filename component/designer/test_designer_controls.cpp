// The designer plugin as Qt Designer loads it: the widget box entries, the controls in
// design mode, and the "Properties..." task.

#include "QtTestApp.h"

#include "orbelo/component/Control.h"

#include <QDesignerFormEditorInterface>
#include <QDesignerTaskMenuExtension>
#include <QExtensionManager>
#include <QPluginLoader>
#include <QTabWidget>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>

#include <gtest/gtest.h>

#include <memory>

using namespace orbelo::component;

namespace {

// A form editor core with an extension manager, as Designer's.
class Core : public QDesignerFormEditorInterface {
public:
    // The extension manager is parented to the core, so it lives as long as the core; the
    // task-menu test looks its extensions up through it.
    Core() { setExtensionManager(new QExtensionManager(this)); }
};

QList<QDesignerCustomWidgetInterface*> widgets() {
    // The application object is created before the plugin loads, since the plugin's widgets need
    // it.
    orbelo::testing::qtApp();
    QPluginLoader loader(QStringLiteral(DESIGNER_PLUGIN));
    auto* collection = qobject_cast<QDesignerCustomWidgetCollectionInterface*>(loader.instance());
    // A failed load is recorded with the loader's error text, and an empty list is returned so
    // callers fail on size or null checks instead of crashing.
    EXPECT_NE(collection, nullptr) << loader.errorString().toStdString();
    return collection ? collection->customWidgets() : QList<QDesignerCustomWidgetInterface*>{};
}

QDesignerCustomWidgetInterface* widget(const QString& name) {
    // Linear search by class name; an unknown name gives nullptr, which every caller asserts
    // against.
    for (auto* w : widgets())
        if (w->name() == name)
            return w;
    return nullptr;
}

TEST(DesignerControls, WidgetBoxEntries) {
    const auto all = widgets();
    // The later checks index by position, so Tunestak must come first and Rowlux second.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0]->name(), "orbelo::tunestak::CTunestakCtrl");
    EXPECT_EQ(all[0]->toolTip(), "Tunestak Control");
    EXPECT_EQ(all[1]->name(), "orbelo::rowlux::CRowluxCtrl");
    EXPECT_EQ(all[1]->toolTip(), "Rowlux Control");
    for (auto* w : all) {
        EXPECT_FALSE(w->icon().isNull()) << w->name().toStdString();
        EXPECT_TRUE(w->domXml().contains(w->name()));
    }
    // Only Rowlux's default XML carries this property, so only its entry is checked.
    EXPECT_TRUE(all[1]->domXml().contains(
        "<property name=\"IntegralHeight\"><bool>true</bool></property>"));
}

TEST(DesignerControls, TunestakIsItsPictureAtItsFixedSize) {
    auto* w = widget("orbelo::tunestak::CTunestakCtrl");
    ASSERT_NE(w, nullptr);
    QWidget form;
    auto* c = qobject_cast<Control*>(w->createWidget(&form));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->designMode());
    form.show();
    EXPECT_TRUE(c->isVisible());
    // An 80 by 80 request ends at 20 by 20: the control's size rule replaces the proposed size.
    c->resize(80, 80);
    EXPECT_EQ(c->size(), QSize(20, 20));
}

TEST(DesignerControls, RowluxShowsItsDesignViewPicture) {
    auto* w = widget("orbelo::rowlux::CRowluxCtrl");
    ASSERT_NE(w, nullptr);
    QWidget form;
    auto* c = qobject_cast<Control*>(w->createWidget(&form));
    ASSERT_NE(c, nullptr);
    c->setObjectName("SelList");
    c->setDesignMode(true);
    c->resize(120, 90);
    // The grab renders the control without showing the form.
    const QImage shot = c->grab().toImage();
    // Appearance 1: a sunken frame, dark grey at the top left, white at the bottom right.
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(50, 50, 50));
    EXPECT_EQ(shot.pixelColor(shot.width() - 1, shot.height() - 1), QColor(Qt::white));
}

TEST(DesignerControls, PropertiesTaskOpensThePropertyPages) {
    auto* w = widget("orbelo::rowlux::CRowluxCtrl");
    ASSERT_NE(w, nullptr);
    Core core;
    for (auto* each : widgets())
        each->initialize(&core); // one task menu for all the controls
    QWidget form;
    QWidget* c = w->createWidget(&form);
    auto* menu = qt_extension<QDesignerTaskMenuExtension*>(core.extensionManager(), c);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->taskActions().size(), 1);
    EXPECT_EQ(menu->taskActions()[0]->text(), "Properties...");

    QStringList tabs;
    // The handler must be registered before the trigger, because the sheet is modal and trigger
    // returns only once it closes; with no tab widget, tabs stays empty and the comparison fails.
    orbelo::testing::closeNextModal([&](QWidget* sheet) {
        auto* t = sheet->findChild<QTabWidget*>();
        for (int i = 0; t && i < t->count(); ++i)
            tabs << t->tabText(i);
    });
    menu->taskActions()[0]->trigger();
    // The tabs appear in the order the control offers its property pages.
    EXPECT_EQ(tabs, (QStringList{"General", "Font"}));
}

} // namespace
