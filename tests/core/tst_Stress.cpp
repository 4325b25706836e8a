#include "FakeTrash.h"
#include "Fixtures.h"
#include "RawEntries.h"
#include "ScratchDir.h"
#include "TreeMutator.h"
#include "model/FileNode.h"
#include "scan/ScanCoordinator.h"
#include "state/AppState.h"

#include "TreeChecks.h"
#include <QFile>
#include <QRandomGenerator>

#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orvane;
using namespace orvane::test;

namespace {

constexpr int Cycles = 1000;
constexpr quint32 Seed = 20240611;
constexpr int MaxPauseMs = 3;
constexpr int ScanTimeoutMs = 120'000;
const QByteArray BuildingTree = "Building tree...";

bool isBelow(const QByteArray& path, const QByteArray& root) {
    return path == root || path.startsWith(root + '/');
}

// What is wrong with the navigation, or nothing: the current root is the last entry of the stack
// (absent with an empty stack), every entry is a folder, the first is a tree's root and each further
// one lies below the entry before it.
QString navigationFault(const AppState& state) {
    const QList<FileNodePtr>& stack = state.navigationStack();
    if (state.currentRoot() != (stack.isEmpty() ? FileNodePtr() : stack.last()))
        return QStringLiteral("the current root is not the last entry of the stack");
    for (qsizetype i = 0; i < stack.size(); ++i) {
        if (!stack[i]->isDirectory())
            return QStringLiteral("entry %1 is not a folder").arg(i);
        if (i == 0 && stack[i]->parent())
            return QStringLiteral("the first entry is not the root of its tree");
        if (i > 0) {
            const FileNode* ancestor = stack[i]->parent();
            while (ancestor && ancestor != stack[i - 1].get())
                ancestor = ancestor->parent();
            if (!ancestor)
                return QStringLiteral("entry %1 is not below entry %2").arg(i).arg(i - 1);
        }
    }
    return {};
}

// A finished tree whose folders do not add up, or a node outside the scanned folder, or nothing.
QString treeFault(const FileNode& root, const QByteArray& rootPath) {
    if (root.path() != rootPath)
        return QStringLiteral("a tree of ") + QFile::decodeName(root.path()) + " arrived for " +
               QFile::decodeName(rootPath);
    if (const FileNode* node = test::folderNotAddingUp(root))
        return QStringLiteral("the sizes below ") + node->displayPath() + " do not add up";
    return {};
}

// Watches the coordinator and the state as the application's shell would, and notes every event
// that belongs to no running scan: anything after a cancellation, anything after the scan's own
// result, a path outside the folder being scanned, a count that goes back, a second result.
class Watch final : public QObject {
public:
    explicit Watch(AppState& state) : m_state(state) {
        ScanCoordinator& coordinator = state.coordinator();
        connect(&coordinator, &ScanCoordinator::scanResultChanged, &state, &AppState::onScanComplete);
        connect(&coordinator, &ScanCoordinator::scanProgressChanged, this, &Watch::progressChanged);
        connect(&coordinator, &ScanCoordinator::errorsChanged, this, &Watch::errorsChanged);
        connect(&coordinator, &ScanCoordinator::scanResultChanged, this, &Watch::resultChanged);
        connect(&state, &AppState::navigationStackChanged, this, &Watch::checkNavigation);
        connect(&state, &AppState::currentRootChanged, this, &Watch::checkNavigation);
    }

    void scan(const QByteArray& path) {
        m_root = path;
        m_isCancelled = false;
        m_hasResult = false;
        m_lastCount = 0;
        ++scans;
        m_state.scan(path);
        checkNavigation();
    }

    void cancel() {
        m_isCancelled = true;
        m_state.coordinator().cancel();
        checkNavigation();
    }

    QStringList faults;
    std::vector<std::weak_ptr<FileNode>> results;
    int scans = 0;
    int eventsChecked = 0;

private:
    void fault(const QString& text) {
        // The first few tell the story; the rest only add to the count.
        if (faults.size() < 20)
            faults << QStringLiteral("scan %1 of %2: ").arg(scans).arg(QFile::decodeName(m_root)) + text;
    }

    void lateCheck(const char* what) {
        ++eventsChecked;
        if (m_isCancelled)
            fault(QStringLiteral("%1 after the scan was cancelled").arg(what));
        if (m_hasResult)
            fault(QStringLiteral("%1 after the scan's result").arg(what));
    }

    void progressChanged() {
        const std::optional<ScanCoordinator::ScanProgress>& progress = m_state.coordinator().scanProgress();
        // scan() itself publishes the zero progress of the new root.
        if (!progress || (progress->scannedCount == 0 && progress->currentPath == m_root))
            return;
        lateCheck("progress");
        if (progress->currentPath != BuildingTree && !isBelow(progress->currentPath, m_root))
            fault(QStringLiteral("progress at ") + QFile::decodeName(progress->currentPath));
        if (progress->scannedCount < m_lastCount)
            fault(QStringLiteral("the count went back from %1 to %2")
                      .arg(m_lastCount)
                      .arg(progress->scannedCount));
        m_lastCount = progress->scannedCount;
    }

    void errorsChanged() {
        const QList<ScanCoordinator::ScanError>& errors = m_state.coordinator().errors();
        // scan() itself clears the list.
        if (errors.isEmpty())
            return;
        lateCheck("an error");
        if (!isBelow(errors.last().path, m_root))
            fault(QStringLiteral("an error at ") + QFile::decodeName(errors.last().path));
    }

    void resultChanged() {
        const FileNodePtr& result = m_state.coordinator().scanResult();
        // Cleared by scan() and by going home.
        if (!result)
            return;
        lateCheck("a result");
        if (const QString problem = treeFault(*result, m_root); !problem.isEmpty())
            fault(problem);
        m_hasResult = true;
        results.push_back(result);
    }

    void checkNavigation() {
        if (const QString problem = navigationFault(m_state); !problem.isEmpty())
            fault(problem);
    }

    AppState& m_state;
    QByteArray m_root;
    bool m_isCancelled = false;
    bool m_hasResult = false;
    qint64 m_lastCount = 0;
};

// Some subfolder at most two levels below the folder shown, if there is one.
FileNodePtr someSubfolder(const FileNode& folder, QRandomGenerator& random) {
    FileNodePtr found;
    const FileNode* level = &folder;
    for (int depth = 0; depth < 2; ++depth) {
        std::vector<FileNode*> folders;
        for (FileNode* child : level->children()) {
            if (child->isDirectory())
                folders.push_back(child);
        }
        if (folders.empty())
            break;
        FileNode* chosen = folders[random.bounded(int(folders.size()))];
        found = chosen->shared();
        level = chosen;
    }
    return found;
}

} // namespace

class tst_Stress final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Scans, cancels, rescans and goes home at random short intervals while another thread keeps
    // changing the tree. No event of a superseded or cancelled scan may land, the navigation holds
    // after every step, every tree but the last one is freed, every walker thread ends, and once the
    // tree settles a scan totals what is on disk.
    void scanCancelRescanHomeOnAChangingTree() {
        ScratchDir dir;
        for (const char* folder : {"left/a", "left/b", "left/c", "right/a", "right/b"})
            QVERIFY(dir.makeDir(folder));
        for (const char* folder : {"left/a", "left/b", "left/c"})
            QVERIFY(Fixtures::makeFiles(dir.filePath(folder), 80, [](qint64 i) { return i * 13; }));
        for (const char* folder : {"right/a", "right/b"})
            QVERIFY(Fixtures::makeFiles(dir.filePath(folder), 150, [](qint64 i) { return i * 7; }));
        // Every target but the last exists; the mutator makes and unmakes the last one.
        const QList<QByteArray> targets{dir.path(), dir.filePath("left"), dir.filePath("right"),
                                        dir.filePath("left/n0")};

        FakeTrash trash;
        AppState state(trash);
        Watch watch(state);
        const int baseline = threadCount();
        TreeMutator mutator({dir.filePath("left"), dir.filePath("right")}, Seed);
        mutator.start();

        QRandomGenerator random(Seed);
        const auto pause = [&] { QTest::qWait(random.bounded(MaxPauseMs + 1)); };
        const auto waitForEnd = [&] {
            return QTest::qWaitFor([&] { return !state.coordinator().isScanning(); }, ScanTimeoutMs);
        };
        int cancels = 0;
        int rescans = 0;
        int drillDowns = 0;
        int homes = 0;
        for (int cycle = 0; cycle < Cycles; ++cycle) {
            watch.scan(targets[random.bounded(int(targets.size()))]);
            pause();
            switch (random.bounded(3)) {
            case 0:
                watch.cancel();
                ++cancels;
                break;
            case 1:
                QVERIFY(waitForEnd());
                break;
            default:
                break;
            }
            pause();
            if (state.currentRoot() && random.bounded(2)) {
                if (const FileNodePtr folder = someSubfolder(*state.currentRoot(), random)) {
                    state.drillDown(folder);
                    ++drillDowns;
                }
            }
            // "Rescan" from the tree when one is shown, otherwise the same folder once more.
            const FileNodePtr scanRoot = state.scanRoot();
            watch.scan(scanRoot ? scanRoot->path() : targets[random.bounded(int(targets.size()))]);
            ++rescans;
            pause();
            if (random.bounded(2))
                QVERIFY(waitForEnd());
            state.goHome();
            ++homes;
            pause();
            if (!watch.faults.isEmpty())
                break;
        }
        QVERIFY2(watch.faults.isEmpty(), qPrintable(watch.faults.join(u'\n')));

        mutator.stop();
        QVERIFY(mutator.changeCount() > 0);
        watch.scan(dir.path());
        QVERIFY(waitForEnd());
        QVERIFY(state.currentRoot());
        const std::optional<quint64> onDisk = Fixtures::regularFileBytes(dir.path());
        QVERIFY(onDisk);
        QCOMPARE(state.currentRoot()->size(), *onDisk);
        QVERIFY2(watch.faults.isEmpty(), qPrintable(watch.faults.join(u'\n')));

        // Only the tree on screen is still alive, and no walker is left running.
        const qsizetype alive = std::count_if(watch.results.cbegin(), watch.results.cend(),
                                              [](const auto& tree) { return !tree.expired(); });
        QCOMPARE(alive, qsizetype(1));
        QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= baseline, ScanTimeoutMs);

        qInfo("%d cycles: %d scans, %zu trees completed, %d cancels, %d rescans, %d drill-downs, %d returns "
              "home, %d events checked, %lld changes to the tree",
              Cycles, watch.scans, watch.results.size(), cancels, rescans, drillDowns, homes,
              watch.eventsChecked, mutator.changeCount());
    }
};

QTEST_GUILESS_MAIN(tst_Stress)
#include "tst_Stress.moc"
