#pragma once

#include "SidebarPartAccessible.h"

namespace orvane {

// One painted line of the sidebar's summary for assistive technology: a static text, "Files 503".
class SidebarSummaryAccessible final : public SidebarPartAccessible {
public:
    using SidebarPartAccessible::SidebarPartAccessible;

    bool isValid() const override;
    QString text(QAccessible::Text type) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override;
};

} // namespace orvane
