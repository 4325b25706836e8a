/*
 * Replays short scripts of pointer, focus, key and layout events against TreemapHover, and
 * compares the tile hovered at the end, the two keyboard flags and the fields set in the last
 * returned Change with a table row. Session stands in for the canvas: it owns the tiles, the hover
 * built on them and the last pointer position, so later events of a script build on earlier ones.
 * Its run() splits the script, step() turns an event into calls on the hover, and show() swaps
 * tiles and places the hover again. Two tests at the end work without tables.
 */
#include "SampleTiles.h"
#include "treemap/TreemapHover.h"
#include "treemap/TreemapTiles.h"

#include <QTest>

#include <optional>

using namespace orvane;
using namespace orvane::test;

namespace {

using Change = TreemapHover::Change;
using Direction = TreemapInteraction::Direction;

// What a change asks of the view, as the words the tables use.
QStringList wordsOf(const Change& change) {
    // The calls to add() below fix the order of the words. The tables compare whole lists, so a
    // row has to name its words in this same order: "ring" before "announce", for example.
    QStringList words;
    const auto add = [&words](bool flag, const char* word) {
        if (flag)
            words << QLatin1String(word);
    };
    add(change.ring, "ring");
    add(change.highlight, "highlight");
    add(change.report, "report");
    add(change.tooltip, "tooltip");
    add(change.announce, "announce");
    add(change.watchCompanion, "watch");
    return words;
}

// Inside folder C: two top-level tiles.
QList<TreemapRect> insideC() {
    // The split at x = 600 matters to the row that drills into C with the pointer resting at C's
    // centre: that point falls into C2, not into the first tile.
    return {namedTile("C1", {0, 0, 600, 300}, 0), namedTile("C2", {600, 0, 200, 300}, 0)};
}

// Inside folder A: its two tiles, now top-level.
QList<TreemapRect> insideA() {
    // The names match the sample's A1 and A2, so a row can tell a keyboard tile that was kept (A2)
    // from a fresh start at the first tile (A1).
    return {namedTile("A1", {0, 0, 600, 300}, 0), namedTile("A2", {600, 0, 200, 300}, 0)};
}

// The sample with every tile at half its size, or without B.
QList<TreemapRect> halved() {
    // Halving the corner as well as the size scales the whole layout towards the origin: B's
    // centre goes from (500, 150) to (250, 75). The session's pointer position is not scaled with
    // it.
    QList<TreemapRect> tiles = sampleTiles();
    for (TreemapRect& tile : tiles)
        tile.rect = QRectF(tile.rect.topLeft() / 2, tile.rect.size() / 2);
    return tiles;
}

// The other tiles keep their rectangles, so B's place becomes a gap. A pointer resting at B's
// centre is then over no tile.
QList<TreemapRect> withoutB() {
    QList<TreemapRect> tiles = sampleTiles();
    tiles.removeIf([](const TreemapRect& tile) { return tile.name == "B"; });
    return tiles;
}

// An unknown name gives nothing, and the callers' value() then throws instead of running the event
// with some other reason.
std::optional<Qt::FocusReason> reasonNamed(const QString& name) {
    static const QHash<QString, Qt::FocusReason> reasons{
        {"tab", Qt::TabFocusReason},
        {"backtab", Qt::BacktabFocusReason},
        {"shortcut", Qt::ShortcutFocusReason},
        {"click", Qt::MouseFocusReason},
        {"window", Qt::ActiveWindowFocusReason},
        {"popup", Qt::PopupFocusReason},
        {"program", Qt::OtherFocusReason},
    };
    // QHash::value() would not do here: for a missing name it returns a zero reason, which is
    // Qt::MouseFocusReason, and a misspelt word would pass for a click.
    const auto found = reasons.constFind(name);
    return found == reasons.cend() ? std::nullopt : std::optional<Qt::FocusReason>(*found);
}

// The hover over the sample tiles as a canvas drives it, event by event.
class Session {
public:
    // The first tiles are set without telling the hover, since nothing is hovered yet. Later
    // replacements go through show(), which does tell it.
    Session() { m_tiles.setBlocks(sampleTiles()); }

    const TreemapHover& hover() const { return m_hover; }
    // An empty name means that no tile is hovered, which is why the tables write QByteArray() for
    // that case.
    QByteArray hovered() const { return m_hover.hovered() ? m_hover.hovered()->name : QByteArray(); }

    // Runs `script`, events separated by ";", and returns what the last one changed:
    //   point X    the pointer moves to the centre of tile X ("nowhere": off every tile)
    //   again      a move without movement, to where the pointer is
    //   press, leave                      the pointer's button, the pointer leaving the canvas
    //   left, right, up, down, enter, back  keys (back: Backspace going up)
    //   focus R    the focus comes for reason R (tab, backtab, shortcut, click, window, popup, program)
    //   blur R     the focus goes for reason R; "blur companion": by Tab into the companion
    //   companion-left                    the focus goes on from the companion
    //   relayout, drop-B                  new tiles for the same folder: at half size, without B
    //   into-A, into-C, out-of-C          a drill-down into folder A or C, and back up from C
    //   new-folder                        another folder, whose tiles are still to come
    Change run(const QString& script) {
        // Changes of earlier events are dropped: "focus tab; right" returns what the arrow
        // changed, not what the focus did. Rows put a space after the ";", so each event is
        // trimmed before its verb is read.
        Change last;
        for (const QString& event : script.split(u';', Qt::SkipEmptyParts))
            last = step(event.trimmed());
        return last;
    }

private:
    Change step(const QString& event) {
        // The verb is the first word and the argument whatever follows it, empty for events such
        // as "press".
        const QString verb = event.section(u' ', 0, 0);
        const QString argument = event.section(u' ', 1);
        // The tile is looked up among the current tiles, so after a relayout its new centre
        // counts. The position is stored before the hover hears of it, so that "again" can repeat
        // exactly the same point.
        if (verb == "point") {
            m_pointer = argument == "nowhere" ? QPointF(900, 150)
                                              : tileNamed(m_tiles.blocks(), argument.toUtf8()).rect.center();
            return m_hover.pointerMoved(*m_pointer);
        }
        // Needs an earlier "point", or value() throws. "leave" does not clear the stored position.
        if (verb == "again")
            return m_hover.pointerMoved(m_pointer.value());
        if (verb == "press")
            return m_hover.pointerPressed();
        if (verb == "leave")
            return m_hover.pointerLeft();
        // A verb that is not an arrow yields no direction and falls through to the tests below.
        if (const std::optional<Direction> direction = directionNamed(verb))
            return m_hover.arrowPressed(*direction);
        if (verb == "enter")
            return m_hover.activated();
        if (verb == "back")
            return m_hover.navigatedUp();
        if (verb == "focus")
            return m_hover.focusGained(reasonNamed(argument).value());
        // Has to come before the general "blur": "companion" is not a focus reason, and
        // reasonNamed() would find nothing for it.
        if (verb == "blur" && argument == "companion")
            return m_hover.focusLost(Qt::TabFocusReason, true);
        if (verb == "blur")
            return m_hover.focusLost(reasonNamed(argument).value(), false);
        if (verb == "companion-left")
            return m_hover.companionLeft();
        if (verb == "relayout")
            return show(halved());
        if (verb == "drop-B")
            return show(withoutB());
        // The old tiles stay in place here, so a following "right" still moves among them. With no
        // tiles to place, the change is empty.
        if (verb == "new-folder") {
            m_hover.folderChanged(std::nullopt);
            return {};
        }
        // The hover learns of the new folder before its tiles arrive. Without that step, show()
        // would look like a new layout of the same folder, and a keyboard on A2 would stay there
        // instead of starting at A1.
        if (verb == "into-A") {
            m_hover.folderChanged(std::nullopt);
            return show(insideA());
        }
        if (verb == "into-C") {
            m_hover.folderChanged(std::nullopt);
            return show(insideC());
        }
        // The folder just left is named by its node, so that the keyboard lands on C rather than
        // on the first tile. The ID comes from the sample because the tiles shown at this moment
        // are those inside C.
        if (verb == "out-of-C") {
            m_hover.folderChanged(tileNamed(sampleTiles(), "C").nodeID);
            return show(sampleTiles());
        }
        // Ends the run, so a misspelt verb cannot pass as an event that changes nothing. It does
        // not return, which is why no return statement follows.
        qFatal("unknown event %s", qPrintable(event));
    }

    static std::optional<Direction> directionNamed(const QString& name) {
        static const QHash<QString, Direction> directions{{"left", Direction::Left},
                                                          {"right", Direction::Right},
                                                          {"up", Direction::Up},
                                                          {"down", Direction::Down}};
        const auto found = directions.constFind(name);
        return found == directions.cend() ? std::nullopt : std::optional<Direction>(*found);
    }

    // New tiles, and the rehover the canvas runs once the change is complete.
    Change show(const QList<TreemapRect>& tiles) {
        // The tiles must be in place before the hover is told, as rehover() searches them.
        // tilesChanged() answers whether a placing has to be run; if not, the change is empty.
        m_tiles.setBlocks(tiles);
        return m_hover.tilesChanged() ? m_hover.rehover() : Change{};
    }

    // Declared before m_hover, which is constructed from it and sees later setBlocks() calls
    // through it. Swapping the two would hand the hover an object not yet constructed.
    TreemapTiles m_tiles;
    TreemapHover m_hover{m_tiles};
    // Empty until the first "point".
    std::optional<QPointF> m_pointer;
};

} // namespace

// Qt Test fills the table from the _data slot and then runs the slot of the same name once per
// row. addColumns() and check() stay outside the slots section so that they are not run as tests
// themselves.
class tst_TreemapHover : public QObject {
    Q_OBJECT

    static void addColumns() {
        // Rows stream their values in this order, and check() fetches them by these names and
        // types, so a change here has to be made in all three places.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("hovered"); // the tile hovered afterwards
        QTest::addColumn<bool>("keyboardHovers");
        QTest::addColumn<bool>("keyboardEngaged");
        QTest::addColumn<QStringList>("changed"); // by the script's last event
    }

    static void check() {
        QFETCH(QString, script);
        QFETCH(QByteArray, hovered);
        QFETCH(bool, keyboardHovers);
        QFETCH(bool, keyboardEngaged);
        QFETCH(QStringList, changed);
        // A new session per row keeps a script from seeing the state another one left. The script
        // has to run before the hover is queried, and a failed comparison returns at once, leaving
        // the later ones unchecked.
        Session session;
        QCOMPARE(wordsOf(session.run(script)), changed);
        QCOMPARE(session.hovered(), hovered);
        QCOMPARE(session.hover().keyboardHovers(), keyboardHovers);
        QCOMPARE(session.hover().keyboardEngaged(), keyboardEngaged);
    }

private Q_SLOTS:
    // Focus by Tab or a shortcut shows a current tile at once; with the window or after a menu the
    // keyboard stays as it was; by a click or the program no tile shows until a key.
    void focusGained_data() {
        addColumns();
        const QStringList shown{"ring", "highlight", "report", "tooltip", "announce"};
        QTest::newRow("Tab: the first tile") << "focus tab" << QByteArray("A") << true << true << shown;
        QTest::newRow("Backtab") << "focus backtab" << QByteArray("A") << true << true << shown;
        QTest::newRow("shortcut") << "focus shortcut" << QByteArray("A") << true << true << shown;
        QTest::newRow("Tab onto the pointer's tile: announced, not reported again")
            << "point B; focus tab" << QByteArray("B") << false << true << QStringList{"ring", "announce"};
        QTest::newRow("click: no tile")
            << "focus click" << QByteArray() << false << false << QStringList{"ring"};
        QTest::newRow("by the program: the pointer's tile stays the pointer's")
            << "point B; focus program" << QByteArray("B") << false << false << QStringList{"ring"};
        QTest::newRow("the window at start-up: no tile")
            << "focus window" << QByteArray() << false << false << QStringList{"ring"};
        // Right moves from A to B, and losing the window keeps both B and the engaged keyboard.
        // The returning focus therefore finds the tile in place and reports no new one.
        QTest::newRow("the window given back: the keyboard's tile again")
            << "focus tab; right; blur window; focus window" << QByteArray("B") << true << true
            << QStringList{"ring", "announce"};
        QTest::newRow("a menu closed") << "focus tab; right; blur popup; focus popup" << QByteArray("B")
                                       << true << true << QStringList{"ring", "announce"};
    }
    void focusGained() { check(); }

    void focusLost_data() {
        addColumns();
        QTest::newRow("another window: the tile and the keyboard stay")
            << "focus tab; right; blur window" << QByteArray("B") << true << true << QStringList{"ring"};
        QTest::newRow("a menu") << "focus tab; right; blur popup" << QByteArray("B") << true << true
                                << QStringList{"ring"};
        // The two flags part here: the tile still belongs to the keyboard, but the keyboard is no
        // longer engaged.
        QTest::newRow("Tab into the companion: the tile stays while it is watched")
            << "focus tab; right; blur companion" << QByteArray("B") << true << false
            << QStringList{"ring", "watch"};
        // No "ring" this time, since the canvas already lost the focus with the blur before.
        QTest::newRow("on from the companion: the tile goes")
            << "focus tab; right; blur companion; companion-left" << QByteArray() << false << false
            << QStringList{"highlight", "report", "tooltip"};
        QTest::newRow("Tab elsewhere: the tile goes")
            << "focus tab; right; blur tab" << QByteArray() << false << false
            << QStringList{"ring", "highlight", "report", "tooltip"};
        // Left moves the keyboard from C to B while the pointer rests on C, so the tile changes
        // once more when the focus goes.
        QTest::newRow("Tab elsewhere: the hover goes back to the resting pointer")
            << "point C; focus tab; left; blur tab" << QByteArray("C") << false << false
            << QStringList{"ring", "highlight", "report", "tooltip"};
        QTest::newRow("the pointer's hover stays")
            << "point C; blur tab" << QByteArray("C") << false << false << QStringList{"ring"};
    }
    void focusLost() { check(); }

    void keys_data() {
        addColumns();
        const QStringList moved{"highlight", "report", "tooltip", "announce"};
        // The click engages nothing, so the arrow has no tile to start from and shows A instead of
        // stepping past it.
        QTest::newRow("an arrow first: the first tile, engaging the keyboard")
            << "focus click; down" << QByteArray("A") << true << true
            << QStringList{"ring", "highlight", "report", "tooltip", "announce"};
        QTest::newRow("Right: the next top-level tile")
            << "focus tab; right" << QByteArray("B") << true << true << moved;
        // The first two presses go from A over B to C; the third finds no further tile.
        QTest::newRow("Right at the edge: stays, nothing changes")
            << "focus tab; right; right; right" << QByteArray("C") << true << true << QStringList();
        QTest::newRow("Right from the pointer's tile")
            << "point A1; focus tab; right" << QByteArray("A2") << true << true << moved;
        // The failed move leaves A1 with the pointer, so keyboardHovers stays false although the
        // keyboard is engaged.
        QTest::newRow("Up: nothing of its level above")
            << "point A1; focus tab; up" << QByteArray("A1") << false << true << QStringList();
        // B only changes hands. It was highlighted and reported when the pointer came, so neither
        // word appears again.
        QTest::newRow("Return makes the pointer's tile the keyboard's, reported once")
            << "point B; focus tab; enter" << QByteArray("B") << true << true
            << QStringList{"tooltip", "announce"};
        QTest::newRow("Return without a tile")
            << "focus click; enter" << QByteArray() << false << false << QStringList();
        QTest::newRow("Backspace: the keyboard takes the hover")
            << "point B; focus click; back" << QByteArray("B") << true << true << QStringList{"ring"};
        QTest::newRow("a press ends the keyboard's work")
            << "focus tab; right; press" << QByteArray("B") << true << false << QStringList{"ring"};
    }
    void keys() { check(); }

    void pointerAndKeyboard_data() {
        addColumns();
        QTest::newRow("the pointer's tile") << "point B" << QByteArray("B") << false << false
                                            << QStringList{"highlight", "report", "tooltip"};
        QTest::newRow("within one tile only the tooltip moves")
            << "point B; point B" << QByteArray("B") << false << false << QStringList{"tooltip"};
        QTest::newRow("off every tile") << "point B; point nowhere" << QByteArray() << false << false
                                        << QStringList{"highlight", "report", "tooltip"};
        // The keyboard has moved on to C while the pointer rests on B. Repeating the same position
        // must not pull the hover back.
        QTest::newRow("a move without movement leaves the keyboard's tile")
            << "point B; focus tab; right; again" << QByteArray("C") << true << true << QStringList();
        QTest::newRow("a real move takes the hover back")
            << "point B; focus tab; right; point A2" << QByteArray("A2") << false << true
            << QStringList{"highlight", "report", "tooltip"};
        QTest::newRow("leaving keeps the keyboard's tile")
            << "point B; focus tab; right; leave" << QByteArray("C") << true << true << QStringList();
        // The pointer took the hover from the keyboard's A, so leaving ends it; A does not come
        // back although the keyboard stays engaged.
        QTest::newRow("leaving takes the pointer's hover")
            << "focus tab; point B; leave" << QByteArray() << false << true
            << QStringList{"highlight", "report", "tooltip"};
        QTest::newRow("leaving with nothing hovered still reports none")
            << "point nowhere; leave" << QByteArray() << false << false << QStringList{"report", "tooltip"};
    }
    void pointerAndKeyboard() { check(); }

    // New tiles place the hover again: the pointer's tile, or the keyboard's.
    void newTiles_data() {
        addColumns();
        const QStringList placed{"highlight", "report", "tooltip"};
        const QStringList placedAndAnnounced{"highlight", "report", "tooltip", "announce"};
        QTest::newRow("a new layout keeps the keyboard's tile")
            << "focus tab; right; relayout" << QByteArray("B") << true << true << placedAndAnnounced;
        QTest::newRow("the keyboard's tile gone: the first tile")
            << "focus tab; right; drop-B" << QByteArray("A") << true << true << placedAndAnnounced;
        QTest::newRow("a drill-down: the new folder's first tile")
            << "focus tab; right; right; enter; into-C" << QByteArray("C1") << true << true
            << placedAndAnnounced;
        QTest::newRow("a drill-down: the first tile, though the keyboard's is there too")
            << "point A1; focus tab; right; into-A" << QByteArray("A1") << true << true << placedAndAnnounced;
        // Right moves from A to B among the old tiles, after the folder change. The tiles that
        // follow must keep B and not start over at A.
        QTest::newRow("a tile the keyboard placed after the change of folder stays")
            << "focus tab; new-folder; right; relayout" << QByteArray("B") << true << true
            << placedAndAnnounced;
        // The path is A, B, C, then C1 on entering and C2 by Right. Going back up lands on C, not
        // on A, because the folder left was named.
        QTest::newRow("up again: the folder just left")
            << "focus tab; right; right; into-C; right; back; out-of-C" << QByteArray("C") << true << true
            << placedAndAnnounced;
        QTest::newRow("a drill-down by the pointer: the tile now under it")
            << "point C; into-C" << QByteArray("C2") << false << false << placed;
        QTest::newRow("the pointer's tile gone: none")
            << "point B; drop-B" << QByteArray() << false << false << placed;
        QTest::newRow("neither pointer nor keyboard: nothing to place")
            << "focus click; relayout" << QByteArray() << false << false << QStringList();
    }
    void newTiles() { check(); }

    // Tiles replaced twice before the hover is placed again ask for one placing.
    void oneRehoverForManyChanges() {
        TreemapTiles tiles;
        tiles.setBlocks(sampleTiles());
        TreemapHover hover(tiles);
        // tilesChanged() is called here without new tiles, as the call alone marks a placing as
        // due. The first call says yes, the second no because that placing is still open, and
        // after rehover() the answer is yes again.
        hover.pointerMoved(tileNamed(sampleTiles(), "B").rect.center());
        QVERIFY(hover.tilesChanged());
        QVERIFY(!hover.tilesChanged());
        hover.rehover();
        QVERIFY(hover.tilesChanged());
    }

    // The three scripts share one session. The pointer on B anchors the tooltip at B's centre,
    // then Right moves the keyboard and the anchor to C. After the pointer has left and the focus
    // has gone, neither holds a tile and there is no anchor.
    void tooltipFollowsWhoeverMovedLast() {
        Session session;
        session.run("point B");
        QCOMPARE(session.hover().tooltipAnchor(), std::optional<QPointF>(QPointF(500, 150)));
        session.run("focus tab; right");
        QCOMPARE(session.hover().tooltipAnchor(),
                 std::optional<QPointF>(tileNamed(sampleTiles(), "C").rect.center()));
        session.run("leave; focus click; blur tab");
        QCOMPARE(session.hover().tooltipAnchor(), std::nullopt);
    }
};

// No application object is needed: the scripts call the hover directly, with no widgets and no
// event loop.
QTEST_APPLESS_MAIN(tst_TreemapHover)
#include "tst_TreemapHover.moc"
