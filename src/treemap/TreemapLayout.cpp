#include "TreemapLayout.h"

#include "model/FileNode.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace orvane::TreemapLayout {

namespace {

// An interior must be wider and higher than this to be filled.
constexpr double MinInteriorSide = 2.0;
// A folder's rectangle must be wider and higher than this for its children to be laid out inside it.
constexpr double MinNestingSide = 40.0;
constexpr double Infinity = std::numeric_limits<double>::infinity();

// What the worst aspect ratio of a row depends on: the sum of its sizes and its smallest and largest
// positive size, so that trying one more item costs O(1) instead of O(row length).
struct Row {
    double sum = 0;
    double smallest = Infinity;
    double largest = 0;

    Row with(double size) const {
        Row row = *this;
        row.sum += size;
        if (size > 0) {
            row.smallest = std::min(row.smallest, size);
            row.largest = std::max(row.largest, size);
        }
        return row;
    }
};

// The ratio of one tile, max(l / t, t / l), falls and then rises with the tile's length l, and l grows
// with the item's size, so the worst tile of a row is its smallest or its largest one.
double worstRatio(const Row& row, double shortSide, double longSide, double remaining) {
    if (row.sum <= 0 || shortSide <= 0 || longSide <= 0)
        return Infinity;
    const double thickness = (row.sum / remaining) * longSide;
    if (thickness <= 0)
        return Infinity;
    double worst = 0;
    if (row.largest > 0) {
        for (const double size : {row.smallest, row.largest}) {
            const double length = shortSide * (size / row.sum);
            if (length > 0)
                worst = std::max(worst, std::max(length / thickness, thickness / length));
        }
    }
    return worst;
}

} // namespace

QList<TreemapRect> layout(const FileNode& root, const QRectF& area, const Config& config) {
    QList<TreemapRect> rects;
    if (root.size() == 0)
        return rects;
    layoutChildren(root, area, 0, config, rects);
    return rects;
}

void layoutChildren(const FileNode& node, const QRectF& rect, int depth, const Config& config,
                    QList<TreemapRect>& rects) {
    std::vector<FileNode*> kept;
    kept.reserve(node.children().size());
    for (FileNode* child : node.children()) {
        if (child->size() != 0)
            kept.push_back(child);
    }
    if (kept.empty() || depth >= config.maxDepth)
        return;

    const double padding = depth == 0 ? 0 : config.padding;
    const double header = depth == 0 ? 0 : config.headerHeight;
    const QRectF interior(rect.x() + padding, rect.y() + header + padding,
                          std::max(0.0, rect.width() - 2 * padding),
                          std::max(0.0, rect.height() - header - 2 * padding));
    if (interior.width() <= MinInteriorSide || interior.height() <= MinInteriorSide)
        return;

    std::vector<Item> items;
    items.reserve(kept.size());
    for (const FileNode* child : kept)
        items.push_back({child->id(), double(child->size())});
    const QList<QRectF> placed = squarify(items, interior, double(node.size()));

    const std::size_t count = std::min(kept.size(), std::size_t(placed.size()));
    for (std::size_t i = 0; i < count; ++i) {
        FileNode* child = kept[i];
        const QRectF& tile = placed[qsizetype(i)];
        if (tile.width() * tile.height() < config.minArea)
            continue;
        rects.append({child->id(), child->id(), tile, depth, !child->isDirectory(), false, child->name(),
                      child->size(), child});
        if (child->isDirectory() && tile.width() > MinNestingSide && tile.height() > MinNestingSide)
            layoutChildren(*child, tile, depth + 1, config, rects);
    }
}

QList<QRectF> squarify(std::span<const Item> items, const QRectF& rect, double totalSize) {
    if (items.empty() || !(totalSize > 0))
        return {};
    const std::size_t count = items.size();
    QList<QRectF> result(static_cast<qsizetype>(count));

    // remainingFrom[s]: the sum of the sizes of items s to the end.
    std::vector<double> remainingFrom(count + 1, 0.0);
    for (std::size_t i = count; i-- > 0;)
        remainingFrom[i] = remainingFrom[i + 1] + items[i].size;

    double x = rect.x();
    double y = rect.y();
    double width = rect.width();
    double height = rect.height();
    std::size_t start = 0;
    while (start < count) {
        const bool tallerThanWide = height > width;
        const double shortSide = tallerThanWide ? width : height;
        const double longSide = tallerThanWide ? height : width;
        const double remaining = remainingFrom[start];

        // Grow the row while the worst aspect ratio does not get worse; a tie joins the row.
        Row row = Row().with(items[start].size);
        double worst = worstRatio(row, shortSide, longSide, remaining);
        std::size_t end = start + 1;
        for (; end < count; ++end) {
            const Row grown = row.with(items[end].size);
            const double grownWorst = worstRatio(grown, shortSide, longSide, remaining);
            if (!(grownWorst <= worst))
                break;
            row = grown;
            worst = grownWorst;
        }

        const double fraction = remaining > 0 ? row.sum / remaining : 0;
        const auto share = [&](std::size_t i) { return row.sum > 0 ? items[i].size / row.sum : 0.0; };
        if (tallerThanWide) {
            // A horizontal strip along the top, filled left to right.
            const double thickness = fraction * height;
            double cursor = x;
            for (std::size_t i = start; i < end; ++i) {
                const double tileWidth = width * share(i);
                result[qsizetype(i)] = QRectF(cursor, y, tileWidth, thickness);
                cursor += tileWidth;
            }
            y += thickness;
            height -= thickness;
        } else {
            // A vertical strip along the left (a square is cut this way too), filled top to bottom.
            const double thickness = fraction * width;
            double cursor = y;
            for (std::size_t i = start; i < end; ++i) {
                const double tileHeight = height * share(i);
                result[qsizetype(i)] = QRectF(x, cursor, thickness, tileHeight);
                cursor += tileHeight;
            }
            x += thickness;
            width -= thickness;
        }
        start = end;
    }
    return result;
}

} // namespace orvane::TreemapLayout
