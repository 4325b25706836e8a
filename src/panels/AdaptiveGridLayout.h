#pragma once

#include <QLayout>
#include <QList>

namespace orvane {

// Lays its widgets out in as many columns of `minColumnWidth` to `maxColumnWidth` as fit, spacing()
// between columns, each row as high as its tallest widget, `rowSpacing` between rows, the columns
// centred.
class AdaptiveGridLayout final : public QLayout {
public:
    AdaptiveGridLayout(QWidget* parent, int minColumnWidth, int maxColumnWidth, int rowSpacing);
    ~AdaptiveGridLayout() override;

    // Columns of at least `minColumnWidth` that fit in `availableWidth`; at least one.
    static int columnCount(int availableWidth, int columnSpacing, int minColumnWidth);
    // The width of each of `columns` columns sharing `availableWidth`, at most `maxColumnWidth`.
    static int columnWidth(int availableWidth, int columns, int columnSpacing, int maxColumnWidth);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` when `apply` is set; returns the height the grid needs.
    int arrange(const QRect& rect, bool apply) const;

    const int m_minColumnWidth;
    const int m_maxColumnWidth;
    const int m_rowSpacing;
    QList<QLayoutItem*> m_items;
};

} // namespace orvane
