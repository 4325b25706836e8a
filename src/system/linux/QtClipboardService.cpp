/*
 * Replaces the clipboard's content with plain text; it needs a running QGuiApplication.
 */
#include "QtClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>

namespace orvane {

void QtClipboardService::copyText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

} // namespace orvane
