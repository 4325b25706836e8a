#include "TestTree.h"
#include "app/BreadcrumbBar.h"
#include "model/FileNode.h"
#include "panels/CollectorChip.h"
#include "panels/DetailPanelView.h"
#include "panels/VolumeCard.h"
#include "style/Icons.h"
#include "style/PlainButton.h"
#include "treemap/view/NavigateUpView.h"
#include "treemap/view/TreemapCanvasView.h"

#include <QApplication>
#include <QTest>

#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace {

// Every plain button of the window, in the widget that holds it.
struct Holder {
    std::unique_ptr<QWidget> widget;
    PlainButton* button = nullptr;
};

Holder make(const QString& which) {
    Holder holder;
    if (which == QLatin1String("detail panel's reveal")) {
        auto panel = std::make_unique<DetailPanelView>();
        const FileNodePtr root = buildTree(folderRecord("t", {}), "/t");
        panel->setRoot(root);
        panel->setNode(root);
        holder.button = panel->findChild<PlainButton*>(QStringLiteral("reveal"));
        holder.widget = std::move(panel);
    } else if (which == QLatin1String("chip's remove")) {
        auto chip = std::make_unique<CollectorChip>();
        holder.button = chip->removeButton();
        holder.widget = std::move(chip);
    } else if (which == QLatin1String("navigate-up")) {
        auto canvas = std::make_unique<TreemapCanvasView>();
        canvas->setRoot(buildTree(folderRecord("lib", {}), "/usr/lib"));
        holder.button = canvas->navigateUpControl();
        holder.widget = std::move(canvas);
    } else if (which == QLatin1String("crumb")) {
        auto bar = std::make_unique<BreadcrumbBar>();
        bar->setNodes({buildTree(folderRecord("usr", {}), "/usr")});
        holder.button = bar->findChild<PlainButton*>();
        holder.widget = std::move(bar);
    } else if (which == QLatin1String("volume card")) {
        auto card = std::make_unique<VolumeCard>(Volume{QUuid::createUuid(), "disk", "/", 1000, 400});
        holder.button = card.get();
        holder.widget = std::move(card);
    }
    if (holder.button)
        holder.button->resize(holder.button->sizeHint());
    return holder;
}

// The button alone, over nothing: what it draws itself.
QImage label(PlainButton& button) {
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class tst_PlainButton : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Icons::installTheme(); }

    void plainStyle_data() {
        QTest::addColumn<QString>("which");
        for (const char* which :
             {"detail panel's reveal", "chip's remove", "navigate-up", "crumb", "volume card"})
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
                QVERIFY2(qAbs(qAlpha(pressed.pixel(x, y)) - alpha * PlainButton::PressedOpacity) <= 2,
                         qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            }
        }
        QVERIFY(drawn > 0);
    }
};

QTEST_MAIN(tst_PlainButton)
#include "tst_PlainButton.moc"
