#pragma once

#include "system/TrashService.h"

#include <QByteArray>
#include <QString>

namespace orvane {

// An object reached from its anchor one name at a time without following any link, and found to be
// the object its identity names. Its folder stays open: whatever is done next is done in that folder,
// whatever becomes of the path to it meanwhile.
class VerifiedItem final {
public:
    // The reason given when the object is no longer what was collected.
    static QString changedText();

    explicit VerifiedItem(const TrashService::Item& item);
    ~VerifiedItem();
    VerifiedItem(const VerifiedItem&) = delete;
    VerifiedItem& operator=(const VerifiedItem&) = delete;

    // Empty when the object was reached and is the one meant.
    const QString& error() const { return m_error; }
    int folderFd() const { return m_folderFd; }
    const QByteArray& name() const { return m_name; }
    // Whether `name` in the open folder `folderFd` is the object meant, links not followed; errno says
    // why not when the name could not be looked at (0 when it is another object).
    bool isAt(int folderFd, const QByteArray& name) const;

private:
    FileIdentity m_identity;
    int m_folderFd = -1;
    QByteArray m_name;
    QString m_error;
};

} // namespace orvane
