#pragma once

#include "model/FileNodePtr.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include <utility>
#include <vector>

namespace orvane {

// Where the sidebar's parts go in its content (the top of the list at 0, before scrolling), and the
// texts they show: the "Contents" title, a row for each of the folder's largest entries, then the
// "Summary" title and its lines. Every part spans the width given, less the insets. It measures text
// but draws nothing, so where a point falls is asked of it without a widget.
class SidebarRowLayout final {
public:
    static constexpr qsizetype MaxRows = 50;
    static constexpr int ListInset = 8;   // rows and titles start this far in from the panel's edges
    static constexpr int RowPaddingX = 6; // inside a row's rounded background
    static constexpr int RowPaddingY = 3;
    static constexpr int SwatchSize = 12; // the smallest a row's content is
    static constexpr int NameDateSpacing = 2;

    struct Row {
        FileNodePtr node;
        QString size;
        QString date; // empty when the entry has no modification time
        int top = 0;
        int height = 0;
    };
    // A summary line's title and value ("Files", "503").
    using SummaryLine = std::pair<QString, QString>;

    // The fonts the parts are measured with and drawn in.
    static QFont titleFont();
    static QFont nameFont();
    static QFont dateFont();
    static QFont sizeFont();
    static QFont summaryFont();
    static int lineHeight(const QFont& font);
    // The height of a row's name with its date line below it, when it has one.
    static int textHeight(bool hasDate);

    // Rows for the first MaxRows children of `folder` in its order, and the summary lines given;
    // without a folder, the titles alone.
    void setFolder(const FileNode* folder, QList<SummaryLine> summary);

    qsizetype rowCount() const { return qsizetype(m_rows.size()); }
    const Row& row(qsizetype row) const { return m_rows.at(std::size_t(row)); }
    // The row's rounded background.
    QRectF rowRect(qsizetype row, int width) const;
    // The row under `pos`, -1 when it is on none (a title, the gap between rows, the summary).
    qsizetype rowAt(const QPointF& pos, int width) const;
    const QList<SummaryLine>& summaryLines() const { return m_summary; }
    QRect summaryLineRect(qsizetype line, int width) const;
    // Where the titles of the two sections are written, at their bottom.
    QRectF contentsTitleRect(int width) const;
    QRectF summaryTitleRect(int width) const;
    int contentHeight() const;
    // The scroll position nearest to `scroll` that shows the whole row with the inset around it in a
    // viewport `viewportHeight` high.
    int scrollShowing(qsizetype row, int scroll, int viewportHeight) const;

private:
    static QRectF titleRect(int top, int width);

    std::vector<Row> m_rows;
    QList<SummaryLine> m_summary;
    int m_summaryTop = 0;
};

} // namespace orvane
