/*
 * Shows the list its host hands over and reports clicks and drops as signals, without editing that
 * list itself. The empty and the filled strip are built once; setItems switches between them and
 * refills the same labels and chips. Clearing is a round trip: the button sets a flag and emits,
 * and the fade starts when the host answers with an empty list. The plus count's tooltip is worked
 * out from the current visibility, hover and focus, after a list change and through queued calls
 * from the event filter.
 */
#include "CollectorView.h"

#include "CollectorChip.h"
#include "model/ByteFormatter.h"
#include "model/DisplayName.h"
#include "model/SizeSum.h"
#include "style/Colors.h"
#include "style/Divider.h"
#include "style/Icons.h"
#include "style/Labels.h"
#include "style/PlainButton.h"
#include "style/Theme.h"
#include "style/TooltipBubble.h"

#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <utility>

namespace orvane {

namespace {

// Must match the height the divider takes at the top: paintEvent starts its fill below it, and the
// fade subtracts it from the height of the old picture.
constexpr int DividerHeight = 1;
constexpr int FadeMilliseconds = 250;
const QString EmptyHint = QStringLiteral("Drop items here to collect for deletion");
const QString MoveText = QStringLiteral("Move to Trash");
const QString MovingText = QStringLiteral("Moving to Trash...");

// A small bordered button; `prominent` fills it with the red tint. With the keyboard focus its border
// becomes the accent-coloured focus ring, as wide as the plain buttons' and taken from the padding so
// that the label stays where it is; it is the only ring (no outline inside it), and only the keyboard
// gives the focus (a click acts and leaves none behind).
QPushButton* makeButton(const QString& text, bool prominent, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(Theme::font(11, prominent ? QFont::Medium : QFont::Normal));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    // Border plus padding stays the same with and without focus, so the label does not shift.
    // Filled: 0 + 3px by 0 + 10px becomes 2 + 1 by 2 + 8. Bordered: 1 + 2 by 1 + 10 becomes 2 + 1
    // by 2 + 9. Change a padding and its focus rule together.
    button->setStyleSheet(
        (prominent ? QStringLiteral("QPushButton { color: white; background: rgb(255, 69, 58);"
                                    " border: none; border-radius: 5px; padding: 3px 10px; }"
                                    "QPushButton:pressed { background: rgb(214, 52, 43); }"
                                    "QPushButton:disabled { color: rgba(255, 255, 255, 128);"
                                    " background: rgba(255, 69, 58, 90); }"
                                    "QPushButton:focus { padding: 1px 8px; }")
                   : QStringLiteral("QPushButton { color: rgba(255, 255, 255, 217);"
                                    " background: rgba(255, 255, 255, 30);"
                                    " border: 1px solid rgba(255, 255, 255, 26); border-radius: 5px;"
                                    " padding: 2px 10px; }"
                                    "QPushButton:pressed { background: rgba(255, 255, 255, 56); }"
                                    "QPushButton:focus { padding: 1px 9px; }")) +
        QStringLiteral("QPushButton:focus { border: 2px solid %1; outline: none; }")
            .arg(Theme::blue().name()));
    return button;
}

} // namespace

CollectorView::CollectorView(QWidget* parent) : QWidget(parent) {
    setAcceptDrops(true);
    // The fixed vertical policy ties the height to the layout's hint, so the view grows or shrinks
    // with whichever strip is visible, and with the empty strip's height during a fade.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Divider(Qt::Horizontal, this));
    m_emptyStrip = makeEmptyStrip();
    m_filledStrip = makeFilledStrip();
    layout->addWidget(m_emptyStrip);
    layout->addWidget(m_filledStrip);
    // The list starts empty, and setItems with an empty list would return early without touching
    // visibility, so the first state is set here.
    m_filledStrip->hide();
    setAccessibleName(summaryText());
}

CollectorView::~CollectorView() {
    // The QPointer reads null if the bubble is already gone, and deleting null does nothing.
    delete m_overflowTooltip.data();
}

QWidget* CollectorView::makeEmptyStrip() {
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("emptyStrip"));
    strip->setFixedHeight(EmptyStripHeight);
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addStretch(1);
    layout->addWidget(
        Labels::icon(QStringLiteral("arrow.down.to.line.compact"), 12, Theme::secondary(), strip));
    layout->addWidget(Labels::create(EmptyHint, Theme::caption(), Theme::secondary(), strip));
    layout->addStretch(1);
    return strip;
}

QWidget* CollectorView::makeFilledStrip() {
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("filledStrip"));
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(12);
    layout->addWidget(Labels::icon(QStringLiteral("trash"), 16, Theme::red(), strip));

    auto* lines = new QVBoxLayout;
    lines->setSpacing(1);
    m_countLine = Labels::create(QString(), Theme::font(12, QFont::Medium), Theme::primary(), strip);
    m_countLine->setObjectName(QStringLiteral("countLine"));
    m_sizeLine = Labels::create(QString(), Theme::caption(), Theme::secondary(), strip);
    m_sizeLine->setObjectName(QStringLiteral("sizeLine"));
    lines->addWidget(m_countLine);
    lines->addWidget(m_sizeLine);
    layout->addLayout(lines);
    layout->addStretch(1);

    auto* chips = new QHBoxLayout;
    chips->setSpacing(4);
    // setItems indexes m_chips up to MaxChips without checking its size, so exactly that many
    // chips must exist from the start.
    for (qsizetype i = 0; i < MaxChips; ++i) {
        auto* chip = new CollectorChip(strip);
        connect(chip, &CollectorChip::onRemove, this, &CollectorView::onRemove);
        chips->addWidget(chip);
        m_chips << chip;
    }
    // A stop of its own for the keyboard: the items without a chip are named in its tooltip.
    m_moreCount = new PlainButton(strip);
    m_moreCount->setObjectName(QStringLiteral("moreCount"));
    m_moreCount->setFont(Theme::caption2());
    m_moreCount->setLabelMargins(PlainButton::RingClearance);
    QPalette palette = m_moreCount->palette();
    palette.setColor(QPalette::ButtonText, Theme::secondary());
    m_moreCount->setPalette(palette);
    m_moreCount->setCursor(Qt::ArrowCursor);
    // The plus count is the one object this view filters, which is why eventFilter does not check
    // which object it was called for.
    m_moreCount->installEventFilter(this);
    chips->addWidget(m_moreCount);
    layout->addLayout(chips);
    layout->addStretch(1);

    m_clear = makeButton(QStringLiteral("Clear"), false, strip);
    m_clear->setObjectName(QStringLiteral("clear"));
    // The flag goes up before the signal because a directly connected host may call setItems
    // inside the emit. Set afterwards, it would miss that answer and make a later, unrelated
    // emptying fade.
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_clearRequested = true;
        Q_EMIT onClear();
    });
    layout->addWidget(m_clear);
    m_moveToTrash = makeButton(MoveText, true, strip);
    m_moveToTrash->setObjectName(QStringLiteral("moveToTrash"));
    connect(m_moveToTrash, &QPushButton::clicked, this, &CollectorView::onDelete);
    layout->addWidget(m_moveToTrash);
    return strip;
}

// The clear flag is used up by the first call after "Clear", whatever list arrives and even if the
// call returns early. If the host keeps some items, nothing fades then, and a later emptying
// without "Clear" does not fade either.
void CollectorView::setItems(const QList<CollectorItem>& items) {
    // Only the host's answer to "Clear" animates; any other change shows at once.
    const bool fade = std::exchange(m_clearRequested, false) && items.isEmpty() && !m_items.isEmpty();
    // An unchanged list leaves a running fade alone: a second empty list during the fade does not
    // cut it short.
    if (items == m_items)
        return;
    finishClearFade();
    // The picture must be taken before m_items and the strips change, since grab paints the view
    // as it is now. A null pixmap stands for no fade further down, also when the view is hidden.
    const QPixmap before = fade && isVisible() ? grab() : QPixmap();
    m_items = items;

    const qsizetype count = m_items.size();
    m_emptyStrip->setVisible(count == 0);
    m_filledStrip->setVisible(count > 0);
    // Counts refused items over the whole list, so those without a chip are included.
    const auto unmoved = std::count_if(m_items.cbegin(), m_items.cend(),
                                       [](const CollectorItem& item) { return item.trashError.has_value(); });
    m_countLine->setText(countText(count, unmoved));
    m_sizeLine->setText(ByteFormatter::format(totalSize(m_items)));
    // summaryText reads the two labels back, so it has to come after both have been set.
    setAccessibleName(summaryText());
    // With 3 items, chips 0 to 2 are filled and shown, and 3 and 4 are hidden. The same test keeps
    // m_items[i] within range.
    for (qsizetype i = 0; i < MaxChips; ++i) {
        m_chips[i]->setVisible(i < count);
        if (i < count)
            m_chips[i]->setItem(m_items[i]);
    }
    m_moreCount->setVisible(count > MaxChips);
    // With 7 items this reads "+2". Up to five items the button is hidden, so its text is not
    // seen.
    m_moreCount->setText(QString::asprintf("+%lld", qlonglong(count - MaxChips)));
    m_moreCount->setAccessibleName(QString::asprintf("%lld more", qlonglong(count - MaxChips)));
    // updateOverflowTooltip takes its title and body from the accessible name and description, so
    // both are set before it is called.
    m_moreCount->setAccessibleDescription(overflowText(m_items));
    updateOverflowTooltip();
    if (!before.isNull())
        startClearFade(before);
    // paintEvent fills the background depending on whether there are items, so a new list needs a
    // repaint.
    update();
}

void CollectorView::setMoving(bool isMoving) {
    if (isMoving == m_isMoving)
        return;
    m_isMoving = isMoving;
    m_moveToTrash->setEnabled(!isMoving);
    m_moveToTrash->setText(isMoving ? MovingText : MoveText);
    m_moveToTrash->setCursor(isMoving ? Qt::BusyCursor : Qt::PointingHandCursor);
}

QString CollectorView::countText(qsizetype count, qsizetype unmoved) {
    // The cast gives %lld the 64-bit argument it expects, as the width of qsizetype depends on the
    // platform.
    QString text = QString::asprintf("%lld item%s collected", qlonglong(count), count == 1 ? "" : "s");
    if (unmoved > 0)
        text += QString::asprintf(", %lld could not be moved", qlonglong(unmoved));
    return text;
}

QString CollectorView::summaryText() const {
    if (m_items.isEmpty())
        return EmptyHint;
    return m_countLine->text() + QStringLiteral(", ") + m_sizeLine->text();
}

// Hidden controls are listed too. The chips are built once and reused, so the order holds whatever
// the list contains.
QList<QWidget*> CollectorView::focusOrder() const {
    QList<QWidget*> order;
    for (const CollectorChip* chip : m_chips)
        order << chip->removeButton();
    return order << m_moreCount << m_clear << m_moveToTrash;
}

QString CollectorView::overflowText(const QList<CollectorItem>& items) {
    // The items the trash refused come first: their reasons are what a long list must not cut.
    QStringList lines;
    // One pass for the refused items, one for the rest, both keeping list order and sharing the
    // line limit. With 8 items of which the last was refused, items 5 to 7 have no chip and come
    // out as 7, 5, 6.
    for (const bool failed : {true, false}) {
        for (qsizetype i = MaxChips; i < items.size() && lines.size() < MaxOverflowLines; ++i) {
            const CollectorItem& item = items[i];
            if (item.trashError.has_value() != failed)
                continue;
            const QString name = DisplayName::of(item.name);
            lines << (failed ? name + QStringLiteral(": ") + CollectorChip::failureText(item) : name);
        }
    }
    // Worked out before the closing line is added, so that line does not count itself. With 25
    // items, 20 have no chip, 15 get a line and the last says "and 5 more". With five or fewer the
    // result is an empty string.
    if (const qsizetype rest = items.size() - MaxChips - lines.size(); rest > 0)
        lines << QString::asprintf("and %lld more", qlonglong(rest));
    return lines.join(u'\n');
}

const TooltipBubble* CollectorView::shownOverflowTooltip() const {
    return m_overflowTooltip && m_overflowTooltip->isVisible() ? m_overflowTooltip.data() : nullptr;
}

// Visibility is tested first because the hover flag can still be set when a shorter list hides the
// button.
void CollectorView::updateOverflowTooltip() {
    TooltipBubble::follow(m_overflowTooltip,
                          m_moreCount->isVisible() && (m_isOverflowHovered || m_moreCount->hasFocus()),
                          *m_moreCount, m_moreCount->accessibleName(), m_moreCount->accessibleDescription());
}

bool CollectorView::eventFilter(QObject* watched, QEvent* event) {
    // Watches the plus count: hovered or focused, it names the items without a chip.
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
        // The flag is stored at once and just the tooltip update is queued, so several events in a
        // row are all judged by the final state.
        m_isOverflowHovered = event->type() == QEvent::Enter;
        [[fallthrough]];
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Hide:
        // After the event: the hover and focus it reports are in place by then.
        QMetaObject::invokeMethod(this, &CollectorView::updateOverflowTooltip, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CollectorView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_overflowTooltip)
        m_overflowTooltip->hide();
}

quint64 CollectorView::totalSize(const QList<CollectorItem>& items) {
    quint64 total = 0;
    for (const CollectorItem& item : items)
        total = SizeSum::add(total, item.size);
    return total;
}

// "a\r\nb\r\n" splits into "a\r", "b\r" and "", and comes out as "a" and "b". Blank lines in the
// middle are kept as empty strings. Empty text gives one empty string, because the last entry is
// dropped only when there are others.
QStringList CollectorView::droppedStrings(const QMimeData& mimeData) {
    if (!mimeData.hasFormat(QStringLiteral("text/plain")))
        return {};
    QStringList strings = mimeData.text().split(u'\n');
    for (QString& string : strings) {
        if (string.endsWith(u'\r'))
            string.chop(1);
    }
    // A final line break ends the last line rather than starting an empty one.
    if (strings.size() > 1 && strings.last().isEmpty())
        strings.removeLast();
    return strings;
}

void CollectorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The drag tint takes precedence over the normal fill. With no items and no drag nothing is
    // painted, so what lies behind the view shows through.
    const QRect strip = rect().adjusted(0, DividerHeight, 0, 0);
    if (m_isTargeted)
        painter.fillRect(strip, Colors::withAlpha(Theme::red(), 0.1));
    else if (!m_items.isEmpty())
        painter.fillRect(strip, Theme::controlBackground());
}

void CollectorView::setTargeted(bool targeted) {
    if (targeted == m_isTargeted)
        return;
    m_isTargeted = targeted;
    update();
}

void CollectorView::dragEnterEvent(QDragEnterEvent* event) {
    // The same test as in dropEvent, so the strip lights up for data that a drop would take.
    if (droppedStrings(*event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
}

void CollectorView::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

void CollectorView::dragLeaveEvent(QDragLeaveEvent*) {
    setTargeted(false);
}

void CollectorView::dropEvent(QDropEvent* event) {
    // A drop ends the drag without a leave event, so the highlight has to be taken off here,
    // before either way out.
    setTargeted(false);
    const QStringList strings = droppedStrings(*event->mimeData());
    if (strings.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The strings are a local copy, so a host that calls setItems from its slot does not disturb
    // the loop.
    for (const QString& string : strings)
        Q_EMIT onDropNodeID(string);
}

// The strip as it was fades out over the empty strip while the height settles on the empty strip's.
void CollectorView::startClearFade(const QPixmap& before) {
    auto* overlay = new QLabel(this);
    overlay->setObjectName(QStringLiteral("clearFade"));
    overlay->setPixmap(before);
    // The pixmap is measured in device pixels: at a scale of 2, one of 800 by 114 covers 400 by 57
    // here. The overlay is in no layout, so it keeps this place while the strips below are
    // resized.
    overlay->setGeometry(QRect(QPoint(0, 0), before.deviceIndependentSize().toSize()));
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* opacity = new QGraphicsOpacityEffect(overlay);
    overlay->setGraphicsEffect(opacity);
    // A child created after its parent is on screen stays hidden until shown, and raising it puts
    // it over the empty strip.
    overlay->show();
    overlay->raise();
    m_fadeOverlay = overlay;

    // A picture 57 high leaves 56 for the strip. The empty strip starts at that height, so the
    // view does not jump, then shrinks to 36; at t = 0.5 it is 46 high and the overlay is half
    // transparent.
    const int from = overlay->height() - DividerHeight;
    m_emptyStrip->setFixedHeight(from);
    auto* fade = new QVariantAnimation(this);
    fade->setDuration(FadeMilliseconds);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QVariantAnimation::valueChanged, this, [this, opacity, from](const QVariant& value) {
        const double t = value.toDouble();
        opacity->setOpacity(1.0 - t);
        m_emptyStrip->setFixedHeight(int(std::lround(from + (EmptyStripHeight - from) * t)));
    });
    connect(fade, &QVariantAnimation::finished, this, &CollectorView::finishClearFade);
    // The animation deletes itself when it stops; the QPointer then turns null, so finishClearFade
    // can be called at any time.
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// Runs both at the natural end of a fade and from setItems to cut one short; without a fade it
// merely sets the height again.
void CollectorView::finishClearFade() {
    if (m_fade) {
        // Disconnected before stopping, so that no further step can reach the opacity effect,
        // which dies with the overlay, or overwrite the height restored below.
        m_fade->disconnect(this);
        m_fade->stop();
    }
    if (m_fadeOverlay)
        m_fadeOverlay->deleteLater();
    m_emptyStrip->setFixedHeight(EmptyStripHeight);
}

} // namespace orvane
