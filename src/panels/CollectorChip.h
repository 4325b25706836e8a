#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;

namespace orvane {

struct CollectorItem;
class PlainButton;
class TooltipBubble;

// One collected item in the collector strip: kind icon and name on a capsule, with a button that
// asks for every item with this id to be removed. An item the trash refused shows a warning and a red
// capsule, and gives its reason in Orvane's tooltip while it is hovered or has the keyboard focus.
class CollectorChip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CollectorChip)

public:
    static constexpr int RemoveButtonSize = 16;

    explicit CollectorChip(QWidget* parent = nullptr);
    ~CollectorChip() override;

    void setItem(const CollectorItem& item);
    const QUuid& itemId() const { return m_id; }
    // The item's name as given (display form).
    const QString& name() const { return m_name; }
    bool isDirectory() const { return m_isDirectory; }
    // Why the trash refused the item (display form), while it is there for that.
    const std::optional<QString>& failure() const { return m_failure; }
    PlainButton* removeButton() const { return m_remove; }
    // The tooltip while it is shown, else null.
    const TooltipBubble* shownTooltip() const;

    // What a chip says of an item the trash refused: its reason, or a plain one when it gave none.
    static QString failureText(const CollectorItem& item);

Q_SIGNALS:
    void onRemove(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateTooltip();

    QLabel* m_icon;
    QLabel* m_nameLabel;
    PlainButton* m_remove;
    QPointer<TooltipBubble> m_tooltip;
    QUuid m_id;
    QString m_name;
    std::optional<QString> m_failure;
    bool m_isDirectory = false;
    bool m_hasIcon = false;
    bool m_isHovered = false;
    bool m_hasKeyboardFocus = false;
};

} // namespace orvane
