#pragma once

#include <QWidget>

namespace orvane {

// Laid over a panel while it fades: the window's background at the opacity the panel lacks, which is
// what the panel drawn translucent over that background shows. (An opacity effect would draw the
// panel offscreen on every frame, and leaves traces of earlier frames under the panel's opaque parts.)
class FadeVeil final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FadeVeil)

public:
    // Covers `place`, the panel's parent; hidden until the panel is less than opaque.
    explicit FadeVeil(QWidget* place);

    void setPanelOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_opacity = 1;
};

} // namespace orvane
