#include "CollectorChip.h"

#include "PanelStyle.h"
#include "model/DisplayName.h"
#include "state/CollectorItem.h"
#include "style/Colors.h"
#include "style/Icons.h"
#include "style/PlainButton.h"
#include "style/Theme.h"
#include "style/TooltipBubble.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace orvane {

namespace {

constexpr int IconSize = 10;
constexpr int RemoveIconSize = 10;
// Keeps the strip's width bounded however long a name is; the whole name is in the tooltip.
constexpr int MaxNameWidth = 120;
const QString WarningSymbol = QStringLiteral("exclamationmark.triangle.fill");

// The chip's remove button: the cross centred on a target large enough to hit, plain as every plain
// button is (dimmed while pressed).
class RemoveButton final : public PlainButton {
public:
    explicit RemoveButton(QWidget* parent) : PlainButton(parent) {
        setFixedSize(CollectorChip::RemoveButtonSize, CollectorChip::RemoveButtonSize);
        setIconSize(QSize(RemoveIconSize, RemoveIconSize));
    }

protected:
    void paintLabel(QPainter& painter) override {
        const QPoint corner((width() - iconSize().width()) / 2, (height() - iconSize().height()) / 2);
        icon().paint(&painter, QRect(corner, iconSize()));
    }
};

// Focus that the keyboard brought, not a window's activation or a click.
bool isKeyboardFocus(const QFocusEvent& event) {
    return event.reason() == Qt::TabFocusReason || event.reason() == Qt::BacktabFocusReason ||
           event.reason() == Qt::ShortcutFocusReason;
}

} // namespace

CollectorChip::CollectorChip(QWidget* parent)
    : QWidget(parent), m_icon(new QLabel(this)), m_nameLabel(new QLabel(this)),
      m_remove(new RemoveButton(this)) {
    m_nameLabel->setFont(Theme::caption2());
    QPalette palette = m_nameLabel->palette();
    palette.setColor(QPalette::WindowText, Theme::primary());
    m_nameLabel->setPalette(palette);

    m_remove->setObjectName(QStringLiteral("remove"));
    m_remove->setIcon(Icons::tintedIcon(QStringLiteral("xmark"), Theme::primary(), RemoveIconSize));
    connect(m_remove, &PlainButton::clicked, this, [this] { Q_EMIT onRemove(m_id); });
    // The button is too small to hold a ring that can be seen: the focus rings the whole chip.
    m_remove->setDrawsFocusRing(false);
    m_remove->installEventFilter(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 2, 1);
    layout->setSpacing(3);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_nameLabel, 0, Qt::AlignVCenter);
    layout->addWidget(m_remove, 0, Qt::AlignVCenter);
}

CollectorChip::~CollectorChip() {
    delete m_tooltip.data();
}

QString CollectorChip::failureText(const CollectorItem& item) {
    const QString reason = item.trashError.value_or(QString());
    return reason.isEmpty() ? QStringLiteral("Could not be moved to the trash") : DisplayName::ofText(reason);
}

void CollectorChip::setItem(const CollectorItem& item) {
    m_id = item.id;
    m_name = DisplayName::of(item.name);
    const std::optional<QString> failure =
        item.trashError ? std::optional<QString>(failureText(item)) : std::nullopt;
    if (m_isDirectory != item.isDirectory || m_failure.has_value() != failure.has_value() || !m_hasIcon) {
        m_isDirectory = item.isDirectory;
        m_icon->setPixmap(failure
                              ? Icons::tinted(WarningSymbol, IconSize, Theme::orange(), devicePixelRatioF())
                              : Icons::tinted(PanelStyle::kindSymbol(m_isDirectory), IconSize,
                                              Theme::primary(), devicePixelRatioF()));
        m_hasIcon = true;
    }
    m_failure = failure;
    m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(m_name, Qt::ElideRight, MaxNameWidth));
    // The chip speaks with the whole name and, when the trash refused it, why; its icon-only button
    // says what it does to which item.
    setAccessibleName(m_name);
    setAccessibleDescription(m_failure.value_or(QString()));
    m_remove->setAccessibleName(QStringLiteral("Remove ") + m_name);
    m_remove->setAccessibleDescription(m_failure.value_or(QString()));
    if (shownTooltip())
        updateTooltip();
    update();
}

const TooltipBubble* CollectorChip::shownTooltip() const {
    return m_tooltip && m_tooltip->isVisible() ? m_tooltip.data() : nullptr;
}

void CollectorChip::updateTooltip() {
    TooltipBubble::follow(m_tooltip, isVisible() && (m_isHovered || m_hasKeyboardFocus), *this, m_name,
                          m_failure.value_or(QString()));
}

void CollectorChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = rect();
    const qreal radius = capsule.height() / 2;
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    if (m_failure) {
        painter.fillPath(path, Colors::withAlpha(Theme::red(), 0.22));
        painter.setPen(QPen(Colors::withAlpha(Theme::red(), 0.75), 1));
        painter.drawRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    } else {
        painter.fillPath(path, Theme::quaternaryFill());
    }
    if (m_remove->hasFocus())
        PlainButton::drawFocusRing(painter, capsule, radius);
}

void CollectorChip::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    m_isHovered = true;
    updateTooltip();
}

void CollectorChip::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    m_isHovered = false;
    updateTooltip();
}

void CollectorChip::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_tooltip)
        m_tooltip->hide();
}

bool CollectorChip::eventFilter(QObject* watched, QEvent* event) {
    // Watches the remove button: its focus is drawn by the chip, and brings up the tooltip.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        m_hasKeyboardFocus =
            event->type() == QEvent::FocusIn && isKeyboardFocus(*static_cast<QFocusEvent*>(event));
        update();
        updateTooltip();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvane
