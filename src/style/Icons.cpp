/*
 * Resolves symbol names to theme icons through one fixed table and recolours them. A request runs
 * from tintedIcon through tinted and icon to themeName, which scans the table from the top.
 * installTheme has to run before icons are asked for, since QIcon::fromTheme searches the paths
 * and the theme set there.
 */
#include "Icons.h"

#include <QPainter>
#include <QStandardPaths>

#include <utility>

namespace orvane::Icons {

namespace {

// One icon per symbol name, the same wherever the name occurs.
constexpr std::pair<const char*, const char*> SymbolTable[] = {
    {"house", "go-home"},
    {"chevron.left", "go-previous"},
    {"chevron.right", "go-next"},
    {"folder.badge.gearshape", "document-open-folder"},
    {"folder.badge.plus", "folder-new"},
    {"arrow.clockwise", "view-refresh"},
    {"sidebar.left", "sidebar-expand-left"},
    {"sidebar.right", "sidebar-expand-right"},
    {"folder.fill", "folder"},
    {"folder", "folder-open"},
    {"doc.fill", "text-x-generic"},
    {"doc.on.doc", "edit-copy"},
    {"cursorarrow.rays", "edit-select"},
    {"lock.fill", "object-locked"},
    {"arrow.down.circle", "download"},
    {"arrow.down.to.line.compact", "go-bottom"},
    {"trash", "user-trash"},
    {"xmark", "window-close"},
    {"exclamationmark.shield.fill", "security-low"},
    {"externaldrive.fill", "drive-removable-media"},
    {"internaldrive.fill", "drive-harddisk"},
    {"magnifyingglass", "edit-find"},
    {"exclamationmark.triangle.fill", "dialog-warning"},
};

} // namespace

void installTheme() {
    // Setting the search paths replaces the whole list, so the resource folder has to be named
    // here as well; it comes after the folders found on the system.
    QIcon::setThemeSearchPaths(QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                         QStringLiteral("icons"),
                                                         QStandardPaths::LocateDirectory)
                               << QStringLiteral(":/icons"));
    QIcon::setThemeName(QStringLiteral("breeze-dark"));
}

QStringList symbolNames() {
    QStringList names;
    for (const auto& [symbol, theme] : SymbolTable)
        names << QLatin1String(symbol);
    return names;
}

QString themeName(const QString& symbol) {
    for (const auto& [name, theme] : SymbolTable) {
        if (symbol == QLatin1String(name))
            return QLatin1String(theme);
    }
    return {};
}

QIcon icon(const QString& symbol) {
    return QIcon::fromTheme(themeName(symbol));
}

QPixmap tinted(const QString& symbol, int pixelSize, const QColor& color, qreal devicePixelRatio) {
    QPixmap pixmap = icon(symbol).pixmap(QSize(pixelSize, pixelSize), devicePixelRatio);
    // A painter cannot draw on a null pixmap, so it goes back as it is.
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    // SourceIn takes the colour from the fill and keeps the pixmap's own alpha: a half-transparent
    // edge pixel filled with opaque red becomes half-transparent red.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter counts in device-independent units: a pixmap of 32 pixels at ratio 2 is filled
    // as 16 by 16.
    painter.fillRect(QRectF(QPointF(0, 0), pixmap.deviceIndependentSize()), color);
    return pixmap;
}

QIcon tintedIcon(const QString& symbol, const QColor& color, int pixelSize) {
    QIcon result;
    // At the default size this gives pixmaps of 16 and 32 pixels, so a screen at ratio 2 need not
    // enlarge the small one.
    for (const qreal ratio : {1.0, 2.0})
        result.addPixmap(tinted(symbol, pixelSize, color, ratio));
    return result;
}

} // namespace orvane::Icons
