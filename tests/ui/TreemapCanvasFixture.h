#pragma once

#include "TransferNode.h"
#include "model/FileNode.h"
#include "treemapview/TreemapCanvasView.h"
#include "treemapview/TreemapPainter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <memory>

// What the treemap canvas tests share: a small laid-out tree, pointer events and the comparison of the
// canvas's cached layers with one full drawing pass.
namespace orvane::test {

// /data: docs/ (report.pdf 600, tiny/ (a 10)), movie.mkv 300, "ghost" (a tile whose node is unknown).
struct Fixture {
    FileNodePtr root;
    QHash<QUuid, FileNodePtr> lookup;
    QList<TreemapRect> blocks;

    // Searches by bare name, so names must be unique within the tree; the result is null for an
    // unknown name.
    FileNodePtr node(QByteArrayView name) const {
        for (const FileNodePtr& candidate : lookup)
            if (candidate->nameView() == name)
                return candidate;
        return {};
    }
    // The reference points into `blocks` and lasts only as long as that list is left unchanged. A
    // missing name ends the test program, as there is no tile to return.
    const TreemapRect& block(QByteArrayView name) const {
        for (const TreemapRect& candidate : blocks)
            if (candidate.name == name)
                return candidate;
        qFatal("no tile named %s", name.data());
    }
};

inline Fixture makeFixture() {
    std::vector<TransferNode> tiny;
    tiny.emplace_back("a", false, 10);
    std::vector<TransferNode> docs;
    docs.emplace_back("report.pdf", false, 600);
    docs.emplace_back("tiny", true, 10, std::move(tiny));
    std::vector<TransferNode> top;
    top.emplace_back("docs", true, 610, std::move(docs));
    top.emplace_back("movie.mkv", false, 300);
    Fixture fixture;
    fixture.root = TransferNode("data", true, 910, std::move(top)).toFileNode("/data");

    std::vector<FileNode*> pending{fixture.root.get()};
    while (!pending.empty()) {
        FileNode* node = pending.back();
        pending.pop_back();
        node->setAssignedHue(0.6);
        node->setAssignedSaturation(0.5);
        node->setAssignedBrightness(0.7);
        fixture.lookup.insert(node->id(), node->shared());
        for (FileNode* child : node->children())
            pending.push_back(child);
    }

    const auto add = [&](QByteArrayView name, const QRectF& rect, int depth) {
        TreemapRect block;
        const FileNodePtr node = fixture.node(name);
        block.id = block.nodeID = node ? node->id() : QUuid::createUuid();
        block.rect = rect;
        block.depth = depth;
        block.isFile = node ? !node->isDirectory() : false;
        block.name = name.toByteArray();
        block.size = node ? node->size() : 42;
        block.node = node.get();
        fixture.blocks << block;
    };
    add("docs", {0, 0, 400, 300}, 0);
    add("report.pdf", {3, 31, 300, 266}, 1);
    add("tiny", {303, 31, 12, 12}, 1);
    add("movie.mkv", {400, 0, 200, 300}, 0);
    add("ghost", {600, 0, 200, 300}, 0);
    return fixture;
}

// Gives `view` the fixture's tree and tiles at 800 x 300; the fixture must outlive the view.
inline void loadFixture(TreemapCanvasView& view, const Fixture& fixture) {
    view.resize(800, 300);
    view.setRoot(fixture.root);
    view.setNodeResolver([&fixture](const QUuid& id) { return fixture.lookup.value(id); });
    view.setBlocks(fixture.blocks);
}

// A canvas with the fixture loaded, shown; the fixture must outlive it.
inline std::unique_ptr<TreemapCanvasView> shownCanvas(const Fixture& fixture) {
    auto view = std::make_unique<TreemapCanvasView>();
    loadFixture(*view, fixture);
    view->show();
    return view;
}

// Waits until a shown canvas's frames show its tiles, which for a tree it had not shown are drawn
// beside the main thread; false when they never come.
inline bool waitForTiles(const TreemapCanvasView& view) {
    return QTest::qWaitFor([&view] { return !view.awaitsTiles(); });
}

// sendEvent() returns after the widget has handled the event, so a test can check the outcome at
// once.
inline void moveTo(QWidget& widget, const QPointF& point) {
    QMouseEvent event(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

inline void leave(QWidget& widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&widget, &event);
}

inline QColor pixel(const QImage& image, const QPointF& point) {
    // `point` is in logical units: at a ratio of 2, (10, 20) reads the pixel (20, 40).
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor((point * ratio).toPoint());
}

inline bool nearlyEqual(QRgb a, QRgb b) {
    return qAbs(qRed(a) - qRed(b)) <= 2 && qAbs(qGreen(a) - qGreen(b)) <= 2 &&
           qAbs(qBlue(a) - qBlue(b)) <= 2 && qAbs(qAlpha(a) - qAlpha(b)) <= 2;
}

// Pixels of `shown` that are not nearly equal to those of `expected` (the same size and pixel ratio),
// outside `excluded` (in device-independent pixels).
inline qsizetype differingPixels(const QImage& shown, const QImage& expected, const QRectF& excluded = {}) {
    const qreal ratio = shown.devicePixelRatio();
    qsizetype differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!excluded.contains(QPointF(x + 0.5, y + 0.5) / ratio) &&
                !nearlyEqual(shown.pixel(x, y), expected.pixel(x, y)))
                ++differing;
    return differing;
}

// Pixels of the canvas as shown (its cached layers) that differ from one full drawing pass for the
// same hover, selection and focus, outside the tooltip, which lies on top. A clipped redraw may round an
// antialiased edge one step differently, so nearly equal pixels count as equal.
inline qsizetype differingFromFullPass(TreemapCanvasView& view) {
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage expected(shown.size(), QImage::Format_ARGB32_Premultiplied);
    expected.setDevicePixelRatio(shown.devicePixelRatio());
    expected.fill(view.palette().window().color());
    QPainter painter(&expected);
    TreemapPainter::drawBackground(painter, view.size());
    const std::optional<QUuid> hovered =
        view.hoveredBlock() ? std::optional<QUuid>(view.hoveredBlock()->id) : std::nullopt;
    TreemapPainter().draw(painter, view.blocks(), view.nodeResolver(), {hovered, view.selectedNodeID()});
    if (view.showsFocusRing())
        TreemapPainter::drawFocusRing(painter, view.size(), view.palette().color(QPalette::Highlight));
    painter.end();

    return differingPixels(shown, expected, view.tooltipRect().toAlignedRect().adjusted(-1, -1, 1, 1));
}

} // namespace orvane::test
