/*
 * Shows a running scan as a centred column of note, spinning ring, title, figures and current
 * path. The column is made of child widgets, but the ring is painted by the overlay itself around
 * an empty square that only reserves its place. Showing the overlay starts an endless animation
 * whose ticks store the angle and repaint the ring's area; hiding it stops them. Progress arrives
 * separately through setProgress, which decides which figures are visible.
 */
#include "ScanProgressOverlay.h"

#include "model/DisplayName.h"
#include "style/Divider.h"
#include "style/Icons.h"
#include "style/Labels.h"
#include "style/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orvane {

namespace {

constexpr int Spacing = 20;
constexpr int NoteFontSize = 12;
constexpr int RingSize = 80;
constexpr qreal RingWidth = 6;
constexpr qreal ArcFraction = 0.7;
constexpr int MagnifierSize = 20;
constexpr int SpinMilliseconds = 1000;
constexpr int StatisticsSpacing = 16;
constexpr int StatisticsDividerHeight = 30;
constexpr int CellSpacing = 2;
constexpr int ValueFontSize = 18;
constexpr int CaptionFontSize = 10;
constexpr double TimeCellsAfterSeconds = 1.0;
constexpr int PathMaxWidth = 400;

const char* const ScanningTitle = "Scanning...";
const char* const ReadingTitle = "Reading...";
const char* const ItemsCaption = "items scanned";
const char* const ElapsedCaption = "elapsed";
const char* const RateCaption = "scan rate";

const char* const Note = "Scan time depends on the size of the volume or folder.\n"
                         "Large drives may take several minutes.";

// One statistics cell: the value over its caption. Returns the value's label.
QLabel* addCell(QBoxLayout& row, const QString& caption, const QString& objectName) {
    auto* cell = new QWidget;
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(CellSpacing);
    QLabel* value = Labels::create({}, Theme::font(ValueFontSize, QFont::Bold), Theme::secondary(), cell);
    value->setObjectName(objectName);
    layout->addWidget(value, 0, Qt::AlignHCenter);
    layout->addWidget(Labels::create(caption, Theme::font(CaptionFontSize), Theme::tertiary(), cell), 0,
                      Qt::AlignHCenter);
    // The row is already installed on a widget, so adding the cell also gives it its parent and
    // owner.
    row.addWidget(cell);
    return value;
}

// Shows a figure in its cell. A screen reader reads it with its caption, as one text.
void showFigure(QLabel& value, const QString& text, const char* caption) {
    value.setText(text);
    // The value alone, such as "12s", would not say what it measures.
    value.setAccessibleName(text + u' ' + QLatin1String(caption));
}

Divider* statisticsDivider() {
    auto* divider = new Divider(Qt::Vertical);
    divider->setFixedHeight(StatisticsDividerHeight);
    return divider;
}

} // namespace

ScanProgressOverlay::ScanProgressOverlay(QWidget* parent)
    : QWidget(parent), m_spinner(new QWidget), m_statistics(new QWidget), m_timeCells(new QWidget),
      m_path(Labels::create({}, Theme::caption(), Theme::tertiary())), m_spin(new QVariantAnimation(this)) {
    auto* column = new QVBoxLayout;
    column->setSpacing(Spacing);

    QLabel* note = Labels::create(QLatin1String(Note), Theme::font(NoteFontSize), Theme::tertiary());
    note->setAlignment(Qt::AlignHCenter);
    note->setContentsMargins(0, 0, 0, Spacing);
    column->addWidget(note, 0, Qt::AlignHCenter);

    // The ring is painted by the overlay around this square; the magnifier sits in its middle.
    m_spinner->setFixedSize(RingSize, RingSize);
    QLabel* magnifier =
        Labels::icon(QStringLiteral("magnifyingglass"), MagnifierSize, Theme::secondary(), m_spinner);
    auto* spinnerLayout = new QVBoxLayout(m_spinner);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(magnifier, 0, Qt::AlignCenter);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);

    QFont titleFont = Theme::title2();
    titleFont.setWeight(QFont::DemiBold);
    m_title = Labels::create(QLatin1String(ScanningTitle), titleFont, Theme::primary());
    m_title->setObjectName(QStringLiteral("title"));
    column->addWidget(m_title, 0, Qt::AlignHCenter);

    auto* statistics = new QHBoxLayout(m_statistics);
    statistics->setContentsMargins(0, 0, 0, 0);
    statistics->setSpacing(StatisticsSpacing);
    m_items = addCell(*statistics, QLatin1String(ItemsCaption), QStringLiteral("itemsValue"));
    auto* timeCells = new QHBoxLayout(m_timeCells);
    timeCells->setContentsMargins(0, 0, 0, 0);
    timeCells->setSpacing(StatisticsSpacing);
    // The divider before the elapsed time belongs to this group too, so hiding m_timeCells leaves
    // the item count without a stray line beside it.
    timeCells->addWidget(statisticsDivider());
    m_elapsed = addCell(*timeCells, QLatin1String(ElapsedCaption), QStringLiteral("elapsedValue"));
    timeCells->addWidget(statisticsDivider());
    m_rate = addCell(*timeCells, QLatin1String(RateCaption), QStringLiteral("rateValue"));
    statistics->addWidget(m_timeCells);
    column->addWidget(m_statistics, 0, Qt::AlignHCenter);

    m_path->setObjectName(QStringLiteral("currentPath"));
    m_path->setMaximumWidth(PathMaxWidth);
    column->addWidget(m_path, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    // The column's widgets were created without a parent; attaching the column to the overlay's
    // layout makes them its children. The equal stretches around it centre it vertically.
    layout->addLayout(column);
    layout->addStretch(1);

    // Both ends are doubles, so the angle is interpolated in fractions. 0 and 360 draw the same
    // ring, which hides the jump where one loop meets the next.
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(SpinMilliseconds);
    // -1 loops until stop() is called, which hideEvent does.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_spinAngle = value.toReal();
        // Repaints the ring's area only, not the whole overlay, on each tick.
        update(spinnerRect());
    });

    // Starts without figures or path. This needs both widgets, so it comes after they are built.
    setProgress(std::nullopt);
}

void ScanProgressOverlay::setReadingFile(bool isReadingFile) {
    m_title->setText(QLatin1String(isReadingFile ? ReadingTitle : ScanningTitle));
}

void ScanProgressOverlay::setProgress(const std::optional<ScanProgress>& progress) {
    // Without progress the figures and the path are hidden but keep their last text; the title and
    // the ring stay.
    m_statistics->setVisible(progress.has_value());
    m_path->setVisible(progress.has_value());
    if (!progress)
        return;
    const QLocale locale = QLocale::system();
    showFigure(*m_items, locale.toString(progress->scannedCount), ItemsCaption);
    // Strictly more than one second: at 1.0 only the item count shows, at 1.4 the elapsed time
    // appears as "1s" with the rate beside it.
    m_timeCells->setVisible(progress->elapsedTime > TimeCellsAfterSeconds);
    showFigure(*m_elapsed, QString::asprintf("%.0fs", progress->elapsedTime), ElapsedCaption);
    showFigure(*m_rate, locale.toString(progress->scanRate) + QStringLiteral("/s"), RateCaption);
    m_path->setText(pathText(progress->currentPath, PathMaxWidth));
}

bool ScanProgressOverlay::isSpinning() const {
    return m_spin->state() == QAbstractAnimation::Running;
}

QString ScanProgressOverlay::pathText(const QByteArray& path, int maxWidth) {
    // Measured in the caption font that m_path is created with; another font there would make the
    // shortened text miss the width. Cutting the middle keeps both the start and the end of the
    // path.
    return QFontMetrics(Theme::caption()).elidedText(DisplayName::of(path), Qt::ElideMiddle, maxWidth);
}

void ScanProgressOverlay::drawSpinner(QPainter& painter, const QPointF& centre, qreal turnDegrees) {
    const qreal radius = RingSize / 2.0;
    // The square bounds the middle of the stroke, so half of RingWidth falls outside it.
    const QRectF ring(centre.x() - radius, centre.y() - radius, RingSize, RingSize);
    // Callers pass in their own painter, so its pen, brush and render hints are restored at the
    // end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::quaternary(), RingWidth, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(ring);
    // QPainter's angles run counter-clockwise from three o'clock in sixteenths of a degree.
    const int start = qRound((90.0 - turnDegrees) * 16);
    // A negative span runs clockwise: 0.7 of 360 is 252 degrees, which gives -4032 sixteenths.
    const int span = qRound(-ArcFraction * 360 * 16);
    painter.setPen(QPen(Theme::blue(), RingWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, start, span);
    painter.restore();
}

void ScanProgressOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Converted to QRectF first because QRect::center() rounds to whole pixels; for the even-sized
    // area it would put the ring off its true centre.
    drawSpinner(painter, QRectF(spinnerRect()).center(), m_spinAngle);
}

void ScanProgressOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing begins with the arc at the top, whatever angle the last one stopped at.
    m_spinAngle = 0;
    m_spin->start();
}

void ScanProgressOverlay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden overlay then has no animation ticking and asks for no repaints.
    m_spin->stop();
}

QRect ScanProgressOverlay::spinnerRect() const {
    // The stroke reaches half its width beyond the square.
    const int overhang = qCeil(RingWidth / 2) + 1;
    // Mapped afresh on each call, so the ring follows the square when the layout moves it.
    return QRect(m_spinner->mapTo(this, QPoint(0, 0)), m_spinner->size())
        .adjusted(-overhang, -overhang, overhang, overhang);
}

} // namespace orvane
