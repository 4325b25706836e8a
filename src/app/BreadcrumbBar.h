#pragma once

#include "model/FileNodePtr.h"

#include <QList>
#include <QWidget>

class QHBoxLayout;

namespace orvane {

// The path from the scan root down to the folder shown, as a row of clickable folder names divided by
// small chevrons, the last one bold. A click reports the crumb's index.
class BreadcrumbBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BreadcrumbBar)

public:
    explicit BreadcrumbBar(QWidget* parent = nullptr);

    // Shows one crumb per node, first the scan root, last the folder currently shown.
    void setNodes(const QList<FileNodePtr>& nodes);
    // The crumbs shown, first the scan root's.
    QList<QWidget*> crumbs() const;

Q_SIGNALS:
    // The crumb at `index` (0 for the scan root) was clicked.
    void onTap(qsizetype index);

private:
    QHBoxLayout* m_layout;
    QList<QWidget*> m_items;
};

} // namespace orvane
