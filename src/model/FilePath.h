#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace orvane {

// The path rules of the scan, on raw bytes: a child's path is its parent's path, "/" and its name;
// the only path ending in "/" is a root given with one (such as "/" itself).
namespace FilePath {

// The text after the last "/" once a trailing "/" is ignored; "/" for "/".
QByteArray lastComponent(QByteArrayView path);
// The text before the last "/" once a trailing "/" is ignored; "/" when that would be empty.
QByteArray parentPath(QByteArrayView path);
// The path with one trailing "/" removed ("/" becomes empty).
QByteArray rootForm(QByteArrayView path);
// A child's path: `directory` + "/" + `name`, without doubling a trailing "/".
QByteArray join(QByteArrayView directory, QByteArrayView name);

} // namespace FilePath

} // namespace orvane
