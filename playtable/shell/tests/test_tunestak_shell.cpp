// TUNESTAK as the program meets it: created by the component factory from its plugin,
// called through its dispatch table and its interface, saved and loaded through a
// property bag.

#include "QtTestApp.h"
#include "SurfaceCheck.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/DTunestak.h"
#include "orbelo/component/Dispatch.h"
#include "orbelo/component/Factory.h"
#include "orbelo/component/PropertyPage.h"

#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace orbelo::component;
namespace id = orbelo::component::dispid::tunestak;

namespace {

// These identifiers are written out rather than taken from CTunestakCtrl.h, so a change to the
// header's values makes these tests fail.
constexpr const char* kClsid = "{6D2E4B83-31A7-4C5E-8F19-2B7D9E4A0C10}";
constexpr const char* kProgId = "TUNESTAK.TunestakCtrl.1";
constexpr const char* kPageClsid = "{6D2E4B84-31A7-4C5E-8F19-2B7D9E4A0C10}";

// EXPECT_NE is used because ASSERT cannot return a value from this function. Callers ASSERT_TRUE
// on the returned pointer, which is null on failure, and the unique_ptr owns the control.
std::unique_ptr<Control> create(const QString& id = QString::fromLatin1(kProgId)) {
    orbelo::testing::qtApp();
    QString error;
    Control* c = ControlFactory().createControl(id, nullptr, &error);
    EXPECT_NE(c, nullptr) << error.toStdString();
    return std::unique_ptr<Control>(c);
}

// Each helper fixes one invoke kind. put passes its value as the only argument.
InvokeResult call(Control& c, int dispid, const QVariantList& args = {}) {
    return Invoke(c, dispid, kInvokeMethod, args);
}
InvokeResult get(Control& c, int dispid) {
    return Invoke(c, dispid, kInvokePropertyGet);
}
InvokeResult put(Control& c, int dispid, const QVariant& v) {
    return Invoke(c, dispid, kInvokePropertyPut, {v});
}

// --- identity ----------------------------------------------------------------------------

TEST(TunestakShell, LibraryMetadataCarriesTheIdentifiers) {
    orbelo::testing::qtApp();
    // find reads the registration data by ProgID without creating a control: "entry" holds the
    // class's own record and "library" the type library shared with the property page.
    const auto ctl = ControlFactory().find(QString::fromLatin1(kProgId));
    ASSERT_TRUE(ctl.has_value());
    EXPECT_EQ(ctl->kind, "control");
    EXPECT_EQ(ctl->name, "Tunestak");
    EXPECT_EQ(ctl->clsid, kClsid);
    EXPECT_EQ(ctl->userTypeName, "Tunestak Control");
    EXPECT_EQ(ctl->miscStatus, 0x20591u);
    EXPECT_FALSE(ctl->insertable);
    EXPECT_EQ(ctl->entry["DispatchInterface"].toString(), "_DTunestak");
    EXPECT_EQ(ctl->entry["EventInterface"].toString(), "_DTunestakEvents");

    const QJsonObject tlb = ctl->library["TypeLibrary"].toObject();
    EXPECT_EQ(tlb["Name"].toString(), "TUNESTAKLib");
    EXPECT_EQ(tlb["Guid"].toString(), "{6D2E4B80-31A7-4C5E-8F19-2B7D9E4A0C10}");
    EXPECT_EQ(tlb["HelpString"].toString(), "Tunestak OLE Control module");
    EXPECT_EQ(tlb["Version"].toString(), "1.0");
    EXPECT_EQ(tlb["Lcid"].toInt(), 0x0409);
    const QJsonArray ifs = ctl->library["Interfaces"].toArray();
    // Two interfaces, the dispatch interface and the event interface, in that order.
    ASSERT_EQ(ifs.size(), 2);
    EXPECT_EQ(ifs[0].toObject()["Guid"].toString(), "{6D2E4B81-31A7-4C5E-8F19-2B7D9E4A0C10}");
    EXPECT_EQ(ifs[1].toObject()["Guid"].toString(), "{6D2E4B82-31A7-4C5E-8F19-2B7D9E4A0C10}");

    const auto page = ControlFactory().find(QStringLiteral("TUNESTAK.TunestakPropPage.1"));
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->kind, "propertypage");
    EXPECT_EQ(page->clsid, kPageClsid);
    EXPECT_EQ(page->userTypeName, "Tunestak Property Page");
}

class TunestakCreate : public ::testing::TestWithParam<const char*> {};

TEST_P(TunestakCreate, ByIdentifier) {
    auto c = create(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->classId(), kClsid);
    EXPECT_NE(qobject_cast<DTunestak*>(c.get()), nullptr);
    EXPECT_EQ(c->dispatchTable().dispatchInterface(), "_DTunestak");
    EXPECT_EQ(c->propertyPageIds(), QStringList{kPageClsid});
}

// The class resolves from the ProgID with and without its version, in any case, and from the class
// id with or without braces and in lower case.
INSTANTIATE_TEST_SUITE_P(Ids, TunestakCreate,
                         ::testing::Values("TUNESTAK.TunestakCtrl.1", "TUNESTAK.TunestakCtrl",
                                           "tunestak.tunestakctrl.1",
                                           "{6D2E4B83-31A7-4C5E-8F19-2B7D9E4A0C10}",
                                           "6d2e4b83-31a7-4c5e-8f19-2b7d9e4a0c10"));

TEST(TunestakShell, UnknownIdentifierIsNamedInTheError) {
    orbelo::testing::qtApp();
    QString error;
    EXPECT_EQ(ControlFactory().createControl("TUNESTAK.Nothing.1", nullptr, &error), nullptr);
    EXPECT_TRUE(error.contains("TUNESTAK.Nothing.1")) << error.toStdString();
    // A property page class is not a control.
    EXPECT_EQ(ControlFactory().createControl(kPageClsid, nullptr, &error), nullptr);
}

// --- dispatch table ----------------------------------------------------------------------

struct Row {
    int dispid;
    const char* name;
    MemberKind kind;
    VarType type;
    std::vector<VarType> params;
};

// The rows are in DISPID order. AboutBox takes the standard DISPID_ABOUTBOX (-552), and FileTitle
// is 7, after FileIndex.
const std::vector<Row>& expectedTable() {
    using V = VarType;
    using K = MemberKind;
    static const std::vector<Row> rows{
        {1, "FileBase", K::Property, V::String, {}},
        {2, "FilePath", K::Property, V::String, {}},
        {3, "FileFlag", K::Property, V::I4, {}},
        {4, "FileGroup", K::Property, V::I2, {}},
        {5, "FilePriority", K::Property, V::I2, {}},
        {6, "FileIndex", K::Property, V::I2, {}},
        {7, "FileTitle", K::Property, V::String, {}},
        {8, "FileMode", K::Property, V::I2, {}},
        {9, "AddFile", K::Method, V::I2, {V::String, V::I4, V::I2, V::I2}},
        {10, "Insert", K::Method, V::I2, {V::I2}},
        {11, "Delete", K::Method, V::I2, {V::I2}},
        {12, "Cut", K::Method, V::I2, {V::I2}},
        {13, "CutFlush", K::Method, V::I2, {V::I2}},
        {14, "GetPath", K::Method, V::I2, {V::I2}},
        {15, "GetFile", K::Method, V::I2, {V::I2}},
        {16, "GetInfo", K::Method, V::I2, {V::I2}},
        {17, "SetInfo", K::Method, V::I2, {V::I2, V::I4, V::I2, V::I2}},
        {18, "GetSize", K::Method, V::I2, {}},
        {19, "SetTitle", K::Method, V::I2, {V::I2, V::String}},
        {20, "ResetPlayMode", K::Method, V::I2, {}},
        {21, "SetPlayMode", K::Method, V::I2, {V::I2, V::I2, V::I2}},
        {22, "GetPlayIndex", K::Method, V::I2, {V::I2}},
        {23, "GetPlayFname", K::Method, V::I2, {V::I2}},
        {24, "Read", K::Method, V::I2, {V::String}},
        {25, "Write", K::Method, V::I2, {V::String}},
        {26, "DeleteAll", K::Method, V::I2, {}},
        {27, "Path2Base", K::Method, V::String, {V::String}},
        {-552, "AboutBox", K::Method, V::Void, {}},
    };
    return rows;
}

TEST(TunestakShell, DispatchTableMatchesTheInterfaceBothWays) {
    auto c = create();
    ASSERT_TRUE(c);
    const DispatchTable& table = c->dispatchTable();
    for (const Row& row : expectedTable()) {
        SCOPED_TRACE(row.name);
        // The first direction: every expected row exists with its exact name, kind and types, is
        // writable, and has no optional parameters.
        const DispatchMember* m = table.find(row.dispid);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->name, row.name);
        EXPECT_EQ(m->kind, row.kind);
        EXPECT_EQ(m->type, row.type);
        EXPECT_FALSE(m->readOnly);
        ASSERT_EQ(m->params.size(), qsizetype(row.params.size()));
        for (size_t i = 0; i < row.params.size(); ++i) {
            EXPECT_EQ(m->params[qsizetype(i)].type, row.params[i]);
            EXPECT_FALSE(m->params[qsizetype(i)].optional);
        }
    }
    // The second direction catches members the table has beyond the list, events included.
    for (const DispatchMember& m : table.members()) {
        const bool listed = std::any_of(expectedTable().begin(), expectedTable().end(),
                                        [&](const Row& r) { return r.dispid == m.dispid; });
        EXPECT_TRUE(listed) << "unexpected member " << m.name.toStdString();
        EXPECT_NE(m.kind, MemberKind::Event) << "the event interface has no members";
    }
}

// The rows made from the one declaration of the surface are the ones the control dispatches.
TEST(TunestakShell, SurfaceTableIsWhatTheDispatchReports) {
    auto c = create();
    ASSERT_TRUE(c);
    // The surface macro drives both the control's declarations and its dispatch rows, and this
    // compares that declaration with what dispatch reports.
    orbelo::testing::expectSurfaceIsDispatched(c->dispatchTable(), kTunestakSurface);
}

// --- invoke ------------------------------------------------------------------------------

TEST(TunestakShell, InvokeConvertsArgumentsAndResults) {
    auto c = create();
    ASSERT_TRUE(c);
    // Arguments of other automation types are converted: a numeric string, a Boolean (-1),
    // a 32-bit value that fits 16 bits, a by-reference variable.
    QVariant group = QVariant::fromValue(qint32(3));
    // AddFile takes (file, flag, pri, grp), so "7" becomes flag 7, true becomes pri -1 and the
    // by-reference qint32 3 becomes grp 3. GetInfo(0) then shows all three.
    auto r = call(*c, id::AddFile,
                  {QStringLiteral("C:\\曲\\歌.MID"), QStringLiteral("7"), true, byRef(group)});
    ASSERT_TRUE(r.ok()) << r.error->description.toStdString();
    // The result must be exactly a 16-bit integer, not any numeric type.
    EXPECT_EQ(r.value.metaType(), QMetaType::fromType<qint16>());
    EXPECT_EQ(r.value.value<qint16>(), 0);

    r = call(*c, id::GetSize);
    EXPECT_EQ(r.value.value<qint16>(), 1);
    // Method | property get, as late-bound callers send it.
    r = Invoke(*c, id::GetInfo, kInvokeMethod | kInvokePropertyGet, {qint16(0)});
    EXPECT_EQ(r.value.value<qint16>(), 0);
    EXPECT_EQ(get(*c, id::FileFlag).value.value<qint32>(), 7);
    EXPECT_EQ(get(*c, id::FilePriority).value.value<qint16>(), -1);
    EXPECT_EQ(get(*c, id::FileGroup).value.value<qint16>(), 3);

    // Unicode in and out.
    EXPECT_EQ(call(*c, id::GetFile, {0}).value.value<qint16>(), 0);
    // GetFile(0) splits the stored path into the name and the directory with its trailing
    // backslash.
    EXPECT_EQ(get(*c, id::FileBase).value.toString(), QStringLiteral("歌.MID"));
    EXPECT_EQ(get(*c, id::FilePath).value.toString(), QStringLiteral("C:\\曲\\"));
    EXPECT_EQ(call(*c, id::Path2Base, {QStringLiteral("D:\\a\\ｂ.mid")}).value.toString(),
              QStringLiteral("ｂ.mid"));
    EXPECT_EQ(call(*c, id::SetTitle, {0, QStringLiteral("題名")}).value.value<qint16>(), 0);
    // The new title is read back only after GetInfo(0) loads entry 0 into the properties.
    call(*c, id::GetInfo, {0});
    EXPECT_EQ(get(*c, id::FileTitle).value.toString(), QStringLiteral("題名"));

    // Result codes are values, not errors.
    r = call(*c, id::Delete, {5});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value.value<qint16>(), -20);
    EXPECT_EQ(call(*c, id::Insert, {0}).value.value<qint16>(), -5);

    // Property put and get by DISPID.
    ASSERT_TRUE(put(*c, id::FileIndex, QStringLiteral("12")).ok());
    // The string "12" is converted to a 16-bit 12 on put.
    EXPECT_EQ(get(*c, id::FileIndex).value.value<qint16>(), 12);
    ASSERT_TRUE(put(*c, id::FileMode, 17).ok());
    // A put through dispatch is seen by a direct interface call.
    EXPECT_EQ(qobject_cast<DTunestak*>(c.get())->FileMode(), 17);
}

struct ErrorCase {
    const char* what;
    int dispid;
    int kind;
    QVariantList args;
    int code;
};

TEST(TunestakShell, InvokeRaisesDispatchErrors) {
    auto c = create();
    ASSERT_TRUE(c);
    // 40000 exceeds 32767 and overflows. "x" cannot be converted. A put on a method is an unknown
    // member. A put needs exactly one value.
    const std::vector<ErrorCase> cases{
        {"unknown DISPID", 99, kInvokeMethod, {}, kErrUnknownMember},
        {"too few arguments", id::AddFile, kInvokeMethod, {QStringLiteral("a")}, kErrWrongArgCount},
        {"too many arguments", id::GetSize, kInvokeMethod, {1}, kErrWrongArgCount},
        {"16-bit overflow", id::Delete, kInvokeMethod, {40000}, kErrOverflow},
        {"not a number", id::Delete, kInvokeMethod, {QStringLiteral("x")}, kErrTypeMismatch},
        {"omitted required argument", id::Delete, kInvokeMethod, {omitted()}, kErrNotOptional},
        {"put on a method", id::GetSize, kInvokePropertyPut, {1}, kErrUnknownMember},
        {"put without a value", id::FileGroup, kInvokePropertyPut, {}, kErrWrongArgCount},
    };
    for (const ErrorCase& e : cases) {
        SCOPED_TRACE(e.what);
        const InvokeResult r = Invoke(*c, e.dispid, e.kind, e.args);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->code, e.code);
        // Every failure carries a non-empty description as well as its code.
        EXPECT_FALSE(r.error->description.isEmpty());
    }
}

TEST(TunestakShell, PutMarksModifiedAndNotifiesWithTheDispid) {
    auto c = create();
    ASSERT_TRUE(c);
    QSignalSpy spy(c.get(), &Control::OnChanged);
    EXPECT_FALSE(c->isModified());
    // Methods change the table but neither mark the control nor notify.
    call(*c, id::AddFile, {QStringLiteral("a.mid"), 0, 0, 0}); // methods do not mark
    EXPECT_FALSE(c->isModified());
    ASSERT_TRUE(put(*c, id::FileGroup, 2).ok());
    EXPECT_TRUE(c->isModified());
    // Exactly one OnChanged, carrying DISPID 4, FileGroup's.
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy[0][0].toInt(), id::FileGroup);
}

// --- persistence -------------------------------------------------------------------------

const QStringList kBagOrder{"_Version",     "_ExtentX",  "_ExtentY", "FileBase",
                            "FilePath",     "FileTitle", "FileFlag", "FileGroup",
                            "FilePriority", "FileIndex", "FileMode"};

TEST(TunestakShell, NewControlSavesTheVersionStampAndTheDefaults) {
    auto c = create();
    ASSERT_TRUE(c);
    PropertyBag bag;
    c->save(bag);
    EXPECT_EQ(bag.names(), kBagOrder);
    // exchangeVersion(1, 0) gives major << 16 | minor = 0x10000.
    EXPECT_EQ(bag.value("_Version").value<qint32>(), 0x10000);
    // 20 x 20 pixels in 0.01 mm at 96 dpi.
    EXPECT_EQ(bag.value("_ExtentX").value<qint32>(), 529);
    EXPECT_EQ(bag.value("_ExtentY").value<qint32>(), 529);
    // Empty strings are still stored as strings, and the numbers keep their widths: FileFlag
    // 32-bit, the rest 16-bit.
    for (const char* s : {"FileBase", "FilePath", "FileTitle"}) {
        EXPECT_EQ(bag.value(s).metaType(), QMetaType::fromType<QString>()) << s;
        EXPECT_EQ(bag.value(s).toString(), QString()) << s;
    }
    EXPECT_EQ(bag.value("FileFlag").metaType(), QMetaType::fromType<qint32>());
    for (const char* s : {"FileGroup", "FilePriority", "FileIndex", "FileMode"}) {
        EXPECT_EQ(bag.value(s).metaType(), QMetaType::fromType<qint16>()) << s;
        EXPECT_EQ(bag.value(s).value<qint16>(), 0) << s;
    }

    // Reloaded unchanged.
    auto d = create();
    // Through JSON text and back, then saved again, the bag must compare equal to the first.
    d->load(*PropertyBag::fromJson(bag.toJson()));
    PropertyBag again;
    d->save(again);
    EXPECT_EQ(again, bag);
}

TEST(TunestakShell, PropertiesRoundTripThroughTheBagText) {
    auto c = create();
    ASSERT_TRUE(c);
    const std::vector<std::pair<int, QVariant>> values{{id::FileBase, QStringLiteral("歌.MID")},
                                                       {id::FilePath, QStringLiteral("/ミディ/")},
                                                       {id::FileFlag, -123456},
                                                       {id::FileGroup, 5},
                                                       {id::FilePriority, -3},
                                                       {id::FileIndex, 9},
                                                       {id::FileTitle, QStringLiteral("題")},
                                                       {id::FileMode, 27}};
    for (const auto& [dispid, v] : values)
        ASSERT_TRUE(put(*c, dispid, v).ok());
    PropertyBag bag;
    c->save(bag);
    // Saving clears the modified mark that the puts set.
    EXPECT_FALSE(c->isModified());

    auto d = create();
    const auto text = PropertyBag::fromJson(bag.toJson());
    ASSERT_TRUE(text.has_value());
    d->load(*text);
    EXPECT_FALSE(d->isModified());
    for (const auto& [dispid, v] : values) {
        SCOPED_TRACE(dispid);
        // toStr compares values of differing numeric types by their text.
        EXPECT_EQ(toStr(get(*d, dispid).value), toStr(v));
    }

    // Reset to defaults gives the new control's bag.
    d->resetState();
    // After resetState the bag equals a new control's bag.
    PropertyBag reset;
    d->save(reset);
    PropertyBag fresh;
    create()->save(fresh);
    EXPECT_EQ(reset, fresh);
}

// The play state's group as a data file stores it (bytes 6-7 of the play state at 16).
qint16 savedPlayGroup(Control& c, const QString& file) {
    // The whole table is written, and the group is read from the file's raw bytes.
    EXPECT_EQ(call(c, id::Write, {file}).value.value<qint16>(), 0);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // 24 bytes at least, so indexing 22 and 23 stays inside. Those are bytes 6-7 of the play state
    // at 16, low byte first.
    EXPECT_GE(bytes.size(), 24);
    return qint16(quint8(bytes[22]) | quint8(bytes[23]) << 8);
}

TEST(TunestakShell, LoadingFileGroupLeavesThePlayStateAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto c = create();
    ASSERT_TRUE(c);
    PropertyBag bag;
    c->save(bag);
    bag.set("FileGroup", QVariant::fromValue(qint16(5)));
    // The bag's FileGroup 5 reaches the property but not the play state, whose written group stays
    // 0.
    c->load(bag);
    EXPECT_EQ(get(*c, id::FileGroup).value.value<qint16>(), 5);
    EXPECT_EQ(savedPlayGroup(*c, dir.filePath("a.obx")), 0);

    // A container creating the control from its saved form gets the same.
    QString error;
    // The bag is passed at creation, so loading happens before the control is returned and leaves
    // it unmodified.
    std::unique_ptr<Control> loaded(ControlFactory().createControl(kProgId, nullptr, &error, &bag));
    ASSERT_TRUE(loaded) << error.toStdString();
    EXPECT_EQ(get(*loaded, id::FileGroup).value.value<qint16>(), 5);
    EXPECT_FALSE(loaded->isModified());
    EXPECT_EQ(savedPlayGroup(*loaded, dir.filePath("c.obx")), 0);

    // A put through the interface sets the play group as well.
    ASSERT_TRUE(put(*c, id::FileGroup, 5).ok());
    EXPECT_EQ(savedPlayGroup(*c, dir.filePath("b.obx")), 5);
}

TEST(TunestakShell, BadBagTextIsRefused) {
    QString error;
    // A bag of an unknown format version is refused with a message naming the version, and text
    // that is not JSON is refused too.
    EXPECT_FALSE(
        PropertyBag::fromJson("{\"format\":\"orbelo-property-bag\",\"version\":9}", &error));
    EXPECT_TRUE(error.contains("version")) << error.toStdString();
    EXPECT_FALSE(PropertyBag::fromJson("not json", &error));
}

// --- design time, about box, property page -----------------------------------------------

TEST(TunestakShell, InvisibleAtRunTimeFixedPictureSizeAtDesignTime) {
    auto c = create();
    ASSERT_TRUE(c);
    QWidget form;
    c->setParent(&form);
    form.show();
    // The form is shown, yet the control stays hidden outside design mode.
    EXPECT_FALSE(c->isVisible());

    c->setDesignMode(true);
    EXPECT_TRUE(c->isVisible());
    c->resize(100, 60);
    EXPECT_EQ(c->size(), QSize(20, 20));
    // A proposed extent is answered with the picture's.
    EXPECT_EQ(c->setExtentHimetric({2000, 1000}), QSize(529, 529));
    const QImage shot = c->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(20, 20));
    // Pixel (3, 1) lies in the top edge of the card's black frame.
    EXPECT_EQ(shot.pixelColor(3, 1), QColor(Qt::black)); // the picture's frame
    // The control is detached before the form is destroyed, since the form would otherwise delete
    // it and the unique_ptr would delete it again.
    c->setParent(nullptr);
}

TEST(TunestakShell, AboutBoxTexts) {
    auto c = create();
    ASSERT_TRUE(c);
    std::unique_ptr<QDialog> box(c->createAboutBox(nullptr));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "About Tunestak Control");
    // The dialog's label and button are found by the object names "text" and "ok".
    auto* text = box->findChild<QLabel*>("text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "Tunestak Control, Version 1.0");
    auto* ok = box->findChild<QPushButton*>("ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());
}

TEST(TunestakShell, AboutBoxReturnsOnlyAfterTheDialogIsClosed) {
    auto c = create();
    ASSERT_TRUE(c);
    QString seen;
    // closeNextModal records the title of the next modal dialog and closes it, so the AboutBox
    // call below can return.
    orbelo::testing::closeNextModal([&](QWidget* w) { seen = w->windowTitle(); });
    const InvokeResult r = call(*c, id::AboutBox);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(seen, "About Tunestak Control");
    // No modal dialog is left open once the call has returned.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(TunestakShell, PropertyPageGeneralHasNoSettings) {
    auto c = create();
    ASSERT_TRUE(c);
    QString error;
    std::unique_ptr<PropertyPage> page(
        ControlFactory().createPropertyPage(c->propertyPageIds().value(0), nullptr, &error));
    ASSERT_TRUE(page) << error.toStdString();
    EXPECT_EQ(page->caption(), "General");
    page->setObjects({c.get()});
    EXPECT_TRUE(page->findChildren<QWidget*>().isEmpty());
    // Applying a page with no settings succeeds and leaves the control unmodified.
    EXPECT_TRUE(page->apply());
    EXPECT_FALSE(c->isModified());
}

} // namespace
