#pragma once

#include "SubtreeCountCache.h"
#include "model/FileNodePtr.h"

#include <QAbstractScrollArea>
#include <QPixmap>

#include <vector>

namespace orvane {

// The left panel beside the treemap: the largest entries of the folder being shown and a summary of
// its size and counts. Rows mirror the hover and selection given; a click selects an entry, a
// Ctrl+click asks to reveal it.
class SidebarView final : public QAbstractScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarView)

public:
    static constexpr qsizetype MaxContentRows = 50;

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

    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    const FileNodePtr& rowNode(qsizetype row) const;
    // The row's rounded background in viewport coordinates (scrolled).
    QRect rowRect(qsizetype row) const;
    // Whether the row shows a second line with the entry's date.
    bool rowHasDate(qsizetype row) const;
    // What a screen reader says of the row: the entry's name, size and date, as shown.
    QString rowAccessibleName(qsizetype row) const;
    // The row the keyboard acts on (shown with the focus ring while the view has the focus); -1 when
    // there are no rows.
    qsizetype focusedRow() const { return m_focusedRow; }
    const FileNodePtr& selectedNode() const { return m_selected; }
    // What a click on the row does: select it, or with `reveal` show it in the file manager.
    void activateRow(qsizetype row, bool reveal = false);
    const Summary& summary() const { return m_summary; }
    // The summary's lines as titles and values ("Files", "503"), in order; none without a folder.
    QList<std::pair<QString, QString>> summaryLines() const;
    // A summary line's place in viewport coordinates (scrolled).
    QRect summaryLineRect(qsizetype line) const;

    // The accent opacity behind a row: 0.2 when it is the selected node, else 0.08 when it is the
    // hovered one, else 0. Nodes match by id.
    static qreal highlightOpacity(const FileNode& node, const FileNode* hovered, const FileNode* selected);
    // The swatch colour of an entry (its assigned colour, else blue for a folder, grey for a file).
    static QColor swatchColor(const FileNode& node);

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
    struct Row {
        FileNodePtr node;
        int top = 0;
        int height = 0;
        QString date; // empty when the entry has no modification time
        QString size;
    };

    void relayout();
    void setFocusedRow(qsizetype row);
    void setPressInside(bool inside);
    void updateScrollRange();
    qsizetype rowAt(const QPoint& viewportPos) const;
    QRectF contentRowRect(const Row& row) const;
    void paintSectionHeader(QPainter& painter, int top, const QString& title) const;
    void paintRow(QPainter& painter, const Row& row) const;
    void paintSummary(QPainter& painter) const;

    FileNodePtr m_root;
    FileNodePtr m_hovered;
    FileNodePtr m_selected;
    QMetaObject::Connection m_treeConnection;
    SubtreeCountCache m_counts;

    std::vector<Row> m_rows;
    Summary m_summary;
    int m_summaryTop = 0;
    int m_contentHeight = 0;
    qsizetype m_pressedRow = -1;
    qsizetype m_focusedRow = -1;
    bool m_pressInside = false; // the pointer is on the pressed row
    QPoint m_pressPos;
    QPixmap m_folderIcon;
    QPixmap m_fileIcon;
};

} // namespace orvane
