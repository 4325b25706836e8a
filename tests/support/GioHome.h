#pragma once

#include "ScratchDir.h"

#include <QByteArray>

namespace orvane::test {

// The home of a test that trashes through GIO: a scratch folder on a disk-backed file system (GIO
// does not trash on tmpfs), made HOME and XDG_DATA_HOME of this process and of the programs it starts.
// GIO reads both once per process, so a test makes its home before the first trash call and keeps it
// to the end. Fixtures to trash live below it, on the same file system.
class GioHome final {
public:
    GioHome();
    GioHome(const GioHome&) = delete;
    GioHome& operator=(const GioHome&) = delete;

    // True when the home exists, on disk, and is the environment's.
    bool isValid() const { return m_isValid; }
    const ScratchDir& folder() const { return m_folder; }
    // XDG_DATA_HOME, which holds the home trash ("Trash/files", "Trash/info").
    const QByteArray& dataHome() const { return m_dataHome; }

private:
    ScratchDir m_folder{ScratchDir::Place::Disk};
    QByteArray m_dataHome;
    bool m_isValid = false;
};

} // namespace orvane::test
