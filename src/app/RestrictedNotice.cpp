/*
 * Lays out a one-row bar that reports unreadable folders and offers a rescan as administrator.
 * Pressing the button starts nothing here: the click is passed on as onScanAsAdministrator, and
 * setAuthenticating and setRefusal bring the outcome back into the row. The notice text is fixed
 * at construction; those two calls change only the button and the refusal line.
 */
#include "RestrictedNotice.h"

#include "style/Icons.h"
#include "style/Labels.h"
#include "style/PlainButton.h"
#include "style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>

namespace orvane {

namespace {
constexpr int HorizontalPadding = 16;
constexpr int VerticalPadding = 6;
constexpr int IconSize = 12;
const QString ButtonText = QStringLiteral("Scan as Administrator");
} // namespace

RestrictedNotice::RestrictedNotice(qsizetype restrictedCount, bool isWholeVolume, QWidget* parent)
    : QWidget(parent), m_text(Labels::create(noticeText(restrictedCount, isWholeVolume), Theme::font(11),
                                             Theme::secondary(), this)),
      m_button(new PlainButton(this)), m_refusal(Labels::create({}, Theme::font(11), Theme::orange(), this)) {
    m_text->setObjectName(QStringLiteral("restrictedText"));
    m_button->setObjectName(QStringLiteral("scanAsAdministrator"));
    m_button->setText(ButtonText);
    m_button->setIcon(Icons::tintedIcon(QStringLiteral("lock.fill"), Theme::primary(), IconSize));
    m_button->setFont(Theme::font(11, QFont::Medium));
    m_button->setFocusPolicy(Qt::TabFocus);
    m_refusal->setObjectName(QStringLiteral("refusal"));
    m_refusal->hide();
    // Signal to signal: the widget re-emits the click and keeps no state about it.
    connect(m_button, &PlainButton::clicked, this, &RestrictedNotice::onScanAsAdministrator);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(HorizontalPadding, VerticalPadding, HorizontalPadding, VerticalPadding);
    layout->setSpacing(10);
    layout->addWidget(Labels::icon(QStringLiteral("lock.fill"), IconSize, Theme::orange(), this));
    layout->addWidget(m_text);
    // The stretch keeps the text at the left and pushes the refusal and the button to the right
    // edge.
    layout->addStretch(1);
    layout->addWidget(m_refusal);
    layout->addWidget(m_button);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString RestrictedNotice::noticeText(qsizetype restrictedCount, bool isWholeVolume) {
    const QString count = QLocale().toString(restrictedCount);
    // Only exactly 1 takes the singular; 0 reads "0 folders", and larger counts get the locale's
    // digit grouping.
    const bool isOne = restrictedCount == 1;
    QString text = isOne ? QStringLiteral("1 folder could not be read.")
                         : QStringLiteral("%1 folders could not be read.").arg(count);
    if (isWholeVolume)
        text += isOne ? QStringLiteral(" Its contents are not in the picture.")
                      : QStringLiteral(" Their contents are not in the picture.");
    return text;
}

QString RestrictedNotice::text() const {
    return m_text->text();
}

void RestrictedNotice::setAuthenticating(bool isAuthenticating) {
    m_button->setEnabled(!isAuthenticating);
    m_button->setText(isAuthenticating ? QStringLiteral("Waiting for authentication...") : ButtonText);
    // Only a new attempt hides the old refusal. Ending the wait leaves the line alone, so
    // setRefusal may come before or after setAuthenticating(false).
    if (isAuthenticating)
        m_refusal->hide();
}

void RestrictedNotice::setRefusal(const QString& reason) {
    m_refusal->setText(reason);
    // An empty reason clears the line and hides it.
    m_refusal->setVisible(!reason.isEmpty());
    // The button takes the focus, not the label, so the reason is attached to it for screen
    // readers.
    m_button->setAccessibleDescription(reason);
}

QList<QWidget*> RestrictedNotice::focusOrder() const {
    return {m_button};
}

void RestrictedNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::barMaterial());
}

} // namespace orvane
