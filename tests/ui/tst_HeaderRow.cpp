/*
 * Checks the header row in two ways: the duration text as a plain function of seconds, and the
 * row's geometry and look once it is on screen. The widget tests reach the breadcrumb bar and the
 * label through findChild, the label by its object name "scanDuration". They show the row before
 * measuring, since child geometry and isVisible() mean something only then.
 */
#include "app/BreadcrumbBar.h"
#include "app/HeaderRow.h"
#include "style/Icons.h"
#include "style/Theme.h"

#include <QLabel>
#include <QTest>

using namespace orvane;

class tst_HeaderRow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Icons::installTheme(); }

    void durationText_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("12.34") << 12.34 << QStringLiteral("12.3s");
        // One decimal, rounded to nearest: 59.96 becomes 60.0 and is not carried over into
        // minutes.
        QTest::newRow("rounds up") << 59.96 << QStringLiteral("60.0s");
        // 0.05 is where the text would turn to 0.1, so 0.04 still gives 0.0.
        QTest::newRow("below a twentieth") << 0.04 << QStringLiteral("0.0s");
        QTest::newRow("minutes stay seconds") << 754.0 << QStringLiteral("754.0s");
    }

    void durationText() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(HeaderRow::durationText(seconds), text);
    }

    void withoutADurationOnlyTheBreadcrumbsShow() {
        HeaderRow row;
        row.resize(800, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY(row.findChild<BreadcrumbBar*>()->isVisible());
        // The label exists even without a duration; it is merely hidden, so findChild still
        // returns it.
        QVERIFY(!row.findChild<QLabel*>(QStringLiteral("scanDuration"))->isVisible());
    }

    void durationSitsAtTheRightEnd() {
        HeaderRow row;
        row.setDuration(12.34);
        row.resize(800, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const QLabel* duration = row.findChild<QLabel*>(QStringLiteral("scanDuration"));
        QVERIFY(duration->isVisible());
        QCOMPARE(duration->text(), QStringLiteral("12.3s"));
        QCOMPARE(duration->font().pixelSize(), 10);
        QCOMPARE(duration->font().weight(), QFont::Normal);
        QCOMPARE(duration->palette().color(QPalette::WindowText), Theme::tertiary());
        // Right padding of 16; the breadcrumb bar takes the rest of the row.
        QCOMPARE(duration->geometry().right() + 1, row.width() - 16);
        QVERIFY(row.findChild<BreadcrumbBar*>()->geometry().right() < duration->x());

        // Taking the duration away from a row already on screen must hide the label at once,
        // without another show.
        row.setDuration(std::nullopt);
        QVERIFY(!duration->isVisible());
    }

    void paddedSixteenByEight() {
        HeaderRow row;
        row.setDuration(3.0);
        // The height is asked for after setDuration, so that the hint is that of a row with its
        // label.
        row.resize(800, row.sizeHint().height());
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QCOMPARE(row.findChild<BreadcrumbBar*>()->x(), 16);
        const QRect duration = row.findChild<QLabel*>(QStringLiteral("scanDuration"))->geometry();
        QCOMPARE(duration.top(), 8);
        // QRect::bottom() is top + height - 1, hence the + 1 to get the edge below the last pixel.
        QCOMPARE(duration.bottom() + 1, row.height() - 8);
    }
};

QTEST_MAIN(tst_HeaderRow)
#include "tst_HeaderRow.moc"
