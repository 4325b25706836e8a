#include "Fixtures.h"
#include "GioHome.h"
#include "LoopMount.h"
#include "Process.h"
#include "RawEntries.h"
#include "ScopedMount.h"
#include "ScratchDir.h"
#include "TestTree.h"
#include "TrashCli.h"
#include "Unprivileged.h"
#include "model/FileNode.h"
#include "scan/ScanCoordinator.h"
#include "scan/ScanEvent.h"
#include "scan/ScanStreamReader.h"
#include "state/AppState.h"
#include "system/linux/GioTrashService.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

using namespace orvane;
using namespace orvane::test;

namespace {

constexpr int ScanTimeoutMs = 120'000;
// Stands for the node of a folder's other files in a list of paths to collect.
const QByteArray OtherFiles = "<other files>";

bool makeFolder(const QByteArray& path, mode_t mode = 0755) {
    return mkdir(path.constData(), mode) == 0 && chmod(path.constData(), mode) == 0;
}

bool isUtf8(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// Puts back, the way the freedesktop.org trash specification describes, the item of the home trash trashed
// from `original`: for names that trash-cli can only show as text.
bool restoreFromHomeTrash(const QByteArray& dataHome, const QByteArray& original) {
    const QByteArray info = TrashCli::homeTrashRecord(dataHome, original);
    if (info.isEmpty())
        return false;
    const QByteArray trashed = dataHome + "/Trash/files/" + info.chopped(qstrlen(".trashinfo"));
    return std::rename(trashed.constData(), original.constData()) == 0 &&
           unlink((dataHome + "/Trash/info/" + info).constData()) == 0;
}

// Where a collected item lies on disk: the node of a folder's other files carries the path
// "<folder>/__consolidated__".
QByteArray diskPath(const QByteArray& root, QByteArray relative) {
    return root + '/' + relative.replace(OtherFiles, "__consolidated__");
}

// What became of one collected item.
enum class Fate {
    Trashed,    // in the trash under its own name
    Kept,       // where it was, unchanged
    WithFolder, // in the trash inside a folder collected before it
    Vanished,   // gone before the deletion began; nothing to move
};

bool movesEnded(AppState& state) {
    return !state.isTrashing() || QSignalSpy(&state, &AppState::isTrashingChanged).wait(ScanTimeoutMs);
}

// Moves the collected items as the unprivileged user: what stays collected, each item's path and
// reason on two lines. Without a tree on screen there is no rescan: the child starts only the mover's
// thread.
std::optional<QByteArray> deleteAsTheUser(AppState& state) {
    return Unprivileged::run([&] {
        state.deleteCollectorItems();
        if (!movesEnded(state))
            return QByteArray("the moves did not end");
        QByteArray lines;
        for (const CollectorItem& item : state.collectorItems())
            lines += item.path + '\n' + item.trashError.value_or("<none>").toUtf8() + '\n';
        return lines;
    });
}

// The tree of `root` as a scan builds it, or null.
FileNodePtr scanned(const QByteArray& root) {
    ScanCoordinator coordinator;
    coordinator.scan(root);
    if (!QTest::qWaitFor([&] { return !coordinator.isScanning(); }, ScanTimeoutMs))
        return {};
    return coordinator.scanResult();
}

// How a collected item stops being what the scan saw before "Move to Trash".
enum class Swap {
    ParentIsLink, // the folder above it is replaced by a link to a decoy folder of the same layout
    ParentMoved,  // the folder above it moves, and a link to its new place takes its name
    ItemReplaced, // another file takes its name
};

// The tree of `root` as the window reads it from the scan helper's stream, or null.
FileNodePtr scannedByTheHelper(const QByteArray& root) {
    const ProcessResult helper = runProcess(QStringLiteral(ORVANE_SCAN_HELPER), {QFile::decodeName(root)},
                                            {.timeoutMs = ScanTimeoutMs});
    std::optional<ScanEvent::Completed> completed;
    ScanStreamReader reader(QLocale(), [&](ScanEvent&& event) {
        if (auto* tree = std::get_if<ScanEvent::Completed>(&event.value))
            completed = std::move(*tree);
    });
    if (!helper.succeeded() || !reader.feed(helper.output) || !reader.end() || !completed)
        return {};
    return ScanCoordinator::buildTree(std::move(completed->root), std::move(completed->notes));
}

FileNodePtr nodeAt(const FileNodePtr& root, const QByteArray& relative) {
    FileNode* node = root.get();
    for (const QByteArray& name : relative.split('/')) {
        if (!node)
            break;
        FileNode* found = nullptr;
        for (FileNode* child : node->children()) {
            if (name == OtherFiles ? child->isConsolidated() : child->nameView() == name)
                found = child;
        }
        node = found;
    }
    return node ? node->shared() : FileNodePtr();
}

} // namespace

Q_DECLARE_METATYPE(Fate)
Q_DECLARE_METATYPE(Swap)

// Moves collected items to the real trash (GIO, in a fake home) and checks that each one ended either
// in the trash, from where it comes back byte for byte, or untouched where it was, and that nothing
// else moved.
class tst_TrashSafety final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // GIO reads HOME and XDG_DATA_HOME once per process: one fake home for the whole test, on disk.
    void initTestCase() {
        QVERIFY2(m_home.isValid(),
                 "no disk-backed folder for the fake home (the build tree and /var/tmp are on tmpfs)");
    }

    // Each row starts with an empty trash, whatever an earlier one left behind.
    void init() { QVERIFY(ScratchDir::removeTree(m_home.dataHome() + "/Trash")); }

    void deleteCollectorItems_data() {
        QTest::addColumn<QByteArray>("scanRoot");
        QTest::addColumn<QByteArrayList>("collected");
        QTest::addColumn<QByteArray>("vanishing");
        QTest::addColumn<QList<Fate>>("fates");
        const QByteArray latin1 = "caf\xe9 \xff.txt";
        QTest::newRow("folder of many files")
            << QByteArray() << QByteArrayList{"photos"} << QByteArray() << QList<Fate>{Fate::Trashed};
        QTest::newRow("name that is not UTF-8")
            << QByteArray() << QByteArrayList{latin1} << QByteArray() << QList<Fate>{Fate::Trashed};
        QTest::newRow("link to a folder")
            << QByteArray() << QByteArrayList{"shortcut"} << QByteArray() << QList<Fate>{Fate::Trashed};
        QTest::newRow("items on another file system")
            << QByteArray("volume") << QByteArrayList{"on volume.txt", "shelf"} << QByteArray()
            << QList<Fate>{Fate::Trashed, Fate::Trashed};
        QTest::newRow("item on a file system without a trash")
            << QByteArray("memory") << QByteArrayList{"volatile.txt"} << QByteArray()
            << QList<Fate>{Fate::Kept};
        QTest::newRow("item that no longer exists")
            << QByteArray() << QByteArrayList{"gone.txt", "keep.txt"} << QByteArray("gone.txt")
            << QList<Fate>{Fate::Vanished, Fate::Trashed};
        // Its path names a real file here: the one thing that must not go.
        QTest::newRow("node of a folder's other files")
            << QByteArray() << QByteArrayList{"many/" + OtherFiles} << QByteArray()
            << QList<Fate>{Fate::Kept};
        QTest::newRow("real file named like the other files")
            << QByteArray() << QByteArrayList{"odd/__consolidated__"} << QByteArray()
            << QList<Fate>{Fate::Trashed};
        QTest::newRow("folder, then a file inside it")
            << QByteArray() << QByteArrayList{"docs", "docs/inner.txt"} << QByteArray()
            << QList<Fate>{Fate::Trashed, Fate::WithFolder};
        QTest::newRow("file inside a folder, then the folder")
            << QByteArray() << QByteArrayList{"docs/inner.txt", "docs"} << QByteArray()
            << QList<Fate>{Fate::Trashed, Fate::Trashed};
    }
    void deleteCollectorItems() {
        QFETCH(QByteArray, scanRoot);
        QFETCH(QByteArrayList, collected);
        QFETCH(QByteArray, vanishing);
        QFETCH(QList<Fate>, fates);
        const QByteArray disk = m_home.folder().filePath(QByteArray(QTest::currentDataTag()).toHex());
        const auto cleanup = qScopeGuard([&] { ScratchDir::removeTree(disk); });
        QVERIFY(makeFolder(disk));
        QVERIFY(makeFixture(disk));
        QVERIFY(makeFolder(disk + "/volume") && makeFolder(disk + "/memory"));
        std::unique_ptr<LoopMount> volume;
        std::optional<ScopedMount> memory;
        if (scanRoot == "volume") {
            volume = std::make_unique<LoopMount>(m_home.folder().filePath(QTest::currentDataTag()) + ".img",
                                                 disk + "/volume");
            if (!volume->isMounted())
                QSKIP("cannot loop-mount an ext4 image here (needs root and a loop device)");
            QVERIFY(Fixtures::writeFile(disk + "/volume/on volume.txt", "elsewhere\n"));
            QVERIFY(makeFolder(disk + "/volume/shelf") &&
                    Fixtures::writeFile(disk + "/volume/shelf/book", "pages"));
        }
        if (scanRoot == "memory") {
            memory.emplace(ScopedMount::tmpfs(disk + "/memory"));
            if (!memory->isMounted())
                QSKIP("cannot mount a tmpfs here (needs root)");
            QVERIFY(Fixtures::writeFile(disk + "/memory/volatile.txt", "volatile"));
        }
        const QByteArray root = scanRoot.isEmpty() ? disk : disk + '/' + scanRoot;

        GioTrashService trash;
        AppState state(trash);
        connect(&state.coordinator(), &ScanCoordinator::scanResultChanged, &state, &AppState::onScanComplete);
        const auto scanEnded = [&] {
            return QTest::qWaitFor([&] { return !state.coordinator().isScanning(); }, ScanTimeoutMs);
        };
        state.scan(root);
        QVERIFY(scanEnded());
        QVERIFY(state.currentRoot());
        for (const QByteArray& relative : collected) {
            const FileNodePtr node = nodeAt(state.currentRoot(), relative);
            QVERIFY2(node, relative.constData());
            state.addToCollector(node);
        }
        QCOMPARE(state.collectorItems().size(), collected.size());
        if (!vanishing.isEmpty())
            QVERIFY(ScratchDir::removeTree(root + '/' + vanishing));

        const QByteArray before = Fixtures::snapshot(root);
        QByteArrayList itemsBefore;
        for (const QByteArray& relative : collected)
            itemsBefore << Fixtures::snapshot(diskPath(root, relative));
        state.deleteCollectorItems();
        QVERIFY(movesEnded(state));
        // What could not be moved stays collected, with the trash's reason; the rest leaves.
        QByteArrayList kept;
        for (const CollectorItem& item : state.collectorItems()) {
            QVERIFY2(!item.trashError.value_or(QString()).isEmpty(), item.path.constData());
            kept << item.path;
        }
        QByteArrayList expectedKept;
        for (qsizetype i = 0; i < collected.size(); ++i) {
            if (fates[i] == Fate::Kept || fates[i] == Fate::Vanished)
                expectedKept << diskPath(root, collected[i]);
        }
        QCOMPARE(kept, expectedKept);
        // A rescan follows exactly when something moved.
        QCOMPARE(state.coordinator().isScanning(), fates.contains(Fate::Trashed));
        QVERIFY(scanEnded());

        for (qsizetype i = 0; i < collected.size(); ++i) {
            const QByteArray path = diskPath(root, collected[i]);
            const bool isListed = isUtf8(path)
                                      ? TrashCli::isListed(path)
                                      : !TrashCli::homeTrashRecord(m_home.dataHome(), path).isEmpty();
            switch (fates[i]) {
            case Fate::Trashed:
                QVERIFY2(isListed, path.constData());
                QCOMPARE(Fixtures::snapshot(path), QByteArray("missing"));
                break;
            case Fate::Kept:
                QVERIFY(!isListed);
                QCOMPARE(Fixtures::snapshot(path), itemsBefore[i]);
                break;
            case Fate::WithFolder:
            case Fate::Vanished:
                QVERIFY(!isListed);
                QCOMPARE(Fixtures::snapshot(path), QByteArray("missing"));
                break;
            }
        }
        // A link moved as the link: what it pointed to is where it was.
        QCOMPARE(Fixtures::snapshot(disk + "/target"),
                 QByteArray("folder 755 {inside.txt: file 644 kept; }"));

        // Everything trashed comes back, the last first, and the tree is as it was, byte for byte.
        for (qsizetype i = collected.size() - 1; i >= 0; --i) {
            if (fates[i] != Fate::Trashed)
                continue;
            const QByteArray path = root + '/' + collected[i];
            QVERIFY2(isUtf8(path) ? TrashCli::restore(path) : restoreFromHomeTrash(m_home.dataHome(), path),
                     path.constData());
        }
        QCOMPARE(listing(m_home.dataHome() + "/Trash/files"), QList<QByteArray>());
        if (volume) {
            const QByteArray volumeTrash = root + "/.Trash-" + QByteArray::number(getuid());
            QCOMPARE(listing(volumeTrash + "/files"), QList<QByteArray>());
            QVERIFY(ScratchDir::removeTree(volumeTrash));
        }
        QCOMPARE(Fixtures::snapshot(root), before);
    }

    // An item that is no longer what the scan saw stays collected, with a reason that says so, and
    // nothing moves: not the decoy behind a link put in place of a folder above it, not the file that
    // took its name, not the item itself. As root, who may move anything, and as an ordinary user.
    void changedItemIsNotMoved_data() {
        QTest::addColumn<Swap>("swap");
        QTest::addColumn<bool>("isUnprivileged");
        QTest::newRow("folder above became a link, as root") << Swap::ParentIsLink << false;
        QTest::newRow("item replaced, as root") << Swap::ItemReplaced << false;
        // The item itself behind the link: reached only by following it.
        QTest::newRow("folder above moved, a link in its place, as root") << Swap::ParentMoved << false;
        QTest::newRow("folder above became a link, as a user") << Swap::ParentIsLink << true;
        QTest::newRow("item replaced, as a user") << Swap::ItemReplaced << true;
    }
    void changedItemIsNotMoved() {
        QFETCH(Swap, swap);
        QFETCH(bool, isUnprivileged);
        const QByteArray place = m_home.folder().filePath(QByteArray(QTest::currentDataTag()).toHex());
        const QByteArray root = place + "/scanned";
        const QByteArray decoy = place + "/decoy";
        QVERIFY(makeFolder(place) && makeFolder(root) && makeFolder(root + "/shared") && makeFolder(decoy));
        QVERIFY(Fixtures::writeFile(root + "/shared/item.txt", "collected"));
        QVERIFY(Fixtures::writeFile(decoy + "/item.txt", "decoy"));
        if (isUnprivileged) {
            QVERIFY(handOverTheTrash());
            // The user could move every one of these, so only the check can keep them.
            for (const QByteArray& owned :
                 {place, root, root + "/shared", root + "/shared/item.txt", decoy, decoy + "/item.txt"})
                QVERIFY2(Unprivileged::handOver(owned), owned.constData());
        }
        GioTrashService trash;
        AppState state(trash);
        const FileNodePtr tree = scanned(root);
        QVERIFY(tree);
        state.addToCollector(nodeAt(tree, "shared/item.txt"));
        QCOMPARE(state.collectorItems().size(), 1);

        if (swap == Swap::ParentIsLink || swap == Swap::ParentMoved) {
            QCOMPARE(std::rename((root + "/shared").constData(), (root + "/moved").constData()), 0);
            QCOMPARE(symlink(swap == Swap::ParentIsLink ? decoy.constData() : "moved",
                             (root + "/shared").constData()),
                     0);
        } else {
            QVERIFY(Fixtures::writeFile(root + "/shared/new.txt", "newcomer"));
            QCOMPARE(
                std::rename((root + "/shared/new.txt").constData(), (root + "/shared/item.txt").constData()),
                0);
        }
        const QByteArray before = Fixtures::snapshot(place);
        const auto deleteAsTheUser = [&] {
            state.deleteCollectorItems();
            if (!movesEnded(state) || state.collectorItems().size() != 1)
                return QByteArray("the item left the collector");
            return state.collectorItems()[0].trashError.value_or("<none>").toUtf8();
        };
        const std::optional<QByteArray> reason =
            isUnprivileged ? Unprivileged::run(deleteAsTheUser) : std::optional(deleteAsTheUser());
        QCOMPARE(reason, std::optional(QByteArray("No longer what was collected")));
        QCOMPARE(Fixtures::snapshot(place), before);
        QCOMPARE(listing(m_home.dataHome() + "/Trash/files"), QList<QByteArray>());
        QCOMPARE(listing(m_home.dataHome() + "/Trash/info"), QList<QByteArray>());
        QVERIFY(!state.coordinator().isScanning());
    }

    // On a full volume whose trash folders exist, the record of a move cannot be written: the item
    // stays where it was and in the collector, and the trash holds no record without its item, empty
    // or not.
    void fullVolumeKeepsTheItem() {
        const QByteArray place = m_home.folder().filePath("full");
        QVERIFY(makeFolder(place) && makeFolder(place + "/mnt"));
        const QByteArray volume = place + "/mnt";
        const LoopMount mount(place + "/disk.img", volume);
        if (!mount.isMounted())
            QSKIP("cannot loop-mount an ext4 image here (needs root and a loop device)");
        const QByteArray volumeTrash = volume + "/.Trash-" + QByteArray::number(getuid());
        QVERIFY(makeFolder(volumeTrash, 0700) && makeFolder(volumeTrash + "/files", 0700) &&
                makeFolder(volumeTrash + "/info", 0700));
        QVERIFY(Fixtures::writeFile(volume + "/item.txt", "keep me"));
        GioTrashService trash;
        AppState state(trash);
        const FileNodePtr tree = scanned(volume);
        QVERIFY(tree);
        state.addToCollector(nodeAt(tree, "item.txt"));
        // Root may write into the blocks kept for root too: the filler takes those as well, the last
        // bytes of its last block, and what the file system gives back once the filler is on the disk.
        const int filler = open((volume + "/filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(filler >= 0);
        const QByteArray block(4096, 'f');
        for (bool isGrowing = true; isGrowing;) {
            isGrowing = false;
            for (const std::size_t step : {std::size_t(4096), std::size_t(1)}) {
                while (write(filler, block.constData(), step) > 0)
                    isGrowing = true;
            }
            fsync(filler);
        }
        close(filler);
        // Full for files: what ext4 still counts free is kept for its own bookkeeping.
        const int probe = open((volume + "/probe").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(probe >= 0);
        const bool isFull = write(probe, "p", 1) < 0 && errno == ENOSPC && fsync(probe) == 0;
        close(probe);
        QVERIFY(isFull);
        QCOMPARE(unlink((volume + "/probe").constData()), 0);

        state.deleteCollectorItems();
        QVERIFY(movesEnded(state));
        QCOMPARE(state.collectorItems().size(), 1);
        const QString reason = state.collectorItems()[0].trashError.value_or(QString());
        QVERIFY2(reason.startsWith(QStringLiteral("The trash could not record it")), qPrintable(reason));
        QCOMPARE(Fixtures::readFile(volume + "/item.txt").value_or("<unreadable>"), QByteArray("keep me"));
        QCOMPARE(listing(volumeTrash + "/files"), QList<QByteArray>());
        QCOMPARE(listing(volumeTrash + "/info"), QList<QByteArray>());
        QVERIFY(!state.coordinator().isScanning());
    }

    // The administrator's scan hands the window a tree read from the helper's stream: an item the user
    // owns, collected from it, moves to the trash as one of the window's own scan would, and one
    // replaced since the scan stays with the reason. The helper runs as this test does (root in CI,
    // as under pkexec), the moves as the user.
    void itemOfTheHelpersTreeMoves() {
        const QByteArray root = m_home.folder().filePath("administrator");
        QVERIFY(makeFolder(root));
        QVERIFY(Fixtures::writeFile(root + "/moved.txt", "moved"));
        QVERIFY(Fixtures::writeFile(root + "/replaced.txt", "collected"));
        QVERIFY(handOverTheTrash());
        for (const QByteArray& owned : {root, root + "/moved.txt", root + "/replaced.txt"})
            QVERIFY2(Unprivileged::handOver(owned), owned.constData());

        GioTrashService trash;
        AppState state(trash);
        const FileNodePtr tree = scannedByTheHelper(root);
        QVERIFY(tree);
        state.addToCollector(nodeAt(tree, "moved.txt"));
        state.addToCollector(nodeAt(tree, "replaced.txt"));
        QCOMPARE(state.collectorItems().size(), 2);
        QVERIFY(Fixtures::writeFile(root + "/newcomer.txt", "newcomer"));
        QCOMPARE(std::rename((root + "/newcomer.txt").constData(), (root + "/replaced.txt").constData()), 0);

        QCOMPARE(deleteAsTheUser(state),
                 std::optional(root + "/replaced.txt\nNo longer what was collected\n"));
        QCOMPARE(Fixtures::snapshot(root + "/moved.txt"), QByteArray("missing"));
        QVERIFY(TrashCli::isListed(root + "/moved.txt"));
        QCOMPARE(Fixtures::readFile(root + "/replaced.txt").value_or("<unreadable>"), QByteArray("newcomer"));
    }

    // As an ordinary user, an item in a folder that user may not change cannot be moved: it stays
    // collected with GIO's reason, while the item beside it goes. Runs last: it hands the trash over.
    void refusedItemStaysWithTheReason() {
        const QByteArray disk = m_home.folder().filePath("unprivileged");
        QVERIFY(makeFolder(disk) && makeFolder(disk + "/locked") && makeFolder(disk + "/open"));
        QVERIFY(Fixtures::writeFile(disk + "/locked/kept.txt", "kept"));
        QVERIFY(Fixtures::writeFile(disk + "/open/gone.txt", "gone"));
        // The user may reach the fake home and owns its trash and the open folder; the locked folder
        // is closed to writing, its owner included.
        QVERIFY(handOverTheTrash());
        for (const QByteArray& owned : {disk + "/open", disk + "/open/gone.txt"})
            QVERIFY2(Unprivileged::handOver(owned), owned.constData());
        QCOMPARE(chmod((disk + "/locked").constData(), 0555), 0);
        const auto unlock = qScopeGuard([&] { chmod((disk + "/locked").constData(), 0755); });

        GioTrashService trash;
        AppState state(trash);
        const FileNodePtr tree = scanned(disk);
        QVERIFY(tree);
        state.addToCollector(nodeAt(tree, "locked/kept.txt"));
        state.addToCollector(nodeAt(tree, "open/gone.txt"));
        QCOMPARE(state.collectorItems().size(), 2);

        const std::optional<QByteArray> outcome = deleteAsTheUser(state);
        QVERIFY(outcome);
        const QList<QByteArray> lines = outcome->split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], disk + "/locked/kept.txt");
        QVERIFY2(lines[1].contains(std::strerror(EACCES)), lines[1].constData());
        QCOMPARE(Fixtures::readFile(disk + "/locked/kept.txt").value_or("<unreadable>"), QByteArray("kept"));
        QCOMPARE(Fixtures::snapshot(disk + "/open/gone.txt"), QByteArray("missing"));
        QVERIFY(TrashCli::isListed(disk + "/open/gone.txt"));
    }

private:
    // Lets the unprivileged user reach the fake home and use its trash, for the rest of the test.
    bool handOverTheTrash() const {
        const QByteArray trash = m_home.dataHome() + "/Trash";
        if (!QDir().mkpath(QFile::decodeName(trash + "/files")) ||
            !QDir().mkpath(QFile::decodeName(trash + "/info")) ||
            chmod(m_home.folder().path().constData(), 0755) != 0)
            return false;
        const QByteArrayList owned{m_home.folder().filePath(".local"), m_home.dataHome(), trash,
                                   trash + "/files", trash + "/info"};
        return std::all_of(owned.cbegin(), owned.cend(),
                           [](const QByteArray& path) { return Unprivileged::handOver(path); });
    }

    // A tree with a bit of everything: many files with contents, modes and links in a folder, a name
    // that is not UTF-8, a link to a folder, a folder with more than 50 files (so with an "other
    // files" node) beside a real file that bears that node's path.
    static bool makeFixture(const QByteArray& disk) {
        const QByteArray photos = disk + "/photos";
        return makeFolder(photos) &&
               Fixtures::makeFiles(
                   photos, 1000, [](qint64 i) { return i % 13; }, "p") &&
               Fixtures::writeFile(photos + "/label.txt", QByteArray("holiday\n\0\xff", 10)) &&
               makeFolder(photos + "/private", 0700) &&
               Fixtures::writeFile(photos + "/private/raw.bin", QByteArray(3000, 'r')) &&
               symlink("p1", (photos + "/latest").constData()) == 0 &&
               Fixtures::writeFile(disk + "/caf\xe9 \xff.txt", QByteArray("latin-1\0\xff", 9)) &&
               makeFolder(disk + "/target") && Fixtures::writeFile(disk + "/target/inside.txt", "kept") &&
               symlink("target", (disk + "/shortcut").constData()) == 0 && makeFolder(disk + "/many") &&
               Fixtures::makeFiles(
                   disk + "/many", 60, [](qint64) { return 1; }, "m") &&
               Fixtures::writeFile(disk + "/many/__consolidated__", "a real file") &&
               makeFolder(disk + "/odd") &&
               Fixtures::writeFile(disk + "/odd/__consolidated__", "another real file") &&
               makeFolder(disk + "/docs") && Fixtures::writeFile(disk + "/docs/inner.txt", "inner") &&
               Fixtures::writeFile(disk + "/docs/other.txt", "other") &&
               Fixtures::writeFile(disk + "/gone.txt", "gone") &&
               Fixtures::writeFile(disk + "/keep.txt", "keep");
    }

    GioHome m_home;
};

QTEST_GUILESS_MAIN(tst_TrashSafety)
#include "tst_TrashSafety.moc"
