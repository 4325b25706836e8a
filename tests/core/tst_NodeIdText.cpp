/*
 * Checks that NodeIdText writes a QUuid as upper-case hyphenated text and reads back that text in
 * either case, while near misses give std::nullopt.
 */
#include "model/NodeIdText.h"

#include <QTest>

using namespace orvane;

class tst_NodeIdText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesTheStandardFormInUpperCase() {
        const QUuid id = QUuid::fromString(QStringLiteral("0f3b2c1d-1234-4abc-8def-0123456789ab"));
        QCOMPARE(NodeIdText::write(id), QStringLiteral("0F3B2C1D-1234-4ABC-8DEF-0123456789AB"));
    }

    void readsBackWhatItWrites() {
        // The null QUuid is included because its text must read back as an optional holding a null
        // id, not as std::nullopt.
        for (const QUuid& id : {QUuid::createUuid(), QUuid::createUuid(), QUuid()}) {
            const QString text = NodeIdText::write(id);
            QCOMPARE(NodeIdText::read(text), std::optional(id));
            QCOMPARE(NodeIdText::read(text.toLower()), std::optional(id));
        }
    }

    void readsNothingElse_data() {
        QTest::addColumn<QString>("text");
        const QString text = NodeIdText::write(QUuid::createUuid());
        QTest::newRow("braces") << '{' + text + '}';
        QTest::newRow("without hyphens") << QString(text).remove(u'-');
        // Swaps the first hyphen, at index 8, with the digit before it: length and characters stay
        // the same, only the position is wrong.
        QTest::newRow("a hyphen moved") << text.left(7) + '-' + text[7] + text.mid(9);
        // Replaces the last of 36 characters, so the length still fits.
        QTest::newRow("a letter past F") << text.left(35) + 'G';
        QTest::newRow("a line break after it") << text + '\n';
        QTest::newRow("empty") << QString();
    }

    void readsNothingElse() {
        QFETCH(QString, text);
        QCOMPARE(NodeIdText::read(text), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(tst_NodeIdText)
#include "tst_NodeIdText.moc"
