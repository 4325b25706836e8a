/*
 * Drives a live SidebarView over small folders built in memory and checks what it lists, paints,
 * reports on mouse and key input, and tells assistive technology. A test hands its tree to a
 * Panel, which holds the view alone, or to a FocusWindow, which puts the view between two buttons.
 * It then compares the tree with the nodes recorded from the view's signals, with pixels grabbed
 * from the viewport, or with the accessible items. The folders give their entries largest first
 * and the rows are expected in that order, so a row number in a test follows from the file sizes.
 */
#include "TestTree.h"
#include "model/FileNode.h"
#include "panels/SidebarView.h"
#include "style/Icons.h"
#include "style/PlainButton.h"
#include "style/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace orvane;
using namespace orvane::test;

namespace {

constexpr int PanelWidth = 230;

// A folder of `count` files, f0 the largest; sizes count, count - 1, ..., 1.
FileNodePtr folderOfFiles(int count) {
    std::vector<TransferNode> children;
    // Names count up while sizes count down, so largest first is also f0, f1, f2: a count of 3
    // gives f0 3 B, f1 2 B and f2 1 B. A count of 0 skips the loop and leaves the folder empty.
    for (int i = 0; i < count; ++i)
        children.push_back(fileRecord("f" + QByteArray::number(i), quint64(count - i)));
    return buildTree(folderRecord("t", std::move(children)));
}

// /t: docs/ (a 30, b 20), c 40, d 10; only c has a modification time.
FileNodePtr mixedFolder() {
    // docs comes to 30 + 20 = 50 bytes, ahead of c with 40 and d with 10, which makes them rows 0,
    // 1 and 2. In all that is 100 bytes in four files, and two folders once t itself is counted.
    // Many expected values below rest on these numbers.
    std::vector<TransferNode> docs;
    docs.push_back(fileRecord("a", 30));
    docs.push_back(fileRecord("b", 20));
    std::vector<TransferNode> top;
    top.push_back(folderRecord("docs", std::move(docs)));
    TransferNode dated = fileRecord("c", 40);
    // In seconds since the epoch. The other records keep their default, which has to count as
    // having no date.
    dated.lastModified = 1'700'000'000.0;
    top.push_back(std::move(dated));
    top.push_back(fileRecord("d", 10));
    return buildTree(folderRecord("t", std::move(top)));
}

// Looks among the direct children only and compares raw bytes, so a name need not be valid text.
// Gives a null pointer when nothing matches; callers that dereference the result must name an
// entry that exists.
FileNodePtr child(const FileNodePtr& parent, QByteArrayView name) {
    for (FileNode* node : parent->children())
        if (node->nameView() == name)
            return node->shared();
    return {};
}

// The view by itself, with a log of what it signals. The connected lambdas hold the Panel's
// address, so it has to stay where it was built while the view lives.
struct Panel {
    SidebarView view;
    QList<FileNodePtr> selected;
    QList<FileNodePtr> revealed;

    // Connects before setRoot, so a signal sent while the root is taken would be logged too. The
    // fixed size comes last and settles where the rows lie; a test that needs a shown window calls
    // show() itself.
    explicit Panel(const FileNodePtr& root) {
        QObject::connect(&view, &SidebarView::onSelect, &view,
                         [this](const FileNodePtr& node) { selected << node; });
        QObject::connect(&view, &SidebarView::onReveal, &view,
                         [this](const FileNodePtr& node) { revealed << node; });
        view.setRoot(root);
        view.resize(PanelWidth, 600);
    }
    QImage image() { return view.viewport()->grab().toImage(); }
};

// The colour of the row's background, sampled inside its rounded rectangle left of the swatch.
QColor rowBackground(const QImage& image, const QRect& row) {
    // Three pixels in is past the row's left edge and still short of the swatch, which starts at
    // six, so neither the edge nor the swatch gets into the sample.
    return image.pixelColor(row.left() + 3, row.center().y());
}

// Plain source-over mixing for each channel: opacity 0 gives base, 1 gives over. A red of 50 under
// a red of 150 at 0.2 becomes 50 * 0.8 + 150 * 0.2 = 70.
QColor blend(const QColor& base, const QColor& over, qreal opacity) {
    return QColor::fromRgbF(float(base.redF() * (1 - opacity) + over.redF() * opacity),
                            float(base.greenF() * (1 - opacity) + over.greenF() * opacity),
                            float(base.blueF() * (1 - opacity) + over.blueF() * opacity));
}

// Painting rounds to whole channel values, perhaps more than once, so each channel may be off by 2
// of 255. Alpha is not compared.
bool near(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

// The sidebar between two buttons in an active window, for the keyboard.
struct FocusWindow {
    // Declared first because the three widgets below take it as their parent while the members are
    // initialised. It also owns them: they are deleted with the window and must not be deleted
    // here.
    QWidget window;
    // Qt's default Tab order is the order in which widgets are created, so the order of these
    // three members, not just the layout, makes Tab go from before to the view to after.
    QPushButton* before = new QPushButton(QStringLiteral("before"), &window);
    SidebarView* view = new SidebarView(&window);
    QPushButton* after = new QPushButton(QStringLiteral("after"), &window);
    QList<FileNodePtr> selected;
    QList<FileNodePtr> revealed;

    // Shows the window but doesn't wait for it. Keyboard tests must wait until it is active before
    // they press keys, since without an active window there is no focus widget to send them to.
    explicit FocusWindow(const FileNodePtr& root) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(view);
        layout->addWidget(after);
        QObject::connect(view, &SidebarView::onSelect, view,
                         [this](const FileNodePtr& node) { selected << node; });
        QObject::connect(view, &SidebarView::onReveal, view,
                         [this](const FileNodePtr& node) { revealed << node; });
        view->setRoot(root);
        window.resize(PanelWidth, 500);
        window.show();
    }

    // Where the keyboard is: a button's text, or the sidebar's focused row's name.
    QString focused() const {
        // Asks the application rather than the view, so it also notices when focus has left the
        // list. In the view, the focused row must exist, as its node is dereferenced. With focus
        // nowhere or on another kind of widget, the cast gives null and the answer is an empty
        // string.
        QWidget* widget = QApplication::focusWidget();
        if (widget == view)
            return view->rowNode(view->focusedRow())->displayName();
        auto* button = qobject_cast<QPushButton*>(widget);
        return button ? button->text() : QString();
    }

    // Gives the place reached after each key, not the starting place, so the list has as many
    // entries as there were presses.
    QStringList press(Qt::Key key, int times) {
        QStringList visited;
        for (int i = 0; i < times; ++i) {
            // The focus widget is looked up again for every key because Tab can leave the view
            // halfway through; a fixed target would go on sending keys to a widget that no longer
            // has the focus.
            QTest::keyClick(QApplication::focusWidget(), key);
            visited << focused();
        }
        return visited;
    }
};

} // namespace

class tst_SidebarView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any view is made: the colour tests compare pixels with Theme's colours, so
    // the appearance has to be in place when the widgets first paint.
    void initTestCase() {
        Theme::applyDarkAppearance(*qApp);
        Icons::installTheme();
    }

    // Tries both sides of the limit of 50 rows: exactly 50 children are listed in full, while of
    // 60 the last ten get no row.
    void listsTheFirstFiftyChildren_data() {
        QTest::addColumn<int>("children");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("fifty") << 50 << 50;
        QTest::newRow("sixty") << 60 << 50;
    }

    void listsTheFirstFiftyChildren() {
        QFETCH(int, children);
        QFETCH(int, rows);
        const FileNodePtr root = folderOfFiles(children);
        Panel panel(root);
        QCOMPARE(panel.view.rowCount(), rows);
        for (int i = 0; i < rows; ++i)
            QCOMPARE(panel.view.rowNode(i).get(), root->children()[std::size_t(i)]);
        // The summary still counts what the list leaves out.
        QCOMPARE(panel.view.summary().files, QString::number(children));
    }

    void summariesTheWholeFolder_data() {
        QTest::addColumn<FileNodePtr>("root");
        QTest::addColumn<QString>("totalSize");
        QTest::addColumn<QString>("files");
        QTest::addColumn<QString>("folders");
        // The folder shown counts as one of its own folders, so even an empty one reports 1 rather
        // than 0.
        QTest::newRow("empty folder") << buildTree(folderRecord("t")) << "0 B"
                                      << "0"
                                      << "1";
        QTest::newRow("nested") << mixedFolder() << "100 B"
                                << "4"
                                << "2";
        // Sizes 1 to 1200 add up to 1200 * 1201 / 2 = 720,600 bytes. That reads 720.6 KB only at
        // 1000 bytes to the KB; at 1024 it would be 703.7.
        QTest::newRow("digit grouping") << folderOfFiles(1200) << "720.6 KB"
                                        << "1,200"
                                        << "1";
    }

    void summariesTheWholeFolder() {
        QFETCH(FileNodePtr, root);
        QFETCH(QString, totalSize);
        QFETCH(QString, files);
        QFETCH(QString, folders);
        Panel panel(root);
        QCOMPARE(panel.view.summary().totalSize, totalSize);
        QCOMPARE(panel.view.summary().files, files);
        QCOMPARE(panel.view.summary().folders, folders);
    }

    void dateLineOnlyWithAModificationTime() {
        const FileNodePtr root = mixedFolder();
        Panel panel(root);
        // Rows: docs 50, c 40 (dated), d 10.
        QVERIFY(!panel.view.rowHasDate(0));
        QVERIFY(panel.view.rowHasDate(1));
        QVERIFY(!panel.view.rowHasDate(2));
        // The date takes a line of its own, so row heights differ. Code that needs a row's place
        // has to ask rowRect instead of multiplying an index by one height.
        QVERIFY(panel.view.rowRect(1).height() > panel.view.rowRect(2).height());
    }

    void swatchShowsTheNodeColour_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QColor>("assigned");
        QTest::addColumn<QColor>("expected");
        const QColor green = QColor::fromHsvF(0.4f, 0.8f, 0.78f);
        QTest::newRow("assigned") << QByteArray("c") << green << green;
        // An invalid QColor stands for a node that was given no colour. The swatch then falls back
        // on the kind of entry: blue for a folder, grey for a file.
        QTest::newRow("folder without colour") << QByteArray("docs") << QColor() << Theme::blue();
        QTest::newRow("file without colour") << QByteArray("d") << QColor() << Theme::grey();
    }

    void swatchShowsTheNodeColour() {
        QFETCH(QByteArray, name);
        QFETCH(QColor, assigned);
        QFETCH(QColor, expected);
        const FileNodePtr root = mixedFolder();
        Panel panel(root);
        const FileNodePtr node = child(root, name);
        // Set after the view took the root: a colour change redraws the row.
        if (assigned.isValid())
            assignColor(*node, assigned);
        qsizetype row = 0;
        // The search ends at the matching row and has no other bound, so the name in the data row
        // must belong to a listed child.
        while (panel.view.rowNode(row) != node)
            ++row;
        const QRect rect = panel.view.rowRect(row);
        // The swatch: 12 x 12, 6 in from the row's left edge, centred vertically.
        const QColor pixel = panel.image().pixelColor(rect.left() + 12, rect.center().y());
        // Compared as 8-bit values: the assigned green is made from floating-point HSV, and
        // QColor's own comparison would tell it from the same colour read back from an image.
        QCOMPARE(pixel.rgb(), expected.rgb());
    }

    void highlightFollowsSelectionThenHover_data() {
        QTest::addColumn<QByteArray>("hovered");
        QTest::addColumn<QByteArray>("selected");
        QTest::addColumn<QList<qreal>>("opacities"); // rows docs, c, d
        QTest::newRow("nothing") << QByteArray() << QByteArray() << QList<qreal>{0, 0, 0};
        QTest::newRow("hovered") << QByteArray("c") << QByteArray() << QList<qreal>{0, 0.08, 0};
        QTest::newRow("selected") << QByteArray() << QByteArray("d") << QList<qreal>{0, 0, 0.2};
        // The two marks don't add up: selection wins and the row gets 0.2, not 0.28.
        QTest::newRow("selected and hovered")
            << QByteArray("c") << QByteArray("c") << QList<qreal>{0, 0.2, 0};
        QTest::newRow("one of each") << QByteArray("docs") << QByteArray("d") << QList<qreal>{0.08, 0, 0.2};
        // Hovering docs/a leaves the docs row unmarked. A row is marked for its own node, not for
        // one further down inside it.
        QTest::newRow("deeper node hovered") << QByteArray("docs/a") << QByteArray() << QList<qreal>{0, 0, 0};
    }

    void highlightFollowsSelectionThenHover() {
        QFETCH(QByteArray, hovered);
        QFETCH(QByteArray, selected);
        QFETCH(QList<qreal>, opacities);
        const FileNodePtr root = mixedFolder();
        // Walks down from the root one name at a time: "docs/a" goes to docs, then to a. Splitting
        // an empty path still yields one empty part, so the loop runs once and turns the root into
        // null, meaning that nothing is hovered or selected.
        const auto find = [&](const QByteArray& path) {
            FileNodePtr node = root;
            for (const QByteArray& part : path.split('/'))
                node = path.isEmpty() ? FileNodePtr() : child(node, part);
            return node;
        };
        Panel panel(root);
        // Taken before any mark is set, as the base from which each row's expected colour is
        // mixed.
        const QImage plain = panel.image();
        panel.view.setHoveredNode(find(hovered));
        panel.view.setSelectedNode(find(selected));
        const QImage marked = panel.image();
        for (qsizetype row = 0; row < panel.view.rowCount(); ++row) {
            const FileNode& node = *panel.view.rowNode(row);
            // Checks the rule by itself first and the painted result after it, so a failure shows
            // whether the choice of opacity or the painting is wrong.
            QCOMPARE(SidebarRowPainter::highlightOpacity(node, find(hovered).get(), find(selected).get()),
                     opacities[row]);
            const QRect rect = panel.view.rowRect(row);
            const QColor expected = blend(rowBackground(plain, rect), Theme::blue(), opacities[row]);
            QVERIFY2(near(rowBackground(marked, rect), expected), qPrintable(QString::number(row)));
        }
    }

    void clickSelectsAndControlClickReveals_data() {
        QTest::addColumn<int>("pressRow");
        QTest::addColumn<int>("releaseRow");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("selects");
        QTest::addColumn<bool>("reveals");
        QTest::newRow("click") << 1 << 1 << Qt::KeyboardModifiers() << true << false;
        QTest::newRow("control click")
            << 1 << 1 << Qt::KeyboardModifiers(Qt::ControlModifier) << false << true;
        // Press and release have to land on the same row, so a user can still back out of a click
        // by moving away before letting go.
        QTest::newRow("released on another row") << 1 << 0 << Qt::KeyboardModifiers() << false << false;
    }

    void clickSelectsAndControlClickReveals() {
        QFETCH(int, pressRow);
        QFETCH(int, releaseRow);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        // A name that is not UTF-8 is asked to be revealed with the same bytes.
        std::vector<TransferNode> children;
        children.push_back(fileRecord("b", 20));
        // The byte e9 at the end of a name is not valid UTF-8, so decoding the name to text and
        // encoding it again would change it. With 10 bytes against 20 this file is row 1, the row
        // the tests press.
        children.push_back(fileRecord("caf\xe9", 10));
        const FileNodePtr root = buildTree(folderRecord("t", std::move(children)), "/t");
        Panel panel(root);
        // Mouse events go to the viewport, as it is the child widget that receives them in a
        // scroll area, and rowRect is in its coordinates.
        QWidget* viewport = panel.view.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, modifiers, panel.view.rowRect(pressRow).center());
        QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, panel.view.rowRect(releaseRow).center());

        QFETCH(bool, selects);
        QFETCH(bool, reveals);
        QCOMPARE(panel.selected, selects ? QList<FileNodePtr>{panel.view.rowNode(1)} : QList<FileNodePtr>{});
        QCOMPARE(panel.revealed.size(), reveals ? 1 : 0);
        if (reveals)
            QCOMPARE(panel.revealed[0]->path(), QByteArray("/t/caf\xe9"));
    }

    // A row is a plain button: dimmed while pressed with the pointer on it, never otherwise.
    void pressedRowIsDimmed() {
        const FileNodePtr root = mixedFolder();
        Panel panel(root);
        panel.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel.view));
        QWidget* viewport = panel.view.viewport();
        const QRect row = panel.view.rowRect(1);
        const QPoint swatch(row.left() + 12, row.center().y());
        // One pixel above the row, in the swatch's column: the colour behind the row, towards
        // which a dimmed swatch fades.
        const QColor background = panel.image().pixelColor(swatch.x(), row.top() - 1);
        const QColor plain = panel.image().pixelColor(swatch);
        // Grabs the view anew at each call, so every check sees the state left by the latest mouse
        // event.
        const auto swatchNow = [&] { return panel.image().pixelColor(swatch); };

        QTest::mousePress(viewport, Qt::LeftButton, {}, row.center());
        QVERIFY2(near(swatchNow(), blend(background, plain, PlainButton::PressedOpacity)),
                 qPrintable(swatchNow().name()));
        // Dimming is for the pressed row alone; row 0 has to keep its full colour meanwhile.
        QVERIFY(near(
            panel.image().pixelColor(panel.view.rowRect(0).left() + 12, panel.view.rowRect(0).center().y()),
            SidebarRowPainter::swatchColor(*panel.view.rowNode(0))));
        // With the button still down, leaving the row lifts the dimming and coming back restores
        // it. The press stays with row 1 throughout, so the release there still counts as a click.
        QTest::mouseMove(viewport, panel.view.rowRect(0).center());
        QVERIFY(near(swatchNow(), plain));
        QTest::mouseMove(viewport, row.center());
        QVERIFY(near(swatchNow(), blend(background, plain, PlainButton::PressedOpacity)));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, row.center());
        QVERIFY(near(swatchNow(), plain));
        // The whole press, leave, return and release makes one selection, not one for each time
        // the pointer entered.
        QCOMPARE(panel.selected.size(), 1);
    }

    // Each row is a stop of Tab, in order, and Shift+Tab comes back in from the last row.
    void tabStepsThroughTheRows() {
        FocusWindow window(mixedFolder());
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        window.before->setFocus(Qt::TabFocusReason);
        QCOMPARE(window.press(Qt::Key_Tab, 4), (QStringList{"docs", "c", "d", "after"}));
        // Starts from the after button, where the Tabs above ended, so it also shows that entering
        // backwards begins at the last row and not at the one focused before.
        QCOMPARE(window.press(Qt::Key_Backtab, 4), (QStringList{"d", "c", "docs", "before"}));
        // The arrows move within the list and stop at its ends.
        window.view->setFocus(Qt::TabFocusReason);
        // Focus given with a Tab reason starts at row 0, hence c after the first Down. The third
        // press finds no row below d and stays there, where Tab would have gone on to the next
        // widget.
        QCOMPARE(window.press(Qt::Key_Down, 3), (QStringList{"c", "d", "d"}));
        QCOMPARE(window.press(Qt::Key_Up, 3), (QStringList{"c", "docs", "docs"}));
    }

    void keysActOnTheFocusedRow_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("selects");
        QTest::addColumn<bool>("reveals");
        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true << false;
        // A real keypad Enter carries KeypadModifier, which must not keep it from acting as a
        // plain Enter.
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true << false;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                     << false << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << false << false;
    }

    // Enter and Space are a click on the focused row; other keys go on to the window.
    void keysActOnTheFocusedRow() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, selects);
        QFETCH(bool, reveals);
        FocusWindow window(mixedFolder());
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        window.view->setFocus(Qt::TabFocusReason);
        // Moves from docs to c, so the result can't come from code that acts on the first row
        // whatever the focus.
        QTest::keyClick(window.view, Qt::Key_Tab);
        QCOMPARE(window.focused(), QStringLiteral("c"));

        // Built by hand rather than with QTest::keyClick, because the test has to read from the
        // event afterwards whether the view accepted it.
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(window.view, &press);
        // An event left unaccepted is what Qt passes on to the parent widget. Escape must stay
        // unaccepted so that the window can act on it.
        QCOMPARE(press.isAccepted(), selects || reveals);
        const QList<FileNodePtr> c{window.view->rowNode(1)};
        QCOMPARE(window.selected, selects ? c : QList<FileNodePtr>());
        QCOMPARE(window.revealed, reveals ? c : QList<FileNodePtr>());
    }

    // The ring is drawn in the accent colour along the focused row's edge, and only with the focus.
    void focusRingOnTheFocusedRow() {
        FocusWindow window(mixedFolder());
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        // Reads the leftmost pixel at half the row's height, where the ring runs straight and is
        // clear of the rounded corners.
        const auto edge = [&](int row) {
            const QRect rect = window.view->rowRect(row);
            return window.view->viewport()->grab().toImage().pixelColor(rect.left(), rect.center().y());
        };
        const QColor plain = edge(1);
        QVERIFY(!near(plain, Theme::blue()));
        window.view->setFocus(Qt::TabFocusReason);
        // The focus arrives on row 0 and Down takes it to row 1; the ring has to have left row 0
        // as well as reached row 1.
        QTest::keyClick(window.view, Qt::Key_Down);
        QVERIFY2(near(edge(1), Theme::blue()), qPrintable(edge(1).name()));
        QVERIFY(!near(edge(0), Theme::blue()));
        window.after->setFocus(Qt::TabFocusReason);
        QVERIFY(near(edge(1), plain));
    }

    // Assistive technology reads the rows as a list's items, named by what the row shows, and after
    // them the summary's lines.
    void accessibleListOfRows() {
        FocusWindow window(mixedFolder());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window.view);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Contents"));
        // Three rows, then three summary lines: children 0 to 2 are the rows and 3 to 5 the lines.
        // The summary's indices therefore shift with the number of rows.
        QCOMPARE(list->childCount(), 3 + 3);
        const QStringList names{"docs, 50 B", "c, 40 B, 11/14/23", "d, 10 B"};
        const QStringList summary{"Total Size 100 B", "Files 4", "Folders 2"};
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* line = list->child(3 + i);
            QVERIFY(line && line->isValid());
            QCOMPARE(line->role(), QAccessible::StaticText);
            QCOMPARE(line->text(QAccessible::Name), summary[i]);
            QCOMPARE(list->indexOfChild(line), 3 + i);
            // Accessible rectangles and childAt both use screen coordinates, so the centre of an
            // item's rectangle must lead back to that item.
            QCOMPARE(list->childAt(line->rect().center().x(), line->rect().center().y()), line);
        }
        for (int i = 0; i < 3; ++i) {
            QAccessibleInterface* row = list->child(i);
            QVERIFY(row && row->isValid());
            QCOMPARE(row->role(), QAccessible::ListItem);
            QCOMPARE(row->text(QAccessible::Name), names[i]);
            QCOMPARE(row->parent(), list);
            QCOMPARE(list->indexOfChild(row), i);
            QCOMPARE(list->childAt(row->rect().center().x(), row->rect().center().y()), row);
        }
        // Its press action selects the entry, as a click does.
        QAccessibleActionInterface* action = list->child(2)->actionInterface();
        QVERIFY(action);
        action->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(window.selected, QList<FileNodePtr>{window.view->rowNode(2)});

        // A smaller folder leaves the extra items invalid rather than dangling.
        QAccessibleInterface* third = list->child(2);
        // The item for row 2 is held across the change, to a folder with rows 0 and 1 only. The
        // caller keeps its pointer, so the item has to answer isValid itself.
        window.view->setRoot(folderOfFiles(2));
        QCOMPARE(list->childCount(), 2 + 3);
        QVERIFY(!third->isValid());
        QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("f1, 1 B"));
        // With two rows the summary starts at child 2, so child 3 is its second line, the file
        // count.
        QCOMPARE(list->child(3)->text(QAccessible::Name), QStringLiteral("Files 2"));
    }

    // An item stays the same interface while the rows stay; rows laid out anew for another folder are
    // new items, and the old ones answer as invalid, even where a row of that index is shown again.
    void accessibleItemsAreKeptUntilTheRowsChange() {
        Panel panel(mixedFolder());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&panel.view);
        QAccessibleInterface* first = list->child(0);
        const QAccessible::Id firstId = QAccessible::uniqueId(first);
        // Hovering repaints a row but lays nothing out again, so the list has to hand back the
        // very same item.
        panel.view.setHoveredNode(panel.view.rowNode(1));
        QCOMPARE(list->child(0), first);
        panel.view.setRoot(folderOfFiles(3));
        // The old item is questioned before the list is asked for a child again. By the end of the
        // test its id must find no interface at all.
        QVERIFY(!first->isValid());
        QVERIFY(first->text(QAccessible::Name).isEmpty());
        QVERIFY(first->state().invalid);
        QAccessibleInterface* now = list->child(0);
        QVERIFY(QAccessible::uniqueId(now) != firstId && now->isValid());
        QCOMPARE(now->text(QAccessible::Name), QStringLiteral("f0, 3 B"));
        QVERIFY(!QAccessible::accessibleInterface(firstId));
    }

    // Scrolled, a row is found, clicked and told to assistive technology where it is shown.
    void scrolledRowsAreHitWhereTheyAreShown() {
        Panel panel(folderOfFiles(50));
        panel.view.resize(PanelWidth, 300);
        panel.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel.view));
        QScrollBar* scroll = panel.view.verticalScrollBar();
        const QRect unscrolled = panel.view.rowRect(20);
        // Scrolls so that row 20 starts 100 pixels below the top of a viewport at most 300 high: a
        // row at 900 would need a scroll of 800.
        const int by = unscrolled.top() - 100;
        // A scroll bar clamps what it is given. Past its maximum the view would move by less than
        // by, and the shift expected below would be wrong.
        QVERIFY(by > 0 && by < scroll->maximum());
        scroll->setValue(by);
        const QRect shown = panel.view.rowRect(20);
        QCOMPARE(shown, unscrolled.translated(0, -by));
        QTest::mouseClick(panel.view.viewport(), Qt::LeftButton, {}, shown.center());
        QCOMPARE(panel.selected, QList<FileNodePtr>{panel.view.rowNode(20)});
        panel.view.setSelectedNode(panel.selected[0]); // as the host answers

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&panel.view);
        QAccessibleInterface* row = list->child(20);
        QCOMPARE(row->rect(), QRect(panel.view.viewport()->mapToGlobal(shown.topLeft()), shown.size()));
        QCOMPARE(list->childAt(row->rect().center().x(), row->rect().center().y()), row);
        QVERIFY(row->state().selected);
        QVERIFY(!row->state().offscreen);
        QVERIFY(list->child(0)->state().offscreen);
        // Child 50 follows rows 0 to 49. Scrolled items stay in the list and are marked offscreen
        // instead of being left out.
        QVERIFY(list->child(50)->state().offscreen); // the summary's first line, far below

        // At the end the summary is in view and found at its place.
        scroll->setValue(scroll->maximum());
        QAccessibleInterface* files = list->child(51);
        QCOMPARE(files->text(QAccessible::Name), QStringLiteral("Files 50"));
        QVERIFY(!files->state().offscreen);
        QVERIFY(panel.view.viewport()->rect().contains(panel.view.summaryLineRect(2)));
        QCOMPARE(list->childAt(files->rect().center().x(), files->rect().center().y()), files);
    }

    void clickOutsideTheRowsDoesNothing() {
        Panel panel(mixedFolder());
        // Halfway across, so that height alone puts the points off the rows: 5 is above the first
        // row and 590 is below the last in a view 600 high.
        QTest::mouseClick(panel.view.viewport(), Qt::LeftButton, {}, QPoint(PanelWidth / 2, 5));
        QTest::mouseClick(panel.view.viewport(), Qt::LeftButton, {}, QPoint(PanelWidth / 2, 590));
        QVERIFY(panel.selected.isEmpty());
        QVERIFY(panel.revealed.isEmpty());
    }
};

QTEST_MAIN(tst_SidebarView)
#include "tst_SidebarView.moc"
