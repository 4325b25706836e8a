#pragma once

#include <QAccessibleInterface>

namespace orvane {

class PaintedListAccessible;

// One painted item of a PaintedListAccessible: a childless child of the list, known by its index among
// the items of one generation, that asks the list about itself whenever it is asked. Its role and
// whether it can be pressed are fixed when it is made.
class PaintedItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Made and deleted by `list`, which outlives it.
    PaintedItemAccessible(const PaintedListAccessible& list, int index, quint64 generation);

    const PaintedListAccessible* list() const { return &m_list; }
    int index() const { return m_index; }

    // False once the list's items were replaced, or its widget is gone.
    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return m_role; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    const PaintedListAccessible& m_list;
    const int m_index;
    const quint64 m_generation;
    const QAccessible::Role m_role;
    const bool m_isPressable;
};

} // namespace orvane
