/*
 * Pins the text that ByteFormatter gives for a number of bytes, from zero to the largest 64-bit
 * value. A table of rows covers the borders between units and the rounding of the single decimal,
 * and a separate test covers the locale.
 */
#include "model/ByteFormatter.h"

#include <QTest>

using namespace orvane;

class tst_ByteFormatter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void format_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << quint64(0) << "0 B";
        QTest::newRow("one") << quint64(1) << "1 B";
        QTest::newRow("999") << quint64(999) << "999 B";
        QTest::newRow("1000") << quint64(1000) << "1.0 KB";
        QTest::newRow("1024") << quint64(1024) << "1.0 KB";
        QTest::newRow("1050") << quint64(1050) << "1.1 KB";
        // Exact binary ties round to the even digit, as printf's "%.1f" does.
        QTest::newRow("1250 tie rounds down to even") << quint64(1250) << "1.2 KB";
        // 1.35 is no tie in binary (it lies a little above): it rounds up, as with "%.1f".
        QTest::newRow("1350 lies above the tie") << quint64(1350) << "1.4 KB";
        QTest::newRow("3250000 tie") << quint64(3250000) << "3.2 MB";
        QTest::newRow("2250000000000 tie") << quint64(2250000000000) << "2.2 TB";
        QTest::newRow("4096") << quint64(4096) << "4.1 KB";
        QTest::newRow("999949") << quint64(999949) << "999.9 KB";
        // The unit is chosen before rounding: 999950 is below a million, so it is divided by 1000,
        // and 999.95 then rounds up to 1000.0.
        QTest::newRow("999950 stays in KB") << quint64(999950) << "1000.0 KB";
        QTest::newRow("1e6") << quint64(1000000) << "1.0 MB";
        QTest::newRow("1234567") << quint64(1234567) << "1.2 MB";
        QTest::newRow("123456789012") << quint64(123456789012) << "123.5 GB";
        QTest::newRow("1e15") << quint64(1000000000000000) << "1.0 PB";
        QTest::newRow("1e18 never beyond PB") << quint64(1000000000000000000) << "1000.0 PB";
        // PB is the last unit, so the number in front simply grows: about 1.84467e19 bytes divided
        // by 1e15.
        QTest::newRow("largest") << std::numeric_limits<quint64>::max() << "18446.7 PB";
    }

    void format() {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(ByteFormatter::format(bytes), text);
    }

    // German writes a decimal comma, so a formatter that followed the default locale would give
    // "1,2 MB".
    void ignoresTheLocale() {
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(ByteFormatter::format(1234567), QStringLiteral("1.2 MB"));
        QLocale::setDefault(QLocale::system());
    }
};

QTEST_GUILESS_MAIN(tst_ByteFormatter)
#include "tst_ByteFormatter.moc"
