#pragma once

#include "BreadcrumbBar.h"
#include "model/ExportOrigin.h"

#include <optional>

class QLabel;

namespace orvane {

// The top row of the treemap screen on the bar material: the breadcrumb bar and, at the right end
// when a finished scan's duration is known, that duration in seconds with one decimal; before it, for
// a tree read from an export, the file it came from.
class HeaderRow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeaderRow)

public:
    explicit HeaderRow(QWidget* parent = nullptr);

    void setNodes(const QList<FileNodePtr>& nodes);
    void setDuration(std::optional<double> seconds);
    void setOrigin(const std::optional<ExportOrigin>& origin);
    // The row's controls in reading order: the crumbs.
    QList<QWidget*> focusOrder() const { return m_breadcrumbs->crumbs(); }

    // "12.3s": one decimal, the letter s.
    static QString durationText(double seconds);
    // "From usr.json, ncdu 1.18, 02/01/2027 10:11": the file's name, the program and the time of the
    // export, as far as its header tells them.
    static QString originText(const ExportOrigin& origin);

Q_SIGNALS:
    // A breadcrumb was clicked: the one at `index` (0 for the scan root).
    void onTap(qsizetype index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BreadcrumbBar* m_breadcrumbs;
    QLabel* m_duration;
    QLabel* m_origin;
};

} // namespace orvane
