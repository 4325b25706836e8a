#pragma once

#include "SidebarRowLayout.h"

#include <QColor>
#include <QPixmap>

class QPainter;
class QRect;

namespace orvane {

class FileNode;

// Draws the sidebar from its layout: the section titles, each row as a plain button (its highlight,
// colour swatch, kind icon, name, date and size), the focus ring and the summary's lines.
class SidebarRowPainter final {
public:
    // What the rows show of the view's state.
    struct Marks {
        const FileNode* hovered = nullptr;
        const FileNode* selected = nullptr;
        qsizetype pressedRow = -1; // dimmed: pressed, with the pointer still on it
        qsizetype focusedRow = -1; // ringed: the keyboard's row while the view has the focus
    };

    SidebarRowPainter();

    // Draws the part `area` of the layout's content onto `painter`, which is in content coordinates.
    void draw(QPainter& painter, const SidebarRowLayout& layout, const Marks& marks, const QRect& area) const;

    // The accent opacity behind a row: 0.2 when it is the selected node, else 0.08 when it is the
    // hovered one, else 0. Nodes match by id.
    static qreal highlightOpacity(const FileNode& node, const FileNode* hovered, const FileNode* selected);
    // The swatch colour of an entry (its assigned colour, else blue for a folder, grey for a file).
    static QColor swatchColor(const FileNode& node);

private:
    void drawRow(QPainter& painter, const SidebarRowLayout::Row& row, const QRectF& rect,
                 const Marks& marks) const;
    static void drawSummary(QPainter& painter, const SidebarRowLayout& layout, int width);

    QPixmap m_folderIcon;
    QPixmap m_fileIcon;
};

} // namespace orvane
