#pragma once

#include "state/CollectorItem.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QLabel;
class QMimeData;
class QPushButton;
class QVariantAnimation;

namespace orvane {

class CollectorChip;
class PlainButton;
class TooltipBubble;

// The strip under the treemap where files and folders are gathered for deletion: it shows the host's
// list and reports edits, "Move to Trash" and each string dropped on it through its on* signals.
class CollectorView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CollectorView)

public:
    static constexpr qsizetype MaxChips = 5;
    static constexpr int EmptyStripHeight = 36;

    explicit CollectorView(QWidget* parent = nullptr);
    ~CollectorView() override;

    const QList<CollectorItem>& items() const { return m_items; }
    void setItems(const QList<CollectorItem>& items);

    // While the host moves the items to the trash, "Move to Trash" is off and says "Moving to Trash...":
    // a second press would do nothing.
    void setMoving(bool isMoving);
    bool isMoving() const { return m_isMoving; }

    // True while a drag the strip accepts hovers over it.
    bool isTargeted() const { return m_isTargeted; }

    // "1 item collected", "2 items collected", ..., followed by ", 1 could not be moved" while
    // `unmoved` of them are there because the trash refused them.
    static QString countText(qsizetype count, qsizetype unmoved = 0);
    // The strip's summary as a screen reader gives it: the count line, then the total size
    // ("3 items collected, 2.5 GB"); the empty strip's hint while nothing is collected.
    QString summaryText() const;
    // What the plus count says of the items without a chip, one line each: first those the trash
    // refused ("name: reason"), then the others, at most MaxOverflowLines and then how many more.
    static constexpr qsizetype MaxOverflowLines = 15;
    static QString overflowText(const QList<CollectorItem>& items);
    // The tooltip of the plus count while it is shown, else null.
    const TooltipBubble* shownOverflowTooltip() const;
    // The controls in reading order: the chips' remove buttons, the plus count, "Clear", "Move to Trash".
    QList<QWidget*> focusOrder() const;
    static quint64 totalSize(const QList<CollectorItem>& items);
    // The strings a drop carries: its plain text, one string per line; none without plain text.
    static QStringList droppedStrings(const QMimeData& mimeData);

Q_SIGNALS:
    // Edits of the host's list: remove every item with this id; remove all items.
    void onRemove(const QUuid& id);
    void onClear();
    // Move every collected item to the trash.
    void onDelete();
    // One string of a drop, as dropped.
    void onDropNodeID(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeEmptyStrip();
    QWidget* makeFilledStrip();
    void setTargeted(bool targeted);
    void startClearFade(const QPixmap& before);
    void finishClearFade();
    void updateOverflowTooltip();

    QList<CollectorItem> m_items;
    bool m_isTargeted = false;
    bool m_clearRequested = false;
    bool m_isOverflowHovered = false;
    bool m_isMoving = false;

    QWidget* m_emptyStrip = nullptr;
    QWidget* m_filledStrip = nullptr;
    QLabel* m_countLine = nullptr;
    QLabel* m_sizeLine = nullptr;
    QList<CollectorChip*> m_chips;
    PlainButton* m_moreCount = nullptr;
    QPointer<TooltipBubble> m_overflowTooltip;
    QPushButton* m_clear = nullptr;
    QPushButton* m_moveToTrash = nullptr;
    QPointer<QVariantAnimation> m_fade;
    QPointer<QLabel> m_fadeOverlay;
};

} // namespace orvane
