#include "scan/DirectoryWalk.h"

#include "ScopedMount.h"
#include "ScratchDir.h"

#include <QDir>
#include <QTest>

#include <unistd.h>

#include <cmath>
#include <optional>
#include <utility>

using namespace orvane;
using namespace orvane::test;

namespace {

QByteArray describe(const DirectoryWalk::Entry& entry, const QByteArray& path) {
    const DirectoryListing::Status& status = entry.status;
    return QByteArray::number(int(entry.kind)) + ' ' + path + " error=" + QByteArray::number(entry.error) +
           " inode=" + QByteArray::number(status.inode) + " size=" + QByteArray::number(status.size) +
           " modified=" +
           (std::isnan(status.modified) ? QByteArray("none") : QByteArray::number(status.modified));
}

// Every entry of a walk, one line each. With `handOver`, every folder the walk enters below its root
// is handed over and walked on its own, its lines in its place.
QByteArrayList walkLines(DirectoryWalk& walk, bool handOver) {
    QByteArrayList lines;
    bool isRoot = true;
    bool isHandedFolderLeft = false;
    while (const DirectoryWalk::Entry* entry = walk.next()) {
        const bool isTop = std::exchange(isRoot, false);
        // The handed folder's end, which its own walk told.
        if (std::exchange(isHandedFolderLeft, false))
            continue;
        if (handOver && !isTop && entry->kind == DirectoryWalk::Kind::DirectoryEntered) {
            DirectoryWalk::OpenFolder folder = walk.handOver();
            // A mount point of another file system has nothing to hand over.
            if (folder.fd >= 0) {
                DirectoryWalk handed(std::move(folder));
                lines += walkLines(handed, true);
                isHandedFolderLeft = true;
                continue;
            }
        }
        lines << describe(*entry, walk.path());
    }
    return lines;
}

} // namespace

class tst_DirectoryWalk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A folder handed over open is walked on its own as the walk that met it would have walked it: the
    // same entries and statuses, a bind mount of a folder above it passed over, another file system
    // mounted inside it shown as an empty folder, nothing left open.
    void handedOverFoldersWalkAsTheirBranch() {
        ScratchDir dir;
        QVERIFY(dir.makeFile("a/b/c/file", 10) && dir.makeFile("a/x", 3) && dir.makeDir("a/empty") &&
                dir.makeDir("a/b/c/loop") && dir.makeDir("a/b/mnt"));
        QCOMPARE(symlink("../..", dir.filePath("a/b/link").constData()), 0);
        const ScopedMount loop = ScopedMount::bind(dir.filePath("a"), dir.filePath("a/b/c/loop"));
        const ScopedMount other = ScopedMount::tmpfs(dir.filePath("a/b/mnt"), "size=1m");
        if (other.isMounted())
            QVERIFY(dir.makeFile("a/b/mnt/inside", 5));
        else
            qInfo("the mounts need root: only the plain tree is walked");
        const int openBefore = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size();

        DirectoryWalk plain(dir.path());
        const QByteArrayList expected = walkLines(plain, false);
        DirectoryWalk handing(dir.path());
        const QByteArrayList seen = walkLines(handing, true);

        QCOMPARE(seen, expected);
        QVERIFY(expected.size() > 10);
        QVERIFY(!expected.join('\n').contains("inside"));
        QCOMPARE(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size(), openBefore);
    }

    // A folder handed over and never walked is closed with it.
    void unwalkedFolderIsClosed() {
        ScratchDir dir;
        QVERIFY(dir.makeFile("a/file", 1));
        const int openBefore = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size();
        {
            DirectoryWalk walk(dir.path());
            std::optional<DirectoryWalk::OpenFolder> kept;
            while (const DirectoryWalk::Entry* entry = walk.next()) {
                if (entry->kind == DirectoryWalk::Kind::DirectoryEntered && entry->name == "a")
                    kept = walk.handOver();
            }
            QVERIFY(kept && kept->fd >= 0);
        }
        QCOMPARE(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size(), openBefore);
    }
};

QTEST_GUILESS_MAIN(tst_DirectoryWalk)
#include "tst_DirectoryWalk.moc"
