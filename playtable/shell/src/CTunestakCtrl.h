#pragma once
// TUNESTAK's control: the play table behind the dispatch interface _DTunestak. Unicode at
// this boundary (user text is stored as UTF-8 bytes; stored bytes are decoded as the core
// decodes them), no user interface at run time, a fixed-size picture in a designer.

#include "orbelo/component/Control.h"
#include "orbelo/component/DTunestak.h"
#include "orbelo/component/PropertyPage.h"
#include "orbelo/playtable/PlayTable.h"

#include <QPixmap>

namespace orbelo::tunestak {

inline constexpr const char* kTunestakClsid = "{6D2E4B83-31A7-4C5E-8F19-2B7D9E4A0C10}";
inline constexpr const char* kTunestakPropPageClsid = "{6D2E4B84-31A7-4C5E-8F19-2B7D9E4A0C10}";
inline constexpr quint32 kTunestakMiscStatus = 0x20591;

// Bitmap resource 1: the 20 x 20, 16-colour picture (toolbox and design view).
QPixmap tunestakPicture();

class CTunestakCtrl : public component::Control, public component::DTunestak {
    Q_OBJECT
    Q_INTERFACES(orbelo::component::DTunestak)
    // The persisted properties, for a designer's property editor.
    Q_PROPERTY(QString FileBase READ FileBase WRITE SetFileBase)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(QString FileTitle READ FileTitle WRITE SetFileTitle)
    Q_PROPERTY(qint32 FileFlag READ FileFlag WRITE SetFileFlag)
    Q_PROPERTY(qint16 FileGroup READ FileGroup WRITE SetFileGroup)
    Q_PROPERTY(qint16 FilePriority READ FilePriority WRITE SetFilePriority)
    Q_PROPERTY(qint16 FileIndex READ FileIndex WRITE SetFileIndex)
    Q_PROPERTY(qint16 FileMode READ FileMode WRITE SetFileMode)
public:
    explicit CTunestakCtrl(QWidget* parent = nullptr);
    ~CTunestakCtrl() override;

    const component::DispatchTable& dispatchTable() const override;
    QString classId() const override { return QString::fromLatin1(kTunestakClsid); }
    QStringList propertyPageIds() const override;
    QPixmap toolboxPicture() const override { return picture_; }
    void DoPropExchange(component::PropExchange& px) override;
    QDialog* createAboutBox(QWidget* parent) override;
    bool invisibleAtRuntime() const override { return true; }
    QSize sizeHint() const override { return picture_.size(); }

    // _DTunestak
    QString FileBase() const override;
    void SetFileBase(const QString& v) override;
    QString FilePath() const override;
    void SetFilePath(const QString& v) override;
    qint32 FileFlag() const override { return table_.FileFlag(); }
    void SetFileFlag(qint32 v) override;
    qint16 FileGroup() const override { return table_.FileGroup(); }
    void SetFileGroup(qint16 v) override;
    qint16 FilePriority() const override { return table_.FilePriority(); }
    void SetFilePriority(qint16 v) override;
    qint16 FileIndex() const override { return table_.FileIndex(); }
    void SetFileIndex(qint16 v) override;
    QString FileTitle() const override;
    void SetFileTitle(const QString& v) override;
    qint16 FileMode() const override { return table_.FileMode(); }
    void SetFileMode(qint16 v) override;

    qint16 AddFile(const QString& file, qint32 flag, qint16 pri, qint16 grp) override;
    qint16 Insert(qint16 index) override { return table_.Insert(index); }
    qint16 Delete(qint16 idx) override { return table_.Delete(idx); }
    qint16 Cut(qint16 idx) override { return table_.Cut(idx); }
    qint16 CutFlush(qint16 idx) override { return table_.CutFlush(idx); }
    qint16 GetPath(qint16 idx) override { return table_.GetPath(idx); }
    qint16 GetFile(qint16 idx) override { return table_.GetFile(idx); }
    qint16 GetInfo(qint16 idx) override { return table_.GetInfo(idx); }
    qint16 SetInfo(qint16 idx, qint32 flag, qint16 pri, qint16 grp) override {
        return table_.SetInfo(idx, flag, pri, grp);
    }
    qint16 GetSize() override { return table_.GetSize(); }
    qint16 SetTitle(qint16 idx, const QString& title) override;
    qint16 DeleteAll() override { return table_.DeleteAll(); }
    QString Path2Base(const QString& fullPath) override;
    qint16 ResetPlayMode() override { return table_.ResetPlayMode(); }
    qint16 SetPlayMode(qint16 mode, qint16 pri, qint16 grp) override {
        return table_.SetPlayMode(mode, pri, grp);
    }
    qint16 GetPlayIndex(qint16 next) override { return table_.GetPlayIndex(next); }
    qint16 GetPlayFname(qint16 next) override { return table_.GetPlayFname(next); }
    qint16 Read(const QString& fname) override;
    qint16 Write(const QString& fname) override;
    void AboutBox() override { Control::AboutBox(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    playtable::PlayTable table_;
    QPixmap picture_;
};

// The property page "General": no settings.
class CTunestakPropPage : public component::PropertyPage {
    Q_OBJECT
public:
    explicit CTunestakPropPage(QWidget* parent = nullptr);
};

} // namespace orbelo::tunestak
