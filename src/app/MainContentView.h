#pragma once

#include "model/FileNodePtr.h"
#include "treemap/TreemapRect.h"

#include <QList>
#include <QSizeF>
#include <QWidget>

class QVariantAnimation;

namespace orvane {

class AppState;
class ClipboardService;
class FadeVeil;
class FileManagerService;
class TreemapCanvasView;

// The middle band of the treemap screen: sidebar, treemap and detail panel side by side, wired to the
// application state and the platform. It owns the laid-out rectangles of the folder being shown.
class MainContentView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainContentView)

public:
    static constexpr int PanelWidth = 230;
    static constexpr int TreemapInset = 6;
    static constexpr int PanelAnimationMs = 250;

    MainContentView(AppState& state, FileManagerService& fileManager, ClipboardService& clipboard,
                    QWidget* parent = nullptr);
    ~MainContentView() override;

    const FileNodePtr& root() const { return m_root; }
    const QList<TreemapRect>& blocks() const { return m_blocks; }
    // The treemap area's size at the last layout the area itself triggered; 0 x 0 before it is shown.
    QSizeF treemapSize() const { return m_treemapSize; }
    TreemapCanvasView* canvas() const { return m_canvas; }

    // The panels' places. The widget given fills its place and is owned by it; a previous one is
    // deleted. The view starts with the sidebar and the detail panel.
    void setSidebar(QWidget* sidebar);
    void setDetailPanel(QWidget* detailPanel);
    QWidget* sidebarPlace() const;
    QWidget* detailPlace() const;
    QWidget* treemapArea() const { return m_area; }
    // The controls in reading order: the sidebar, the navigate-up control, the treemap, the detail
    // panel's buttons.
    QList<QWidget*> focusOrder() const;

    // The sidebar's selection rule: a folder is drilled into; a file becomes the selection, or clears
    // it when it already is the selection.
    void select(const FileNodePtr& node);
    // The node the detail panel describes: the hovered one, else the selected one (possibly none).
    FileNodePtr detailNode() const;

Q_SIGNALS:
    // A layout was computed, at one of the three moments.
    void layoutComputed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One side panel: its place (the panel and the divider next to it), how far it is shown (0 to 1,
    // animated) and on which edge it lives.
    struct Panel {
        QWidget* place = nullptr;
        QWidget* content = nullptr;
        FadeVeil* veil = nullptr;
        QVariantAnimation* animation = nullptr;
        double shown = 0;
        bool target = false;
        Qt::Edge edge = Qt::LeftEdge;
    };

    void setupPanel(Panel& panel, Qt::Edge edge, bool show);
    void setPanelContent(Panel& panel, QWidget* content);
    // The panel slides in or out from its own edge with a fade, and the treemap area moves with it. A
    // toggle costs one layout, for the size the area comes to, not one per animation frame.
    void showPanel(Panel& panel, bool show);
    void applyPanelProgress(Panel& panel, double shown);
    void placeChildren();
    // The treemap's size once the panels are where they are going.
    QSizeF settledTreemapSize() const;
    void followRoot();
    // Lays the folder out again, at exactly three moments: when the treemap area is first shown, when
    // its size changes and when the current root becomes another node. Hover and selection only repaint.
    void refreshLayout(const QSizeF& size);

    AppState& m_state;
    QWidget* m_area = nullptr;
    TreemapCanvasView* m_canvas = nullptr;
    Panel m_sidebar;
    Panel m_detail;

    FileNodePtr m_root;
    QList<TreemapRect> m_blocks;
    QSizeF m_treemapSize{0, 0};
    bool m_areaShown = false;
};

} // namespace orvane
