/*
 * Checks that the window's plain buttons look and act alike: no chrome, a fainter label while
 * pressed, clicks from the keyboard, and a focus ring in the accent colour. make() builds the
 * button with a given name inside the widget that holds it, and the data functions run the tests
 * over the names in Buttons. The looks are judged from pixels: label() renders a widget into a
 * transparent image, and the tests compare such images or search them for the accent colour. The
 * last test asks the same ring of Qt's own buttons.
 */
#include "TestTree.h"
#include "app/BreadcrumbBar.h"
#include "model/FileNode.h"
#include "panels/CollectorChip.h"
#include "panels/DetailPanelView.h"
#include "panels/VolumeCard.h"
#include "style/Icons.h"
#include "style/PlainButton.h"
#include "style/Theme.h"
#include "treemapview/NavigateUpView.h"
#include "treemapview/TreemapCanvasView.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace {

// Every plain button of the window, in the widget that holds it.
struct Holder {
    // Owns the other two: they point into this widget, or at it, and are valid only as long as the
    // holder lives. Moving the holder hands over ownership and leaves the widgets where they are.
    std::unique_ptr<QWidget> widget;
    PlainButton* button = nullptr;
    QWidget* ring = nullptr; // what draws the button's focus ring around itself: the button, or a chip
};

// Builds the widget around the named button and puts it into a state where the button is there to
// be found. A name that matches no branch gives a holder without a button, which the tests check
// for first.
Holder make(const QString& which) {
    Holder holder;
    if (which == QLatin1String("detail panel's reveal")) {
        auto panel = std::make_unique<DetailPanelView>();
        const FileNodePtr root = buildTree(folderRecord("t", {}), "/t");
        panel->setRoot(root);
        panel->setNode(root);
        // Fetched before the move below, after which "panel" is null. The other branches keep the
        // same order.
        holder.button = panel->findChild<PlainButton*>(QStringLiteral("reveal"));
        holder.widget = std::move(panel);
    } else if (which == QLatin1String("chip's remove")) {
        auto chip = std::make_unique<CollectorChip>();
        holder.button = chip->removeButton();
        holder.ring = chip.get();
        holder.widget = std::move(chip);
    } else if (which == QLatin1String("navigate-up")) {
        auto canvas = std::make_unique<TreemapCanvasView>();
        canvas->setRoot(buildTree(folderRecord("lib", {}), "/usr/lib"));
        canvas->setCanNavigateUp(true);
        holder.button = canvas->navigateUpControl();
        holder.widget = std::move(canvas);
    } else if (which == QLatin1String("crumb")) {
        auto bar = std::make_unique<BreadcrumbBar>();
        bar->setNodes({buildTree(folderRecord("usr", {}), "/usr")});
        holder.button = bar->findChild<PlainButton*>();
        holder.widget = std::move(bar);
    } else if (which == QLatin1String("volume card")) {
        auto card = std::make_unique<VolumeCard>(Volume{QUuid::createUuid(), "disk", "/", 1000, 400});
        // The card is itself the button, so here the holder's widget and button are one object.
        holder.button = card.get();
        holder.widget = std::move(card);
    }
    // The widget has not been shown, so no layout has given the button its size; without this it
    // would be drawn at whatever size it happens to have.
    if (holder.button)
        holder.button->resize(holder.button->sizeHint());
    if (!holder.ring)
        holder.ring = holder.button;
    return holder;
}

// The button alone, over nothing: what it draws itself.
QImage label(QWidget& button) {
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The flags leave out DrawWindowBackground, which render() would use by default. The
    // background would otherwise fill the image, and the alpha of a pixel would no longer tell
    // whether the button drew there.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The names serve as row titles as well as keys: each one has to match a branch of make().
const char* const Buttons[] = {"detail panel's reveal", "chip's remove", "navigate-up", "crumb",
                               "volume card"};

bool isAccent(const QColor& color) {
    // Allows 8 steps in each channel for rounding and blending: a channel of 100 in the accent
    // matches 92 to 108. The pixel must also be nearly opaque, so a faint edge pixel with alpha
    // 128 does not count.
    const QColor accent = Theme::blue();
    return color.alpha() > 200 && qAbs(color.red() - accent.red()) <= 8 &&
           qAbs(color.green() - accent.green()) <= 8 && qAbs(color.blue() - accent.blue()) <= 8;
}

} // namespace

class tst_PlainButton : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Icons::installTheme(); }

    void plainStyle_data() {
        QTest::addColumn<QString>("which");
        for (const char* which : Buttons)
            QTest::newRow(which) << QString::fromLatin1(which);
    }

    // No chrome: the pointer over it changes nothing; pressed, the same label at 0.6 of its opacity.
    void plainStyle() {
        QFETCH(QString, which);
        const Holder holder = make(which);
        QVERIFY(holder.button);
        PlainButton& button = *holder.button;
        const QImage released = label(button);

        QEvent enter(QEvent::Enter);
        // Qt sets this attribute when the real pointer comes in; an event sent by hand does not,
        // and a button that asks underMouse() would not know of the pointer.
        button.setAttribute(Qt::WA_UnderMouse);
        QApplication::sendEvent(&button, &enter);
        QCOMPARE(label(button), released);

        button.setDown(true);
        const QImage pressed = label(button);
        qsizetype drawn = 0;
        for (int y = 0; y < released.height(); ++y) {
            for (int x = 0; x < released.width(); ++x) {
                const int alpha = qAlpha(released.pixel(x, y));
                drawn += alpha > 0;
                // A fully drawn pixel, alpha 255, has to come out at 153, give or take 2. A pixel
                // that was empty has to stay as good as empty, so a background that appears on
                // pressing fails here too.
                QVERIFY2(qAbs(qAlpha(pressed.pixel(x, y)) - alpha * PlainButton::PressedOpacity) <= 2,
                         qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            }
        }
        // An image with nothing in it would pass every comparison above.
        QVERIFY(drawn > 0);
    }

    // Three keys for each of the five buttons, plus two rows that must not click: 17 in all. Those
    // two use the crumb alone.
    void keysClick_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("clicks");
        for (const char* which : Buttons) {
            const QString name = QString::fromLatin1(which);
            QTest::addRow("%s, Return", which) << name << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1;
            // The keypad's Enter arrives with a modifier of its own, which must not be treated
            // like Ctrl, whose row below expects no click.
            QTest::addRow("%s, keypad Enter", which)
                << name << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
            QTest::addRow("%s, Space", which) << name << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 1;
        }
        QTest::newRow("Ctrl+Return") << QStringLiteral("crumb") << int(Qt::Key_Return)
                                     << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
        QTest::newRow("Escape") << QStringLiteral("crumb") << int(Qt::Key_Escape) << Qt::KeyboardModifiers()
                                << 0;
    }

    // Enter and Space act as a click does; any other key is left to the window.
    void keysClick() {
        QFETCH(QString, which);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, clicks);
        const Holder holder = make(which);
        QVERIFY(holder.button);
        QSignalSpy clicked(holder.button, &QAbstractButton::clicked);
        // Sends a press and a release straight to the button, which is neither shown nor focused.
        // A count of 1 therefore also shows that the two halves do not click once each.
        QTest::keyClick(holder.button, Qt::Key(key), modifiers);
        QCOMPARE(clicked.size(), clicks);
    }

    // The same rows: one for each name in Buttons.
    void focusRing_data() { plainStyle_data(); }

    // Tab reaches every plain button, which then shows the ring in the accent colour along its edge (a
    // chip's remove button along the chip's).
    void focusRing() {
        QFETCH(QString, which);
        const Holder holder = make(which);
        QVERIFY(holder.button);
        PlainButton& button = *holder.button;
        // Tab alone: a click on the button does not move the focus to it.
        QCOMPARE(button.focusPolicy(), Qt::TabFocus);
        holder.widget->show();
        QVERIFY(QTest::qWaitForWindowActive(holder.widget.get()));
        QVERIFY(button.isVisible());
        // Activating the window gives its only control the focus: take it away first.
        button.clearFocus();
        QWidget& ring = *holder.ring;
        // Halfway down the left edge, where the ring runs and no rounded corner gets in the way.
        // The second point, in the middle, lies within the ring.
        const QPoint edge(0, ring.height() / 2);
        const QPoint inside(ring.width() / 2, ring.height() / 2);
        QVERIFY(!isAccent(label(ring).pixelColor(edge)));
        const QColor plain = label(ring).pixelColor(inside);

        // Gives the reason that the Tab key would give, so the button is focused as from the
        // keyboard.
        button.setFocus(Qt::TabFocusReason);
        QVERIFY(button.hasFocus());
        QVERIFY2(isAccent(label(ring).pixelColor(edge)),
                 qPrintable(label(ring).pixelColor(edge).name(QColor::HexArgb)));
        // Within the ring the label shows as before.
        QCOMPARE(label(ring).pixelColor(inside), plain);
    }

    // "Show in File Manager" keeps its icon and its last letter clear of the ring along its edge.
    void ringClearOfTheLabel() {
        const Holder holder = make(QStringLiteral("detail panel's reveal"));
        QVERIFY(holder.button);
        const QImage image = label(*holder.button);
        // The cast drops any fraction and the 1 adds a pixel of room. With a ring 2 wide the band
        // is 3, so in an image of 100 x 20 the label may use columns 3 to 96 and rows 3 to 16. The
        // button has no focus here, so every drawn pixel belongs to the label.
        const int band = int(PlainButton::FocusRingWidth) + 1;
        const QRect clear = image.rect().adjusted(band, band, -band, -band);
        qsizetype drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0)
                    continue;
                ++drawn;
                QVERIFY2(clear.contains(x, y), qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            }
        }
        QVERIFY(drawn > 0);
    }

    void qtButtonsRingAlike_data() {
        QTest::addColumn<bool>("isToolButton");
        QTest::newRow("toolbar button") << true;
        QTest::newRow("push button") << false;
    }

    // Qt's own buttons, in the application's style, show the same ring once the keyboard moves the
    // focus to them, and none after a click.
    void qtButtonsRingAlike() {
        QFETCH(bool, isToolButton);
        Theme::applyDarkAppearance(*static_cast<QApplication*>(QCoreApplication::instance()));
        QWidget window;
        // The window is the parent of both buttons and deletes them when it goes out of scope.
        QAbstractButton* button =
            isToolButton ? static_cast<QAbstractButton*>(new QToolButton(&window)) : new QPushButton(&window);
        button->setText(QStringLiteral("Move to Trash"));
        button->setFocusPolicy(Qt::StrongFocus);
        button->resize(button->sizeHint() + QSize(8, 8));
        auto* other = new QPushButton(QStringLiteral("Clear"), &window);
        // Placed below the first button so that the two do not overlap.
        other->move(0, button->height() + 10);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Searches the whole image, because where the ring lies is up to the style.
        const auto hasRing = [&] {
            const QImage image = label(*button);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (isAccent(image.pixelColor(x, y)))
                        return true;
            return false;
        };
        // Stands in for a click: the button has the focus, but by the mouse's reason, and must
        // show no ring.
        button->setFocus(Qt::MouseFocusReason);
        QVERIFY(button->hasFocus());
        QVERIFY(!hasRing());
        // Tab from the other button, the last in the chain, comes round to this one.
        other->setFocus(Qt::MouseFocusReason);
        // A real Tab key, not setFocus(), so that Qt itself picks the next widget and passes on
        // the keyboard's reason.
        QTest::keyClick(other, Qt::Key_Tab);
        QVERIFY(button->hasFocus());
        QVERIFY(hasRing());
    }
};

QTEST_MAIN(tst_PlainButton)
#include "tst_PlainButton.moc"
