#pragma once

#include "system/PrivilegedScanLauncher.h"

#include <QByteArray>

namespace orvane {

// Runs the installed scan helper through polkit's pkexec, with a fixed argument list, no shell and an
// empty environment: what the helper does depends on nothing but the folder. The desktop's
// authentication agent asks for the password.
class PkexecScanLauncher final : public PrivilegedScanLauncher {
public:
    // pkexec where Debian puts it, and the helper installed beside this executable.
    PkexecScanLauncher();
    PkexecScanLauncher(QByteArray pkexec, QByteArray helper);

    Launch launch(const QByteArray& folder) override;

    // Where `make install` and the package put the helper, relative to the running executable.
    static QByteArray installedHelper();

private:
    QByteArray m_pkexec;
    QByteArray m_helper;
};

} // namespace orvane
