#include "controls/TunestakCalls.h"

#include "orbelo/component/DTunestak.h"
#include "state/Logging.h"

#include "orbelo/component/Control.h"
#include "orbelo/component/Dispatch.h"

namespace orbelo::app {

namespace dispid = orbelo::component::dispid::tunestak;
using orbelo::component::Invoke;
using orbelo::component::kInvokeMethod;
using orbelo::component::kInvokePropertyGet;
using orbelo::component::kInvokePropertyPut;

namespace {

// The failure value of a play-table method whose call itself failed.
constexpr qint16 kCallFailed = -20;

void logError(int dispid, const orbelo::component::InvokeResult& r) {
    qCWarning(lcApp) << "Stak member" << dispid << "failed:" << r.error->code
                     << r.error->description;
}

} // namespace

QVariant TunestakCalls::get(int id) const {
    if (!control_)
        return {};
    auto r = Invoke(*control_, id, kInvokePropertyGet);
    if (!r.ok()) {
        logError(id, r);
        return {};
    }
    return r.value;
}

void TunestakCalls::put(int id, const QVariant& value) {
    if (!control_)
        return;
    auto r = Invoke(*control_, id, kInvokePropertyPut, {value});
    if (!r.ok())
        logError(id, r);
}

qint16 TunestakCalls::method(int id, const QVariantList& args) {
    if (!control_)
        return kCallFailed;
    auto r = Invoke(*control_, id, kInvokeMethod, args);
    if (!r.ok()) {
        logError(id, r);
        return kCallFailed;
    }
    return orbelo::component::toI2(r.value);
}

QString TunestakCalls::FileBase() const {
    return get(dispid::FileBase).toString();
}
void TunestakCalls::SetFileBase(const QString& v) {
    put(dispid::FileBase, v);
}
QString TunestakCalls::FilePath() const {
    return get(dispid::FilePath).toString();
}
void TunestakCalls::SetFilePath(const QString& v) {
    put(dispid::FilePath, v);
}
qint32 TunestakCalls::FileFlag() const {
    return orbelo::component::toI4(get(dispid::FileFlag));
}
void TunestakCalls::SetFileFlag(qint32 v) {
    put(dispid::FileFlag, QVariant::fromValue(v));
}
qint16 TunestakCalls::FileGroup() const {
    return orbelo::component::toI2(get(dispid::FileGroup));
}
void TunestakCalls::SetFileGroup(qint16 v) {
    put(dispid::FileGroup, QVariant::fromValue(v));
}
qint16 TunestakCalls::FilePriority() const {
    return orbelo::component::toI2(get(dispid::FilePriority));
}
void TunestakCalls::SetFilePriority(qint16 v) {
    put(dispid::FilePriority, QVariant::fromValue(v));
}
qint16 TunestakCalls::FileIndex() const {
    return orbelo::component::toI2(get(dispid::FileIndex));
}
void TunestakCalls::SetFileIndex(qint16 v) {
    put(dispid::FileIndex, QVariant::fromValue(v));
}
QString TunestakCalls::FileTitle() const {
    return get(dispid::FileTitle).toString();
}
void TunestakCalls::SetFileTitle(const QString& v) {
    put(dispid::FileTitle, v);
}
qint16 TunestakCalls::FileMode() const {
    return orbelo::component::toI2(get(dispid::FileMode));
}
void TunestakCalls::SetFileMode(qint16 v) {
    put(dispid::FileMode, QVariant::fromValue(v));
}

qint16 TunestakCalls::AddFile(const QString& file, qint32 flag, qint16 pri, qint16 grp) {
    return method(dispid::AddFile, {file, QVariant::fromValue(flag), QVariant::fromValue(pri),
                                    QVariant::fromValue(grp)});
}
qint16 TunestakCalls::Insert(qint16 index) {
    return method(dispid::Insert, {QVariant::fromValue(index)});
}
qint16 TunestakCalls::Delete(qint16 idx) {
    return method(dispid::Delete, {QVariant::fromValue(idx)});
}
qint16 TunestakCalls::Cut(qint16 idx) {
    return method(dispid::Cut, {QVariant::fromValue(idx)});
}
qint16 TunestakCalls::CutFlush(qint16 idx) {
    return method(dispid::CutFlush, {QVariant::fromValue(idx)});
}
qint16 TunestakCalls::GetPath(qint16 idx) {
    return method(dispid::GetPath, {QVariant::fromValue(idx)});
}
qint16 TunestakCalls::GetFile(qint16 idx) {
    return method(dispid::GetFile, {QVariant::fromValue(idx)});
}
qint16 TunestakCalls::GetInfo(qint16 idx) {
    return method(dispid::GetInfo, {QVariant::fromValue(idx)});
}
qint16 TunestakCalls::SetInfo(qint16 idx, qint32 flag, qint16 pri, qint16 grp) {
    return method(dispid::SetInfo, {QVariant::fromValue(idx), QVariant::fromValue(flag),
                                    QVariant::fromValue(pri), QVariant::fromValue(grp)});
}
qint16 TunestakCalls::GetSize() {
    return method(dispid::GetSize, {});
}
qint16 TunestakCalls::SetTitle(qint16 idx, const QString& title) {
    return method(dispid::SetTitle, {QVariant::fromValue(idx), title});
}
qint16 TunestakCalls::DeleteAll() {
    return method(dispid::DeleteAll, {});
}
QString TunestakCalls::Path2Base(const QString& fullPath) {
    if (!control_)
        return {};
    auto r = Invoke(*control_, dispid::Path2Base, kInvokeMethod, {fullPath});
    if (!r.ok()) {
        logError(dispid::Path2Base, r);
        return {};
    }
    return r.value.toString();
}

qint16 TunestakCalls::ResetPlayMode() {
    return method(dispid::ResetPlayMode, {});
}
qint16 TunestakCalls::SetPlayMode(qint16 mode, qint16 pri, qint16 grp) {
    return method(dispid::SetPlayMode,
                  {QVariant::fromValue(mode), QVariant::fromValue(pri), QVariant::fromValue(grp)});
}
qint16 TunestakCalls::GetPlayIndex(qint16 next) {
    return method(dispid::GetPlayIndex, {QVariant::fromValue(next)});
}
qint16 TunestakCalls::GetPlayFname(qint16 next) {
    return method(dispid::GetPlayFname, {QVariant::fromValue(next)});
}

qint16 TunestakCalls::Read(const QString& fname) {
    return method(dispid::Read, {fname});
}
qint16 TunestakCalls::Write(const QString& fname) {
    return method(dispid::Write, {fname});
}

void TunestakCalls::AboutBox() {
    if (control_)
        Invoke(*control_, dispid::AboutBox, kInvokeMethod);
}

} // namespace orbelo::app
