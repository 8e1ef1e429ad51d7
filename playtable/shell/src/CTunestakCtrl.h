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

    // _DTunestak: every member of its surface table (DTunestak.h).
    ORBELO_TUNESTAK_SURFACE(ORBELO_SURFACE_OVERRIDE)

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
