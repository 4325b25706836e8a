#include "SidebarView.h"

#include "PanelStyle.h"
#include "SidebarAccessible.h"
#include "model/ByteFormatter.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "model/FileTreeNotifier.h"
#include "style/Colors.h"
#include "style/Icons.h"
#include "style/PlainButton.h"
#include "style/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane {

namespace {

constexpr int ListInset = 8;   // rows and headers start this far in from the panel's edges
constexpr int RowPaddingX = 6; // inside a row's rounded background
constexpr int RowPaddingY = 3;
constexpr int RowGap = 2;
constexpr int ItemSpacing = 8; // between swatch, icon, texts and size
constexpr int SwatchSize = 12;
constexpr qreal SwatchRadius = 3;
constexpr qreal RowRadius = 5;
constexpr int IconSize = 12;
constexpr int NameDateSpacing = 2;
constexpr int HeaderHeight = 30; // a section title with the space above it
constexpr int SummaryRowHeight = 20;
constexpr int BottomPadding = 8;
constexpr qreal SelectedOpacity = 0.2;
constexpr qreal HoveredOpacity = 0.08;

QFont headerFont() {
    return Theme::font(10, QFont::Bold, 0.5);
}
QFont nameFont() {
    return Theme::font(12, QFont::Bold, -0.2);
}
QFont dateFont() {
    return Theme::font(9);
}
QFont sizeFont() {
    return Theme::font(10);
}
QFont summaryFont() {
    return Theme::font(11);
}

int lineHeight(const QFont& font) {
    return int(std::ceil(QFontMetricsF(font).height()));
}

// The sidebar's own material over the window background.
QColor background() {
    const QColor window = Theme::windowBackground();
    const QColor material = Theme::regularMaterial();
    const qreal alpha = material.alphaF();
    return QColor::fromRgbF(float(material.redF() * alpha + window.redF() * (1 - alpha)),
                            float(material.greenF() * alpha + window.greenF() * (1 - alpha)),
                            float(material.blueF() * alpha + window.blueF() * (1 - alpha)));
}

} // namespace

SidebarView::SidebarView(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_folderIcon(Icons::tinted(QStringLiteral("folder.fill"), IconSize, Theme::secondary(), 2.0)),
      m_fileIcon(Icons::tinted(QStringLiteral("doc.fill"), IconSize, Theme::secondary(), 2.0)) {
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
        // Only colours change in a tree, and only when it is coloured after it was handed over (a
        // scanned tree comes coloured); everything else in a tree is fixed.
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
    return m_rows.at(std::size_t(row)).node;
}

QRect SidebarView::rowRect(qsizetype row) const {
    return contentRowRect(m_rows.at(std::size_t(row)))
        .translated(0, -verticalScrollBar()->value())
        .toAlignedRect();
}

bool SidebarView::rowHasDate(qsizetype row) const {
    return !m_rows.at(std::size_t(row)).date.isEmpty();
}

QString SidebarView::rowAccessibleName(qsizetype row) const {
    const Row& shown = m_rows.at(std::size_t(row));
    QStringList parts{shown.node->displayName(), shown.size};
    if (!shown.date.isEmpty())
        parts << shown.date;
    return parts.join(QStringLiteral(", "));
}

qreal SidebarView::highlightOpacity(const FileNode& node, const FileNode* hovered, const FileNode* selected) {
    if (selected && selected->id() == node.id())
        return SelectedOpacity;
    if (hovered && hovered->id() == node.id())
        return HoveredOpacity;
    return 0;
}

QColor SidebarView::swatchColor(const FileNode& node) {
    return PanelStyle::nodeColor(node);
}

void SidebarView::relayout() {
    m_rows.clear();
    m_summary = {};
    const int nameHeight = lineHeight(nameFont());
    const int dateHeight = lineHeight(dateFont());
    int y = HeaderHeight;
    if (m_root) {
        const auto children = m_root->children();
        const std::size_t shown = std::min(children.size(), std::size_t(MaxContentRows));
        m_rows.reserve(shown);
        for (std::size_t i = 0; i < shown; ++i) {
            FileNode* child = children[i];
            Row row;
            row.node = child->shared();
            if (const auto modified = child->lastModified())
                row.date = PanelStyle::dateText(*modified);
            row.size = ByteFormatter::format(child->size());
            const int textHeight = nameHeight + (row.date.isEmpty() ? 0 : NameDateSpacing + dateHeight);
            row.top = y;
            row.height = std::max(SwatchSize, textHeight) + 2 * RowPaddingY;
            y += row.height + RowGap;
            m_rows.push_back(std::move(row));
        }
        const SubtreeCountCache::Counts counts = m_counts.counts(*m_root);
        m_summary = {ByteFormatter::format(m_root->size()), PanelStyle::countText(counts.files),
                     PanelStyle::countText(counts.folders)};
    }
    // A new folder starts at its first row; the same folder keeps the row where it can.
    m_focusedRow = m_rows.empty() ? -1 : std::clamp<qsizetype>(m_focusedRow, 0, qsizetype(m_rows.size()) - 1);
    m_summaryTop = y;
    m_contentHeight = m_summaryTop + HeaderHeight + (m_root ? 3 * SummaryRowHeight : 0) + BottomPadding;
    updateScrollRange();
    viewport()->update();
}

void SidebarView::updateScrollRange() {
    const int page = viewport()->height();
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, m_contentHeight - page));
}

qsizetype SidebarView::rowAt(const QPoint& viewportPos) const {
    const QPointF contentPos(viewportPos.x(), viewportPos.y() + verticalScrollBar()->value());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (contentRowRect(m_rows[i]).contains(contentPos))
            return qsizetype(i);
    }
    return -1;
}

QRectF SidebarView::contentRowRect(const Row& row) const {
    return QRectF(ListInset, row.top, viewport()->width() - 2 * ListInset, row.height);
}

void SidebarView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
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
    const FileNodePtr node = m_rows.at(std::size_t(row)).node;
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
    if (event->reason() == Qt::BacktabFocusReason && !m_rows.empty())
        m_focusedRow = rowCount() - 1;
    else if (event->reason() == Qt::TabFocusReason && !m_rows.empty())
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
    const Row& shown = m_rows[std::size_t(row)];
    // Scrolled just enough to show the whole row.
    QScrollBar& scroll = *verticalScrollBar();
    const int top = shown.top - ListInset;
    const int bottom = shown.top + shown.height + ListInset - viewport()->height();
    scroll.setValue(std::min(std::max(scroll.value(), bottom), top));
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(int(row));
        QAccessible::updateAccessibility(&focus);
    }
}

void SidebarView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), background());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, -verticalScrollBar()->value());
    paintSectionHeader(painter, 0, QStringLiteral("Contents"));
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        // A row is a plain button: dimmed while it is pressed and the pointer is still on it.
        const Row& row = m_rows[i];
        PlainButton::drawLabel(painter, contentRowRect(row), m_pressInside && qsizetype(i) == m_pressedRow,
                               [this, &row](QPainter& label) { paintRow(label, row); });
    }
    if (hasFocus() && m_focusedRow >= 0)
        PlainButton::drawFocusRing(painter, contentRowRect(m_rows[std::size_t(m_focusedRow)]), RowRadius);
    paintSectionHeader(painter, m_summaryTop, QStringLiteral("Summary"));
    paintSummary(painter);
}

void SidebarView::paintSectionHeader(QPainter& painter, int top, const QString& title) const {
    const QFont font = headerFont();
    painter.setFont(font);
    painter.setPen(Theme::secondary());
    const QRectF area(ListInset + RowPaddingX, top, viewport()->width() - 2 * (ListInset + RowPaddingX),
                      HeaderHeight - 4);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignBottom, title.toUpper());
}

void SidebarView::paintRow(QPainter& painter, const Row& row) const {
    const FileNode& node = *row.node;
    const QRectF rect = contentRowRect(row);
    const qreal highlight = highlightOpacity(node, m_hovered.get(), m_selected.get());
    if (highlight > 0) {
        QPainterPath background;
        background.addRoundedRect(rect, RowRadius, RowRadius);
        painter.fillPath(background, Colors::withAlpha(Theme::blue(), highlight));
    }
    const QRectF content = rect.adjusted(RowPaddingX, RowPaddingY, -RowPaddingX, -RowPaddingY);
    const qreal centreY = content.center().y();

    QPainterPath swatch;
    swatch.addRoundedRect(QRectF(content.left(), centreY - SwatchSize / 2.0, SwatchSize, SwatchSize),
                          SwatchRadius, SwatchRadius);
    painter.fillPath(swatch, swatchColor(node));

    const qreal iconLeft = content.left() + SwatchSize + ItemSpacing;
    painter.drawPixmap(QRectF(iconLeft, centreY - IconSize / 2.0, IconSize, IconSize),
                       node.isDirectory() ? m_folderIcon : m_fileIcon, QRectF());

    const QFont size = sizeFont();
    const QFontMetricsF sizeMetrics(size);
    const qreal sizeWidth = sizeMetrics.horizontalAdvance(row.size);
    painter.setFont(size);
    painter.setPen(Theme::secondary());
    painter.drawText(QRectF(content.right() - sizeWidth, content.top(), sizeWidth, content.height()),
                     Qt::AlignRight | Qt::AlignVCenter, row.size);

    const qreal textLeft = iconLeft + IconSize + ItemSpacing;
    const qreal textWidth = std::max(0.0, content.right() - sizeWidth - ItemSpacing - textLeft);
    const QFont name = nameFont();
    const int nameHeight = lineHeight(name);
    const int textHeight = nameHeight + (row.date.isEmpty() ? 0 : NameDateSpacing + lineHeight(dateFont()));
    const qreal textTop = centreY - textHeight / 2.0;
    painter.setFont(name);
    painter.setPen(Theme::primary());
    painter.drawText(QRectF(textLeft, textTop, textWidth, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(name).elidedText(node.displayName(), Qt::ElideRight, textWidth));
    if (!row.date.isEmpty()) {
        painter.setFont(dateFont());
        painter.setPen(Theme::tertiary());
        painter.drawText(
            QRectF(textLeft, textTop + nameHeight + NameDateSpacing, textWidth, lineHeight(dateFont())),
            Qt::AlignLeft | Qt::AlignVCenter, row.date);
    }
}

QList<std::pair<QString, QString>> SidebarView::summaryLines() const {
    if (!m_root)
        return {};
    return {{QStringLiteral("Total Size"), m_summary.totalSize},
            {QStringLiteral("Files"), m_summary.files},
            {QStringLiteral("Folders"), m_summary.folders}};
}

QRect SidebarView::summaryLineRect(qsizetype line) const {
    const int left = ListInset + RowPaddingX;
    return QRect(left,
                 m_summaryTop + HeaderHeight + int(line) * SummaryRowHeight - verticalScrollBar()->value(),
                 viewport()->width() - 2 * left, SummaryRowHeight);
}

void SidebarView::paintSummary(QPainter& painter) const {
    painter.setFont(summaryFont());
    const QList<std::pair<QString, QString>> lines = summaryLines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Painted in content coordinates: the painter is scrolled already.
        const QRect line = summaryLineRect(i).translated(0, verticalScrollBar()->value());
        painter.setPen(Theme::primary());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, lines[i].first);
        painter.setPen(Theme::secondary());
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, lines[i].second);
    }
}

} // namespace orvane
