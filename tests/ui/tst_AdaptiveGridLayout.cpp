/*
 * Checks a grid layout that picks its column count from the width, using seven widgets of
 * different heights that are never shown. Each data row gives a width and the column count
 * expected for it. The test asks for the height first, applies exactly that height, then works out
 * the rows by hand and compares them with the widgets' geometry.
 */
#include "panels/AdaptiveGridLayout.h"

#include <QTest>
#include <QWidget>

#include <algorithm>

using namespace orvane;

namespace {

constexpr int MinColumn = 200;
constexpr int MaxColumn = 300;
constexpr int RowSpacing = 10;
constexpr int ColumnSpacing = 20;
constexpr int TopMargin = 15;

} // namespace

class tst_AdaptiveGridLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsAndCentredColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Five columns would need 5 * 200 + 4 * 20 = 1080 and do not fit; four are (1000 - 60) / 4
        // = 235 wide.
        QTest::newRow("four columns") << 1000 << 4;
        // (630 - 20) / 2 = 305 is above MaxColumn, so both columns stay at 300 and the 10 left
        // over go half to each side.
        QTest::newRow("two, capped at the widest") << 630 << 2;
        QTest::newRow("one") << 300 << 1;
        QTest::newRow("one, narrower than a column") << 150 << 1;
    }

    // Widgets go in list order, row by row; a row is as high as its tallest widget, the next one
    // below it after the row spacing; the columns share the width, centred, within their bounds;
    // the height asked for a width is the one the widgets then take.
    void rowsAndCentredColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QWidget parent;
        auto* grid = new AdaptiveGridLayout(&parent, MinColumn, MaxColumn, RowSpacing);
        grid->setSpacing(ColumnSpacing);
        grid->setContentsMargins(0, TopMargin, 0, 0);
        const QList<int> heights{30, 50, 40, 20, 60, 10, 45};
        QList<QWidget*> boxes;
        for (const int height : heights) {
            auto* box = new QWidget(&parent);
            box->setMinimumHeight(height); // and its size hint
            grid->addWidget(box);
            boxes << box;
        }
        const int needed = grid->heightForWidth(width);
        grid->setGeometry(QRect(0, 0, width, needed));

        // With four columns the rows are 50 and 60 high: they start at 15 and 15 + 50 + 10 = 75,
        // and the grid ends at 135.
        int rowTop = TopMargin;
        for (qsizetype rowStart = 0; rowStart < boxes.size(); rowStart += columns) {
            const qsizetype rowEnd = std::min<qsizetype>(rowStart + columns, boxes.size());
            const int tallest = *std::max_element(heights.begin() + rowStart, heights.begin() + rowEnd);
            for (qsizetype i = rowStart; i < rowEnd; ++i) {
                QCOMPARE(boxes[i]->y(), rowTop);
                QCOMPARE(boxes[i]->x(), boxes[i % columns]->x());
                QCOMPARE(boxes[i]->height(), tallest);
            }
            rowTop += tallest + RowSpacing;
        }
        // QRect::bottom() is the last pixel inside the widget, hence the + 1; no row spacing may
        // follow the last row.
        QCOMPARE(boxes.last()->geometry().bottom() + 1, needed);

        const int columnWidth = boxes[0]->width();
        QVERIFY(columnWidth <= MaxColumn);
        // Only a single column may be narrower than MinColumn, and then it takes the whole width,
        // as at 150.
        QVERIFY(columnWidth >= MinColumn || (columns == 1 && columnWidth == width));
        QCOMPARE(columnWidth, std::min(MaxColumn, (width - (columns - 1) * ColumnSpacing) / columns));
        for (qsizetype column = 1; column < columns; ++column)
            QCOMPARE(boxes[column]->x(), boxes[column - 1]->geometry().right() + 1 + ColumnSpacing);
        const int left = boxes[0]->x();
        const int right = width - (boxes[columns - 1]->geometry().right() + 1);
        // An odd remainder cannot be halved in whole pixels, so the two sides may differ by one.
        QVERIFY2(std::abs(left - right) <= 1, qPrintable(QStringLiteral("%1 | %2").arg(left).arg(right)));
    }
};

QTEST_MAIN(tst_AdaptiveGridLayout)
#include "tst_AdaptiveGridLayout.moc"
