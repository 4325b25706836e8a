/*
 * Checks how hues, saturations and brightnesses are handed out to the nodes of a file tree, and
 * how they become drawing colours. A test builds a small tree from records, calls assignHueRange
 * on one node with a band in degrees and a depth, then reads the colours stored on the nodes,
 * whose hues are in turns. Where shades must be predictable, the call also takes a random source
 * that returns fixed draws and records the bounds it was asked for. Slots ending in _data supply
 * the rows for the test of the same name.
 */
#include "TestTree.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "treemap/ColorAssigner.h"
#include "treemap/TreemapStyle.h"

#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace {

// Nodes hold their colour components in 16-bit steps: a hue to 1/32768 of a turn.
constexpr double Tolerance = 1.0 / 32768;

// Random source of fixed draws: every call returns `low`, `high` or the middle of the range, and the
// calls are recorded.
struct FixedRandom {
    enum Pick { Low, Middle, High };
    // Middle is the neutral choice: the bounds asked for are symmetric about 0, so a middle draw
    // adds nothing to a file's base shade.
    Pick pick = Middle;
    QList<std::pair<double, double>> calls;

    // The returned function holds a pointer to this object, so the object must outlive its use. A
    // temporary, as in `FixedRandom().source()`, lasts until the end of the full call expression,
    // but its recorded calls are lost with it.
    ColorAssigner::RandomSource source() {
        return [this](double low, double high) {
            calls.append({low, high});
            return pick == Low ? low : pick == High ? high : (low + high) / 2;
        };
    }
};

// Returns the first child of that name, or null if there is none. Callers dereference the result
// unchecked, so the name must match the tree they built.
const FileNode* child(const FileNodePtr& root, QByteArrayView name) {
    for (const FileNode* node : root->children())
        if (node->nameView() == name)
            return node;
    return nullptr;
}

// Hues in turns, in child order, of either the folders or the files directly in `folder`; deeper
// nodes are not looked at.
QList<double> childHues(const FileNode& folder, bool directories) {
    QList<double> hues;
    for (const FileNode* node : folder.children())
        if (node->isDirectory() == directories)
            hues << node->assignedHue();
    return hues;
}

// QCOMPARE and QFAIL return only from this helper: the test is marked failed, but its caller runs
// on.
void compareHues(const QList<double>& actual, const QList<double>& expected) {
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        // Written as a negated `<=` so that a NaN hue fails too; `>` would let it pass.
        if (!(qAbs(actual[i] - expected[i]) <= Tolerance))
            QFAIL(qPrintable(
                QStringLiteral("hue %1 is %2, expected %3").arg(i).arg(actual[i]).arg(expected[i])));
    }
}

// Sizes fall from 100 by one per file, so largest-first order equals the order of creation. Keep
// `count` at 100 or less: file 100 would have size 0, and from 101 on the negative difference
// would wrap to a huge size.
std::vector<TransferNode> files(int count) {
    std::vector<TransferNode> records;
    for (int i = 0; i < count; ++i)
        records.push_back(fileRecord("f" + QByteArray::number(i), quint64(100 - i)));
    return records;
}

// The values a node reports before a colour is assigned: hue and saturation 0, brightness 0.55,
// and no colour flag.
void verifyUntouched(const FileNode& node) {
    QVERIFY(!node.hasAssignedColor());
    QCOMPARE(node.assignedHue(), 0.0);
    QCOMPARE(node.assignedSaturation(), 0.0);
    QVERIFY(qAbs(node.assignedBrightness() - 0.55) < Tolerance);
}

} // namespace

class tst_ColorAssigner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The hue of a folder is the centre of its band: 0 to 360 gives 180 degrees, or 0.5 turns.
    void rootTakesTheMiddleOfTheWheel() {
        const FileNodePtr root = buildTree(folderRecord("root", files(2)));
        ColorAssigner::assignHueRange(*root, 0, 360, 0);
        QCOMPARE(root->assignedHue(), 0.5);
        QVERIFY(qAbs(root->assignedSaturation() - 0.5) < Tolerance);
        QVERIFY(qAbs(root->assignedBrightness() - 0.9) < Tolerance);
        QCOMPARE(TreemapStyle::assignedColor(*root), std::optional(QColor::fromHsvF(0.5f, 0.5f, 0.9f)));
    }

    // Two gaps of 36 degrees leave 288 to share. The 3-byte folder gets 3/4 of it, 216 degrees,
    // and the 1-byte one 72. The larger comes first on the wheel although it is listed second.
    void subfoldersShareTheBandBySize() {
        const FileNodePtr root =
            buildTree(folderRecord("root", {folderRecord("small", {fileRecord("s", 1)}),
                                            folderRecord("large", {fileRecord("l", 3)})}));
        ColorAssigner::assignHueRange(*root, 0, 360, 0);
        // Gap 36 degrees, cursor from 18: bands 18..234 and 270..342.
        const FileNode* large = child(root, "large");
        const FileNode* small = child(root, "small");
        // Centres of the two bands: (18 + 234) / 2 = 126 and (270 + 342) / 2 = 306.
        QVERIFY(qAbs(large->assignedHue() - 126.0 / 360) < Tolerance);
        QVERIFY(qAbs(small->assignedHue() - 306.0 / 360) < Tolerance);
        for (const FileNode* folder : {large, small}) {
            QVERIFY(qAbs(folder->assignedSaturation() - 0.57) < Tolerance);
            QVERIFY(qAbs(folder->assignedBrightness() - 0.86) < Tolerance);
        }
    }

    void smallSubfolderGetsFiveDegrees() {
        // tiny's share of the 288 usable degrees is 288 / 1001, far below 5.
        const FileNodePtr root =
            buildTree(folderRecord("root", {folderRecord("big", {fileRecord("b", 1000)}),
                                            folderRecord("tiny", {fileRecord("a", 1), fileRecord("c", 0)})}));
        ColorAssigner::assignHueRange(*root, 0, 360, 0, FixedRandom().source());
        const FileNode* tiny = child(root, "tiny");
        // Half a gap, then the whole proportional band of `big`, then a full gap: about 341.7
        // degrees. Raising `tiny` to 5 degrees takes nothing away from `big`. The hue of `tiny` is
        // 2.5 degrees further on, the middle of its band.
        const double tinyStart = 18 + 288.0 * 1000 / 1001 + 36;
        QVERIFY(qAbs(tiny->assignedHue() - (tinyStart + 2.5) / 360) < Tolerance);
        // Its two files spread over 0.6 of the 5-degree band.
        const QList<double> hues = childHues(*tiny, false);
        QCOMPARE(hues.size(), 2);
        // The hues are in turns, so both the difference and the tolerance are scaled to degrees.
        QVERIFY(qAbs((hues[1] - hues[0]) * 360 - 3.0) < 360 * Tolerance);
    }

    // The files are spread evenly around the folder's hue over 30 degrees or 0.6 of the band,
    // whichever is less.
    void filesFanOutInAFolderWithoutSubfolders_data() {
        QTest::addColumn<int>("fileCount");
        QTest::addColumn<double>("hueStart");
        QTest::addColumn<double>("hueRange");
        QTest::addColumn<double>("folderHue");       // degrees
        QTest::addColumn<QList<double>>("fileHues"); // degrees

        // Band 40 to 140 has its centre at 90; 0.6 of 100 is 60, so the 30-degree limit holds and
        // the spread starts at 75. A single file stays at that start, not at the centre.
        QTest::newRow("one file sits at the start of the spread")
            << 1 << 40.0 << 100.0 << 90.0 << QList<double>{75};
        QTest::newRow("three files over 30 degrees")
            << 3 << 40.0 << 100.0 << 90.0 << QList<double>{75, 90, 105};
        // 0.6 of 20 is 12 degrees, 6 on either side of 50.
        QTest::newRow("narrow band spreads over 0.6 of it")
            << 2 << 40.0 << 20.0 << 50.0 << QList<double>{44, 56};
        QTest::newRow("band past 360 wraps") << 1 << 400.0 << 100.0 << 90.0 << QList<double>{75};
        // The centre, 360, wraps to 0 for the folder, but the first file's 0 - 6 is stored as -6,
        // not as 354.
        QTest::newRow("spread below 0 keeps its sign") << 2 << 350.0 << 20.0 << 0.0 << QList<double>{-6, 6};
    }

    void filesFanOutInAFolderWithoutSubfolders() {
        QFETCH(int, fileCount);
        QFETCH(double, hueStart);
        QFETCH(double, hueRange);
        QFETCH(double, folderHue);
        QFETCH(QList<double>, fileHues);

        const FileNodePtr folder = buildTree(folderRecord("folder", files(fileCount)));
        FixedRandom random;
        ColorAssigner::assignHueRange(*folder, hueStart, hueRange, 2, random.source());
        QVERIFY(qAbs(folder->assignedHue() - folderHue / 360) < Tolerance);
        QList<double> expected;
        for (const double degrees : fileHues)
            expected << degrees / 360;
        compareHues(childHues(*folder, false), expected);
        // Two draws per file, one for saturation and one for brightness; the folder itself draws
        // none.
        QCOMPARE(random.calls.size(), 2 * fileCount);
    }

    // With three files, the first lies 0.012 turns below the folder's hue and each next one 0.008
    // higher: for 0.5 that is 0.488, 0.496 and 0.504.
    void filesClusterBelowTheHueOfAFolderWithSubfolders_data() {
        QTest::addColumn<double>("hueStart");
        QTest::addColumn<double>("hueRange");
        QTest::addColumn<quint64>("subfolderSize");
        QTest::addColumn<QList<double>>("fileHues"); // turns

        QTest::newRow("around the middle")
            << 0.0 << 360.0 << quint64(100) << QList<double>{0.488, 0.496, 0.504};
        // The centre is 0, so the raw hues are -0.012, -0.004 and 0.004. Negative ones become 0
        // here, unlike in a folder without subfolders.
        QTest::newRow("below 0 is raised to 0") << -1.0 << 2.0 << quint64(100) << QList<double>{0, 0, 0.004};
        // The centre is 359.64 degrees, or 0.999 turns; the third file reaches 1.003 and is stored
        // as 0.003.
        QTest::newRow("past 1 keeps the fraction")
            << 359.14 << 1.0 << quint64(100) << QList<double>{0.987, 0.995, 0.003};
        // Having subfolders at all selects this layout; their size does not matter, even when it
        // adds up to 0.
        QTest::newRow("subfolders of size 0")
            << 0.0 << 360.0 << quint64(0) << QList<double>{0.488, 0.496, 0.504};
    }

    void filesClusterBelowTheHueOfAFolderWithSubfolders() {
        QFETCH(double, hueStart);
        QFETCH(double, hueRange);
        QFETCH(quint64, subfolderSize);
        QFETCH(QList<double>, fileHues);

        const FileNodePtr folder = buildTree(folderRecord(
            "folder", {folderRecord("sub", {fileRecord("s", subfolderSize)}), folderRecord("void"),
                       fileRecord("a", 30), fileRecord("b", 20), fileRecord("c", 10)}));
        ColorAssigner::assignHueRange(*folder, hueStart, hueRange, 0, FixedRandom().source());
        QList<double> actual = childHues(*folder, false);
        for (double& hue : actual)
            hue = std::round(hue * 1e9) / 1e9; // the constants are not exact in binary
        compareHues(actual, fileHues);
    }

    // Each level adds 0.07 to the saturation, up to 0.85, and takes 0.04 from the brightness, down
    // to 0.6.
    void folderShadesFollowDepth_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("brightness");

        QTest::newRow("root") << 0 << 0.5 << 0.9;
        QTest::newRow("depth 1") << 1 << 0.57 << 0.86;
        QTest::newRow("depth 4") << 4 << 0.78 << 0.74;
        QTest::newRow("saturation stops at depth 5") << 5 << 0.85 << 0.7;
        QTest::newRow("depth 6") << 6 << 0.85 << 0.66;
        QTest::newRow("depth 7") << 7 << 0.85 << 0.62;
        // 0.9 - 8 * 0.04 would be 0.58, so this is the first depth at which the lower limit takes
        // effect.
        QTest::newRow("brightness stops at depth 8") << 8 << 0.85 << 0.6;
        QTest::newRow("depth 20") << 20 << 0.85 << 0.6;
    }

    void folderShadesFollowDepth() {
        QFETCH(int, depth);
        QFETCH(double, saturation);
        QFETCH(double, brightness);
        // A folder with no content is still coloured when it is the node passed in; only empty
        // subfolders met on the way down are passed over.
        const FileNodePtr folder = buildTree(folderRecord("folder"));
        ColorAssigner::assignHueRange(*folder, 0, 360, depth);
        QVERIFY(qAbs(folder->assignedSaturation() - saturation) < Tolerance);
        QVERIFY(qAbs(folder->assignedBrightness() - brightness) < Tolerance);
        QVERIFY(folder->assignedSaturation() <= 0.85 + Tolerance &&
                folder->assignedBrightness() >= 0.6 - Tolerance);
    }

    // File shades are a base of 0.35 saturation and 0.58 brightness plus one draw each, of at most
    // 0.05 and 0.04 either way.
    void fileShadesSpanTheirRange_data() {
        QTest::addColumn<int>("pick");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("brightness");

        QTest::newRow("lowest draws") << int(FixedRandom::Low) << 0.30 << 0.54;
        QTest::newRow("middle draws") << int(FixedRandom::Middle) << 0.35 << 0.58;
        QTest::newRow("highest draws") << int(FixedRandom::High) << 0.40 << 0.62;
    }

    void fileShadesSpanTheirRange() {
        QFETCH(int, pick);
        QFETCH(double, saturation);
        QFETCH(double, brightness);
        const FileNodePtr folder = buildTree(folderRecord("folder", files(2)));
        FixedRandom random;
        random.pick = FixedRandom::Pick(pick);
        ColorAssigner::assignHueRange(*folder, 0, 360, 0, random.source());
        // Saturation is drawn first, brightness second, for each file.
        const QList<std::pair<double, double>> bounds{{-0.05, 0.05}, {-0.04, 0.04}};
        // The recorded calls must match in number and order: saturation, brightness, then the same
        // again for the second file.
        QCOMPARE(random.calls, bounds + bounds);
        for (const FileNode* file : folder->children()) {
            QVERIFY(qAbs(file->assignedSaturation() - saturation) < Tolerance);
            QVERIFY(qAbs(file->assignedBrightness() - brightness) < Tolerance);
            QCOMPARE(TreemapStyle::assignedColor(*file),
                     std::optional(TreemapStyle::hsb(file->assignedHue(), file->assignedSaturation(),
                                                     file->assignedBrightness())));
        }
    }

    // Leaves out the random source to exercise the default one, so only the limits can be checked,
    // not exact values.
    void systemRandomShadesStayInRange() {
        const FileNodePtr folder = buildTree(folderRecord("folder", files(60)));
        ColorAssigner::assignHueRange(*folder, 0, 360, 0);
        QSet<double> saturations;
        // Within the ranges as far as the node's 16-bit steps can hold their ends.
        const auto within = [](double value, double low, double high) {
            return value >= low - Tolerance && value <= high + Tolerance;
        };
        for (const FileNode* file : folder->children()) {
            QVERIFY2(within(file->assignedSaturation(), 0.30, 0.40),
                     qPrintable(QString::number(file->assignedSaturation(), 'g', 17)));
            QVERIFY2(within(file->assignedBrightness(), 0.54, 0.62),
                     qPrintable(QString::number(file->assignedBrightness(), 'g', 17)));
            saturations.insert(file->assignedSaturation());
        }
        // A source stuck on one value would pass the range checks above, but leave a single entry
        // in the set.
        QVERIFY(saturations.size() > 1);
    }

    // When the node passed in is a file, the band is ignored: its hue comes from its parent, and
    // only the shades are drawn.
    void fileColouredDirectlyTakesItsParentsHue() {
        const FileNodePtr root =
            buildTree(folderRecord("root", {folderRecord("sub", files(1)), fileRecord("a", 5)}));
        ColorAssigner::assignHueRange(*root, 0, 360, 0, FixedRandom().source());
        FileNode* file = root->children()[1];
        QCOMPARE(file->nameView(), QByteArrayView("a"));
        // A hue unlike the parent's 0.5, so the comparison below passes only if the call replaces
        // it.
        file->setAssignedHue(0.9);
        FixedRandom random;
        random.pick = FixedRandom::High;
        ColorAssigner::assignHueRange(*file, 100, 50, 3, random.source());
        QCOMPARE(file->assignedHue(), root->assignedHue());
        // 0.35 + 0.05 at depth 3 as well: file shades do not change with depth.
        QVERIFY(qAbs(file->assignedSaturation() - 0.40) < Tolerance);

        // Without a parent the hue is 0, not the 125 degrees at the centre of the band passed in,
        // and the file still counts as coloured.
        const FileNodePtr lone = buildTree(fileRecord("lone", 5));
        ColorAssigner::assignHueRange(*lone, 100, 50, 3, random.source());
        QCOMPARE(lone->assignedHue(), 0.0);
        QVERIFY(lone->hasAssignedColor());
    }

    // A subfolder of size 0 is skipped with all below it, whether it has no children or only files
    // of 0 bytes.
    void emptySubfoldersKeepTheirColours() {
        const FileNodePtr root =
            buildTree(folderRecord("root", {folderRecord("empty", {fileRecord("zero", 0)}),
                                            folderRecord("void"), fileRecord("a", 10)}));
        FixedRandom random;
        ColorAssigner::assignHueRange(*root, 0, 360, 0, random.source());
        QCOMPARE(root->assignedHue(), 0.5);
        QVERIFY(root->hasAssignedColor());
        verifyUntouched(*child(root, "empty"));
        verifyUntouched(*child(root, "void"));
        verifyUntouched(*child(root, "empty")->children()[0]);
        // Only the root's own file drew its shades.
        QCOMPARE(random.calls.size(), 2);
        QVERIFY(child(root, "a")->hasAssignedColor());
    }

    // Mixes nesting depths, files beside folders and a consolidated node. No subfolder here has
    // size 0, as its nodes would rightly stay uncoloured.
    void everyNodeOfATreeIsReached() {
        const FileNodePtr root = buildTree(folderRecord(
            "root",
            {folderRecord("a", {folderRecord("aa", files(3)), fileRecord("x", 7), consolidatedRecord(5, 9)}),
             folderRecord("b", {folderRecord("bb", {folderRecord("bbb", files(2))})}), fileRecord("y", 1)}));
        ColorAssigner::assignHueRange(*root, 0, 360, 0);
        qsizetype coloured = 0;
        std::vector<const FileNode*> pending{root.get()};
        while (!pending.empty()) {
            const FileNode* node = pending.back();
            pending.pop_back();
            coloured += node->hasAssignedColor() ? 1 : 0;
            pending.insert(pending.end(), node->children().begin(), node->children().end());
        }
        QCOMPARE(coloured, root->tree().nodeCount());
    }

    // 50000 nested folders would exhaust the call stack if colouring went one call deeper per
    // level.
    void deepChainDoesNotRecurse() {
        TransferNode chain = fileRecord("leaf", 1);
        for (int level = 0; level < 50000; ++level) {
            // The chain grows from the leaf outwards. It is moved through a vector because a
            // braced list would copy the whole nested record at every level.
            std::vector<TransferNode> only;
            only.push_back(std::move(chain));
            chain = folderRecord("d", std::move(only));
        }
        const FileNodePtr root = buildTree(std::move(chain));
        ColorAssigner::assignHueRange(*root, 0, 360, 0);
        const FileNode* node = root.get();
        while (!node->children().empty())
            node = node->children()[0];
        QVERIFY(node->hasAssignedColor());
        // The leaf's parent is at depth 49999, far past the depth where saturation stops rising.
        QVERIFY(qAbs(node->parent()->assignedSaturation() - 0.85) < Tolerance);
    }

    // Nodes may hold hues below 0; they are brought into the 0 to 1 range only when a drawing
    // colour is made.
    void colourWrapsHuesForDrawingOnly_data() {
        QTest::addColumn<double>("hue");
        QTest::addColumn<float>("drawnHue");

        QTest::newRow("in range") << 0.25 << 0.25f;
        QTest::newRow("slightly below 0") << -6.0 / 360 << float(354.0 / 360);
        // Adding 1 to -1e-18 rounds to exactly 1.0 in a double, so wrapping by addition alone
        // would leave the range; the result must be 0.
        QTest::newRow("a hair below 0") << -1e-18 << 0.0f;
    }

    void colourWrapsHuesForDrawingOnly() {
        QFETCH(double, hue);
        QFETCH(float, drawnHue);
        const QColor color = TreemapStyle::hsb(hue, 0.5, 0.9);
        QCOMPARE(color, QColor::fromHsvF(drawnHue, 0.5f, 0.9f));
        QCOMPARE(color.alphaF(), 1.0f);
    }
};

// No GUI application is started, as QColor is a plain value that needs none. The moc include has
// to follow because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_ColorAssigner)
#include "tst_ColorAssigner.moc"
