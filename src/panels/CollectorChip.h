#pragma once

#include <QUuid>
#include <QWidget>

class QLabel;

namespace orvane {

struct CollectorItem;
class PlainButton;

// One collected item in the collector strip: kind icon and name on a capsule, with a button that
// asks for every item with this id to be removed.
class CollectorChip final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CollectorChip)

public:
    explicit CollectorChip(QWidget* parent = nullptr);

    void setItem(const CollectorItem& item);
    const QUuid& itemId() const { return m_id; }
    // The item's name as given (display form).
    const QString& name() const { return m_name; }
    bool isDirectory() const { return m_isDirectory; }
    PlainButton* removeButton() const { return m_remove; }

Q_SIGNALS:
    void onRemove(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_icon;
    QLabel* m_nameLabel;
    PlainButton* m_remove;
    QUuid m_id;
    QString m_name;
    bool m_isDirectory = false;
};

} // namespace orvane
