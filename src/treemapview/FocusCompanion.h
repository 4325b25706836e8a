#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace orvane {

// The view that describes the canvas's keyboard tile (the detail panel), and the watch over the focus
// once Tab took it there: the tile stays current until the focus goes on from the companion.
class FocusCompanion final : public QObject {
public:
    // `left` is called when the watched focus goes on to a widget other than `canvas`.
    FocusCompanion(const QWidget* canvas, std::function<void()> left);

    void setWidget(QWidget* companion) { m_companion = companion; }
    // Whether `widget` is the companion or inside it.
    bool holds(const QWidget* widget) const;
    // Follows the focus until it leaves the companion; calling it again while it does changes nothing.
    void watch();

private:
    void focusMoved(const QWidget* now);

    const QWidget* m_canvas;
    std::function<void()> m_left;
    QPointer<QWidget> m_companion;
    QMetaObject::Connection m_watch;
};

} // namespace orvane
