/*
 * Shows the detail panel for nodes of small trees built in memory and checks which rows appear,
 * their texts, the colours, the share bar and the reveal signal. sampleTree() and find() supply a
 * root and a node of it; Panel puts both into a visible view and lets the layout settle before a
 * test looks up the parts by object name. The share calculation, the bar and the row are also
 * tried by themselves, without a panel.
 */
#include "TestTree.h"
#include "model/ByteFormatter.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "panels/DetailPanelView.h"
#include "panels/DetailRow.h"
#include "panels/ShareBar.h"
#include "scan/ScanCoordinator.h"
#include "style/Icons.h"
#include "style/PlainButton.h"
#include "style/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace {

// The width is fixed because the wrapping and cutting of the path depend on it.
constexpr int PanelWidth = 230;
// 2023-11-14 at noon UTC: the same day in every time zone within eleven hours of UTC.
constexpr double Modified = 1'699'963'200.0;

// /t (100): docs/ (60: a 40 dated, "3 other files" 20), big 40, locked/ (restricted, dated, empty)
FileNodePtr sampleTree() {
    // The sizes add up to 100, so a node's size is also its percentage: docs has 40 + 20 = 60 and
    // shows as 60.0%. "locked" adds nothing, but has a date and the restricted mark.
    std::vector<TransferNode> docs;
    TransferNode a = fileRecord("a", 40);
    a.lastModified = Modified;
    docs.push_back(std::move(a));
    // One node that stands for three files, 20 bytes in all, so the file count of docs is 1 + 3 =
    // 4.
    docs.push_back(consolidatedRecord(3, 20));
    std::vector<TransferNode> top;
    top.push_back(folderRecord("docs", std::move(docs)));
    top.push_back(fileRecord("big", 40));
    TransferNode locked = folderRecord("locked");
    locked.isRestricted = true;
    locked.lastModified = Modified;
    top.push_back(std::move(locked));
    return buildTree(folderRecord("t", std::move(top)));
}

// Follows the path one name at a time below the root, whose own name is not part of it. The path
// must exist: a missing folder would leave no node to look in for the next part. An unknown last
// part gives null.
FileNodePtr find(const FileNodePtr& root, const QByteArray& path) {
    FileNodePtr node = root;
    for (const QByteArray& part : path.split('/')) {
        FileNodePtr next;
        for (FileNode* child : node->children())
            if (child->nameView() == part)
                next = child->shared();
        node = next;
    }
    return node;
}

struct Panel {
    DetailPanelView view;

    // The view is shown and laid out before the constructor ends, because shows() relies on
    // isVisible(), which is false for any widget in a window not yet shown.
    Panel(const FileNodePtr& root, const FileNodePtr& node) {
        view.setRoot(root);
        view.setNode(node);
        view.resize(PanelWidth, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        settle();
    }
    // Layout requests travel through posted events, one level per pass.
    void settle() {
        // A change deep inside can make its parent ask for a new layout in turn, which is then
        // delivered by a later pass.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // Looks at all levels below the view and gives null when no part of that type has the name.
    // shows() dereferences the result, so it needs the name of an existing part, hidden or not.
    template <typename T = QWidget> T* part(const char* name) const {
        return view.findChild<T*>(QLatin1String(name));
    }
    bool shows(const char* name) const { return part(name)->isVisible(); }
};

// Whether every clearly visible pixel of `image` has `color` (thin shapes have few fully opaque ones).
bool allPixelsOf(const QImage& image, const QColor& color) {
    // Counted so that an empty image, or one with nothing visible, gives false; a missing icon
    // would otherwise pass for one of the right colour.
    int visible = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Faint edge pixels are left out, since their colour is less exact after blending. For
            // the rest a difference of up to 3 per channel counts as equal.
            if (pixel.alpha() < 160)
                continue;
            if (qAbs(pixel.red() - color.red()) > 3 || qAbs(pixel.green() - color.green()) > 3 ||
                qAbs(pixel.blue() - color.blue()) > 3)
                return false;
            ++visible;
        }
    }
    return visible > 0;
}

// A file's size and length past what 32 bits hold, so that neither may be cut to them on its way.
constexpr quint64 HugeSize = (quint64(5) << 30) + 1;
// Cut to 32 bits, 9 GiB + 7 would become 1 GiB + 7, and the size above, 5 GiB + 1, would become 1
// GiB + 1. Either would show up as a wrong text or total.
constexpr quint64 HugeLength = (quint64(9) << 30) + 7;

} // namespace

class tst_DetailPanelView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The theme and the icons are set before any panel is built, so that the panels are made
        // with the colours the tests compare against.
        Theme::applyDarkAppearance(*qApp);
        Icons::installTheme();
    }

    void placeholderWithoutANode() {
        Panel panel(sampleTree(), nullptr);
        QVERIFY(panel.shows("placeholder"));
        for (const char* name : {"name", "size", "path", "reveal"})
            QVERIFY2(!panel.shows(name), name);
        QWidget* placeholder = panel.part("placeholder");
        // Measured in the coordinates of the scrolled area, so the result does not depend on where
        // the panel sits.
        QCOMPARE(placeholder->mapTo(panel.view.viewport(), QPoint(0, 0)).y(), 60);
        QVERIFY(placeholder->height() >= 300);
        QCOMPARE(panel.part<QLabel>("hintText")->text(),
                 QStringLiteral("Hover over the chart\nto see details"));
    }

    void blocksFollowTheNode_data() {
        // The path is relative to the root of the sample tree. An empty one means the root itself,
        // which the test handles without find(), as no child has an empty name.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("emptyRoot");
        QTest::addColumn<QString>("percentage"); // empty: no percentage row and no bar
        QTest::addColumn<QString>("files");      // empty: no "Files" and "Folders" rows
        QTest::addColumn<QString>("folders");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("restricted");
        QTest::newRow("dated file") << QByteArray("docs/a") << false << "40.0%"
                                    << ""
                                    << "" << true << false;
        QTest::newRow("undated file") << QByteArray("big") << false << "40.0%"
                                      << ""
                                      << "" << false << false;
        // The other-files node counts the files it stands for.
        QTest::newRow("folder") << QByteArray("docs") << false << "60.0%"
                                << "4"
                                << "1" << false << false;
        // A folder counts itself: with nothing inside it shows 0 files and 1 folder. It has size 0
        // in a root of 100, so there is a share, 0.0%.
        QTest::newRow("restricted folder") << QByteArray("locked") << false << "0.0%"
                                           << "0"
                                           << "1" << true << true;
        // Nothing can be a share of 0 bytes, so the percentage row and the bar are both absent,
        // while the counts remain.
        QTest::newRow("root of size 0") << QByteArray() << true << ""
                                        << "0"
                                        << "1" << false << false;
    }

    void blocksFollowTheNode() {
        QFETCH(QByteArray, path);
        QFETCH(bool, emptyRoot);
        QFETCH(QString, percentage);
        QFETCH(QString, files);
        QFETCH(QString, folders);
        QFETCH(bool, modified);
        QFETCH(bool, restricted);
        const FileNodePtr root = emptyRoot ? buildTree(folderRecord("empty")) : sampleTree();
        const FileNodePtr node = path.isEmpty() ? root : find(root, path);
        Panel panel(root, node);

        QVERIFY(!panel.shows("placeholder"));
        QCOMPARE(panel.part<ElidedTextLabel>("name")->text(), node->displayName());
        QCOMPARE(panel.part<DetailRow>("size")->value(), ByteFormatter::format(node->size()));
        // The percentage row and the bar stand for the same value and must come and go together.
        QCOMPARE(panel.shows("percentage"), !percentage.isEmpty());
        QCOMPARE(panel.shows("shareBar"), !percentage.isEmpty());
        if (!percentage.isEmpty())
            QCOMPARE(panel.part<DetailRow>("percentage")->value(), percentage);
        QCOMPARE(panel.shows("files"), !files.isEmpty());
        QCOMPARE(panel.shows("folders"), !folders.isEmpty());
        // The file and folder rows are read just for folders; for a file they have been checked as
        // hidden above.
        if (!files.isEmpty()) {
            QCOMPARE(panel.part<DetailRow>("files")->value(), files);
            QCOMPARE(panel.part<DetailRow>("folders")->value(), folders);
        }
        QCOMPARE(panel.part<ElidedTextLabel>("path")->text(), node->displayPath());
        QCOMPARE(panel.shows("modified"), modified);
        QCOMPARE(panel.shows("restricted"), restricted);
        QVERIFY(panel.shows("reveal"));
    }

    void theDateIsTheDayInTheUsersLocale() {
        const FileNodePtr root = sampleTree();
        Panel panel(root, find(root, "docs/a"));
        // The tests run under en_US.
        QCOMPARE(panel.part<DetailRow>("modified")->value(), QStringLiteral("11/14/23"));
        // The label is given in capitals, as rowLabelsAreCapitals() checks for rows in general.
        QCOMPARE(panel.part<DetailRow>("modified")->label(), QStringLiteral("LAST MODIFIED"));
    }

    void shareOfTheRoot_data() {
        QTest::addColumn<quint64>("nodeSize");
        QTest::addColumn<quint64>("rootSize");
        QTest::addColumn<QString>("text"); // empty: no share
        QTest::newRow("an eighth") << quint64(125) << quint64(1000) << "12.5%";
        // 1 of 100000 is 0.001%, which one decimal place rounds to 0.0%. There is still a share,
        // unlike with an empty root.
        QTest::newRow("tiny") << quint64(1) << quint64(100000) << "0.0%";
        QTest::newRow("whole") << quint64(10) << quint64(10) << "100.0%";
        // The share is not capped: 25 of 10 bytes is 250%. Capping is left to the bar.
        QTest::newRow("larger than the root") << quint64(25) << quint64(10) << "250.0%";
        QTest::newRow("root of size 0") << quint64(0) << quint64(0) << "";
    }

    void shareOfTheRoot() {
        QFETCH(quint64, nodeSize);
        QFETCH(quint64, rootSize);
        QFETCH(QString, text);
        const std::optional<double> share = DetailPanelView::sharePercent(nodeSize, rootSize);
        // Dividing by a root of 0 bytes has no result, so an empty optional is expected there, and
        // the text is compared just when there is a value.
        QCOMPARE(share.has_value(), !text.isEmpty());
        if (share)
            QCOMPARE(DetailPanelView::percentText(*share), text);
    }

    void barStopsAtFullWidth_data() {
        QTest::addColumn<double>("share");
        QTest::addColumn<qreal>("fill");
        QTest::newRow("none") << 0.0 << 0.0;
        // The bar is 200 wide: 25% fills 50, 100% fills 200, and 250% stays at 200 instead of 500.
        QTest::newRow("quarter") << 25.0 << 50.0;
        QTest::newRow("whole") << 100.0 << 200.0;
        QTest::newRow("beyond") << 250.0 << 200.0;
    }

    void barStopsAtFullWidth() {
        QFETCH(double, share);
        QFETCH(qreal, fill);
        // The calculation is checked first on its own and then once more on the painted bar, so
        // that a failure tells which of the two is wrong.
        QCOMPARE(ShareBar::fillWidth(200, share), fill);
        ShareBar bar;
        bar.resize(200, ShareBar::Height);
        bar.setShare(share, Theme::red());
        const QImage image = bar.grab().toImage();
        // Half the height keeps the sampled pixels away from the upper and lower edges of the bar.
        const int y = ShareBar::Height / 2;
        // Inside the fill the bar is the node colour; near its end only when the fill reaches it.
        QCOMPARE(image.pixelColor(int(fill / 2), y).rgb() == Theme::red().rgb(), fill > 0);
        // x = 196 lies four pixels before the right end. A fill of 200 reaches it, while the
        // quarter's 50 does not.
        QCOMPARE(image.pixelColor(196, y).rgb() == Theme::red().rgb(), fill >= 200);
    }

    void aNodeLargerThanTheRootFillsTheBar() {
        // The selection may outlive a rescan: a node of another tree, larger than the shown root.
        std::vector<TransferNode> one;
        one.push_back(fileRecord("x", 10));
        const FileNodePtr root = buildTree(folderRecord("t", std::move(one)));
        std::vector<TransferNode> other;
        other.push_back(fileRecord("y", 25));
        const FileNodePtr otherRoot = buildTree(folderRecord("o", std::move(other)), "/o");
        // The root shown has 10 bytes and the node, from a tree of its own, 25. The panel must
        // take such a pair without the node being found below the root.
        Panel panel(root, otherRoot->children()[0]->shared());
        QCOMPARE(panel.part<DetailRow>("percentage")->value(), QStringLiteral("250.0%"));
        // The bar keeps the true share of 250; the limit applies when the width of the fill is
        // worked out.
        QCOMPARE(panel.part<ShareBar>("shareBar")->share(), 250.0);
    }

    void nodeColourWithFallback_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QColor>("assigned");
        QTest::addColumn<QColor>("expected");
        // A colour apart from both fallbacks, so that an assigned colour cannot be confused with a
        // default.
        const QColor green = QColor::fromHsvF(0.4f, 0.8f, 0.78f);
        QTest::newRow("assigned") << QByteArray("big") << green << green;
        // An invalid QColor means that none is assigned. The fallback then depends on the kind of
        // node: blue for a folder, grey for a file.
        QTest::newRow("folder without colour") << QByteArray("docs") << QColor() << Theme::blue();
        QTest::newRow("file without colour") << QByteArray("big") << QColor() << Theme::grey();
    }

    void nodeColourWithFallback() {
        QFETCH(QByteArray, path);
        QFETCH(QColor, assigned);
        QFETCH(QColor, expected);
        const FileNodePtr root = sampleTree();
        const FileNodePtr node = find(root, path);
        Panel panel(root, node);
        // Set while shown: the panel follows a colour change of its node.
        if (assigned.isValid())
            assignColor(*node, assigned);
        // The bar and the icon are separate parts that take the same colour, so both are checked.
        QCOMPARE(panel.part<ShareBar>("shareBar")->color(), expected);
        QVERIFY(allPixelsOf(panel.part<QLabel>("kindIcon")->pixmap().toImage(), expected));
    }

    void longPathIsCutInTheMiddleOfItsSecondLine() {
        // Together with the file's name this is too long for two lines at the panel's width, so
        // something has to be cut.
        const QByteArray deep =
            "/home/someone/projects/with/a/rather/deep/tree/of/folders/that/goes/on/and/on";
        std::vector<TransferNode> children;
        children.push_back(fileRecord("the-file-at-the-end.txt", 1));
        const FileNodePtr root = buildTree(folderRecord("on", std::move(children)), deep);
        const FileNodePtr node = root->children()[0]->shared();
        Panel panel(root, node);
        const auto* path = panel.part<ElidedTextLabel>("path");
        const QStringList lines = path->shownLines();
        QCOMPARE(lines.size(), 2);
        const QString whole = node->displayPath();
        // The first line is the untouched beginning of the path; the cut belongs to the second.
        QVERIFY(whole.startsWith(lines[0]));
        const qsizetype ellipsis = lines[1].indexOf(QChar(0x2026));
        // The ellipsis may stand neither first nor last on its line. What follows it has to be the
        // true end of the path, so the file's name stays readable.
        QVERIFY(ellipsis > 0);
        QVERIFY(ellipsis < lines[1].size() - 1);
        QVERIFY(whole.endsWith(lines[1].mid(ellipsis + 1)));
        // The tooltip gives the full path, including what was cut out of the shown lines.
        QCOMPARE(path->toolTip(), whole);
        QCOMPARE(path->caption(), QStringLiteral("PATH"));
    }

    // Under the size: the length of a file that occupies less, or the link where a hard-linked file's
    // data is counted; nothing for the others.
    void sizeThatIsNotTheLength_data() {
        QTest::addColumn<QByteArray>("node");
        QTest::addColumn<QString>("label"); // empty: no such row
        QTest::addColumn<QString>("value");
        // The length is 1 << 20 = 1048576 bytes, while the file occupies 4096.
        QTest::newRow("sparse file") << QByteArray("sparse") << "LENGTH" << ByteFormatter::format(1 << 20);
        QTest::newRow("sparse file past 4 GiB")
            << QByteArray("huge") << "LENGTH" << ByteFormatter::format(HugeLength);
        // The row names the other link, a/link, since that is where the 100 bytes are counted.
        QTest::newRow("link counted elsewhere") << QByteArray("b/link") << "HARD LINK"
                                                << "/t/a/link";
        QTest::newRow("link that carries the size") << QByteArray("a/link") << QString() << QString();
        QTest::newRow("ordinary file") << QByteArray("plain") << QString() << QString();
    }
    void sizeThatIsNotTheLength() {
        QFETCH(QByteArray, node);
        QFETCH(QString, label);
        QFETCH(QString, value);
        // /t: sparse (4 KB of 1 MB), huge (5 GiB + 1 of HugeLength), a/link and b/link (one file's 100
        // bytes), plain 50, as a walker hands them over.
        const auto tagged = [](TransferNode record, quint32 tag) {
            // The record is taken by value, marked and handed back, so it can be tagged in the
            // middle of the list of a folder's children.
            record.tag = tag;
            return record;
        };
        std::vector<TransferNode> top;
        // The reference holds until the vector grows, so the length is set before the next record
        // is added.
        TransferNode& sparse = top.emplace_back(fileRecord("sparse", 4096));
        sparse.length = 1 << 20;
        TransferNode& huge = top.emplace_back(fileRecord("huge", HugeSize));
        huge.length = HugeLength;
        // Both links bring 100 bytes. b goes in before a, yet a/link is expected to carry the
        // size, so the order of adding does not decide it.
        top.push_back(folderRecord("b", {tagged(fileRecord("link", 100), 2)}));
        top.push_back(folderRecord("a", {tagged(fileRecord("link", 100), 3)}));
        top.push_back(fileRecord("plain", 50));
        TransferNode root = folderRecord("t", std::move(top));
        // The two entries share their first number and have the tags 2 and 3 of the links as their
        // second, which joins the two records.
        const DirectoryNotebook notes{{7, 2}, {7, 3}};
        const FileNodePtr tree = root.build("/t", notes);
        tree->sortBySize();
        // The links' 100 bytes are counted once, not twice, and the huge file enters with the size
        // it occupies rather than its length.
        QCOMPARE(tree->size(), quint64(4096 + HugeSize + 100 + 50));

        Panel panel(tree, find(tree, node));
        const auto* row = panel.part<DetailRow>("sizeReason");
        // The row is part of the panel for any node and is hidden where size and length need no
        // explaining.
        QCOMPARE(row->isVisible(), !label.isEmpty());
        if (!label.isEmpty()) {
            QCOMPARE(row->label(), label);
            QCOMPARE(row->value(), value);
        }
    }

    void rowLabelsAreCapitals_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        QTest::newRow("title case") << "Size"
                                    << "SIZE";
        QTest::newRow("lower case") << "last modified"
                                    << "LAST MODIFIED";
        QTest::newRow("mixed") << "fOlDeRs"
                               << "FOLDERS";
    }

    void rowLabelsAreCapitals() {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        // The row is built without a panel. Its label is changed to capitals, while the value has
        // to come back as it was given.
        const DetailRow row(label, QStringLiteral("value"));
        QCOMPARE(row.label(), shown);
        QCOMPARE(row.value(), QStringLiteral("value"));
    }

    void revealButtonShowsTheNodeInTheFileManager() {
        std::vector<TransferNode> children;
        // The byte e9 by itself is not valid UTF-8, so this name does not survive a trip through
        // text. The node has to travel with its raw bytes.
        children.push_back(fileRecord("caf\xe9", 5));
        const FileNodePtr root = buildTree(folderRecord("t", std::move(children)), "/t");
        Panel panel(root, root->children()[0]->shared());
        auto* button = panel.part<PlainButton>("reveal");
        QCOMPARE(button->text(), QStringLiteral("Show in File Manager"));
        QSignalSpy reveals(&panel.view, &DetailPanelView::onReveal);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(reveals.count(), 1);
        // The signal carries the node, and its path is compared byte for byte; a replacement
        // character in place of e9 would fail here.
        QCOMPARE(reveals[0][0].value<FileNodePtr>()->path(), QByteArray("/t/caf\xe9"));
    }
};

// Starts a QApplication, which the widgets and initTestCase() need, and runs the private slots of
// the class as tests.
QTEST_MAIN(tst_DetailPanelView)
#include "tst_DetailPanelView.moc"
