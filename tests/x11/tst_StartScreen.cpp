#include "FakeFolderChooser.h"
#include "X11Session.h"
#include "app/OrvaneApp.h"
#include "panels/VolumeCard.h"
#include "style/Icons.h"
#include "style/Theme.h"
#include "system/linux/LinuxSystemServices.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QTest>

// The real executable's start screen under the test's X server, with this machine's volumes, against
// the same screen built in this process.

using namespace orvane;
using namespace orvane::test;

class tst_StartScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // As main() sets the application up.
    void initTestCase() {
        Theme::applyDarkAppearance(*qApp);
        Icons::installTheme();
    }

    void showsTheVolumesOverTheMovingTiles() {
        // Away from the window, so that no card shows a hover.
        QVERIFY(x11::movePointer(QPoint(1590, 1190)));
        x11::LaunchedApp orvane(QStringLiteral(ORVANE_EXECUTABLE), {});
        QByteArray window;
        QVERIFY2(orvane.waitUntil([&] { return !(window = x11::windows().value(0)).isEmpty(); }, 30),
                 qPrintable(orvane.report()));
        QImage first;
        QVERIFY2(orvane.waitUntil([&] { return !(first = x11::capture(window)).isNull(); }, 30),
                 qPrintable(orvane.report()));

        // The same screen, built here from this machine's volumes and drawn off the screen at the size
        // of the real window.
        LinuxSystemServices platform;
        FakeFolderChooser chooser;
        OrvaneApp app(platform.services(), chooser);
        app.window().resize(first.size());
        app.window().move(-2 * first.width(), -2 * first.height());
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.window()));
        // The cards come as the mounts answer.
        const qsizetype volumes = LinuxVolumeDetector().detectVolumes().size();
        QTRY_COMPARE(app.window().findChildren<VolumeCard*>().size(), volumes);
        const QList<VolumeCard*> cards = app.window().findChildren<VolumeCard*>();
        const QImage expected = app.window().grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(expected.size(), first.size());

        // The top third, where the background's mask lets no tile through, shows the cards of the first
        // row pixel for pixel as this build draws them.
        const int stillRows = first.height() / 3;
        const QRect top(0, 0, first.width(), stillRows);
        const QRect bottom(0, first.height() / 2, first.width(), first.height() - first.height() / 2);
        QVERIFY2(cards.isEmpty() ||
                     cards.first()->mapTo(&app.window(), cards.first()->rect().bottomLeft()).y() < stillRows,
                 "the first row of cards lies below the rows compared");
        // The used and free figures are read by each process on its own, and the tests that run
        // beside this one write to the same disk between the two reads: the cards' usage rows are
        // left out of the comparison.
        QList<QRect> usageRows;
        for (const VolumeCard* card : cards) {
            const QRect bar = VolumeCard::barRect(card->rect()).toAlignedRect();
            const QRect row(bar.left(), bar.top(), bar.width(),
                            card->height() - VolumeCard::Padding - bar.top());
            usageRows.append(row.translated(card->mapTo(&app.window(), QPoint(0, 0))));
        }
        const auto withoutUsage = [&](QImage image) {
            QPainter painter(&image);
            for (const QRect& row : usageRows)
                painter.fillRect(row, Qt::black);
            return image;
        };
        const QImage expectedStill = withoutUsage(expected);
        QImage shown;
        QVERIFY2(orvane.waitUntil(
                     [&] {
                         shown = x11::capture(window).convertToFormat(QImage::Format_RGB32);
                         return x11::differingPixels(withoutUsage(shown), top, expectedStill) == 0;
                     },
                     10),
                 qPrintable(QStringLiteral("%1 pixels of the top third differ")
                                .arg(x11::differingPixels(withoutUsage(shown), top, expectedStill))));

        // The tiles move below, while the top third stands still.
        QImage later;
        QVERIFY(orvane.waitUntil(
            [&] {
                later = x11::capture(window).convertToFormat(QImage::Format_RGB32);
                return x11::differingPixels(later, bottom, shown) > 0;
            },
            5));
        QCOMPARE(x11::differingPixels(later, top, shown), qsizetype(0));
        QVERIFY(x11::keep(later, QStringLiteral(ORVANE_ARTIFACT_DIR), QStringLiteral("start-screen.png")));
        QVERIFY(orvane.isRunning());
    }
};

QTEST_MAIN(tst_StartScreen)
#include "tst_StartScreen.moc"
