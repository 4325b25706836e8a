#include "HeaderRow.h"

#include "style/Labels.h"
#include "style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace orvane {

namespace {
constexpr int HorizontalPadding = 16;
constexpr int VerticalPadding = 8;
constexpr int DurationFontSize = 10;
} // namespace

HeaderRow::HeaderRow(QWidget* parent)
    : QWidget(parent), m_breadcrumbs(new BreadcrumbBar(this)),
      m_duration(Labels::create({}, Theme::font(DurationFontSize), Theme::tertiary(), this)) {
    connect(m_breadcrumbs, &BreadcrumbBar::onTap, this, &HeaderRow::onTap);
    m_duration->setObjectName(QStringLiteral("scanDuration"));
    m_duration->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(HorizontalPadding, VerticalPadding, HorizontalPadding, VerticalPadding);
    layout->addWidget(m_breadcrumbs, 1);
    layout->addWidget(m_duration);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void HeaderRow::setNodes(const QList<FileNodePtr>& nodes) {
    m_breadcrumbs->setNodes(nodes);
}

void HeaderRow::setDuration(std::optional<double> seconds) {
    m_duration->setVisible(seconds.has_value());
    m_duration->setText(seconds ? durationText(*seconds) : QString());
}

QString HeaderRow::durationText(double seconds) {
    return QString::asprintf("%.1fs", seconds);
}

void HeaderRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::barMaterial());
}

} // namespace orvane
