/*
 * Checks the icon table against the theme that is really installed: the symbols must have a name,
 * an icon and a pixmap, and no two may share an icon. The theme is installed once before the
 * tests, since the lookups by name depend on it.
 */
#include "style/Icons.h"
#include "style/Theme.h"

#include <QApplication>
#include <QTest>

using namespace orvane;

class tst_Icons : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Icons::installTheme(); }

    // One row per symbol, so a failure names the symbol and the others are still tried.
    void everySymbolExistsInTheInstalledTheme_data() {
        QTest::addColumn<QString>("symbol");
        for (const QString& symbol : Icons::symbolNames())
            QTest::newRow(qPrintable(symbol)) << symbol;
    }

    void everySymbolExistsInTheInstalledTheme() {
        QFETCH(QString, symbol);
        const QString name = Icons::themeName(symbol);
        QVERIFY(!name.isEmpty());
        QVERIFY2(QIcon::hasThemeIcon(name), qPrintable(name));
        QVERIFY(!Icons::tinted(symbol, 16, Theme::secondary()).isNull());
    }

    void eachSymbolHasItsOwnIcon() {
        QStringList themeNames;
        for (const QString& symbol : Icons::symbolNames())
            themeNames << Icons::themeName(symbol);
        // Two symbols with the same theme name would make this list shorter than symbolNames().
        themeNames.removeDuplicates();
        QCOMPARE(themeNames.size(), Icons::symbolNames().size());
    }

    void tintPaintsOnlyTheShape() {
        const QImage image = Icons::tinted(QStringLiteral("folder.fill"), 32, Theme::red()).toImage();
        int opaque = 0;
        int transparent = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Pixels with an alpha between 1 and 254, as on smoothed edges, are counted in
                // neither group and their colour is not checked.
                if (pixel.alpha() == 0) {
                    ++transparent;
                } else if (pixel.alpha() == 255) {
                    ++opaque;
                    QCOMPARE(pixel.rgb(), Theme::red().rgb());
                }
            }
        }
        // Both bounds are needed: an empty pixmap fails the first, a filled square the second.
        QVERIFY(opaque > 50);
        QVERIFY(transparent > 50);
    }

    void unknownSymbolHasNoName() { QVERIFY(Icons::themeName(QStringLiteral("no.such.symbol")).isEmpty()); }
};

QTEST_MAIN(tst_Icons)
#include "tst_Icons.moc"
