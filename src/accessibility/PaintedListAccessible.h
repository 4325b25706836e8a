#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

#include <vector>

namespace orvane {

// What assistive technology sees of a widget that paints a list of items itself: a list whose children
// are those items. A subclass answers for the items by index, reading its widget whenever it is asked;
// this base makes one interface per item when first asked for and keeps it until the items are
// replaced, after which a kept one answers as invalid rather than dangling.
class PaintedListAccessible : public QAccessibleWidget {
public:
    explicit PaintedListAccessible(QWidget* widget);
    ~PaintedListAccessible() override;

    // Has QAccessible build an `Accessible` for every `View`; the first call does it. Called before
    // anything a screen reader hears of, since the first interface made for a widget stays its own.
    template <class View, class Accessible> static void install();
    // Tells assistive technology that the item `item` of the list of `widget` took the focus; nothing
    // for -1.
    static void announceFocus(QWidget* widget, int item);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The items, 0 to itemCount() - 1.
    virtual int itemCount() const = 0;
    // Changes whenever the items are replaced; the interfaces made for earlier ones are then dropped.
    virtual quint64 itemsGeneration() const = 0;
    virtual QAccessible::Role itemRole(int item) const = 0;
    virtual QString itemText(int item, QAccessible::Text type) const = 0;
    // The item's place on the screen.
    virtual QRect itemRect(int item) const = 0;
    // The item's state; `focused` is left to the base, which takes it from focusedItem().
    virtual QAccessible::State itemState(int item) const = 0;
    // The item the keyboard acts on while the widget has the focus; -1 without focus or item.
    virtual int focusedItem() const = 0;
    // Whether the item has a press action, and what it does.
    virtual bool isPressable(int item) const;
    virtual void press(int item) const;

protected:
    // The item at a point on the screen, -1 for none: the first one whose place holds it.
    virtual int itemAt(const QPoint& screenPos) const;

private:
    // Deletes the item interfaces when the items were replaced since they were made.
    void dropStaleItems() const;
    void dropItems() const;

    mutable std::vector<QAccessible::Id> m_items; // by index; 0 where none was asked for yet
    mutable quint64 m_generation = 0;
};

template <class View, class Accessible> void PaintedListAccessible::install() {
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
            auto* view = qobject_cast<View*>(object);
            return view ? new Accessible(view) : nullptr;
        });
        return true;
    }();
}

} // namespace orvane
