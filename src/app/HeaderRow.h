#pragma once

#include "BreadcrumbBar.h"

#include <optional>

class QLabel;

namespace orvane {

// The top row of the treemap screen on the bar material: the breadcrumb bar and, at the right end
// when a finished scan's duration is known, that duration in seconds with one decimal.
class HeaderRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeaderRow)

public:
    explicit HeaderRow(QWidget* parent = nullptr);

    void setNodes(const QList<FileNodePtr>& nodes);
    void setDuration(std::optional<double> seconds);
    // The row's controls in reading order: the crumbs.
    QList<QWidget*> focusOrder() const { return m_breadcrumbs->crumbs(); }

    // "12.3s": one decimal, the letter s.
    static QString durationText(double seconds);

Q_SIGNALS:
    // A breadcrumb was clicked: the one at `index` (0 for the scan root).
    void onTap(qsizetype index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BreadcrumbBar* m_breadcrumbs;
    QLabel* m_duration;
};

} // namespace orvane
