#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

// The text a dragged node carries: its identifier (FileTree::idOf) in the standard 36-character form,
// 8-4-4-4-12 hexadecimal digits, written in upper case and read in either, without braces.
namespace orvane::NodeIdText {

QString write(const QUuid& id);
// The identifier `text` holds, or nothing when it is not exactly that form (QUuid::fromString also
// takes braces and other forms that a drop must not).
std::optional<QUuid> read(QStringView text);

} // namespace orvane::NodeIdText
