#pragma once

#include "ScratchDir.h"

#include <QByteArray>

namespace orvane::test {

// The home of a test that trashes through GIO, and of the fixtures it trashes: a scratch folder on a
// disk-backed file system (GIO does not trash on tmpfs).
class GioHome final {
public:
    // Makes the folder HOME and XDG_DATA_HOME of this process and the programs it starts. GIO reads
    // both once per process: make the home before the first trash call and keep it to the end.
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
