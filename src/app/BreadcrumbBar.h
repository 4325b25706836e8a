#pragma once

#include "model/FileNodePtr.h"

#include <QList>
#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace orvane {

// The path from the scan root down to the folder shown, as a row of clickable folder names divided by
// small chevrons: the last crumb bold and primary, the others regular and secondary. A click reports
// the crumb's index; the bar keeps no state of its own and ends with a flexible spacer.
class BreadcrumbBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BreadcrumbBar)

public:
    using TapHandler = std::function<void(qsizetype index)>;

    explicit BreadcrumbBar(TapHandler onTap, QWidget* parent = nullptr);

    // Shows one crumb per node, first the scan root, last the folder currently shown.
    void setNodes(const QList<FileNodePtr>& nodes);

private:
    TapHandler m_onTap;
    QHBoxLayout* m_layout;
    QList<QWidget*> m_items;
};

} // namespace orvane
