/*
 * Tests how a label breaks text into a limited number of lines, shortens what is left over and
 * derives its height from the result. Most tests call the static wrap() directly; the last one
 * drives a label through resizing and a caption. Widths are measured from sample strings in the
 * same font that is passed to the label code, so the expected breaks don't hang on fixed pixel
 * numbers.
 */
#include "panels/ElidedTextLabel.h"
#include "style/Theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>

#include <cmath>

using namespace orvane;

namespace {

// A single character, not three dots, so it takes up one position in the index checks.
const QChar Ellipsis(0x2026);

QFont testFont() {
    return Theme::font(12);
}

qreal advance(const QString& text) {
    return QFontMetricsF(testFont()).horizontalAdvance(text);
}

} // namespace

class tst_ElidedTextLabel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wrapsAtWordsThenAnywhere_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<QStringList>("lines");
        // The 2 extra pixels keep rounding from forcing a break in text that just fits.
        QTest::newRow("fits") << "hello world" << advance("hello world") + 2 << QStringList{"hello world"};
        // The width holds "hello" but not both words, so the line breaks at the space, which ends
        // up in neither line.
        QTest::newRow("at the space")
            << "hello world" << advance("hello wor") << QStringList{"hello", "world"};
        // Without width, or without text, the result is an empty list and not one empty line.
        QTest::newRow("no room at all") << "hello" << 0.0 << QStringList{};
        QTest::newRow("empty") << "" << 100.0 << QStringList{};
    }

    void wrapsAtWordsThenAnywhere() {
        QFETCH(QString, text);
        QFETCH(qreal, width);
        QFETCH(QStringList, lines);
        QCOMPARE(ElidedTextLabel::wrap(text, testFont(), width, 3, Qt::ElideRight), lines);
    }

    void breaksAWordTooLongForALine_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("path") << "/a/rather/long/path/without/any/spaces/in/it";
        QTest::newRow("one long word") << QString(40, u'x');
    }

    void breaksAWordTooLongForALine() {
        QFETCH(QString, text);
        // A little over half the text's width forces a break but needs only two or three lines, so
        // the limit of 3 leaves nothing to elide.
        const qreal width = advance(text) / 2 + 4;
        const QStringList lines = ElidedTextLabel::wrap(text, testFont(), width, 3, Qt::ElideRight);
        QVERIFY(lines.size() >= 2);
        // Joining the lines must give back the text exactly: no character lost at a break, and no
        // hyphen or ellipsis added.
        QCOMPARE(lines.join(QString()), text);
        for (const QString& line : lines)
            QVERIFY(advance(line) <= width);
    }

    void elidesTheLastLineWhenTextIsLeft_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("end") << int(Qt::ElideRight);
        QTest::newRow("middle") << int(Qt::ElideMiddle);
    }

    void elidesTheLastLineWhenTextIsLeft() {
        QFETCH(int, mode);
        const QString text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
        // Each line holds about three of the twelve words, so two lines can't hold the text and
        // the second must be shortened.
        const qreal width = advance(QStringLiteral("one two three"));
        const QStringList lines = ElidedTextLabel::wrap(text, testFont(), width, 2, Qt::TextElideMode(mode));
        QCOMPARE(lines.size(), 2);
        QVERIFY(text.startsWith(lines[0]));
        QVERIFY(advance(lines[1]) <= width);
        const qsizetype ellipsis = lines[1].indexOf(Ellipsis);
        if (mode == Qt::ElideRight) {
            QCOMPARE(ellipsis, lines[1].size() - 1);
        } else {
            // In the middle mode text stands on both sides of the ellipsis, and what follows it is
            // the end of the whole text, not just of the part that would have fitted on the line.
            QVERIFY(ellipsis > 0 && ellipsis < lines[1].size() - 1);
            QVERIFY(text.endsWith(lines[1].mid(ellipsis + 1)));
        }
    }

    void heightFollowsTheLinesAtTheWidth() {
        ElidedTextLabel label(3, Qt::ElideRight);
        label.setFont(testFont());
        label.setText(QStringLiteral("hello world"));
        // The label is never shown; setting its width is enough to make it wrap again. The height
        // of 10 is too small for two lines and must not limit them.
        label.resize(int(advance(QStringLiteral("hello wor"))), 10);
        const QFontMetricsF metrics(testFont());
        QCOMPARE(label.shownLines().size(), 2);
        QCOMPARE(label.sizeHint().height(), int(std::ceil(2 * metrics.lineSpacing())));

        // int() cuts off the fraction of the width, so the 2 pixels make sure that both words fit
        // on one line again.
        label.resize(int(advance(QStringLiteral("hello world"))) + 2, 10);
        QCOMPARE(label.sizeHint().height(), int(std::ceil(metrics.lineSpacing())));

        label.setCaption(QStringLiteral("Path"));
        // The caption is kept in capitals, and it adds to the height of the single text line.
        QCOMPARE(label.caption(), QStringLiteral("PATH"));
        QVERIFY(label.sizeHint().height() > int(std::ceil(metrics.lineSpacing())));
    }
};

QTEST_MAIN(tst_ElidedTextLabel)
#include "tst_ElidedTextLabel.moc"
