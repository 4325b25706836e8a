#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace orvane {

// The places below a scan root where other file systems are mounted, read from the mount table before
// the walk. Both walkers show them as empty folders without looking at them: even a look (stat) goes
// to the mounted file system, which may never answer (a sleeping NAS, a dead FUSE daemon) or be an
// automount that the look would trigger.
class ForeignMounts final {
public:
    struct Mount {
        QByteArray mountPoint; // absolute, as the kernel resolved it
        quint64 device = 0;    // the mounted file system's device number
    };

    // The mounts of a /proc/self/mountinfo text, in its order, their mount points unescaped.
    static std::vector<Mount> parse(QByteArrayView mountInfo);
    // This process's mount table; empty when it cannot be read.
    static std::vector<Mount> readTable();

    ForeignMounts() = default;
    // The mount points of other file systems than the one holding `rootPath`, strictly below it, in
    // `table`. A mount point inside another of them is left out: the walk never gets there.
    static ForeignMounts below(const QByteArray& rootPath, const std::vector<Mount>& table = readTable());

    // Whether the entry `name` of the directory with inode `directoryInode` (on the root's file
    // system), listed with the type `type` (d_type), is one of the mount points.
    bool isMountPoint(quint64 directoryInode, const char* name, unsigned char type) const;
    bool isEmpty() const { return m_places.empty(); }

private:
    struct Place {
        quint64 directoryInode = 0;
        QByteArray name;
    };
    std::vector<Place> m_places;
};

} // namespace orvane
