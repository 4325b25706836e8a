/*
 * Drives a CollectorView through synthetic clicks, focus changes and drags, and checks what it
 * shows and which signals it sends. The view does not own the truth: it reports a wish by signal,
 * the Host changes its list and hands the whole list back through setItems(), and the tests then
 * compare both sides. Child widgets are found by object name, and colours are read from grabbed
 * pixels. Tests that look at keyboard focus first wait for the window to become active.
 */
#include "panels/CollectorChip.h"
#include "panels/CollectorView.h"
#include "style/Icons.h"
#include "style/PlainButton.h"
#include "style/Theme.h"
#include "style/TooltipBubble.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

using namespace orvane;

namespace {

constexpr int ViewWidth = 900;

// Sizes grow by 1000 bytes an item, so n items add up to 1000 * n * (n + 1) / 2: 12 items make
// 78000 bytes. Items with an even index are folders. The identifiers are random, so tests that
// compare items must keep the list they passed to the host.
QList<CollectorItem> makeItems(int count) {
    QList<CollectorItem> items;
    for (int i = 0; i < count; ++i)
        items << CollectorItem{QUuid::createUuid(), "item" + QByteArray::number(i),
                               "/t/item" + QByteArray::number(i), quint64(1000 * (i + 1)), i % 2 == 0};
    return items;
}

// A host that holds the list, as the application state does, and counts what the strip asked for.
struct Host {
    CollectorView view;
    QList<CollectorItem> items;
    QStringList dropped;
    int deletes = 0;
    int clears = 0;

    explicit Host(const QList<CollectorItem>& initial) : items(initial) {
        // The view is given the shortened list from within its own signal, while the click that
        // caused it is still being handled; setItems() has to cope with being called at that
        // point.
        QObject::connect(&view, &CollectorView::onRemove, &view, [this](const QUuid& id) {
            items.removeIf([&](const CollectorItem& item) { return item.id == id; });
            view.setItems(items);
        });
        QObject::connect(&view, &CollectorView::onClear, &view, [this] {
            ++clears;
            items.clear();
            view.setItems(items);
        });
        // Only counted: the list stays as it is, so an item that vanished after this signal would
        // have been removed by the view itself.
        QObject::connect(&view, &CollectorView::onDelete, &view, [this] { ++deletes; });
        QObject::connect(&view, &CollectorView::onDropNodeID, &view,
                         [this](const QString& text) { dropped << text; });
        view.setItems(items);
        view.resize(ViewWidth, view.sizeHint().height());
        view.show();
        // Tests read visibility, positions and pixels right after construction, so the window has
        // to be on screen before they go on.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    // Null when no child has that name and type; the checks on "clearFade" rely on this to tell
    // whether a fade is running.
    template <typename T = QWidget> T* part(const char* name) const {
        return view.findChild<T*>(QLatin1String(name));
    }
    // findChildren() gives no promise about the order on screen and also finds hidden chips.
    // Filtering and sorting by x makes index i of the result the i-th chip from the left, which
    // the tests match with item i.
    QList<CollectorChip*> shownChips() const {
        QList<CollectorChip*> shown;
        for (CollectorChip* chip : view.findChildren<CollectorChip*>())
            if (chip->isVisible())
                shown << chip;
        std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        return shown;
    }
};

// The drag and drop events only keep a pointer to the data, so the caller has to hold the result
// for as long as the event is in use.
std::unique_ptr<QMimeData> textData(const QString& text) {
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

// Sends a drag over the view, then a drop; returns whether the drop was accepted.
bool drop(CollectorView& view, const QMimeData& data) {
    const QPoint at(view.width() / 2, view.height() / 2);
    // The enter event goes first, as in a real drag. Its answer is not looked at: the drop is sent
    // even when the enter was refused, so the result is that of the drop alone.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    QDropEvent dropEvent(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &dropEvent);
    return dropEvent.isAccepted();
}

// The strip's colour, sampled at its left end (clear of every child).
QColor stripColour(CollectorView& view) {
    // The row is counted from the bottom, which keeps the sample off the divider at the top edge.
    return view.grab().toImage().pixelColor(2, view.height() - 3);
}

} // namespace

class tst_CollectorView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Has to come before the first Host, since the pixel tests compare what is painted with
        // the Theme colours.
        Theme::applyDarkAppearance(*qApp);
        Icons::installTheme();
    }

    void emptyStripWithoutItems() {
        Host host({});
        QVERIFY(host.part("emptyStrip")->isVisible());
        QVERIFY(!host.part("filledStrip")->isVisible());
        QCOMPARE(host.part("emptyStrip")->height(), 36);
        QCOMPARE(host.view.sizeHint().height(), 37); // the divider above the strip
        // Looks for the text among all labels; one that exists but is hidden does not count.
        bool hint = false;
        for (QLabel* label : host.view.findChildren<QLabel*>())
            hint = hint || (label->isVisible() && label->text() == "Drop items here to collect for deletion");
        QVERIFY(hint);
    }

    void countAndSizeLines_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("unmoved"); // items the trash refused
        QTest::addColumn<QString>("countLine");
        QTest::addColumn<QString>("sizeLine");
        // A KB is 1000 bytes here: one item gives 1000 bytes, two give 1000 + 2000 = 3000, shown
        // as 3.0 KB.
        QTest::newRow("one") << 1 << QList<int>{} << "1 item collected"
                             << "1.0 KB";
        QTest::newRow("two") << 2 << QList<int>{} << "2 items collected"
                             << "3.0 KB";
        QTest::newRow("twelve") << 12 << QList<int>{} << "12 items collected"
                                << "78.0 KB";
        QTest::newRow("one that could not be moved")
            << 1 << QList<int>{0} << "1 item collected, 1 could not be moved"
            << "1.0 KB";
        // Item 3 has a chip and item 9 is behind the plus count, yet both are counted as refused.
        // The size line still covers all twelve items, refused ones included.
        QTest::newRow("two of twelve could not be moved, one without a chip")
            << 12 << QList<int>{3, 9} << "12 items collected, 2 could not be moved"
            << "78.0 KB";
    }

    void countAndSizeLines() {
        QFETCH(int, count);
        QFETCH(QList<int>, unmoved);
        QFETCH(QString, countLine);
        QFETCH(QString, sizeLine);
        QList<CollectorItem> items = makeItems(count);
        // Set before the host is built, so the reasons are already there in the first setItems()
        // call.
        for (const int index : unmoved)
            items[index].trashError = QStringLiteral("Permission denied");
        Host host(items);
        QVERIFY(host.part("filledStrip")->isVisible());
        QVERIFY(!host.part("emptyStrip")->isVisible());
        QCOMPARE(host.part<QLabel>("countLine")->text(), countLine);
        QCOMPARE(host.part<QLabel>("sizeLine")->text(), sizeLine);
    }

    // A chip of an item the trash refused says so: its reason is its accessible description and, in
    // Orvane's tooltip with the whole name, shown while the chip is hovered or has the keyboard focus.
    void failedChipsGiveTheirReason() {
        QList<CollectorItem> items = makeItems(3);
        items[0].name = "caf\xe9 \xff.txt"; // not UTF-8: shown, never used as a path
        items[0].trashError = QStringLiteral("Unable to trash file: Permission denied");
        // An error that is set but empty differs from no error at all: item 2 counts as refused
        // and gets a general reason, while item 1, left untouched, has no failure.
        items[2].trashError = QString();
        Host host(items);
        const QList<CollectorChip*> chips = host.shownChips();
        QCOMPARE(chips.size(), 3);
        const QString reason = QStringLiteral("Unable to trash file: Permission denied");
        QCOMPARE(chips[0]->failure(), std::optional(reason));
        QCOMPARE(chips[1]->failure(), std::nullopt);
        QCOMPARE(chips[2]->failure(), std::optional(QStringLiteral("Could not be moved to the trash")));
        QCOMPARE(chips[0]->accessibleDescription(), reason);
        // The remove button is what takes the keyboard focus in a chip, so it carries the reason
        // as well as the chip.
        QCOMPARE(chips[0]->removeButton()->accessibleDescription(), reason);
        QVERIFY(chips[1]->accessibleDescription().isEmpty());
        QCOMPARE(host.part<QLabel>("countLine")->text(),
                 QStringLiteral("3 items collected, 2 could not be moved"));

        // The pointer on a chip: its whole name, and its reason where it has one.
        QVERIFY(!chips[0]->shownTooltip());
        // The events are sent straight to the chip, so the test does not depend on where the real
        // pointer is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(chips[0], &enter);
        QVERIFY(chips[0]->shownTooltip());
        QCOMPARE(chips[0]->shownTooltip()->title(), QFile::decodeName(items[0].name));
        QCOMPARE(chips[0]->shownTooltip()->text(), reason);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(chips[0], &leave);
        QVERIFY(!chips[0]->shownTooltip());

        // The keyboard on its remove button: the same.
        host.view.activateWindow();
        // In a window that is not active, setFocus() only notes the widget for later and no focus
        // event arrives, so the tooltip would not show.
        QVERIFY(QTest::qWaitForWindowActive(&host.view));
        chips[2]->removeButton()->setFocus(Qt::TabFocusReason);
        QVERIFY(chips[2]->shownTooltip());
        QCOMPARE(chips[2]->shownTooltip()->text(), QStringLiteral("Could not be moved to the trash"));
        // Moving the focus takes down the tooltip of the chip left behind and opens that of the
        // next. Item 1 was not refused, so its tooltip has an empty text.
        chips[1]->removeButton()->setFocus(Qt::TabFocusReason);
        QVERIFY(!chips[2]->shownTooltip());
        QCOMPARE(chips[1]->shownTooltip()->text(), QString());

        // Moved at a later attempt: the reason goes with the item, the others keep theirs.
        host.items.removeAt(0);
        // Item 1 now stands in the first place, where item 0 with its reason was: a reason left
        // over in the chip would show up here. The chips are looked up again, as the earlier
        // pointers need not match the new list.
        host.view.setItems(host.items);
        QCOMPARE(host.shownChips()[0]->failure(), std::nullopt);
        QVERIFY(host.shownChips()[0]->accessibleDescription().isEmpty());
        QCOMPARE(host.part<QLabel>("countLine")->text(),
                 QStringLiteral("2 items collected, 1 could not be moved"));
    }

    // "Clear" and "Move to Trash" with the keyboard focus: one ring, their border, and nothing of the
    // accent inside it, over the label; a click gives them no focus.
    void buttonsHaveOneRingClearOfTheLabel_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Clear") << "clear";
        QTest::newRow("Move to Trash") << "moveToTrash";
    }

    void buttonsHaveOneRingClearOfTheLabel() {
        QFETCH(QString, button);
        Host host(makeItems(2));
        // The temporary byte array lives until the end of this statement, long enough for the
        // lookup by name.
        auto* pushButton = host.part<QPushButton>(button.toLatin1().constData());
        host.view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host.view));
        QTest::mouseClick(pushButton, Qt::LeftButton);
        QVERIFY(!pushButton->hasFocus());
        // As Tab leaves them: the focus, and the window marked as moved through by the keyboard.
        host.view.setAttribute(Qt::WA_KeyboardFocusChange);
        pushButton->setFocus(Qt::TabFocusReason);
        const QImage image = pushButton->grab().toImage();
        // Within 40 levels in each channel, so that pixels softened at the edge of the ring still
        // count as accent.
        const auto isAccent = [](const QColor& c) {
            return qAbs(c.red() - Theme::blue().red()) < 40 && qAbs(c.green() - Theme::blue().green()) < 40 &&
                   qAbs(c.blue() - Theme::blue().blue()) < 40;
        };
        // Accent pixels are split by place: those in the outermost 3 pixels on each side belong to
        // the ring, those further in would lie over the label.
        int border = 0;
        int inside = 0;
        const QRect label = image.rect().adjusted(3, 3, -3, -3);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isAccent(image.pixelColor(x, y)))
                    ++(label.contains(x, y) ? inside : border);
        // More than a single edge, one pixel thick, could give. A closed ring on a button of 100
        // by 24 pixels has about 2 * 100 + 2 * 22 = 244 pixels, less a few at rounded corners.
        QVERIFY(border > image.width());
        QCOMPARE(inside, 0);
    }

    // A failed chip is drawn failed: a red capsule instead of the plain light one.
    void failedChipsLookFailed() {
        QList<CollectorItem> items = makeItems(2);
        items[1].trashError = QStringLiteral("Permission denied");
        Host host(items);
        const QList<CollectorChip*> chips = host.shownChips();
        const auto capsuleColor = [](CollectorChip* chip) {
            // Between the kind icon and the name, where only the capsule is painted.
            const QImage image = chip->grab().toImage();
            return image.pixelColor(3, image.height() / 2);
        };
        const QColor plain = capsuleColor(chips[0]);
        const QColor failed = capsuleColor(chips[1]);
        // Margins instead of exact colours: the failed capsule needs red more than 30 levels above
        // green, while in the plain one the two differ by less than 10.
        QVERIFY2(failed.red() > failed.green() + 30, qPrintable(failed.name()));
        QVERIFY2(qAbs(plain.red() - plain.green()) < 10, qPrintable(plain.name()));
        QVERIFY(chips[0]->removeButton()->width() >= 16 && chips[0]->removeButton()->height() >= 16);
    }

    // The items past the fifth are named by the plus count, with their reasons: hovered or focused
    // it shows them in the tooltip, and gives them as its accessible description.
    void everyReasonIsReachable() {
        QList<CollectorItem> items = makeItems(8);
        items[6].trashError = QStringLiteral("Read-only file system");
        Host host(items);
        auto* plus = host.part<PlainButton>("moreCount");
        // Items 0 to 4 have chips, which leaves 5, 6 and 7. The refused item 6 goes first with its
        // reason, then the others follow in list order.
        const QString hidden = QStringLiteral("item6: Read-only file system\nitem5\nitem7");
        // overflowText() takes the whole list and leaves out the items that have chips by itself,
        // so callers must not cut the list beforehand.
        QCOMPARE(CollectorView::overflowText(items), hidden);
        QCOMPARE(plus->accessibleName(), QStringLiteral("3 more"));
        // Its text whole, not cut to an ellipsis.
        QVERIFY(plus->width() >= QFontMetricsF(plus->font()).horizontalAdvance(plus->text()) +
                                     PlainButton::RingClearance.left() + PlainButton::RingClearance.right());
        QCOMPARE(plus->accessibleDescription(), hidden);
        // Being in the focus order is what lets the keyboard reach the reasons of items without a
        // chip.
        QVERIFY(host.view.focusOrder().contains(plus));
        host.view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host.view));
        plus->setFocus(Qt::TabFocusReason);
        // Polled, unlike the tooltips of the chips: this one may appear and go only after the
        // event loop has run.
        QTRY_VERIFY(host.view.shownOverflowTooltip());
        QCOMPARE(host.view.shownOverflowTooltip()->text(), hidden);
        host.part<QPushButton>("clear")->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!host.view.shownOverflowTooltip());

        // A long list is cut after MaxOverflowLines lines, with how many more there are.
        const QStringList lines = CollectorView::overflowText(makeItems(40)).split(u'\n');
        QCOMPARE(lines.size(), CollectorView::MaxOverflowLines + 1);
        QCOMPARE(lines.last(), QStringLiteral("and 20 more"));
    }

    // The reasons of refused items come before the plain names, so that a cut list keeps them.
    void refusedItemsLeadTheOverflow() {
        QList<CollectorItem> items = makeItems(40);
        // Item 38 is the 34th of the 35 items without a chip, so in plain list order it would fall
        // past the cut.
        items[38].trashError = QStringLiteral("Read-only file system");
        const QStringList lines = CollectorView::overflowText(items).split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("item38: Read-only file system"));
        // The rest keep their list order behind it. One place goes to the refused item, but the
        // number of lines and the 20 left over stay the same.
        QCOMPARE(lines.mid(1, 2), QStringList({"item5", "item6"}));
        QCOMPARE(lines.size(), CollectorView::MaxOverflowLines + 1);
        QCOMPARE(lines.last(), QStringLiteral("and 20 more"));
    }

    void atMostFiveChipsThenAPlusCount_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("more"); // empty: no plus text
        QTest::newRow("one") << 1 << "";
        QTest::newRow("five") << 5 << "";
        // The plus count is what remains after five chips: 6 - 5 = 1 and 12 - 5 = 7. With exactly
        // five there is nothing left and the button is hidden.
        QTest::newRow("six") << 6 << "+1";
        QTest::newRow("twelve") << 12 << "+7";
    }

    void atMostFiveChipsThenAPlusCount() {
        QFETCH(int, count);
        QFETCH(QString, more);
        const QList<CollectorItem> items = makeItems(count);
        Host host(items);
        const QList<CollectorChip*> chips = host.shownChips();
        QCOMPARE(chips.size(), qMin(count, 5));
        for (qsizetype i = 0; i < chips.size(); ++i) {
            // Chips follow the order of the list, with the first item leftmost; names can be read
            // as Latin-1 because makeItems() uses plain ASCII.
            QCOMPARE(chips[i]->itemId(), items[i].id);
            QCOMPARE(chips[i]->name(), QString::fromLatin1(items[i].name));
            QCOMPARE(chips[i]->isDirectory(), items[i].isDirectory);
        }
        auto* plus = host.part<PlainButton>("moreCount");
        QCOMPARE(plus->isVisible(), !more.isEmpty());
        if (!more.isEmpty())
            QCOMPARE(plus->text(), more);
    }

    void removingAChipRemovesItsItem_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("chip");
        QTest::newRow("middle of three") << 3 << 1;
        // Six items remain, so there are still five chips: item 5 moves up from behind the plus
        // count into the last one.
        QTest::newRow("first of seven") << 7 << 0;
        // Removing the last item has to bring back the empty strip.
        QTest::newRow("the only one") << 1 << 0;
    }

    void removingAChipRemovesItsItem() {
        QFETCH(int, count);
        QFETCH(int, chip);
        QList<CollectorItem> expected = makeItems(count);
        // The host takes its own copy, so expected can be changed below without touching what the
        // view shows.
        Host host(expected);
        QTest::mouseClick(host.shownChips()[chip]->removeButton(), Qt::LeftButton);
        expected.removeAt(chip);
        QCOMPARE(host.items, expected);
        // Both lists are compared: the first shows that the right identifier was sent, the second
        // that the view took over the answer.
        QCOMPARE(host.view.items(), expected);
        QCOMPARE(host.shownChips().size(), qMin(count - 1, 5));
        // Looked up anew after the click, since setItems() ran in between and earlier chip
        // pointers may be stale.
        for (qsizetype i = 0; i < host.shownChips().size(); ++i)
            QCOMPARE(host.shownChips()[i]->itemId(), expected[i].id);
        QCOMPARE(host.part("emptyStrip")->isVisible(), expected.isEmpty());
        // Only "Clear" animates.
        QVERIFY(!host.part("clearFade"));
    }

    void clearEmptiesWithAFade() {
        Host host(makeItems(3));
        QTest::mouseClick(host.part<QPushButton>("clear"), Qt::LeftButton);
        QCOMPARE(host.clears, 1);
        QVERIFY(host.items.isEmpty());
        // The strips change over at once, within the click. The fade is a separate child that
        // exists for a while on top of this state.
        QVERIFY(host.part("emptyStrip")->isVisible());
        QVERIFY(!host.part("filledStrip")->isVisible());
        QVERIFY(host.part("clearFade"));
        // Waits for the fade to remove itself; part() gives null once the child is gone.
        QTRY_VERIFY(!host.part("clearFade"));
        QCOMPARE(host.part("emptyStrip")->height(), 36);
    }

    void moveToTrashOnlyAsksTheHost() {
        const QList<CollectorItem> items = makeItems(2);
        Host host(items);
        QTest::mouseClick(host.part<QPushButton>("moveToTrash"), Qt::LeftButton);
        QCOMPARE(host.deletes, 1);
        // The host did nothing but count, so an unchanged list shows that the view leaves the
        // removal to the host.
        QCOMPARE(host.view.items(), items);
        QVERIFY(host.part("filledStrip")->isVisible());
    }

    // While the host moves, a press asks nothing and the button says why; afterwards it asks again.
    void moveToTrashIsOffWhileMoving() {
        Host host(makeItems(2));
        auto* button = host.part<QPushButton>("moveToTrash");
        host.view.setMoving(true);
        QCOMPARE(button->text(), QStringLiteral("Moving to Trash..."));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(host.deletes, 0);
        host.view.setMoving(false);
        QCOMPARE(button->text(), QStringLiteral("Move to Trash"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(host.deletes, 1);
    }

    void dropHandsOnEachString_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("listened");
        QTest::addColumn<QStringList>("received");
        QTest::addColumn<bool>("accepted");
        // Upper case, so that a change of case on the way to the host would be noticed.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        QTest::newRow("one identifier") << id << true << QStringList{id} << true;
        QTest::newRow("three strings in order") << "c\nA\nb" << true << QStringList{"c", "A", "b"} << true;
        // Both \r\n and \n separate strings, and a line end at the very end does not add an empty
        // one: two strings arrive, not three.
        QTest::newRow("line ends of any kind") << "x\r\ny\n" << true << QStringList{"x", "y"} << true;
        // A text that is empty still counts as one string and is handed on, in contrast to data
        // without any text, which is refused.
        QTest::newRow("an empty string") << "" << true << QStringList{""} << true;
        // Acceptance depends on the data alone, not on whether a receiver is connected.
        QTest::newRow("nobody listening") << id << false << QStringList{} << true;
    }

    void dropHandsOnEachString() {
        QFETCH(QString, text);
        QFETCH(bool, listened);
        QFETCH(QStringList, received);
        QFETCH(bool, accepted);
        Host host({});
        // The null receiver and slot act as wildcards: every connection to this signal of the view
        // is cut, including the one the Host made.
        if (!listened)
            QObject::disconnect(&host.view, &CollectorView::onDropNodeID, nullptr, nullptr);
        QCOMPARE(drop(host.view, *textData(text)), accepted);
        QCOMPARE(host.dropped, received);
        // No leave event follows a drop, so the drop itself has to end the highlight.
        QVERIFY(!host.view.isTargeted());
    }

    void dropWithoutTextIsRefused() {
        Host host({});
        QMimeData data;
        data.setData(QStringLiteral("application/octet-stream"), "bytes");
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&host.view, &enter);
        QVERIFY(!enter.isAccepted());
        QVERIFY(!host.view.isTargeted());
        // The drop is sent although the enter was refused; it must be refused in its own right and
        // must not reach the host.
        QVERIFY(!drop(host.view, data));
        QVERIFY(host.dropped.isEmpty());
    }

    void hoveringDragTintsTheStripRed_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("empty strip") << 0;
        QTest::newRow("filled strip") << 2;
    }

    void hoveringDragTintsTheStripRed() {
        QFETCH(int, count);
        Host host(makeItems(count));
        const QColor before = stripColour(host.view);
        // Only the filled strip has a known background of its own. For the empty one the colour is
        // just remembered, to be compared after the drag has left.
        if (count > 0)
            QCOMPARE(before.rgb(), Theme::controlBackground().rgb());
        const std::unique_ptr<QMimeData> data = textData(QStringLiteral("x"));
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&host.view, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(host.view.isTargeted());
        const QColor tinted = stripColour(host.view);
        // Red at 0.1 over the window, in place of the control background or nothing.
        const QColor window = Theme::windowBackground();
        const QColor red = Theme::red();
        // Mixes one channel: a base of 40 under a top of 250 gives 36 + 25 = 61.
        const auto over = [](int base, int top) { return qRound(base * 0.9 + top * 0.1); };
        // Two levels of slack for rounding in the painting and in the mix above.
        QVERIFY(qAbs(tinted.red() - over(window.red(), red.red())) <= 2);
        QVERIFY(qAbs(tinted.green() - over(window.green(), red.green())) <= 2);
        QVERIFY(qAbs(tinted.blue() - over(window.blue(), red.blue())) <= 2);

        QDragLeaveEvent leave;
        QApplication::sendEvent(&host.view, &leave);
        QVERIFY(!host.view.isTargeted());
        // Compared exactly: once the drag has left, no trace of the tint may stay.
        QCOMPARE(stripColour(host.view), before);
    }
};

QTEST_MAIN(tst_CollectorView)
#include "tst_CollectorView.moc"
