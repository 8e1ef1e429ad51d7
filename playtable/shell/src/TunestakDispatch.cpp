// The dispatch table of _DTunestak: every member with its DISPID, kind and types, and the
// code a late-bound call runs. The event interface _DTunestakEvents has no members.

#include "CTunestakCtrl.h"

namespace orbelo::tunestak {

namespace {

namespace dispid = component::dispid;
using component::Control;
using component::DispatchMember;
using component::MemberKind;
using component::Param;
using component::VarType;

CTunestakCtrl& self(Control& c) {
    return static_cast<CTunestakCtrl&>(c);
}

QVariant i2(qint16 v) {
    return QVariant::fromValue(v);
}
qint16 argI2(const QVariantList& a, int i) {
    return a.at(i).value<qint16>();
}
qint32 argI4(const QVariantList& a, int i) {
    return a.at(i).value<qint32>();
}
QString argStr(const QVariantList& a, int i) {
    return a.at(i).toString();
}

DispatchMember property(int dispid, const char* name, VarType type, component::MemberCall get,
                        component::MemberPut put) {
    DispatchMember m;
    m.dispid = dispid;
    m.name = QString::fromLatin1(name);
    m.kind = MemberKind::Property;
    m.type = type;
    m.call = std::move(get);
    m.put = std::move(put);
    return m;
}

DispatchMember method(int dispid, const char* name, VarType result, QList<Param> params,
                      component::MemberCall call) {
    DispatchMember m;
    m.dispid = dispid;
    m.name = QString::fromLatin1(name);
    m.kind = MemberKind::Method;
    m.type = result;
    m.params = std::move(params);
    m.call = std::move(call);
    return m;
}

// A method taking one 16-bit index and returning a result code.
DispatchMember indexMethod(int dispid, const char* name, const char* arg,
                           qint16 (CTunestakCtrl::*fn)(qint16)) {
    return method(
        dispid, name, VarType::I2, {{arg, VarType::I2}},
        [fn](Control& c, const QVariantList& a) { return i2((self(c).*fn)(argI2(a, 0))); });
}

std::vector<DispatchMember> members() {
    std::vector<DispatchMember> m;
    // Current-entry properties.
    m.push_back(property(
        dispid::tunestak::FileBase, "FileBase", VarType::String,
        [](Control& c, const QVariantList&) { return QVariant(self(c).FileBase()); },
        [](Control& c, const QVariantList&, const QVariant& v) {
            self(c).SetFileBase(v.toString());
        }));
    m.push_back(property(
        dispid::tunestak::FilePath, "FilePath", VarType::String,
        [](Control& c, const QVariantList&) { return QVariant(self(c).FilePath()); },
        [](Control& c, const QVariantList&, const QVariant& v) {
            self(c).SetFilePath(v.toString());
        }));
    m.push_back(property(
        dispid::tunestak::FileFlag, "FileFlag", VarType::I4,
        [](Control& c, const QVariantList&) { return QVariant::fromValue(self(c).FileFlag()); },
        [](Control& c, const QVariantList&, const QVariant& v) {
            self(c).SetFileFlag(v.value<qint32>());
        }));
    m.push_back(property(
        dispid::tunestak::FileGroup, "FileGroup", VarType::I2,
        [](Control& c, const QVariantList&) { return i2(self(c).FileGroup()); },
        [](Control& c, const QVariantList&, const QVariant& v) {
            self(c).SetFileGroup(v.value<qint16>());
        }));
    m.push_back(property(
        dispid::tunestak::FilePriority, "FilePriority", VarType::I2,
        [](Control& c, const QVariantList&) { return i2(self(c).FilePriority()); },
        [](Control& c, const QVariantList&, const QVariant& v) {
            self(c).SetFilePriority(v.value<qint16>());
        }));
    m.push_back(property(
        dispid::tunestak::FileIndex, "FileIndex", VarType::I2,
        [](Control& c, const QVariantList&) { return i2(self(c).FileIndex()); },
        [](Control& c, const QVariantList&, const QVariant& v) {
            self(c).SetFileIndex(v.value<qint16>());
        }));
    m.push_back(property(
        dispid::tunestak::FileTitle, "FileTitle", VarType::String,
        [](Control& c, const QVariantList&) { return QVariant(self(c).FileTitle()); },
        [](Control& c, const QVariantList&, const QVariant& v) {
            self(c).SetFileTitle(v.toString());
        }));
    m.push_back(property(
        dispid::tunestak::FileMode, "FileMode", VarType::I2,
        [](Control& c, const QVariantList&) { return i2(self(c).FileMode()); },
        [](Control& c, const QVariantList&, const QVariant& v) {
            self(c).SetFileMode(v.value<qint16>());
        }));

    // Play table.
    m.push_back(
        method(dispid::tunestak::AddFile, "AddFile", VarType::I2,
               {{"file", VarType::String},
                {"flag", VarType::I4},
                {"pri", VarType::I2},
                {"grp", VarType::I2}},
               [](Control& c, const QVariantList& a) {
                   return i2(self(c).AddFile(argStr(a, 0), argI4(a, 1), argI2(a, 2), argI2(a, 3)));
               }));
    m.push_back(indexMethod(dispid::tunestak::Insert, "Insert", "index", &CTunestakCtrl::Insert));
    m.push_back(indexMethod(dispid::tunestak::Delete, "Delete", "idx", &CTunestakCtrl::Delete));
    m.push_back(indexMethod(dispid::tunestak::Cut, "Cut", "idx", &CTunestakCtrl::Cut));
    m.push_back(
        indexMethod(dispid::tunestak::CutFlush, "CutFlush", "idx", &CTunestakCtrl::CutFlush));
    m.push_back(indexMethod(dispid::tunestak::GetPath, "GetPath", "idx", &CTunestakCtrl::GetPath));
    m.push_back(indexMethod(dispid::tunestak::GetFile, "GetFile", "idx", &CTunestakCtrl::GetFile));
    m.push_back(indexMethod(dispid::tunestak::GetInfo, "GetInfo", "idx", &CTunestakCtrl::GetInfo));
    m.push_back(method(
        dispid::tunestak::SetInfo, "SetInfo", VarType::I2,
        {{"idx", VarType::I2}, {"flag", VarType::I4}, {"pri", VarType::I2}, {"grp", VarType::I2}},
        [](Control& c, const QVariantList& a) {
            return i2(self(c).SetInfo(argI2(a, 0), argI4(a, 1), argI2(a, 2), argI2(a, 3)));
        }));
    m.push_back(method(dispid::tunestak::GetSize, "GetSize", VarType::I2, {},
                       [](Control& c, const QVariantList&) { return i2(self(c).GetSize()); }));
    m.push_back(method(dispid::tunestak::SetTitle, "SetTitle", VarType::I2,
                       {{"idx", VarType::I2}, {"title", VarType::String}},
                       [](Control& c, const QVariantList& a) {
                           return i2(self(c).SetTitle(argI2(a, 0), argStr(a, 1)));
                       }));
    // Play order.
    m.push_back(
        method(dispid::tunestak::ResetPlayMode, "ResetPlayMode", VarType::I2, {},
               [](Control& c, const QVariantList&) { return i2(self(c).ResetPlayMode()); }));
    m.push_back(method(dispid::tunestak::SetPlayMode, "SetPlayMode", VarType::I2,
                       {{"mode", VarType::I2}, {"pri", VarType::I2}, {"grp", VarType::I2}},
                       [](Control& c, const QVariantList& a) {
                           return i2(self(c).SetPlayMode(argI2(a, 0), argI2(a, 1), argI2(a, 2)));
                       }));
    m.push_back(indexMethod(dispid::tunestak::GetPlayIndex, "GetPlayIndex", "next",
                            &CTunestakCtrl::GetPlayIndex));
    m.push_back(indexMethod(dispid::tunestak::GetPlayFname, "GetPlayFname", "next",
                            &CTunestakCtrl::GetPlayFname));
    // Data file.
    m.push_back(
        method(dispid::tunestak::Read, "Read", VarType::I2, {{"fname", VarType::String}},
               [](Control& c, const QVariantList& a) { return i2(self(c).Read(argStr(a, 0))); }));
    m.push_back(
        method(dispid::tunestak::Write, "Write", VarType::I2, {{"fname", VarType::String}},
               [](Control& c, const QVariantList& a) { return i2(self(c).Write(argStr(a, 0))); }));
    m.push_back(method(dispid::tunestak::DeleteAll, "DeleteAll", VarType::I2, {},
                       [](Control& c, const QVariantList&) { return i2(self(c).DeleteAll()); }));
    m.push_back(method(dispid::tunestak::Path2Base, "Path2Base", VarType::String,
                       {{"fullPath", VarType::String}}, [](Control& c, const QVariantList& a) {
                           return QVariant(self(c).Path2Base(argStr(a, 0)));
                       }));
    // No stock properties; the about box only.
    m.push_back(CTunestakCtrl::aboutBoxMember());
    return m;
}

} // namespace

const component::DispatchTable& CTunestakCtrl::dispatchTable() const {
    static const component::DispatchTable table(QStringLiteral("_DTunestak"),
                                                QStringLiteral("_DTunestakEvents"), members());
    return table;
}

} // namespace orbelo::tunestak
