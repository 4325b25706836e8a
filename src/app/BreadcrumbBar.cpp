/*
 * Shows a path as a row of buttons with chevron labels between them, rebuilt whole by each
 * setNodes(). The item list holds buttons and separators together in display order, matching the
 * layout up to its trailing stretch, and crumbs() picks the buttons out of it.
 */
#include "BreadcrumbBar.h"

#include "CrumbButton.h"
#include "model/FileNode.h"
#include "style/Icons.h"
#include "style/PlainButton.h"
#include "style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orvane {

namespace {

constexpr int Spacing = 5;
constexpr int ChevronSize = 8;

} // namespace

BreadcrumbBar::BreadcrumbBar(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(Spacing);
    m_layout->addStretch(1);
}

void BreadcrumbBar::setNodes(const QList<FileNodePtr>& nodes) {
    // A crumb may be the sender of the click that led here, so old items go once the event is done.
    for (QWidget* item : std::as_const(m_items)) {
        m_layout->removeWidget(item);
        // Deletion waits for the event loop, so without this the old item would stay visible
        // beside the new ones.
        item->hide();
        item->deleteLater();
    }
    m_items.clear();

    const QPixmap chevron =
        Icons::tinted(QStringLiteral("chevron.right"), ChevronSize, Theme::tertiary(), devicePixelRatioF());
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (i > 0) {
            auto* separator = new QLabel(this);
            separator->setObjectName(QStringLiteral("chevron"));
            separator->setPixmap(chevron);
            m_items << separator;
        }
        auto* crumb = new CrumbButton(nodes[i]->displayName(), i == nodes.size() - 1, this);
        // Captures the node's index, not the place in m_items: with three nodes the last crumb
        // reports 2 but sits at 4.
        connect(crumb, &QAbstractButton::clicked, this, [this, i] { Q_EMIT onTap(i); });
        m_items << crumb;
    }
    // Everything goes before the trailing spacer.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_layout->insertWidget(int(i), m_items[i]);
}

QList<QWidget*> BreadcrumbBar::crumbs() const {
    QList<QWidget*> crumbs;
    for (QWidget* item : m_items) {
        // Separators are plain labels and fail this cast.
        if (qobject_cast<PlainButton*>(item))
            crumbs << item;
    }
    return crumbs;
}

} // namespace orvane
