#include "SidebarView.h"

#include "PanelStyle.h"
#include "SidebarAccessible.h"
#include "model/ByteFormatter.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "model/FileTreeNotifier.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace orvane {

SidebarView::SidebarView(QWidget* parent) : QAbstractScrollArea(parent) {
    // Before anything that a screen reader hears of: the first interface made for a view stays its own.
    SidebarAccessible::install();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Reached with Tab; a click selects without moving the focus, like the plain buttons.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Contents"));
    relayout();
}

SidebarView::~SidebarView() = default;

void SidebarView::setRoot(const FileNodePtr& root) {
    if (root == m_root)
        return;
    disconnect(m_treeConnection);
    m_root = root;
    if (m_root) {
        // A tree announces two changes: a node's colour and the order of a folder's children. The
        // application colours and sorts a tree before it shows it, so neither comes here from it;
        // from anywhere else, the shown folder's new order lays the rows out anew, a colour repaints.
        m_treeConnection = connect(m_root->tree().notifier(), &FileTreeNotifier::nodeChanged, this,
                                   [this](const FileNode* node) {
                                       if (node == m_root.get())
                                           relayout();
                                       viewport()->update();
                                   });
    }
    verticalScrollBar()->setValue(0);
    m_focusedRow = 0;
    relayout();
    if (hasFocus())
        setFocusedRow(m_focusedRow);
}

// Rows keep their places whatever is hovered, so only a repaint follows.
void SidebarView::setHoveredNode(const FileNodePtr& node) {
    if (node == m_hovered)
        return;
    m_hovered = node;
    viewport()->update();
}

void SidebarView::setSelectedNode(const FileNodePtr& node) {
    if (node == m_selected)
        return;
    m_selected = node;
    viewport()->update();
}

const FileNodePtr& SidebarView::rowNode(qsizetype row) const {
    return m_layout.row(row).node;
}

QRect SidebarView::rowRect(qsizetype row) const {
    return m_layout.rowRect(row, viewport()->width()).translated(0, -scroll()).toAlignedRect();
}

bool SidebarView::rowHasDate(qsizetype row) const {
    return !m_layout.row(row).date.isEmpty();
}

QString SidebarView::rowAccessibleName(qsizetype row) const {
    const SidebarRowLayout::Row& shown = m_layout.row(row);
    QStringList parts{shown.node->displayName(), shown.size};
    if (!shown.date.isEmpty())
        parts << shown.date;
    return parts.join(QStringLiteral(", "));
}

QRect SidebarView::summaryLineRect(qsizetype line) const {
    return m_layout.summaryLineRect(line, viewport()->width()).translated(0, -scroll());
}

int SidebarView::scroll() const {
    return verticalScrollBar()->value();
}

void SidebarView::relayout() {
    m_summary = {};
    QList<SidebarRowLayout::SummaryLine> lines;
    if (m_root) {
        const SubtreeCountCache::Counts counts = m_counts.counts(*m_root);
        m_summary = {ByteFormatter::format(m_root->size()), PanelStyle::countText(counts.files),
                     PanelStyle::countText(counts.folders)};
        lines = {{QStringLiteral("Total Size"), m_summary.totalSize},
                 {QStringLiteral("Files"), m_summary.files},
                 {QStringLiteral("Folders"), m_summary.folders}};
    }
    m_layout.setFolder(m_root.get(), std::move(lines));
    ++m_rowsGeneration;
    // A new folder starts at its first row; the same folder keeps the row where it can.
    m_focusedRow = rowCount() == 0 ? -1 : std::clamp<qsizetype>(m_focusedRow, 0, rowCount() - 1);
    updateScrollRange();
    viewport()->update();
}

void SidebarView::updateScrollRange() {
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, m_layout.contentHeight() - page));
}

qsizetype SidebarView::rowAt(const QPoint& viewportPos) const {
    return m_layout.rowAt(viewportPos + QPoint(0, scroll()), viewport()->width());
}

void SidebarView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Row heights do not depend on the width, so a resize changes the scroll range but needs no
    // relayout.
    updateScrollRange();
}

void SidebarView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_pressedRow = rowAt(event->position().toPoint());
    m_pressPos = event->position().toPoint();
    setPressInside(m_pressedRow >= 0);
}

void SidebarView::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressedRow >= 0)
        setPressInside(rowAt(event->position().toPoint()) == m_pressedRow);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void SidebarView::setPressInside(bool inside) {
    if (inside == m_pressInside)
        return;
    m_pressInside = inside;
    viewport()->update();
}

void SidebarView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype pressed = std::exchange(m_pressedRow, -1);
    setPressInside(false);
    if (pressed < 0)
        return;
    const QPoint pos = event->position().toPoint();
    if (rowAt(pos) != pressed || (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        return;
    activateRow(pressed, event->modifiers().testFlag(Qt::ControlModifier));
}

void SidebarView::activateRow(qsizetype row, bool reveal) {
    // Copy: the host may hand the view another root, which replaces the rows.
    const FileNodePtr node = rowNode(row);
    if (reveal)
        Q_EMIT onReveal(node);
    else
        Q_EMIT onSelect(node);
}

void SidebarView::keyPressEvent(QKeyEvent* event) {
    const bool hasRow = m_focusedRow >= 0;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (hasRow && !event->isAutoRepeat()) {
            activateRow(m_focusedRow, event->modifiers().testFlag(Qt::ControlModifier));
            return;
        }
        break;
    case Qt::Key_Up:
        if (hasRow) {
            setFocusedRow(std::max<qsizetype>(0, m_focusedRow - 1));
            return;
        }
        break;
    case Qt::Key_Down:
        if (hasRow) {
            setFocusedRow(std::min<qsizetype>(rowCount() - 1, m_focusedRow + 1));
            return;
        }
        break;
    default:
        break;
    }
    // Everything else (Escape above all) goes on to the window.
    event->ignore();
}

void SidebarView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Coming back with Shift+Tab lands on the last row, as if each row were a stop of its own.
    if (event->reason() == Qt::BacktabFocusReason && rowCount() > 0)
        m_focusedRow = rowCount() - 1;
    else if (event->reason() == Qt::TabFocusReason && rowCount() > 0)
        m_focusedRow = 0;
    setFocusedRow(m_focusedRow);
}

void SidebarView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

bool SidebarView::focusNextPrevChild(bool next) {
    // Tab steps through the rows before it leaves the view.
    const qsizetype row = m_focusedRow + (next ? 1 : -1);
    if (hasFocus() && m_focusedRow >= 0 && row >= 0 && row < rowCount()) {
        setFocusedRow(row);
        return true;
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void SidebarView::setFocusedRow(qsizetype row) {
    m_focusedRow = row;
    viewport()->update();
    if (row < 0)
        return;
    // Scrolled just enough to show the whole row.
    verticalScrollBar()->setValue(m_layout.scrollShowing(row, scroll(), viewport()->height()));
    if (hasFocus())
        PaintedListAccessible::announceFocus(this, int(row));
}

void SidebarView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.translate(0, -scroll());
    const SidebarRowPainter::Marks marks{m_hovered.get(), m_selected.get(), m_pressInside ? m_pressedRow : -1,
                                         hasFocus() ? m_focusedRow : -1};
    m_painter.draw(painter, m_layout, marks, viewport()->rect().translated(0, scroll()));
}

} // namespace orvane
