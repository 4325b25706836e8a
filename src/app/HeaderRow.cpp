/*
 * Shows the path to the current folder with two optional labels to its right, for the scan's
 * origin and its duration. Both labels start hidden, and their setters change visibility and text
 * together, so passing nothing clears a label and gives its space back to the breadcrumbs. A click
 * on a crumb is passed on unchanged as the row's own signal.
 */
#include "HeaderRow.h"

#include "model/FilePath.h"
#include "style/Labels.h"
#include "style/Theme.h"

#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>

namespace orvane {

namespace {
constexpr int HorizontalPadding = 16;
constexpr int VerticalPadding = 8;
constexpr int DurationFontSize = 10;
} // namespace

HeaderRow::HeaderRow(QWidget* parent)
    : QWidget(parent), m_breadcrumbs(new BreadcrumbBar(this)),
      m_duration(Labels::create({}, Theme::font(DurationFontSize), Theme::tertiary(), this)),
      m_origin(Labels::create({}, Theme::font(DurationFontSize), Theme::secondary(), this)) {
    m_origin->setObjectName(QStringLiteral("exportOrigin"));
    m_origin->hide();
    connect(m_breadcrumbs, &BreadcrumbBar::onTap, this, &HeaderRow::onTap);
    m_duration->setObjectName(QStringLiteral("scanDuration"));
    m_duration->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(HorizontalPadding, VerticalPadding, HorizontalPadding, VerticalPadding);
    // Only the breadcrumbs stretch, which keeps the labels at the right edge at their own width.
    layout->addWidget(m_breadcrumbs, 1);
    layout->addWidget(m_origin);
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

void HeaderRow::setOrigin(const std::optional<ExportOrigin>& origin) {
    m_origin->setVisible(origin.has_value());
    m_origin->setText(origin ? originText(*origin) : QString());
    m_origin->setToolTip(origin ? ExportOrigin::readOnlyReason() : QString());
}

// An empty program or a missing time is skipped along with its comma.
QString HeaderRow::originText(const ExportOrigin& origin) {
    QStringList parts{QStringLiteral("From ") + QFile::decodeName(FilePath::lastComponent(origin.filePath))};
    if (!origin.program.isEmpty())
        parts << origin.program;
    // The timestamp counts seconds since the epoch and is shown in local time.
    if (origin.timestamp)
        parts << QLocale::system().toString(QDateTime::fromSecsSinceEpoch(*origin.timestamp),
                                            QLocale::ShortFormat);
    return parts.join(QStringLiteral(", "));
}

// The decimal sign is a point in every locale: 12.34 gives 12.3s.
QString HeaderRow::durationText(double seconds) {
    return QString::asprintf("%.1fs", seconds);
}

void HeaderRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::barMaterial());
}

} // namespace orvane
