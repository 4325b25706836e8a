#pragma once

#include "system/Volume.h"

#include <QByteArray>
#include <QList>

namespace orvane::test {

// The mount points of `volumes`, in their order.
inline QList<QByteArray> mountPoints(const QList<Volume>& volumes) {
    QList<QByteArray> points;
    for (const Volume& volume : volumes)
        points.append(volume.mountPoint);
    return points;
}

} // namespace orvane::test
