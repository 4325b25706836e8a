#include "CollectorChip.h"

#include "PanelStyle.h"
#include "model/DisplayName.h"
#include "state/CollectorItem.h"
#include "style/Icons.h"
#include "style/PlainButton.h"
#include "style/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace orvane {

namespace {

constexpr int IconSize = 10;
constexpr int RemoveIconSize = 8;
// Keeps the strip's width bounded however long a name is; the whole name is the tooltip.
constexpr int MaxNameWidth = 120;

} // namespace

CollectorChip::CollectorChip(QWidget* parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_nameLabel(new QLabel(this)),
      m_remove(new PlainButton(this)) {
    m_nameLabel->setFont(Theme::caption2());
    QPalette palette = m_nameLabel->palette();
    palette.setColor(QPalette::WindowText, Theme::primary());
    m_nameLabel->setPalette(palette);

    m_remove->setObjectName(QStringLiteral("remove"));
    m_remove->setIcon(Icons::tintedIcon(QStringLiteral("xmark"), Theme::primary(), RemoveIconSize));
    m_remove->setIconSize(QSize(RemoveIconSize, RemoveIconSize));
    connect(m_remove, &PlainButton::clicked, this, [this] { Q_EMIT onRemove(m_id); });
    // The button is too small to hold a ring that can be seen: the focus rings the whole chip.
    m_remove->setDrawsFocusRing(false);
    m_remove->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->setSpacing(3);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_nameLabel, 0, Qt::AlignVCenter);
    layout->addWidget(m_remove, 0, Qt::AlignVCenter);
}

void CollectorChip::setItem(const CollectorItem& item) {
    m_id = item.id;
    m_name = DisplayName::of(item.name);
    if (m_isDirectory != item.isDirectory || m_icon->pixmap().isNull()) {
        m_isDirectory = item.isDirectory;
        m_icon->setPixmap(Icons::tinted(PanelStyle::kindSymbol(m_isDirectory), IconSize, Theme::primary(),
                                        devicePixelRatioF()));
    }
    m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(m_name, Qt::ElideRight, MaxNameWidth));
    // The chip speaks with the whole name; its icon-only button says what it does to which item.
    setAccessibleName(m_name);
    m_remove->setAccessibleName(QStringLiteral("Remove ") + m_name);
    // The whole name, and why the trash refused the item when it did.
    setToolTip(item.trashError ? m_name + u'\n' + *item.trashError : m_name);
}

void CollectorChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = rect();
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, Theme::quaternaryFill());
    if (m_remove->hasFocus())
        PlainButton::drawFocusRing(painter, capsule, capsule.height() / 2);
}

bool CollectorChip::eventFilter(QObject* watched, QEvent* event) {
    // Watches the remove button: its focus is drawn by the chip.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace orvane
