#pragma once

#include "SidebarPartAccessible.h"

namespace orvane {

// One painted row of the sidebar for assistive technology: a list item that reads its row of the view
// whenever it is asked, and whose press action selects the entry.
class SidebarRowAccessible final : public SidebarPartAccessible, public QAccessibleActionInterface {
public:
    using SidebarPartAccessible::SidebarPartAccessible;

    bool isValid() const override;
    QString text(QAccessible::Text type) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;
};

} // namespace orvane
