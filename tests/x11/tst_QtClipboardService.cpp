#include "Process.h"
#include "system/linux/QtClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using orvane::QtClipboardService;

namespace {

// Reads the clipboard through xclip, another X client. The application owns the selection and must
// keep its event loop running to answer, as it does while the process runs.
QByteArray xclip(const QStringList& extraArguments = {}) {
    const orvane::test::ProcessResult read = orvane::test::runProcess(
        QStringLiteral("xclip"), QStringList{"-o", "-selection", "clipboard"} + extraArguments,
        {.timeoutMs = 60'000});
    return read.succeeded() ? read.output : "<xclip failed>";
}

} // namespace

class tst_QtClipboardService final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    void otherClientsReadThePath_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("/home/ann/report.txt");
        QTest::newRow("spaces and accents")
            << QStringLiteral("/media/ann/Backup Disk/R\u00e9sum\u00e9 #2.pdf");
        QTest::newRow("a name that was not UTF-8") << QFile::decodeName("/tmp/caf\xe9.txt");
    }
    void otherClientsReadThePath() {
        QFETCH(QString, text);
        QtClipboardService().copyText(text);
        QCOMPARE(xclip(), text.toUtf8());
    }

    // What was there before (here rich text and an application format) is gone, not merged.
    void replacesEverythingThatWasThere() {
        auto* previous = new QMimeData;
        previous->setHtml(QStringLiteral("<b>old</b>"));
        previous->setData(QStringLiteral("application/x-orvane-test"), "old");
        QGuiApplication::clipboard()->setMimeData(previous);
        QVERIFY(xclip({"-t", "TARGETS"}).contains("application/x-orvane-test"));

        QtClipboardService().copyText(QStringLiteral("/srv/new"));

        const QByteArray targets = xclip({"-t", "TARGETS"});
        QVERIFY2(!targets.contains("application/x-orvane-test"), targets.constData());
        QVERIFY2(!targets.contains("text/html"), targets.constData());
        QCOMPARE(xclip(), QByteArray("/srv/new"));
    }
};

QTEST_MAIN(tst_QtClipboardService)
#include "tst_QtClipboardService.moc"
