#include "windows/ORBVersion.h"

#include "toolkit/Twips.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace orbelo::app {

namespace {

// The program's icon as installed (share/icons/hicolor beside the program's folder), or as the
// build tree makes it; empty when neither is there.
QIcon InstalledIcon() {
    const QStringList roots{
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/icons/hicolor"),
#ifdef ORBELO_BINARY_DIR
        QStringLiteral(ORBELO_BINARY_DIR "/share/icons/hicolor"),
#endif
    };
    for (const QString& root : roots) {
        QIcon icon;
        // The sizes a window's icon is shown at; the larger ones only cost decoding.
        for (int size : {16, 32, 48, 64}) {
            const QString png = QStringLiteral("%1/%2x%2/apps/orbelo32.png").arg(root).arg(size);
            if (QFileInfo::exists(png))
                icon.addFile(png, QSize(size, size));
        }
        if (!icon.isNull())
            return icon;
    }
    return QIcon::fromTheme(QStringLiteral("orbelo32"));
}

QIcon makeIcon() {
    QIcon icon = InstalledIcon();
    if (!icon.isNull())
        return icon;
    // Drawn here when the icon files are missing (a program run outside its installation).
    for (int size : {16, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter g(&pm);
        g.setRenderHint(QPainter::Antialiasing);
        g.scale(size / 32.0, size / 32.0);
        // A dark disc with a green eighth note, like the time display.
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(20, 20, 20));
        g.drawEllipse(QRectF(1, 1, 30, 30));
        g.setBrush(QColor(0, 220, 0));
        g.drawEllipse(QRectF(8, 19, 9, 7));
        g.drawRect(QRectF(15, 7, 2.5, 16));
        QPainterPath flag;
        flag.moveTo(17.5, 7);
        flag.cubicTo(22, 9, 25, 12, 23, 17);
        flag.cubicTo(23, 14, 20, 12, 17.5, 12);
        flag.closeSubpath();
        g.drawPath(flag);
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace

QIcon ProgramIcon() {
    // Made once: every window shares it. Never destroyed: it may outlive the application
    // object, after which an icon cannot be let go of safely.
    static const QIcon* made = new QIcon(makeIcon());
    return *made;
}

ORBVersion::ORBVersion() : QWidget(nullptr) {
    setObjectName(QStringLiteral("ORBVersion"));
    setWindowTitle(tr("バージョン"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(SizeInTwips(4008, 1908, this));
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    PlaceInTwips(Picture1, 240, 240, 540, 540);
    Picture1->setPixmap(ProgramIcon().pixmap(Picture1->size()));

    Label1 = new QLabel(QStringLiteral("Orbelo32 Ver 0.90"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    PlaceInTwips(Label1, 1080, 360, 2700, 300);
    QFont f(QString::fromUtf8("ＭＳ Ｐゴシック"));
    f.setPointSizeF(10.2);
    f.setBold(true);
    Label1->setFont(f);

    Command1 = new QPushButton(QStringLiteral("O K"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    PlaceInTwips(Command1, 1440, 1080, 1140, 420);
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &QWidget::hide);
}

} // namespace orbelo::app
