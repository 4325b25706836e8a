/*
 * Checks where and how often a TreemapMenuOpener opens a menu, for a mouse request and for a key
 * press followed by its context menu event. Canvas supplies the opener's callbacks and records
 * their calls, while a timer in the test notes each popup's position and closes it. The records
 * are then compared with the table row.
 */
#include "treemapview/TreemapMenuOpener.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace orvane;

namespace {

// An opener over a menu with items or without, and a keyboard tile or none, recording what it made,
// where menus opened and whether it counted itself open as it told of each change.
struct Canvas : QObject {
    bool hasItems = true;
    std::optional<QPoint> tile;
    int menusMade = 0;
    QList<QPoint> openedAt;
    QList<bool> openWhenTold;
    // Declared last, so the fields its callbacks use are built before it and destroyed after it.
    TreemapMenuOpener opener{this,
                             {[this] {
                                  ++menusMade;
                                  auto menu = std::make_unique<QMenu>();
                                  // Without items the menu is still counted and returned, only
                                  // empty.
                                  if (hasItems)
                                      menu->addAction(QStringLiteral("Copy Path"));
                                  return menu;
                              },
                              [this] { return tile; }, [this] { openWhenTold << opener.isOpen(); }}};
};

} // namespace

class tst_TreemapMenuOpener : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensWhereAsked_data() {
        QTest::addColumn<QString>("request"); // "mouse", or "key" followed by its context menu event
        QTest::addColumn<bool>("hasItems");
        QTest::addColumn<bool>("hasTile");
        QTest::addColumn<int>("menusMade");
        QTest::addColumn<QList<QPoint>>("openedAt");
        const QPoint pointer(120, 80);
        // opensWhereAsked() repeats both points as literals, so change them together.
        const QPoint tile(60, 40);
        QTest::newRow("click: at the pointer") << "mouse" << true << true << 1 << QList<QPoint>{pointer};
        // The keyboard event carries the position (1, 1), so opening at (60, 40) shows that the
        // tile decided the place.
        QTest::newRow("key and its event: one menu, at the tile")
            << "key" << true << true << 1 << QList<QPoint>{tile};
        QTest::newRow("key without a tile: no menu") << "key" << true << false << 0 << QList<QPoint>{};
        QTest::newRow("nothing to offer: made, not shown")
            << "mouse" << false << true << 1 << QList<QPoint>{};
    }

    void opensWhereAsked() {
        QFETCH(QString, request);
        QFETCH(bool, hasItems);
        QFETCH(bool, hasTile);
        QFETCH(int, menusMade);
        QFETCH(QList<QPoint>, openedAt);
        Canvas canvas;
        canvas.hasItems = hasItems;
        if (hasTile)
            canvas.tile = QPoint(60, 40);
        // Started before the request, so it can close the menu even if the opening call runs its
        // own event loop until then. The position is read before closing.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            if (QWidget* menu = QApplication::activePopupWidget()) {
                canvas.openedAt << menu->pos();
                menu->close();
            }
        });
        closer.start(10);
        if (request == "key") {
            canvas.opener.keyPressed();
            canvas.opener.contextMenuEvent(QContextMenuEvent(QContextMenuEvent::Keyboard, {}, {1, 1}));
        } else {
            canvas.opener.contextMenuEvent(QContextMenuEvent(QContextMenuEvent::Mouse, {}, {120, 80}));
        }
        // Long enough for a second menu, had the key's two arrivals opened two.
        QTest::qWait(100);
        QCOMPARE(canvas.menusMade, menusMade);
        QCOMPARE(canvas.openedAt, openedAt);
        // Each menu shown reports twice, open and then closed: one position expects true, false,
        // and none expects an empty list.
        QList<bool> told;
        for (qsizetype i = 0; i < openedAt.size(); ++i)
            told << true << false;
        QCOMPARE(canvas.openWhenTold, told);
        QVERIFY(!canvas.opener.isOpen());
    }
};

QTEST_MAIN(tst_TreemapMenuOpener)
#include "tst_TreemapMenuOpener.moc"
