#pragma once

#include <QColor>
#include <QString>

namespace orvane {

class FileNode;

// What the side panels share in how they show a node: its colour, its kind icon, its date and counts.
namespace PanelStyle {

// The node's assigned colour; without one, blue for a folder and grey for anything else.
QColor nodeColor(const FileNode& node);
// "folder.fill" for a folder, "doc.fill" for anything else.
QString kindSymbol(bool isDirectory);
// A modification time (seconds since 1970 UTC) as a date without the time of day, in the user's
// locale's short date format (the one date form of the panels).
QString dateText(double secondsSinceEpoch);
// An integer with the user's locale's digit grouping.
QString countText(qint64 count);

} // namespace PanelStyle

} // namespace orvane
