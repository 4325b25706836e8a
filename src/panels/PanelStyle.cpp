/*
 * Turns a node's properties into the colour, icon name and texts the panels show, keeping no state
 * and asking for the system locale on each call.
 */
#include "PanelStyle.h"

#include "model/FileNode.h"
#include "style/Theme.h"
#include "treemap/TreemapStyle.h"

#include <QDateTime>
#include <QLocale>

namespace orvane::PanelStyle {

QColor nodeColor(const FileNode& node) {
    if (const std::optional<QColor> assigned = TreemapStyle::assignedColor(node))
        return *assigned;
    return node.isDirectory() ? Theme::blue() : Theme::grey();
}

QString kindSymbol(bool isDirectory) {
    return isDirectory ? QStringLiteral("folder.fill") : QStringLiteral("doc.fill");
}

QString dateText(double secondsSinceEpoch) {
    // Fractions below a millisecond are cut off: 1.5 seconds becomes 1500. The conversion yields
    // local time, so the date is the user's calendar day, which can differ from the UTC one.
    const QDate date = QDateTime::fromMSecsSinceEpoch(qint64(secondsSinceEpoch * 1000.0)).date();
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString countText(qint64 count) {
    return QLocale::system().toString(count);
}

} // namespace orvane::PanelStyle
