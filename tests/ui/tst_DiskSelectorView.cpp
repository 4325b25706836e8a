/*
 * Tests the disk selection screen from the outside, at three levels. Sizing, colour, icon and
 * footer rules are called as plain functions against data tables, one card is painted into an
 * image and its pixels are sampled, and the whole view is run over a fake volume detector and a
 * fake access probe. Screen ties the fakes to the view and records the signals it emits. Tests
 * fill in the fakes before calling show(), because the view probes access and lists volumes when
 * it is shown, not when it is built.
 */
#include "FakeFullDiskAccess.h"
#include "FakeVolumeDetector.h"
#include "panels/AdaptiveGridLayout.h"
#include "panels/DiskSelectorView.h"
#include "panels/VolumeCard.h"
#include "style/Icons.h"
#include "style/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <optional>

using namespace orvane;

namespace {

// A volume whose blocks are all either used or free, unless `usedBytes` says otherwise.
Volume makeVolume(const QByteArray& mountPoint, quint64 totalBytes, quint64 freeBytes,
                  bool isRemovable = false, std::optional<quint64> usedBytes = std::nullopt) {
    Volume volume;
    volume.id = QUuid::createUuid();
    // The name is the last path component, so "/media/usb" gives "usb". The root is handled apart
    // because cutting after its only slash would leave an empty name.
    volume.name = mountPoint == "/" ? QByteArray("/") : mountPoint.mid(mountPoint.lastIndexOf('/') + 1);
    volume.mountPoint = mountPoint;
    volume.totalBytes = totalBytes;
    volume.freeBytes = freeBytes;
    // The subtraction is unsigned, so 1000 total with 1500 free would wrap to a huge number; such
    // a volume counts as 0 used. An explicit usedBytes of 0 is still kept, since the optional then
    // holds a value.
    volume.usedBytes = usedBytes.value_or(freeBytes > totalBytes ? 0 : totalBytes - freeBytes);
    volume.isRemovable = isRemovable;
    return volume;
}

// A start screen over fakes, recording what it asks the host to do.
struct Screen {
    // The fakes are declared before the view because its initialiser takes them. Members are
    // destroyed in reverse order, so the view also goes before the objects it was given.
    test::FakeVolumeDetector detector;
    test::FakeFullDiskAccess access;
    DiskSelectorView view{detector, access};
    QList<QByteArray> scanned;
    int foldersChosen = 0;
    int settingsOpened = 0;

    // The signals are emitted and handled on one thread, so these handlers run at once and the
    // records are up to date when a simulated click returns. They capture this, so a Screen has to
    // stay where it was built.
    Screen() {
        QObject::connect(&view, &DiskSelectorView::onScanVolume, &view,
                         [this](const QByteArray& path) { scanned << path; });
        QObject::connect(&view, &DiskSelectorView::onChooseFolder, &view, [this] { ++foldersChosen; });
        QObject::connect(&view, &DiskSelectorView::onOpenSettings, &view, [this] { ++settingsOpened; });
    }

    // Returns false if the window isn't exposed before the wait times out. Callers wrap it in
    // QVERIFY, which leaves the test function before later checks read geometry that was never
    // laid out.
    bool show(QSize size = QSize(900, 600)) {
        view.resize(size);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }
    QWidget* banner() const { return view.findChild<QWidget*>(QStringLiteral("accessBanner")); }
    // isVisible() also needs the parents to be shown, so this is false while the view is hidden,
    // even if the banner exists. Tests that care about existence look at banner() instead.
    bool bannerShown() const { return banner() && banner()->isVisible(); }
    QList<VolumeCard*> cards() const { return view.findChildren<VolumeCard*>(); }
    // Matches the whole button text and gives null if there is no such button, so callers check
    // the result before clicking it.
    QPushButton* button(const QString& text) const {
        for (QPushButton* button : view.findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
};

// Rounds to the nearest pixel, so the point must lie well inside the image.
QColor pixelOf(const QImage& image, QPointF point) {
    return image.pixelColor(point.toPoint());
}

} // namespace

class tst_DiskSelectorView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, so widgets are built and colours compared with
    // the dark appearance and icon theme already in place.
    void initTestCase() {
        Theme::applyDarkAppearance(*qApp);
        Icons::installTheme();
    }

    // The rows sit on or near the colour changes: 0.8 is already orange, while exactly 0.9 is not
    // yet red.
    void usageColourHasStrictThresholds_data() {
        QTest::addColumn<quint64>("total");
        QTest::addColumn<quint64>("free");
        QTest::addColumn<quint64>("used");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("75% full") << quint64(1000) << quint64(250) << quint64(750) << 0.75 << Theme::blue();
        QTest::newRow("80% full") << quint64(1000) << quint64(200) << quint64(800) << 0.8 << Theme::orange();
        QTest::newRow("exactly 90% full")
            << quint64(1000) << quint64(100) << quint64(900) << 0.9 << Theme::orange();
        QTest::newRow("95% full") << quint64(1000) << quint64(50) << quint64(950) << 0.95 << Theme::red();
        QTest::newRow("full") << quint64(2'000'000'000'000) << quint64(0) << quint64(2'000'000'000'000) << 1.0
                              << Theme::red();
        // With nothing used and nothing free the division would be 0 by 0; the fraction must come
        // out as 0, not as NaN.
        QTest::newRow("no capacity") << quint64(0) << quint64(0) << quint64(0) << 0.0 << Theme::blue();
        // df's use percentage: the blocks reserved for root count on neither side.
        QTest::newRow("half reserved, a fifth used")
            << quint64(1000) << quint64(400) << quint64(100) << 0.2 << Theme::blue();
        // 500 / (500 + 0) = 1.0, so the card is red although only half of the total is in use.
        QTest::newRow("half reserved, nothing left to the user")
            << quint64(1000) << quint64(0) << quint64(500) << 1.0 << Theme::red();
    }

    void usageColourHasStrictThresholds() {
        QFETCH(quint64, total);
        QFETCH(quint64, free);
        QFETCH(quint64, used);
        QFETCH(double, fraction);
        QFETCH(QColor, colour);
        const Volume volume = makeVolume("/data", total, free, false, used);
        QCOMPARE(VolumeCard::usedFraction(volume), fraction);
        // The colour is taken from the computed fraction, not the expected one, so a rounding
        // error that pushed 0.9 over the limit would show up here.
        QCOMPARE(VolumeCard::usageColor(VolumeCard::usedFraction(volume)), colour);
    }

    void usageBarFillsTheUsedShare_data() {
        QTest::addColumn<quint64>("free");
        QTest::addColumn<double>("filledUpTo");
        QTest::newRow("half full") << quint64(500) << 0.5;
        QTest::newRow("more free than total: empty") << quint64(1500) << 0.0;
    }

    void usageBarFillsTheUsedShare() {
        QFETCH(quint64, free);
        QFETCH(double, filledUpTo);
        VolumeCard card(makeVolume("/data", 1000, free));
        // The card is never shown, so no layout gives it a size. It is set by hand because both
        // the drawing and the bar's position depend on the rectangle passed in.
        card.resize(320, card.sizeHint().height());
        QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. Filling it makes the result repeatable and keeps
        // unpainted spots from passing for the bar's blue.
        image.fill(Qt::black);
        QPainter painter(&image);
        card.draw(painter, QRectF(card.rect()));
        painter.end();

        // The bar's place comes from the card itself, so the samples follow it if the card's
        // layout changes.
        const QRectF bar = VolumeCard::barRect(QRectF(card.rect()));
        const double left = bar.left();
        const double width = bar.width();
        const double barY = bar.center().y();
        const QColor blue = Theme::blue();
        const QColor inside = pixelOf(image, QPointF(left + width * 0.05, barY));
        const QColor beyond = pixelOf(image, QPointF(left + width * 0.95, barY));
        // At 0.5 the sample at 5% of the width must be blue; at 0.0 it must not be, which catches
        // a sliver of fill on an empty bar.
        QCOMPARE(inside == blue, filledUpTo > 0.05);
        QVERIFY(beyond != blue);
        if (filledUpTo > 0) {
            // For a half full bar these samples lie at 48% and 52% of the width, which pins the
            // edge of the fill between them. An empty bar is left out because 0 - 0.02 would fall
            // to the left of it.
            QCOMPARE(pixelOf(image, QPointF(left + width * (filledUpTo - 0.02), barY)), blue);
            QVERIFY(pixelOf(image, QPointF(left + width * (filledUpTo + 0.02), barY)) != blue);
        }
    }

    // The internal symbol needs a mount point of "/" and a volume that isn't removable. The
    // isInternal flag is varied to show that it doesn't decide the symbol.
    void driveIconFollowsRemovableAndRoot_data() {
        QTest::addColumn<QByteArray>("mountPoint");
        QTest::addColumn<bool>("isRemovable");
        QTest::addColumn<bool>("isInternal");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("fixed root") << QByteArray("/") << false << true << "internaldrive.fill";
        QTest::newRow("fixed root, not internal")
            << QByteArray("/") << false << false << "internaldrive.fill";
        QTest::newRow("removable root") << QByteArray("/") << true << true << "externaldrive.fill";
        QTest::newRow("fixed elsewhere") << QByteArray("/home") << false << true << "externaldrive.fill";
        QTest::newRow("removable elsewhere")
            << QByteArray("/media/usb") << true << false << "externaldrive.fill";
        // The mount point is compared as a whole, so "//" doesn't count as the root.
        QTest::newRow("root with trailing bytes")
            << QByteArray("//") << false << true << "externaldrive.fill";
    }

    void driveIconFollowsRemovableAndRoot() {
        QFETCH(QByteArray, mountPoint);
        QFETCH(bool, isRemovable);
        QFETCH(bool, isInternal);
        QFETCH(QString, symbol);
        Volume volume = makeVolume(mountPoint, 1000, 10, isRemovable);
        // makeVolume() doesn't set this flag, so the row's value is put in afterwards.
        volume.isInternal = isInternal;
        QCOMPARE(VolumeCard::driveSymbol(volume), symbol);
    }

    void footerReadsUsedFreeTotal_data() {
        QTest::addColumn<quint64>("total");
        QTest::addColumn<quint64>("free");
        QTest::addColumn<quint64>("used");
        QTest::addColumn<QStringList>("texts");
        // Units are decimal with one digit after the point, so 120'500'000'000 reads "120.5 GB".
        // Plain bytes, as in the next row, have no decimals.
        QTest::newRow("typical") << quint64(500'000'000'000) << quint64(120'500'000'000)
                                 << quint64(379'500'000'000)
                                 << QStringList{"379.5 GB used", "120.5 GB free", "500.0 GB total"};
        QTest::newRow("small") << quint64(999) << quint64(0) << quint64(999)
                               << QStringList{"999 B used", "0 B free", "999 B total"};
        // Free space is shown as reported, even above the total; only the used amount is 0.
        QTest::newRow("more free than total") << quint64(1000) << quint64(1500) << quint64(0)
                                              << QStringList{"0 B used", "1.5 KB free", "1.0 KB total"};
        // The amounts df shows, not total less free.
        QTest::newRow("blocks reserved for root")
            << quint64(270'600'000'000) << quint64(74'300'000'000) << quint64(28'000'000'000)
            << QStringList{"28.0 GB used", "74.3 GB free", "270.6 GB total"};
    }

    void footerReadsUsedFreeTotal() {
        QFETCH(quint64, total);
        QFETCH(quint64, free);
        QFETCH(quint64, used);
        QFETCH(QStringList, texts);
        QCOMPARE(VolumeCard::footerTexts(makeVolume("/data", total, free, false, used)), texts);
    }

    void columnsAdaptToTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("spacing");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("columnWidth");
        // Even when no full column fits there is one, squeezed to the available 200.
        QTest::newRow("narrower than a column") << 200 << 8 << 1 << 200;
        // Two columns would get (560 - 8) / 2 = 276 each, which is too narrow, so one remains and
        // stops at 400 instead of filling the 560.
        QTest::newRow("one column, capped") << 560 << 8 << 1 << 400;
        // Two columns of 280 and one gap of 8 take exactly 568.
        QTest::newRow("just two") << 568 << 8 << 2 << 280;
        // Four columns have three gaps, so each gets (1352 - 24) / 4 = 332.
        QTest::newRow("wide") << 1352 << 8 << 4 << 332;
        QTest::newRow("wide, no spacing") << 1400 << 0 << 5 << 280;
    }

    void columnsAdaptToTheWidth() {
        QFETCH(int, width);
        QFETCH(int, spacing);
        QFETCH(int, columns);
        QFETCH(int, columnWidth);
        QCOMPARE(AdaptiveGridLayout::columnCount(width, spacing, DiskSelectorView::MinColumnWidth), columns);
        QCOMPARE(AdaptiveGridLayout::columnWidth(width, columns, spacing, DiskSelectorView::MaxColumnWidth),
                 columnWidth);
    }

    void cardGridLaysOutColumnsAndRows_data() {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 320 << 1;
        // Five columns of 280 would need all 1400 with no gaps between them, so four are expected.
        QTest::newRow("wide") << 1400 << 4;
    }

    void cardGridLaysOutColumnsAndRows() {
        QFETCH(int, viewWidth);
        QFETCH(int, columns);
        Screen screen;
        for (int i = 0; i < 6; ++i)
            screen.detector.volumes << makeVolume("/mnt/disk" + QByteArray::number(i), 1000, 300);
        QVERIFY(screen.show(QSize(viewWidth, 800)));

        // The position checks below rely on the cards being found in the order of the volumes. Six
        // cards fill at least two rows at either width, so cards[columns] exists and starts the
        // second row.
        const QList<VolumeCard*> cards = screen.cards();
        QCOMPARE(cards.size(), 6);
        QSet<int> lefts;
        for (VolumeCard* card : cards) {
            // Cards in one column share their x, so the number of distinct values is the number of
            // columns.
            lefts.insert(card->x());
            QVERIFY(card->width() <= DiskSelectorView::MaxColumnWidth);
            // A single column may be narrower than the minimum, as in a 320 wide view.
            QVERIFY(card->width() >= DiskSelectorView::MinColumnWidth || columns == 1);
            // QRect::right() is the last column inside the rectangle, so a strict comparison still
            // lets a card touch its parent's edge.
            QVERIFY(card->geometry().right() < card->parentWidget()->width());
        }
        QCOMPARE(lefts.size(), columns);
        // In list order, row by row, 20 above the first row and 12 between rows.
        QCOMPARE(cards[0]->y(), DiskSelectorView::GridTopPadding);
        // bottom() is likewise the last row inside the card; adding 1 gives the first row below
        // it, where the spacing starts.
        QCOMPARE(cards[columns]->y(), cards[0]->geometry().bottom() + 1 + DiskSelectorView::RowSpacing);
        QVERIFY(cards[1]->x() > cards[0]->x() || columns == 1);
    }

    void bannerFollowsTheProbe_data() {
        QTest::addColumn<bool>("granted");
        QTest::newRow("access") << true;
        QTest::newRow("no access") << false;
    }

    void bannerFollowsTheProbe() {
        QFETCH(bool, granted);
        Screen screen;
        screen.access.granted = granted;
        // Until the first probe the view assumes access and builds no banner, whatever the fake
        // would answer.
        QVERIFY(screen.view.hasFDA());
        QVERIFY(!screen.banner());
        QCOMPARE(screen.access.probes, 0);

        QVERIFY(screen.show());
        QCOMPARE(screen.access.probes, 1);
        QCOMPARE(screen.view.hasFDA(), granted);
        QCOMPARE(screen.bannerShown(), !granted);
        // With access there never was a banner that could flash.
        QCOMPARE(!screen.banner(), granted);
    }

    void returningToTheScreenReloads() {
        Screen screen;
        screen.access.granted = false;
        screen.detector.volumes = {makeVolume("/", 1000, 100)};
        QVERIFY(screen.show());
        QVERIFY(screen.bannerShown());
        QCOMPARE(screen.cards().size(), 1);

        // Granted and a disk plugged in while another screen was shown.
        screen.view.hide();
        screen.access.granted = true;
        screen.detector.volumes << makeVolume("/media/usb", 1000, 900, true);
        // Hiding the view and changing the fakes must not trigger a reload; the second call comes
        // with the next show().
        QCOMPARE(screen.detector.calls, 1);
        QVERIFY(screen.show());
        QCOMPARE(screen.detector.calls, 2);
        QVERIFY(!screen.bannerShown());
        // Two cards and not three: the reload replaces the first card for "/" and doesn't add
        // another beside it.
        QCOMPARE(screen.cards().size(), 2);
        QCOMPARE(screen.view.volumes().size(), 2);
        QCOMPARE(screen.view.volumes()[1].mountPoint, QByteArray("/media/usb"));
    }

    void openSettingsAsksTheHost() {
        Screen screen;
        screen.access.granted = false;
        QVERIFY(screen.show());
        QPushButton* open = screen.button(QStringLiteral("Open Settings"));
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(screen.settingsOpened, 1);
        QVERIFY(screen.scanned.isEmpty());
    }

    void clickingACardScansItsMountPointBytes() {
        Screen screen;
        // The byte 0xE9 followed by a space is not valid UTF-8, so a path that went through a
        // QString on its way would come back changed. The space also ends the hex escape in the
        // literal.
        const QByteArray odd("/media/caf\xe9 disk");
        screen.detector.volumes = {makeVolume("/", 1000, 100), makeVolume(odd, 1000, 900, true)};
        QVERIFY(screen.show());
        const QList<VolumeCard*> cards = screen.cards();
        QCOMPARE(cards.size(), 2);
        QTest::mouseClick(cards[1], Qt::LeftButton, {}, cards[1]->rect().center());
        // Comparing the whole list also shows that one click asks for one scan, and that the other
        // card stays silent.
        QCOMPARE(screen.scanned, QList<QByteArray>{odd});
        QCOMPARE(screen.foldersChosen, 0);
    }

    void noVolumesLeavesOnlyChooseFolder() {
        Screen screen;
        QVERIFY(screen.show());
        QVERIFY(screen.cards().isEmpty());
        QPushButton* choose = screen.button(QStringLiteral("Choose Folder..."));
        QVERIFY(choose);
        QVERIFY(choose->isVisible());
        QTest::mouseClick(choose, Qt::LeftButton);
        QCOMPARE(screen.foldersChosen, 1);
        QVERIFY(screen.scanned.isEmpty());
    }

    // The host's background fills the screen under the banner, behind the cards: even a background that
    // takes pointer events leaves the cards under the pointer.
    void backgroundLiesBehindTheCards() {
        Screen screen;
        screen.access.granted = false;
        screen.detector.volumes = {makeVolume("/", 1000, 100)};
        // Made without a parent; setBackground() has to place it inside the view, since the
        // mapTo() calls below need the view as its ancestor. As a child it is then deleted with
        // the view.
        auto* background = new QWidget;
        screen.view.setBackground(background);
        QVERIFY(screen.show());
        QVERIFY(background->isVisible());
        QCOMPARE(background->width(), screen.view.width());
        // The background starts one pixel further down than the banner's height.
        QCOMPARE(background->mapTo(&screen.view, QPoint(0, 0)).y(), screen.banner()->height() + 1);
        // The mapped point is the row just past the background's last one, so it equals the view's
        // height when the two end together.
        QCOMPARE(background->mapTo(&screen.view, QPoint(0, background->height())).y(), screen.view.height());
        VolumeCard* card = screen.cards().first();
        const QPoint centre = card->mapTo(&screen.view, card->rect().center());
        // childAt() returns the topmost child at the point, so this fails if the background, or a
        // child widget of the card, lies over the card's centre.
        QCOMPARE(screen.view.childAt(centre), card);
    }
};

// The .moc include that follows supplies the meta-object code of the Q_OBJECT class defined in
// this source file; without it the test wouldn't link.
QTEST_MAIN(tst_DiskSelectorView)
#include "tst_DiskSelectorView.moc"
