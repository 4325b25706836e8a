#pragma once

#include "SidebarRowLayout.h"
#include "SidebarRowPainter.h"
#include "SubtreeCountCache.h"
#include "model/FileNodePtr.h"

#include <QAbstractScrollArea>

namespace orvane {

// The left panel beside the treemap: the largest entries of the folder being shown and a summary of
// its size and counts. Rows mirror the hover and selection given; a click selects an entry, a
// Ctrl+click asks to reveal it.
class SidebarView final : public QAbstractScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarView)

public:
    struct Summary {
        QString totalSize;
        QString files;
        QString folders;
    };

    explicit SidebarView(QWidget* parent = nullptr);
    ~SidebarView() override;

    void setRoot(const FileNodePtr& root);
    void setHoveredNode(const FileNodePtr& node);
    void setSelectedNode(const FileNodePtr& node);

    qsizetype rowCount() const { return m_layout.rowCount(); }
    const FileNodePtr& rowNode(qsizetype row) const;
    // The row's rounded background in viewport coordinates (scrolled).
    QRect rowRect(qsizetype row) const;
    // Whether the row shows a second line with the entry's date.
    bool rowHasDate(qsizetype row) const;
    // What a screen reader says of the row: the entry's name, size and date, as shown.
    QString rowAccessibleName(qsizetype row) const;
    // Changes each time the rows are laid out anew.
    quint64 rowsGeneration() const { return m_rowsGeneration; }
    // The row the keyboard acts on (shown with the focus ring while the view has the focus); -1 when
    // there are no rows.
    qsizetype focusedRow() const { return m_focusedRow; }
    const FileNodePtr& selectedNode() const { return m_selected; }
    // What a click on the row does: select it, or with `reveal` show it in the file manager.
    void activateRow(qsizetype row, bool reveal = false);
    const Summary& summary() const { return m_summary; }
    // The summary's lines as titles and values ("Files", "503"), in order; none without a folder.
    const QList<SidebarRowLayout::SummaryLine>& summaryLines() const { return m_layout.summaryLines(); }
    // A summary line's place in viewport coordinates (scrolled).
    QRect summaryLineRect(qsizetype line) const;

Q_SIGNALS:
    void onSelect(const orvane::FileNodePtr& node);
    // Show the node in the file manager.
    void onReveal(const orvane::FileNodePtr& node);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Tab and the arrows step through the rows; Enter and Space act on the focused one as a click.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void relayout();
    void setFocusedRow(qsizetype row);
    void setPressInside(bool inside);
    void updateScrollRange();
    qsizetype rowAt(const QPoint& viewportPos) const;
    // How far the content is scrolled up: a viewport position plus this is a content position.
    int scroll() const;

    FileNodePtr m_root;
    FileNodePtr m_hovered;
    FileNodePtr m_selected;
    QMetaObject::Connection m_treeConnection;
    SubtreeCountCache m_counts;

    SidebarRowLayout m_layout;
    SidebarRowPainter m_painter;
    Summary m_summary;
    quint64 m_rowsGeneration = 0;
    qsizetype m_pressedRow = -1;
    qsizetype m_focusedRow = -1;
    bool m_pressInside = false; // the pointer is on the pressed row
    QPoint m_pressPos;
};

} // namespace orvane
