// Painted pixels of items (font types, colour numbers, selection, focus), the height rule and
// the picture without a window.

#include "TestHelpers.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSet>

using namespace orbelo::listctl;
using orbelo::listctl::testing::app;
using orbelo::listctl::testing::settle;
using orbelo::listctl::testing::shownList;

namespace {

const QColor kBack(10, 20, 30);
const QColor kFore(200, 100, 50);

// A shown list whose text is drawn without antialiasing, so every ink pixel has the item's
// colour exactly.
std::unique_ptr<RowluxList> inkList(short multiSelect = 0) {
    auto l = shownList(multiSelect, false, 240, 300);
    QFont f = l->font();
    // With antialiasing off, every ink pixel has exactly the item's colour, so colour sets can be
    // compared exactly.
    f.setStyleStrategy(QFont::NoAntialias);
    // A fixed pixel size keeps row heights independent of the screen's dpi.
    f.setPixelSize(16);
    l->setFont(f);
    l->SetBackColor(kBack);
    l->SetForeColor(kFore);
    return l;
}

QImage itemImage(RowluxList& l, int index) {
    settle();
    // RGB32 drops alpha from the grab, and the row's rect cuts out one item.
    const QImage all = l.listViewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return all.copy(l.ItemRect(index));
}

QSet<QRgb> colours(const QImage& img) {
    QSet<QRgb> out;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            out.insert(img.pixel(x, y) & 0xFFFFFF);
    return out;
}

int inkCount(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) != (kBack.rgb() & 0xFFFFFF);
    return n;
}

// The longest run of ink along one pixel row.
int longestInkRow(const QImage& img) {
    int best = 0;
    for (int y = 0; y < img.height(); ++y) {
        int run = 0;
        for (int x = 0; x < img.width(); ++x) {
            // The run restarts at each background pixel and at each new row.
            run = (img.pixel(x, y) & 0xFFFFFF) != (kBack.rgb() & 0xFFFFFF) ? run + 1 : 0;
            best = std::max(best, run);
        }
    }
    return best;
}

QImage inverted(QImage img) {
    // Inverting every pixel matches the exclusive-or with white used for selection.
    img.invertPixels();
    return img;
}

} // namespace

TEST(Drawing, ColourNumbersPickTheSixteenColoursAndZeroIsForeColor) {
    const QColor fore(1, 2, 3);
    struct {
        quint16 number;
        QColor expected;
    } cases[] = {{0, fore},
                 {1, QColor(0, 0, 0)},
                 {2, QColor(128, 0, 0)},
                 {7, QColor(0, 128, 128)},
                 {8, QColor(128, 128, 128)},
                 {9, QColor(0, 0, 0)},
                 {10, QColor(255, 0, 0)},
                 {13, QColor(0, 0, 255)},
                 {15, QColor(0, 255, 255)},
                 {16, QColor(255, 255, 255)},
                 {17, QColor(0, 0, 0)},
                 {65535, QColor(0, 255, 255)}};
    for (const auto& c : cases)
        EXPECT_EQ(colorOfNumber(c.number, fore), c.expected) << c.number;
}

TEST(Drawing, ItemsArePaintedInTheirColourOnBackColor) {
    auto l = inkList();
    const quint16 numbers[] = {0, 1, 8, 9, 16, 17, 65535};
    for (quint16 c : numbers)
        l->AddItem("Wg Wg", 0, int(c));
    for (int i = 0; i < int(std::size(numbers)); ++i) {
        const QRgb ink = colorOfNumber(numbers[i], kFore).rgb() & 0xFFFFFF;
        // Each row must hold exactly two colours, its ink and BackColor, with nothing blended.
        EXPECT_EQ(colours(itemImage(*l, i)), (QSet<QRgb>{kBack.rgb() & 0xFFFFFF, ink}))
            << "colour number " << numbers[i];
    }
}

TEST(Drawing, FontTypesMakeTheTextBoldItalicUnderlined) {
    auto l = inkList();
    for (int ftype : {0, 1, 2, 4, 7, 8})
        l->AddItem("Wg Wg Wg", ftype, 0);
    const QImage plain = itemImage(*l, 0), bold = itemImage(*l, 1), italic = itemImage(*l, 2),
                 underline = itemImage(*l, 3), all = itemImage(*l, 4), eight = itemImage(*l, 5);
    // Type 8 draws like type 0, so only the low three bits count.
    EXPECT_EQ(eight, plain); // bits past 2 have no effect
    // Bold needs more than 10% more ink; an underline gives a horizontal run more than three times
    // the plain one.
    EXPECT_GT(inkCount(bold), inkCount(plain) * 11 / 10);
    EXPECT_NE(italic, plain);
    EXPECT_NE(italic, bold);
    EXPECT_GT(longestInkRow(underline), longestInkRow(plain) * 3);
    EXPECT_GT(longestInkRow(all), longestInkRow(plain) * 3);
    EXPECT_NE(all, underline);
    // The text starts 4 pixels right of the item's left edge, the cell at its top.
    int firstInkX = plain.width();
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if ((plain.pixel(x, y) & 0xFFFFFF) != (kBack.rgb() & 0xFFFFFF))
                firstInkX = std::min(firstInkX, x);
    // The 4-pixel offset plus the first glyph's bearing puts the first ink between columns 4 and
    // 6.
    EXPECT_GE(firstInkX, 4);
    EXPECT_LE(firstInkX, 6);
    // The row is exactly one font height, as MeasureItem returns.
    EXPECT_EQ(l->ItemRect(0).height(), QFontMetrics(l->font()).height());
}

TEST(Drawing, SelectedItemIsInvertedAndDisabledListLooksTheSame) {
    auto l = inkList(1);
    l->AddItem("Wg Wg", 1, 10);
    l->AddItem("Wg Wg", 1, 10);
    l->SetSelected(1, true);
    const QImage plain = itemImage(*l, 0);
    // Both rows are alike, so the selected one must be the plain one inverted.
    EXPECT_EQ(itemImage(*l, 1), inverted(plain));
    l->SetSelected(1, false);
    EXPECT_EQ(itemImage(*l, 1), plain);
    l->SetSelected(1, true);
    const QImage selected = itemImage(*l, 1);
    l->setEnabled(false);
    // Painting reads BackColor and the attribute word, not the palette, so disabling changes
    // nothing.
    EXPECT_EQ(itemImage(*l, 0), plain);
    EXPECT_EQ(itemImage(*l, 1), selected);
}

TEST(Drawing, SelectionAndFocusActionsToggle) {
    auto l = inkList();
    l->AddItem("Wg Wg", 2, 3);
    // Painting into grey images tests DrawItem apart from the list box.
    const QRect r(0, 0, 120, l->ItemRect(0).height());
    auto draw = [&](auto&& paint) {
        QImage img(r.size(), QImage::Format_RGB32);
        img.fill(Qt::gray);
        QPainter p(&img);
        paint(p);
        return img;
    };
    using A = RowluxList::DrawAction;
    const QImage entire = draw([&](QPainter& p) { l->DrawItem(p, 0, A::Entire, false, r); });
    const QImage entireSel = draw([&](QPainter& p) { l->DrawItem(p, 0, A::Entire, true, r); });
    EXPECT_EQ(entireSel, inverted(entire));
    const QImage toggled = draw([&](QPainter& p) {
        l->DrawItem(p, 0, A::Entire, false, r);
        l->DrawItem(p, 0, A::SelectionChanged, true, r);
    });
    EXPECT_EQ(toggled, entireSel);
    const QImage twice = draw([&](QPainter& p) {
        l->DrawItem(p, 0, A::Entire, false, r);
        l->DrawItem(p, 0, A::SelectionChanged, true, r);
        l->DrawItem(p, 0, A::SelectionChanged, false, r);
    });
    EXPECT_EQ(twice, entire);
    const QImage focus = draw([&](QPainter& p) {
        l->DrawItem(p, 0, A::Entire, false, r);
        l->DrawItem(p, 0, A::FocusChanged, false, r);
    });
    EXPECT_NE(focus, entire);
    // The frame's first dot is at (0,0); (1,0) is the gap, as dots fall on every second pixel.
    EXPECT_NE(focus.pixel(0, 0), entire.pixel(0, 0)); // the dotted frame's first dot
    EXPECT_EQ(focus.pixel(1, 0), entire.pixel(1, 0));
    const QImage focusTwice = draw([&](QPainter& p) {
        l->DrawItem(p, 0, A::Entire, false, r);
        l->DrawItem(p, 0, A::FocusChanged, false, r);
        l->DrawItem(p, 0, A::FocusChanged, false, r);
    });
    EXPECT_EQ(focusTwice, entire);
    // An index past the items or -1 draws no text; the inversion still applies.
    const QImage past = draw([&](QPainter& p) { l->DrawItem(p, 5, A::Entire, true, r); });
    QImage grey(r.size(), QImage::Format_RGB32);
    grey.fill(Qt::gray);
    EXPECT_EQ(past, inverted(grey));
    // Index -1 returns before anything is drawn, so even the inversion is skipped.
    EXPECT_EQ(draw([&](QPainter& p) { l->DrawItem(p, -1, A::Entire, true, r); }), grey);
}

TEST(Drawing, HeightRuleWorkedExamples) {
    struct {
        int proposed;
        bool integral;
        int textHeight;
        short appearance;
        int expected;
    } cases[] = {
        {100, true, 16, 1, 102}, {105, true, 16, 1, 118}, {102, true, 16, 1, 102},
        {104, true, 16, 1, 102}, {100, true, 16, 0, 98},  {100, false, 16, 1, 100},
        {7, false, 16, 0, 7},    {100, true, 0, 1, 106},  {8, true, 16, 1, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(snapHeight(c.proposed, c.integral, c.textHeight, c.appearance, 1, 2), c.expected)
            << c.proposed << " " << c.textHeight << " " << c.appearance;
}

TEST(Drawing, IntegralHeightResizesTheControl) {
    auto l = shownList(0, false, 150, 100);
    ASSERT_FALSE(l->IntegralHeight());
    EXPECT_EQ(l->height(), 100);
    const int t = QFontMetrics(l->font()).height();
    l->SetIntegralHeight(true);
    EXPECT_EQ(l->height(), snapHeight(100, true, t, l->Appearance(), 1, 2));
    EXPECT_EQ(l->width(), 150);
    // A font change snaps the height again; items already there keep their height.
    l->AddItem("a");
    const int itemHeight = l->ItemRect(0).height();
    QFont big = l->font();
    big.setPixelSize(30);
    l->setFont(big);
    const int t2 = QFontMetrics(big).height();
    // After the font change the height, taken modulo the new text height, leaves the 6 frame
    // pixels of Appearance 1.
    EXPECT_EQ(l->height() % t2, 6 % t2);
    EXPECT_EQ(l->ItemRect(0).height(), itemHeight);
    l->Clear();
    l->AddItem("b");
    // Only after Clear does the first new item take the new font's height.
    EXPECT_EQ(l->ItemRect(0).height(), t2);
    // Off: nothing is snapped.
    l->SetIntegralHeight(false);
    l->resize(150, 101);
    // A font change while the rule is off must not resize.
    l->setFont(l->font().pixelSize() == 30 ? QFont("Sans", 9) : big);
    EXPECT_EQ(l->height(), 101);
    // A container's extent in 0.01 mm comes back adjusted, converted with the screen's dpi.
    l->SetIntegralHeight(true);
    const QSize extent(5000, 2700);
    const QSize got = l->adjustExtent(extent);
    // Expected height: the extent is turned into pixels, snapped, then turned back into 0.01 mm.
    const int hPx = int(std::lround(l->logicalDpiY() * 2700 / 2540.0));
    EXPECT_EQ(got.height(), int(std::lround(2540.0 * l->adjustHeight(hPx) / l->logicalDpiY())));
    // The width may differ by one pixel's worth of units, from rounding.
    EXPECT_NEAR(got.width(), 5000, 2540.0 / l->logicalDpiX());
    l->SetIntegralHeight(false);
    EXPECT_NEAR(l->adjustExtent(extent).height(), 2700, 2540.0 / l->logicalDpiY());
}

TEST(Drawing, TopLevelListResizedBeforeItsFirstShowKeepsItsSize) {
    for (bool integral : {false, true}) {
        SCOPED_TRACE(integral);
        app();
        RowluxList l;
        QFont f = l.font();
        f.setPixelSize(14);
        l.setFont(f);
        l.SetIntegralHeight(integral);
        l.resize(300, 200);
        l.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(l.size(), QSize(300, 200));
        ASSERT_NE(l.listView(), nullptr);
        // Showing creates the list box inside the 3-pixel inset and leaves the control's size
        // alone in both modes.
        EXPECT_EQ(l.listView()->geometry(), l.rect().adjusted(3, 3, -3, -3));
    }
}

TEST(Drawing, WithoutWindowTheControlShowsAFramedBoxWithItsName) {
    app();
    RowluxList l;
    l.setObjectName("SelList");
    l.SetBackColor(kBack);
    l.SetForeColor(QColor(255, 255, 0));
    l.resize(120, 60);
    for (short appearance : {short(1), short(0)}) {
        l.SetAppearance(appearance);
        QImage img(l.size(), QImage::Format_RGB32);
        img.fill(Qt::magenta);
        QPainter p(&img);
        l.drawDesignPicture(p, l.rect(), QColor(1, 1, 1), "SelList");
        p.end();
        const QRgb topLeft = appearance == 1 ? qRgb(50, 50, 50) : qRgb(0, 0, 0);
        const QRgb bottomRight = appearance == 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        EXPECT_EQ(img.pixel(0, 0), topLeft);
        // (60,0) lies on the top edge and (119,30) on the right edge; (100,50) is inside the
        // frame.
        EXPECT_EQ(img.pixel(60, 0), topLeft);
        EXPECT_EQ(img.pixel(119, 30), bottomRight);
        EXPECT_EQ(img.pixel(100, 50), kBack.rgb());
        // The name in ForeColor in the top-left corner, nothing below it.
        int ink = 0, inkBelow = 0;
        for (int y = 1; y < 59; ++y)
            for (int x = 1; x < 119; ++x) {
                const bool isInk = img.pixel(x, y) != kBack.rgb();
                // All ink must fall in the upper rows, where the single line of the name sits.
                ink += isInk && y < 25;
                inkBelow += isInk && y >= 25;
            }
        EXPECT_GT(ink, 20);
        EXPECT_EQ(inkBelow, 0);
    }
    // The widget paints the same picture while it has no window.
    EXPECT_FALSE(l.hasWindow());
    QImage img(l.size(), QImage::Format_RGB32);
    l.render(&img);
    // The loop ended with Appearance 0, so the corner shows the black frame.
    EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(100, 50), kBack.rgb());
}
