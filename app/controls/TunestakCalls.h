#pragma once
// The play table control `Stak`, called late-bound: every member goes through Invoke with its
// DISPID, as a container that only knows the control's dispatch interface calls it.
// A dispatch error (which the control never raises for a well-formed call) is logged and
// answered as the failure value of the member: -20 for a method's result code, 0 / "" for a
// property.

#include <QString>
#include <QVariantList>

namespace orbelo::component {
class Control;
}

namespace orbelo::app {

class TunestakCalls {
public:
    explicit TunestakCalls(orbelo::component::Control* control = nullptr) : control_(control) {}

    orbelo::component::Control* control() const { return control_; }
    void setControl(orbelo::component::Control* control) { control_ = control; }

    // Current-entry properties.
    QString FileBase() const;
    void SetFileBase(const QString& v);
    QString FilePath() const;
    void SetFilePath(const QString& v);
    qint32 FileFlag() const;
    void SetFileFlag(qint32 v);
    qint16 FileGroup() const;
    void SetFileGroup(qint16 v);
    qint16 FilePriority() const;
    void SetFilePriority(qint16 v);
    qint16 FileIndex() const;
    void SetFileIndex(qint16 v);
    QString FileTitle() const;
    void SetFileTitle(const QString& v);
    qint16 FileMode() const;
    void SetFileMode(qint16 v);

    // Play table.
    qint16 AddFile(const QString& file, qint32 flag, qint16 pri, qint16 grp);
    qint16 Insert(qint16 index);
    qint16 Delete(qint16 idx);
    qint16 Cut(qint16 idx);
    qint16 CutFlush(qint16 idx);
    qint16 GetPath(qint16 idx);
    qint16 GetFile(qint16 idx);
    qint16 GetInfo(qint16 idx);
    qint16 SetInfo(qint16 idx, qint32 flag, qint16 pri, qint16 grp);
    qint16 GetSize();
    qint16 SetTitle(qint16 idx, const QString& title);
    qint16 DeleteAll();
    QString Path2Base(const QString& fullPath);

    // Play order.
    qint16 ResetPlayMode();
    qint16 SetPlayMode(qint16 mode, qint16 pri, qint16 grp);
    qint16 GetPlayIndex(qint16 next);
    qint16 GetPlayFname(qint16 next);

    // Data file.
    qint16 Read(const QString& fname);
    qint16 Write(const QString& fname);

    void AboutBox();

private:
    QVariant get(int dispid) const;
    void put(int dispid, const QVariant& value);
    qint16 method(int dispid, const QVariantList& args);

    orbelo::component::Control* control_;
};

} // namespace orbelo::app
