/*
 * Checks the text that DisplayName::of makes of a file name's raw bytes. The rows of shownForm pin
 * single cases: letters, spaces and slashes stay, while control characters, line separators and
 * directional formatting come out as their code point in angle brackets.
 * leavesNoFormattingCharacter then sends a whole range of characters through the same call and
 * asks Qt's character data about the result, so a character without a row of its own is covered
 * too.
 */
#include "model/DisplayName.h"

#include <QTest>

using namespace orvane;

class tst_DisplayName : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shownForm_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("report.pdf") << QStringLiteral("report.pdf");
        QTest::newRow("UTF-8 kept") << QByteArray("Übersicht – 2024.txt")
                                    << QStringLiteral("Übersicht – 2024.txt");
        QTest::newRow("right-to-left letters kept") << QByteArray("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.txt")
                                                    << QStringLiteral("\u05e9\u05dc\u05d5\u05dd.txt");
        QTest::newRow("newline") << QByteArray("new\nline.txt") << QStringLiteral("new<U+000A>line.txt");
        QTest::newRow("tab") << QByteArray("a\tb") << QStringLiteral("a<U+0009>b");
        QTest::newRow("escape") << QByteArray("\x1b[31mred") << QStringLiteral("<U+001B>[31mred");
        QTest::newRow("carriage return") << QByteArray("x\r") << QStringLiteral("x<U+000D>");
        QTest::newRow("unit separator") << QByteArray("\x1f") << QStringLiteral("<U+001F>");
        QTest::newRow("delete") << QByteArray("a\x7f") << QStringLiteral("a<U+007F>");
        QTest::newRow("space is no control") << QByteArray("a b") << QStringLiteral("a b");
        // Drawn raw, the override would turn the rest of the name round, and "evil", U+202E,
        // "gpj.exe" would look like "evilexe.jpg".
        QTest::newRow("right-to-left override")
            << QByteArray("evil\xe2\x80\xaegpj.exe") << QStringLiteral("evil<U+202E>gpj.exe");
        QTest::newRow("left-to-right embedding") << QByteArray("\xe2\x80\xaa") << QStringLiteral("<U+202A>");
        QTest::newRow("pop directional formatting")
            << QByteArray("\xe2\x80\xac") << QStringLiteral("<U+202C>");
        QTest::newRow("first strong isolate") << QByteArray("\xe2\x81\xa8") << QStringLiteral("<U+2068>");
        QTest::newRow("pop directional isolate") << QByteArray("\xe2\x81\xa9") << QStringLiteral("<U+2069>");
        QTest::newRow("right-to-left mark") << QByteArray("\xe2\x80\x8f") << QStringLiteral("<U+200F>");
        QTest::newRow("left-to-right mark") << QByteArray("\xe2\x80\x8e") << QStringLiteral("<U+200E>");
        QTest::newRow("Arabic letter mark") << QByteArray("\xd8\x9c") << QStringLiteral("<U+061C>");
        // The literal is split because "b" is a hex digit: written in one piece, the escape before
        // it would run on and take it in.
        QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8"
                                                      "b")
                                        << QStringLiteral("a<U+2028>b");
        QTest::newRow("next line (C1)") << QByteArray("a\xc2\x85"
                                                      "b")
                                        << QStringLiteral("a<U+0085>b");
        // The byte 0xff occurs nowhere in valid UTF-8. Decoding puts U+FFFD in its place, and that
        // character is shown as it is.
        QTest::newRow("invalid UTF-8 as decoded") << QByteArray("bad\xff") << QStringLiteral("bad\ufffd");
        QTest::newRow("a path") << QByteArray("/tmp/x\ny/z") << QStringLiteral("/tmp/x<U+000A>y/z");
    }

    void shownForm() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(DisplayName::of(bytes), shown);
    }

    // Nothing that is shown can reorder or break the text drawn around it.
    void leavesNoFormattingCharacter() {
        QByteArray every;
        // Starts after NUL and runs past the isolates, which end at U+2069. The range lies below
        // the surrogates, so one QChar is one character in the loop below.
        for (char32_t c = 1; c < 0x2100; ++c)
            every += QString::fromUcs4(&c, 1).toUtf8();
        const QString shown = DisplayName::of(every);
        for (const QChar c : shown) {
            QVERIFY2(c.category() != QChar::Other_Control, qPrintable(QString::number(c.unicode(), 16)));
            const QChar::Direction direction = c.direction();
            // Qt's enumeration has the directions of Arabic letters, nonspacing marks and boundary
            // neutrals between DirLRE and DirPDI, so the range check has to leave these three out
            // again.
            const bool embeds = direction >= QChar::DirLRE && direction <= QChar::DirPDI &&
                                direction != QChar::DirAL && direction != QChar::DirNSM &&
                                direction != QChar::DirBN;
            QVERIFY2(!embeds && direction != QChar::DirB && c.category() != QChar::Separator_Line,
                     qPrintable(QString::number(c.unicode(), 16)));
        }
    }
};

QTEST_GUILESS_MAIN(tst_DisplayName)
#include "tst_DisplayName.moc"
