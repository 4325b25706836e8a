/*
 * Puts the whole application through malformed or extreme input and checks that its state and its
 * screens stay consistent. Every test builds its own Application on fake services with its own
 * scratch folder, so only the process-wide theme and icons are shared. The usual path is to make
 * files, show the window, scan, which runs the event loop until the result is on screen, and then
 * compare the state with what the views hold. Expected paths and dropped identifiers are read from
 * the scanned tree, because the identifiers are known only after a scan.
 */
#include "FakeFolderChooser.h"
#include "FakeSystemServices.h"
#include "Fixtures.h"
#include "PermissionsEnforced.h"
#include "RawEntries.h"
#include "ScratchDir.h"
#include "app/CommandLine.h"
#include "app/ContentView.h"
#include "app/MainContentView.h"
#include "app/OrvaneApp.h"
#include "model/FileNode.h"
#include "panels/CollectorView.h"
#include "panels/VolumeCard.h"
#include "scan/ScanCoordinator.h"
#include "state/AppState.h"
#include "style/Icons.h"
#include "style/Theme.h"
#include "treemapview/TreemapCanvasView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace orvane;
using namespace orvane::test;
using Screen = ContentView::Screen;

namespace {

// An upper bound for a failing run only: the waits that use it return as soon as their condition
// holds.
constexpr int ScanTimeoutMs = 60'000;

// Every node below and including `root`, in pre-order.
std::vector<FileNodePtr> allNodes(const FileNodePtr& root) {
    // Walks with an explicit stack instead of recursion; `root` must not be null. The order
    // counts: the drop test builds both its payload and its expected list from it.
    std::vector<FileNodePtr> nodes;
    std::vector<FileNode*> pending{root.get()};
    while (!pending.empty()) {
        FileNode* node = pending.back();
        pending.pop_back();
        nodes.push_back(node->shared());
        // Children are pushed last to first, so that the first one is popped next and siblings
        // come out in their own order.
        for (auto child = node->children().rbegin(); child != node->children().rend(); ++child)
            pending.push_back(*child);
    }
    return nodes;
}

// A node's path below the scan root ("" for the root).
QByteArray relativePath(const FileNode& node, const QByteArray& root) {
    // The + 1 skips the slash: with root "/s", "/s/a/one.bin" gives "a/one.bin". For the root
    // itself the position lies past the end, where mid() returns an empty array.
    return node.path().mid(root.size() + 1);
}

// Hands `data` to `target` as a drag that enters and drops, the way a drag from another window does.
void drop(QWidget& target, const QMimeData& data) {
    // Both events are sent, not posted, so the target has handled the drop when this returns, and
    // `data` needs to live only that long. The drop is sent even if the target ignored the enter
    // event.
    const QPoint at = target.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &dropped);
}

// Every label's text in the window, for the words a broken number turns into.
QString allTexts(const QWidget& window) {
    QStringList texts;
    // findChildren() searches the whole widget tree and also returns hidden labels, so text on a
    // screen that is not showing counts too.
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts << label->text();
    return texts.join(u'\n');
}

// False for NaN as well as for either infinity, the values that a floating-point division by zero
// gives.
bool isFinite(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

// The shown widgets of `window` that stick out of it, one a line; scrolled content is let be.
QString outsideTheWindow(const QWidget& window) {
    QStringList outside;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // isVisibleTo() leaves out widgets hidden inside the window, isWindow() leaves out popups
        // and other top-level children with a position of their own, and an empty widget has
        // nothing that could stick out.
        if (!widget->isVisibleTo(&window) || widget->isWindow() || widget->size().isEmpty())
            continue;
        // The walk starts at the parent, so a scroll area is itself still checked, while its
        // viewport and everything deeper is skipped: scrolled content may well lie outside the
        // window.
        bool isScrolled = false;
        for (const QWidget* parent = widget->parentWidget(); parent && parent != &window;
             parent = parent->parentWidget())
            isScrolled = isScrolled || qobject_cast<const QAbstractScrollArea*>(parent);
        // A widget's own position is relative to its parent, so it is mapped to the window's
        // coordinates before the comparison.
        const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        if (!isScrolled && !window.rect().contains(area))
            outside << QStringLiteral("%1 %2 at %3,%4 %5x%6")
                           .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                           .arg(area.x())
                           .arg(area.y())
                           .arg(area.width())
                           .arg(area.height());
    }
    return outside.join(u'\n');
}

} // namespace

// Each data row runs its test function anew, so no row sees the tree, the collector or the files
// of another.
class tst_BadInput final : public QObject {
    Q_OBJECT

    // The application as main() builds it, on fake services, with a scratch folder to scan.
    struct Application {
        // The order of these members matters: `app` is built from `services` and `chooser`, so
        // they come before it, and since members are destroyed in reverse, they and the scratch
        // folder outlast it.
        ScratchDir scratch;
        FakeSystemServices services;
        FakeFolderChooser chooser;
        OrvaneApp app{services.services(), chooser};

        AppState& state() { return app.appState(); }
        ContentView& view() const { return app.contentView(); }

        // Scans `path` and waits until the scan is over and its screen shown.
        [[nodiscard]] bool scan(const QByteArray& path) {
            // The wait relies on scan() marking the scan as running, or showing the progress
            // screen, before it returns. Otherwise a second scan would count as finished at once,
            // with the old tree still on screen. False means that the time ran out.
            state().scan(path);
            return QTest::qWaitFor(
                [&] { return !state().coordinator().isScanning() && view().screen() != Screen::Progress; },
                ScanTimeoutMs);
        }
    };

private Q_SLOTS:
    // As main() sets the application up.
    void initTestCase() {
        Theme::applyDarkAppearance(*qApp);
        Icons::installTheme();
    }

    // Whatever is dropped on the collector, only the standard text form of an identifier of the tree
    // on screen collects a node, once; nothing else changes anything, and nothing hangs.
    void dropsOntoTheCollector_data() {
        // `recipe` is the text to drop, with marks in place of identifiers, which differ from run
        // to run. `repeatToBytes` is the least size to repeat it to, 0 for a single copy.
        // `collected` lists the expected paths below the scan root, in order.
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QByteArray>("recipe");
        QTest::addColumn<int>("repeatToBytes");
        QTest::addColumn<QByteArrayList>("collected");
        const QByteArray text = "text/plain";
        const int tenMegabytes = 10 << 20;
        QTest::newRow("empty text") << text << QByteArray() << 0 << QByteArrayList{};
        QTest::newRow("10 MB on one line") << text << QByteArray("x") << tenMegabytes << QByteArrayList{};
        QTest::newRow("10 MB of lines")
            << text << QByteArray("no identifier\n") << tenMegabytes << QByteArrayList{};
        QTest::newRow("binary data") << QByteArray("application/octet-stream") << QByteArray("<id:x.bin>")
                                     << 0 << QByteArrayList{};
        // The length is given because the text holds NUL bytes: 3 bytes, the 10 of the mark and a
        // last NUL make 14. Without it the array would end before its first byte.
        QTest::newRow("binary bytes as text")
            << text << QByteArray("\x00\xff\xfe<id:x.bin>\x00", 14) << 0 << QByteArrayList{};
        QTest::newRow("identifier in braces")
            << text << QByteArray("<braces:x.bin>") << 0 << QByteArrayList{};
        QTest::newRow("identifier without hyphens")
            << text << QByteArray("<bare:x.bin>") << 0 << QByteArrayList{};
        QTest::newRow("identifier with a space")
            << text << QByteArray(" <id:x.bin>") << 0 << QByteArrayList{};
        QTest::newRow("identifier of the previous scan")
            << text << QByteArray("<old:x.bin>") << 0 << QByteArrayList{};
        QTest::newRow("upper-case identifier")
            << text << QByteArray("<id:x.bin>") << 0 << QByteArrayList{"x.bin"};
        QTest::newRow("lower-case identifier")
            << text << QByteArray("<lower:x.bin>") << 0 << QByteArrayList{"x.bin"};
        QTest::newRow("the same identifier twice")
            << text << QByteArray("<id:a/one.bin>\n<id:a/one.bin>\n") << 0 << QByteArrayList{"a/one.bin"};
        // In the last column "<all>" is a mark too: the test turns it into the path of every node,
        // the scan root's empty one included.
        QTest::newRow("every identifier of the tree")
            << text << QByteArray("<all>") << 0 << QByteArrayList{"<all>"};
        // Each copy starts with an outdated identifier, which must not stop the valid ones after
        // it from being collected. With 37 bytes a line, some 2,000 nodes make about 74 KB, so the
        // whole tree is repeated some 140 times and must still be collected once.
        QTest::newRow("10 MB of identifiers")
            << text << QByteArray("<old:x.bin>\n<all>\n") << tenMegabytes << QByteArrayList{"<all>"};
    }
    void dropsOntoTheCollector() {
        QFETCH(QByteArray, format);
        QFETCH(QByteArray, recipe);
        QFETCH(int, repeatToBytes);
        QFETCH(QByteArrayList, collected);
        Application application;
        ScratchDir& scratch = application.scratch;
        QVERIFY(scratch.makeFile("a/b/deep.bin", 4000) && scratch.makeFile("a/one.bin", 2000) &&
                scratch.makeFile("x.bin", 1000));
        // Some 2,000 nodes, every one with its own identifier (no folder beyond 50 files).
        for (int folder = 0; folder < 40; ++folder) {
            const QByteArray name = "many/" + QByteArray::number(folder);
            QVERIFY(scratch.makeDir(name));
            QVERIFY(Fixtures::makeFiles(scratch.filePath(name), 49, [](qint64 i) { return i; }));
        }
        application.app.show();
        QVERIFY(application.scan(scratch.path()));
        // Identifiers of the first scan by relative path, for the <old:...> marks; they are copied
        // before the second scan replaces the tree.
        QHash<QByteArray, QUuid> previous;
        for (const FileNodePtr& node : allNodes(application.state().currentRoot()))
            previous.insert(relativePath(*node, scratch.path()), node->id());
        // The tree on screen is a new one: every identifier above belongs to the old one.
        QVERIFY(application.scan(scratch.path()));
        const FileNodePtr root = application.state().currentRoot();
        QVERIFY(root);
        const std::vector<FileNodePtr> nodes = allNodes(root);
        // Gives a null identifier for a path that is not in the tree, which the check in the loop
        // below reports together with the path.
        const auto idOf = [&](const QByteArray& relative) {
            for (const FileNodePtr& node : nodes) {
                if (relativePath(*node, scratch.path()) == relative)
                    return node->id();
            }
            return QUuid();
        };
        // One identifier a line, in the order of allNodes(). QUuid writes lower-case digits, hence
        // toUpper().
        QByteArray all;
        for (const FileNodePtr& node : nodes)
            all += node->id().toByteArray(QUuid::WithoutBraces).toUpper() + '\n';

        // The recipe's <kind:path> marks become that node's identifier in that form.
        QByteArray payload = recipe;
        // This has to come before the loop, which expects a colon in every mark and would read
        // past the end of the list for "<all>".
        payload.replace("<all>", all);
        // Each pass replaces one mark, and an identifier contains no '<' in any of its forms, so
        // the loop ends when the marks are used up.
        for (qsizetype start; (start = payload.indexOf('<')) >= 0;) {
            const qsizetype end = payload.indexOf('>', start);
            // "<lower:x.bin>" splits into "lower" and "x.bin"; a path with a colon in it would be
            // cut short here.
            const QByteArrayList mark = payload.mid(start + 1, end - start - 1).split(':');
            const QUuid id = mark[0] == "old" ? previous.value(mark[1]) : idOf(mark[1]);
            QVERIFY2(!id.isNull(), mark[1].constData());
            // The form for "id" and "old" marks, upper case with hyphens; the other kinds replace
            // it below.
            QByteArray form = id.toByteArray(QUuid::WithoutBraces).toUpper();
            if (mark[0] == "lower")
                form = form.toLower();
            else if (mark[0] == "braces")
                form = id.toByteArray(QUuid::WithBraces).toUpper();
            else if (mark[0] == "bare")
                form = id.toByteArray(QUuid::Id128).toUpper();
            payload.replace(start, end - start + 1, form);
        }
        // Only whole copies are added, so no identifier is cut in two and the result may go a
        // little over the size asked for. The payload must not be empty when a size is given, or
        // the loop would not end.
        QByteArray repeated = payload;
        while (repeated.size() < repeatToBytes)
            repeated += payload;
        QMimeData data;
        data.setData(QString::fromLatin1(format), repeated);

        CollectorView* collector = application.view().findChild<CollectorView*>();
        QVERIFY(collector);
        drop(*collector, data);

        // Built in the same order as the payload, since the comparison below also checks the order
        // in which nodes were collected.
        QByteArrayList expected;
        for (const QByteArray& relative : collected) {
            if (relative != "<all>")
                expected << relative;
            else
                for (const FileNodePtr& node : nodes)
                    expected << relativePath(*node, scratch.path());
        }
        QByteArrayList seen;
        for (const CollectorItem& item : application.state().collectorItems())
            seen << item.path.mid(scratch.path().size() + 1);
        QCOMPARE(seen.size(), expected.size());
        QCOMPARE(seen, expected);
        // The view has to hold the new items already: the test runs no event loop between the drop
        // and this line.
        QCOMPARE(collector->items().size(), expected.size());
    }

    // `orvane PATH` with whatever PATH: a clear message and the start screen, or the folder's scan.
    void commandLineFolder_data() {
        // "<dir>" stands for the scratch folder, whose path is known only when the test runs. An
        // empty `message` means that the folder is accepted, and an empty `root` that no tree is
        // shown.
        QTest::addColumn<QByteArray>("argument");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<QByteArrayList>("errors");
        // A lone byte 0xE9 is not valid UTF-8, so these rows fail if a path goes through QString
        // on its way and comes back changed.
        const QByteArray latin1 = "caf\xe9";
        QTest::newRow("a file") << QByteArray("<dir>/x.bin")
                                << QByteArray("orvane: cannot scan '<dir>/x.bin': Not a directory\n")
                                << Screen::Start << QByteArray() << QByteArrayList{};
        QTest::newRow("a file with a trailing slash")
            << QByteArray("<dir>/x.bin/")
            << QByteArray("orvane: cannot scan '<dir>/x.bin/': Not a directory\n") << Screen::Start
            << QByteArray() << QByteArrayList{};
        QTest::newRow("a missing path")
            << QByteArray("<dir>/missing")
            << QByteArray("orvane: cannot scan '<dir>/missing': No such file or directory\n") << Screen::Start
            << QByteArray() << QByteArrayList{};
        QTest::newRow("an empty argument")
            << QByteArray() << QByteArray("orvane: cannot scan '': No such file or directory\n")
            << Screen::Start << QByteArray() << QByteArrayList{};
        QTest::newRow("a missing path that is not UTF-8")
            << "<dir>/" + latin1 + "-missing"
            << "orvane: cannot scan '<dir>/" + latin1 + "-missing': No such file or directory\n"
            << Screen::Start << QByteArray() << QByteArrayList{};
        QTest::newRow("a folder whose name is not UTF-8")
            << "<dir>/" + latin1 << QByteArray() << Screen::Treemap << "<dir>/" + latin1 << QByteArrayList{};
        // The tree's root is the folder that the link leads to, not the path as typed; the next
        // row expects ".." to be resolved in the same way.
        QTest::newRow("a link to a folder") << QByteArray("<dir>/link") << QByteArray() << Screen::Treemap
                                            << QByteArray("<dir>/a") << QByteArrayList{};
        QTest::newRow("a path through ..") << QByteArray("<dir>/a/../a/b") << QByteArray() << Screen::Treemap
                                           << QByteArray("<dir>/a/b") << QByteArrayList{};
        // A folder that exists but cannot be listed is no argument error: it is scanned, shown as
        // a treemap, and the failure ends up among the scan errors.
        QTest::newRow("an unreadable folder")
            << QByteArray("<dir>/locked") << QByteArray() << Screen::Treemap << QByteArray("<dir>/locked")
            << QByteArrayList{"<dir>/locked: Permission denied"};
    }
    void commandLineFolder() {
        QFETCH(QByteArray, argument);
        QFETCH(QByteArray, message);
        QFETCH(Screen, screen);
        QFETCH(QByteArray, root);
        QFETCH(QByteArrayList, errors);
        Application application;
        const QByteArray dir = application.scratch.path();
        QVERIFY(application.scratch.makeFile("a/b/deep.bin", 4000) &&
                application.scratch.makeFile("x.bin", 10));
        QCOMPARE(mkdir((dir + "/caf\xe9").constData(), 0755), 0);
        QVERIFY(writeFile(dir + "/caf\xe9/f", 3));
        // A relative target is looked up from the folder that holds the link, so "a" means
        // <dir>/a.
        QCOMPARE(symlink("a", (dir + "/link").constData()), 0);
        QVERIFY(application.scratch.makeFile("locked/secret", 5));
        // This comes after the file inside was made, because mode 0 also forbids creating entries.
        QCOMPARE(chmod((dir + "/locked").constData(), 0), 0);
        // QFETCH made local copies, so the marks can be replaced in place without changing the
        // data table.
        argument.replace("<dir>", dir);
        message.replace("<dir>", dir);
        root.replace("<dir>", dir);
        for (QByteArray& error : errors)
            error.replace("<dir>", dir);
        application.app.show();

        // As main() does it; file permissions hold even for root meanwhile.
        const PermissionsEnforced permissions;
        const CommandLine::Folder folder = CommandLine::resolveFolder(argument);
        QCOMPARE(folder.error, message);
        // Without a path nothing is scanned, and the window has to be on the start screen still.
        if (folder.path)
            QVERIFY(application.scan(*folder.path));
        QCOMPARE(application.view().screen(), screen);
        // Null as long as nothing was scanned; it is compared as an empty path, which is what the
        // rejected rows have as `root`.
        const FileNodePtr& shown = application.state().currentRoot();
        QCOMPARE(shown ? shown->path() : QByteArray(), root);
        QByteArrayList seen;
        for (const ScanCoordinator::ScanError& error : application.state().coordinator().errors())
            seen << error.path + ": " + error.message.toUtf8();
        QCOMPARE(seen, errors);
        // Grabbing paints the whole window, so a name that is not UTF-8 also goes through the
        // drawing code.
        QVERIFY(!application.app.window().grab().isNull());
    }

    // Trees with nothing or almost nothing to draw: no tile from a division by zero, no "nan" in a
    // label, and the one file of a one-file tree is its one tile.
    void smallTrees_data() {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<int>("tiles");
        QTest::newRow("empty folder") << QByteArrayList{} << 0;
        // Three files in nested folders, yet no tile: with a total of 0 there is no share of the
        // area to give to any of them.
        QTest::newRow("size 0") << QByteArrayList{"a/empty", "b/c/empty", "zero"} << 0;
        QTest::newRow("one file") << QByteArrayList{"only.bin"} << 1;
    }
    void smallTrees() {
        QFETCH(QByteArrayList, files);
        QFETCH(int, tiles);
        Application application;
        for (const QByteArray& file : files)
            QVERIFY(application.scratch.makeFile(file, tiles > 0 ? 1234 : 0));
        application.app.show();
        QVERIFY(application.scan(application.scratch.path()));
        QCOMPARE(application.view().screen(), Screen::Treemap);
        MainContentView* content = application.view().findChild<MainContentView*>();
        QVERIFY(content);
        // The treemap gets its size only once the layout has run; checked earlier, the blocks
        // could be missing for that reason alone.
        QTRY_VERIFY_WITH_TIMEOUT(!content->treemapSize().isEmpty(), ScanTimeoutMs);
        for (const TreemapRect& block : content->blocks())
            QVERIFY(isFinite(block.rect));
        QCOMPARE(content->blocks().size(), qsizetype(tiles));
        if (tiles == 1)
            QCOMPARE(content->blocks().first().name, QByteArray("only.bin"));
        const QImage image = application.app.window().grab().toImage();
        QVERIFY(!image.isNull());
        // The search covers any part of a word, so a label such as "Info" would fail it as well as
        // a broken number.
        const QString texts = allTexts(application.app.window());
        QVERIFY2(!texts.contains(QStringLiteral("nan"), Qt::CaseInsensitive) &&
                     !texts.contains(QStringLiteral("inf"), Qt::CaseInsensitive),
                 qPrintable(texts));
    }

    // The window shrunk as far as it goes, on each screen, with long names and a full collector: it
    // keeps its minimum, nothing sticks out of it, and the treemap keeps an area to draw in.
    void windowAtItsMinimumSize() {
        Application application;
        QMainWindow& window = application.app.window();
        Volume odd;
        odd.id = QUuid::createUuid();
        odd.name = "odd";
        odd.mountPoint = "/odd";
        odd.totalBytes = 1000;
        // In unsigned arithmetic total minus free wraps around instead of going negative: 1000 -
        // (2^64 - 1) gives 1001 used bytes of 1000.
        odd.freeBytes = std::numeric_limits<quint64>::max();
        // The same volume twice, identifier included; two cards are still expected further down.
        application.services.volumeDetector.volumes = {odd, odd};
        // Seven folders share the 60 files, and each name is up to 127 bytes long, far wider than
        // the window's minimum leaves room for.
        for (int i = 0; i < 60; ++i)
            QVERIFY(application.scratch.makeFile("folder " + QByteArray::number(i % 7) + "/file " +
                                                     QByteArray::number(i) + QByteArray(120, 'n'),
                                                 1000 + i));
        application.app.show();
        // Qt raises the requested size to the window's minimum, so this asks for the smallest size
        // there is.
        window.resize(1, 1);
        QTRY_VERIFY(window.width() >= 800 && window.height() >= 600);
        // Shows that the window really shrank; the lower bounds alone would also hold for a large
        // window.
        QVERIFY(window.width() < 900);
        // Two cards of a volume with more free than total space.
        QTRY_COMPARE(application.view().findChildren<VolumeCard*>().size(), qsizetype(2));
        QCOMPARE(outsideTheWindow(window), QString());

        // The progress screen, laid out before any of the walker's events is applied.
        application.state().scan(application.scratch.path());
        // Delivers the pending layout requests and no other posted events, so the screen gets its
        // geometry while the scan's results stay queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(application.view().screen(), Screen::Progress);
        QCOMPARE(outsideTheWindow(window), QString());
        // Starts over with a new scan, whether or not the one above has ended, and this time waits
        // for the tree.
        QVERIFY(application.scan(application.scratch.path()));
        for (FileNode* child : application.state().currentRoot()->children())
            application.state().addToCollector(child->shared());
        // The root holds only the folders made above, so its first child is one that can be
        // opened.
        application.state().drillDown(application.state().currentRoot()->children().front()->shared());
        // Asked for again because another screen is showing and the collector is full, either of
        // which may need more room than before.
        window.resize(1, 1);
        MainContentView* content = application.view().findChild<MainContentView*>();
        QVERIFY(content);
        QTRY_VERIFY_WITH_TIMEOUT(!content->treemapSize().isEmpty(), ScanTimeoutMs);
        QVERIFY(content->canvas()->width() > 100 && content->canvas()->height() > 100);
        QCOMPARE(outsideTheWindow(window), QString());
    }
};

// The macro's main() creates the QApplication before the test object runs, which is why
// initTestCase() can use qApp. The .moc file is included below because a class with Q_OBJECT is
// defined in a source file.
QTEST_MAIN(tst_BadInput)
#include "tst_BadInput.moc"
