/*
 * Checks that a scan serialized to bytes comes back out of PrivilegedScanStream::walk as scan
 * events, and that a cancelled walk finishes its helper process. For the first check, a small tree
 * is written to a byte stream, possibly shortened at its end, and split between bytes handed over
 * as already received and bytes left for a fake launcher's process to deliver. The second check
 * uses a process that stays silent, so that cancellation is what ends the walk. Both gather the
 * outcome in a recorder, whose events and count of finishes are then compared.
 */
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanEvent.h"
#include "scan/ScanStreamReader.h"
#include "scan/ScanStreamWriter.h"
#include "state/PrivilegedScanStream.h"
#include "system/PrivilegedScanProcess.h"

#include "FakePrivilegedScanLauncher.h"
#include "TestTree.h"

#include <QLocale>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <variant>

using namespace orvane;

namespace {

// The events of one walk; cancelled once `cancelAfter` questions were answered no.
class Recorder final : public ScanContinuation {
public:
    explicit Recorder(int cancelAfter = -1) : m_cancelAfter(cancelAfter) {}
    // A negative limit short-circuits before the counter, so such a recorder never cancels. With a
    // limit of 3, questions one to three get no, and the fourth and later ones get yes. The
    // counter is mutable because this method is const.
    bool isCancelled() const override { return m_cancelAfter >= 0 && ++m_questions > m_cancelAfter; }
    void send(ScanEvent&& event) override { events.push_back(std::move(event)); }
    void finish() override { ++finishes; }

    template <typename Kind> int count() const {
        int found = 0;
        for (const ScanEvent& event : events)
            found += std::holds_alternative<Kind>(event.value) ? 1 : 0;
        return found;
    }

    std::vector<ScanEvent> events;
    int finishes = 0;

private:
    int m_cancelAfter;
    mutable std::atomic<int> m_questions = 0;
};

// The error is written before the completed tree, so it is the first event of a whole stream, and
// bytes missing from the end damage the tree's record first.
QByteArray streamOf(const TransferNode& root) {
    QByteArray stream;
    // The comma expression appends the bytes, then yields true whatever the append returned.
    ScanStreamWriter writer([&](QByteArrayView bytes) { return stream.append(bytes), true; });
    writer.writeHeader();
    writer.write(ScanEvent{ScanEvent::Error{"/t/locked", "Permission denied"}});
    writer.write(ScanEvent{ScanEvent::Completed{root.write("/t"), "/t", 0.25, 2, {}}});
    return stream;
}

// A helper that has started and writes nothing yet: its output is a pipe whose writing end this keeps.
class SilentProcess final : public PrivilegedScanProcess {
public:
    SilentProcess() {
        if (pipe2(m_pipe, O_CLOEXEC) != 0)
            m_pipe[0] = m_pipe[1] = -1;
    }
    // Both ends stay open until destruction, and a negative descriptor is skipped because pipe2
    // may have failed.
    ~SilentProcess() override {
        for (const int fd : m_pipe) {
            if (fd >= 0)
                close(fd);
        }
    }
    int output() const override { return m_pipe[0]; }
    Ending finish() override {
        isFinished = true;
        return {{}, 3};
    }
    bool isFinished = false;

private:
    // Index 0 is the reading end, 1 the writing end. While the latter is open and unused, a reader
    // sees neither data nor end of file.
    int m_pipe[2];
};

void walk(const std::shared_ptr<PrivilegedScanProcess>& process, const QByteArray& received,
          Recorder& recorder) {
    PrivilegedScanStream::walk(process, received)("/t", QLocale(QLocale::English), recorder);
}

} // namespace

class tst_PrivilegedScanStream : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void streamBecomesTheScansEvents_data();
    void streamBecomesTheScansEvents();
    void cancelLetsGoOfTheHelper();
};

void tst_PrivilegedScanStream::streamBecomesTheScansEvents_data() {
    QTest::addColumn<qsizetype>("readAhead"); // bytes read while waiting for the authentication
    QTest::addColumn<qsizetype>("cut");       // bytes the stream lacks at its end
    QTest::addColumn<bool>("hasTree");
    QTest::addColumn<QString>("lastError");
    QTest::newRow("whole") << qsizetype(19) << qsizetype(0) << true << "Permission denied";
    QTest::newRow("more read ahead") << qsizetype(40) << qsizetype(0) << true << "Permission denied";
    // Two missing bytes leave the last record incomplete, so no tree arrives and the truncation
    // message is the last error.
    QTest::newRow("broken off") << qsizetype(19) << qsizetype(2) << false
                                << ScanStreamReader::truncatedMessage();
}

void tst_PrivilegedScanStream::streamBecomesTheScansEvents() {
    QFETCH(qsizetype, readAhead);
    QFETCH(qsizetype, cut);
    QFETCH(bool, hasTree);
    QFETCH(QString, lastError);
    const TransferNode root = test::folderRecord("t", {test::fileRecord("a", 7), test::fileRecord("b", 3)});
    const QByteArray stream = streamOf(root).chopped(cut);
    test::FakePrivilegedScanLauncher launcher;
    // Together with the left() part passed to walk below, this covers the stream without gap or
    // overlap: for 40, bytes 0 to 39 count as received and the process delivers from byte 40 on.
    launcher.stream = stream.mid(readAhead);
    Recorder recorder;
    walk(std::shared_ptr(std::move(launcher.launch("/t").process)), stream.left(readAhead), recorder);

    QCOMPARE(recorder.finishes, 1);
    QCOMPARE(recorder.count<ScanEvent::Completed>(), hasTree ? 1 : 0);
    // Must precede the lookup below, where size() - 1 would wrap around on an empty list.
    QVERIFY(!recorder.events.empty());
    QCOMPARE(
        std::get<ScanEvent::Error>(recorder.events[hasTree ? 0 : recorder.events.size() - 1].value).message,
        lastError);
    if (hasTree) {
        const auto& completed = std::get<ScanEvent::Completed>(recorder.events.back().value);
        // The sum of the two files, 7 + 3.
        QCOMPARE(completed.root->size(), quint64(10));
        QCOMPARE(completed.rootPath, QByteArray("/t"));
        QCOMPARE(completed.duration, 0.25);
    }
}

void tst_PrivilegedScanStream::cancelLetsGoOfTheHelper() {
    const auto process = std::make_shared<SilentProcess>();
    QVERIFY(process->output() >= 0);
    Recorder recorder(3);
    walk(process, {}, recorder);
    QVERIFY(process->isFinished);
    QCOMPARE(recorder.count<ScanEvent::Cancelled>(), 1);
    // The cancellation is the sole event, with no error reported beside it.
    QCOMPARE(recorder.events.size(), std::size_t(1));
    QCOMPARE(recorder.finishes, 1);
}

QTEST_GUILESS_MAIN(tst_PrivilegedScanStream)
#include "tst_PrivilegedScanStream.moc"
