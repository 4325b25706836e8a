/*
 * Checks the overlay shown during a scan or a file's reading: which texts appear for which
 * progress, how they look, how the spinner is drawn and what a screen reader finds. Progress
 * values are fed straight into the overlay, so no scan runs and the figures are fixed. Labels are
 * found by object name, which ties the tests to those names. Tests that depend on laid-out
 * positions, the running spinner or the accessibility tree show the overlay first; the others ask
 * a hidden one.
 */
#include "app/ScanProgressOverlay.h"
#include "style/Icons.h"
#include "style/Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QtMath>

using namespace orvane;

using ScanProgress = ScanProgressOverlay::ScanProgress;
// Lets the test table's column and QFETCH carry the optional value. The macro specialises a Qt
// template and so has to stand at global scope.
Q_DECLARE_METATYPE(std::optional<ScanProgress>)

namespace {

// Compared as one label text, so the wording and the line break must match the overlay's exactly.
const QString Note = QStringLiteral("Scan time depends on the size of the volume or folder.\n"
                                    "Large drives may take several minutes.");

// The name must be the object name of an existing label, as the result of the lookup is used
// directly.
QString textOf(const ScanProgressOverlay& overlay, const char* name) {
    return overlay.findChild<QLabel*>(QLatin1String(name))->text();
}

// isVisibleTo() tells whether the label would be seen if the overlay were shown, so this works on
// an overlay that is still hidden.
bool shows(const ScanProgressOverlay& overlay, const char* name) {
    return overlay.findChild<QLabel*>(QLatin1String(name))->isVisibleTo(&overlay);
}

// Texts of the labels on screen, top to bottom and left to right.
QStringList visibleTexts(const ScanProgressOverlay& overlay) {
    QList<QLabel*> labels;
    for (QLabel* label : overlay.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&overlay) && !label->text().isEmpty())
            labels << label;
    }
    // Positions are mapped to the overlay because labels may sit in different parents. Height is
    // compared first, so labels read as one row only if their tops are equal; the overlay must be
    // laid out by then.
    std::sort(labels.begin(), labels.end(), [&overlay](QLabel* a, QLabel* b) {
        const QPoint pa = a->mapTo(&overlay, QPoint());
        const QPoint pb = b->mapTo(&overlay, QPoint());
        return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
    });
    QStringList texts;
    for (QLabel* label : labels)
        texts << label->text();
    return texts;
}

// The names of the texts assistive technology finds shown under `node`, in the tree's order.
void collectTexts(QAccessibleInterface* node, QStringList& texts) {
    // An invisible node ends the descent, so whatever lies below it is left out as well.
    if (node->state().invisible)
        return;
    // Texts are appended before the children are visited, which gives the tree's order. The list
    // is not cleared first, so the caller passes an empty one.
    if (node->role() == QAccessible::StaticText)
        texts << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i)
        collectTexts(node->child(i), texts);
}

// The arguments are in another order than the struct's fields, where the path comes second.
// Elapsed time is in seconds and the rate in items per second.
ScanProgress progress(qint64 count, double elapsed, qint64 rate, const QByteArray& path = "/data/photos") {
    return {count, path, elapsed, rate};
}

} // namespace

class tst_ScanProgressOverlay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots, so the icon theme is in place for each
    // overlay built later.
    void initTestCase() { Icons::installTheme(); }

    // Expected texts are in reading order, as visibleTexts() sorts them: the values of a row come
    // before the captions beneath them.
    void rows_data() {
        QTest::addColumn<std::optional<ScanProgress>>("progress");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("isReadingFile");
        const QString title = QStringLiteral("Scanning...");
        // An empty optional is not the same as a count of 0: here the figures and the path are
        // missing altogether, while "scan just started" shows both.
        QTest::newRow("no progress") << std::optional<ScanProgress>() << QStringList{Note, title} << false;
        // Only the title tells an export file's reading from a scan.
        QTest::newRow("a file being read")
            << std::optional(progress(1200, 1.0, 1200, "/srv/data"))
            << QStringList{Note, "Reading...", "1,200", "items scanned", "/srv/data"} << true;
        QTest::newRow("scan just started")
            << std::optional(progress(0, 0, 0, "/data"))
            << QStringList{Note, title, "0", "items scanned", "/data"} << false;
        QTest::newRow("0.9 s") << std::optional(progress(1234567, 0.9, 1371741))
                               << QStringList{Note, title, "1,234,567", "items scanned", "/data/photos"}
                               << false;
        // One second is still too early for the elapsed time and the rate, although a rate is
        // given; at 1.6 s both are there.
        QTest::newRow("exactly 1.0 s")
            << std::optional(progress(1200, 1.0, 1200))
            << QStringList{Note, title, "1,200", "items scanned", "/data/photos"} << false;
        // The time is rounded to whole seconds: 1.6 becomes "2s", and 90.4 in the next row becomes
        // "90s", with no change to minutes.
        QTest::newRow("1.6 s") << std::optional(progress(20000, 1.6, 12500))
                               << QStringList{Note,      title,       "20,000",
                                              "2s",      "12,500/s",  "items scanned",
                                              "elapsed", "scan rate", "/data/photos"}
                               << false;
        QTest::newRow("a minute and a half")
            << std::optional(progress(1000000, 90.4, 11061))
            << QStringList{Note,      title,       "1,000,000",   "90s", "11,061/s", "items scanned",
                           "elapsed", "scan rate", "/data/photos"}
            << false;
    }

    void rows() {
        QFETCH(std::optional<ScanProgress>, progress);
        QFETCH(QStringList, texts);
        QFETCH(bool, isReadingFile);
        ScanProgressOverlay overlay;
        overlay.resize(900, 650);
        overlay.setReadingFile(isReadingFile);
        overlay.setProgress(progress);
        overlay.show();
        // The sort in visibleTexts() needs real positions, so the window has to be up and laid out
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        QCOMPARE(visibleTexts(overlay), texts);
    }

    // One overlay goes through all the states, which shows that cells are hidden again and not
    // just left out at the start.
    void timeCellsComeAndGoWithTheElapsedTime() {
        ScanProgressOverlay overlay;
        overlay.setProgress(progress(500, 1.6, 312));
        QVERIFY(shows(overlay, "elapsedValue"));
        QVERIFY(shows(overlay, "rateValue"));
        // A count of 0 hides the time cells but keeps the items; only an empty optional, below,
        // removes the items and the path too.
        overlay.setProgress(progress(0, 0, 0));
        QVERIFY(!shows(overlay, "elapsedValue"));
        QVERIFY(!shows(overlay, "rateValue"));
        QVERIFY(shows(overlay, "itemsValue"));
        overlay.setProgress(std::nullopt);
        QVERIFY(!shows(overlay, "itemsValue"));
        QVERIFY(!shows(overlay, "currentPath"));
    }

    void statisticsStyle() {
        ScanProgressOverlay overlay;
        overlay.setProgress(progress(500, 1.6, 312));
        for (const char* name : {"itemsValue", "elapsedValue", "rateValue"}) {
            const QLabel* value = overlay.findChild<QLabel*>(QLatin1String(name));
            QCOMPARE(value->font().pixelSize(), 18);
            QCOMPARE(value->font().weight(), QFont::Bold);
            // WindowText is the palette role in which a QLabel draws plain text.
            QCOMPARE(value->palette().color(QPalette::WindowText), Theme::secondary());
        }
        const QLabel* path = overlay.findChild<QLabel*>(QStringLiteral("currentPath"));
        QCOMPARE(path->font().pixelSize(), 10);
        QCOMPARE(path->palette().color(QPalette::WindowText), Theme::tertiary());
    }

    void longPathIsShortenedInItsMiddle() {
        const QByteArray start = "/home/someone/a-folder-at-the-start";
        const QByteArray end = "the-end-of-it.txt";
        // Sixty repeats of seven characters add 420 to the path, so the middle has to give way
        // while both ends stay readable.
        const QByteArray path = start + QByteArray("/middle").repeated(60) + '/' + end;
        ScanProgressOverlay overlay;
        overlay.setProgress(progress(1, 0, 0, path));
        const QString shown = textOf(overlay, "currentPath");
        // U+2026 is the single ellipsis character, not three dots.
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(shown.startsWith(QLatin1String(start)));
        QVERIFY(shown.endsWith(QLatin1String(end)));
        // The shown text is measured in the caption font against 400 pixels, the same limit the
        // label's maximum width must keep.
        QVERIFY(QFontMetrics(Theme::caption()).horizontalAdvance(shown) <= 400);
        QVERIFY(overlay.findChild<QLabel*>(QStringLiteral("currentPath"))->maximumWidth() <= 400);
    }

    void shortPathIsShownWhole() {
        QCOMPARE(ScanProgressOverlay::pathText("/srv/data", 400), QStringLiteral("/srv/data"));
        // Bytes that are not UTF-8 are shown, not dropped.
        QVERIFY(ScanProgressOverlay::pathText("/srv/caf\xe9", 400).startsWith(QLatin1String("/srv/caf")));
        // Eight characters for "/srv/caf" and one in place of the stray byte.
        QCOMPARE(ScanProgressOverlay::pathText("/srv/caf\xe9", 400).size(), 9);
    }

    // Angles are in degrees, clockwise from the top. The arc covers 70 % of the circle, or 252
    // degrees, from the turn onwards: 0 to 252 unturned, 90 to 342 after a quarter turn. So 270 is
    // off the arc at first and on it after the turn. Samples such as 2 and 92 keep just clear of
    // the arc's start.
    void arcRunsClockwiseFromTheTop_data() {
        QTest::addColumn<qreal>("turn");
        QTest::addColumn<qreal>("clockwiseFromTop");
        QTest::addColumn<bool>("onArc");
        QTest::newRow("start at the top") << 0.0 << 2.0 << true;
        QTest::newRow("three o'clock") << 0.0 << 90.0 << true;
        QTest::newRow("six o'clock") << 0.0 << 180.0 << true;
        QTest::newRow("nine o'clock is past 70 %") << 0.0 << 270.0 << false;
        QTest::newRow("ten o'clock") << 0.0 << 300.0 << false;
        QTest::newRow("turned a quarter: top is free") << 90.0 << 350.0 << false;
        QTest::newRow("turned a quarter: nine o'clock") << 90.0 << 270.0 << true;
        QTest::newRow("turned a quarter: three o'clock") << 90.0 << 92.0 << true;
        QTest::newRow("turned a quarter: before the start") << 90.0 << 60.0 << false;
    }

    void arcRunsClockwiseFromTheTop() {
        QFETCH(qreal, turn);
        QFETCH(qreal, clockwiseFromTop);
        QFETCH(bool, onArc);
        QImage image(120, 120, QImage::Format_ARGB32);
        image.fill(Theme::windowBackground());
        QPainter painter(&image);
        ScanProgressOverlay::drawSpinner(painter, QPointF(60, 60), turn);
        // Painting must be finished before the image is read.
        painter.end();
        const qreal radians = qDegreesToRadians(clockwiseFromTop);
        // Finds the pixel on a ring of radius 40 around the centre. Image rows count downwards, so
        // the cosine is subtracted: 90 degrees gives (100, 60) and 180 gives (60, 100).
        const QPoint onRing(qRound(60 + 40 * qSin(radians)), qRound(60 - 40 * qCos(radians)));
        const QColor pixel = image.pixelColor(onRing);
        // The arc is the accent blue; the track is a faint grey over the background.
        QCOMPARE(pixel.blue() > 200 && pixel.red() < 60, onArc);
        // Holds on and off the arc alike: where the arc is missing, the track must still be
        // visible.
        QVERIFY(pixel != Theme::windowBackground());
    }

    void spinsOnlyWhileShown() {
        ScanProgressOverlay overlay;
        QVERIFY(!overlay.isSpinning());
        overlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        QVERIFY(overlay.isSpinning());
        // The flag alone would not prove movement, so this waits until the angle has really
        // changed.
        QTRY_VERIFY(overlay.spinAngle() > 0);
        overlay.hide();
        QVERIFY(!overlay.isSpinning());
        overlay.show();
        // Not waited for: showing the overlay again must restart the spinner at once.
        QVERIFY(overlay.isSpinning());
    }

    // A screen reader reads each figure with what it counts, and the path as shown.
    void figuresReadAsText() {
        ScanProgressOverlay overlay;
        overlay.setProgress(progress(20000, 1.6, 12500));
        overlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&overlay));
        QStringList texts;
        collectTexts(QAccessible::queryAccessibleInterface(&overlay), texts);
        // On screen a figure and its caption are separate labels; here they must come as one text,
        // such as "2s elapsed". Only their presence is checked, not their order or what else is
        // read.
        for (const QString& figure : {QStringLiteral("Scanning..."), QStringLiteral("20,000 items scanned"),
                                      QStringLiteral("2s elapsed"), QStringLiteral("12,500/s scan rate"),
                                      QStringLiteral("/data/photos")})
            QVERIFY2(texts.contains(figure), qPrintable(texts.join(u'|')));
    }

    void offersNoControl() {
        ScanProgressOverlay overlay;
        overlay.setProgress(progress(5, 2, 2));
        // QAbstractButton is the base of Qt's push, tool and check buttons, so the one search
        // covers all of these.
        QVERIFY(overlay.findChildren<QAbstractButton*>().isEmpty());
    }
};

QTEST_MAIN(tst_ScanProgressOverlay)
#include "tst_ScanProgressOverlay.moc"
