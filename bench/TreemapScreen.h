#pragma once

#include "app/MainContentView.h"
#include "treemapview/TreemapCanvasView.h"

#include <QTest>

namespace orvane::bench {

// Shows `view` (the treemap screen, both panels in place) so that its treemap area is `area`; false
// when it cannot be shown so.
inline bool showTreemapScreen(MainContentView& view, QSize area) {
    constexpr int placeWidth = MainContentView::PanelWidth + 1;
    view.resize(area.width() + 2 * MainContentView::TreemapInset + 2 * placeWidth,
                area.height() + 2 * MainContentView::TreemapInset);
    view.show();
    return QTest::qWaitForWindowExposed(&view) && view.canvas()->size() == area;
}

} // namespace orvane::bench
