#pragma once

#include <QPixmap>

namespace orvane {

class FileNode;

// What a drag from the treemap shows under the pointer.
namespace TreemapDragPreview {

// The node's kind icon, name and size on a padded row of the regular material; "Drag to collector"
// when no known node is dragged (null). Drawn at `ratio` device pixels per pixel.
QPixmap make(const FileNode* node, qreal ratio);

} // namespace TreemapDragPreview

} // namespace orvane
