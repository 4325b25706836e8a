#pragma once

#include "ScanEvent.h"
#include "model/DirectoryNotebook.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane {

class FileNode;
class FileTree;
class TreeWriter;

// Reads the scan helper's stream (ScanStreamFormat) back into a scan's events. Its tree is written by a
// TreeWriter into a FileTree of this process and its notes refer to the new nodes, so completing it
// follows the same rules as a walk's tree. Bytes may come in pieces of any size. A stream that breaks
// off, or holds what no writer writes, fails with a message, and its tree is never handed on.
class ScanStreamReader final {
public:
    using Receiver = std::function<void(ScanEvent&& event)>;

    // `locale` writes the count in "N other files".
    ScanStreamReader(const QLocale& locale, Receiver receive);
    ~ScanStreamReader();
    ScanStreamReader(const ScanStreamReader&) = delete;
    ScanStreamReader& operator=(const ScanStreamReader&) = delete;

    // Takes the next bytes; false once the stream has failed.
    bool feed(QByteArrayView bytes);
    // The stream ends here; false when it failed or broke off before its last event.
    bool end();

    bool hasHeader() const { return m_hasHeader; }
    // A completed or cancelled scan has been read (a completed one is handed on by end()).
    bool isOver() const { return m_isOver; }
    // Why the stream failed; empty while it has not.
    const QString& failure() const { return m_failure; }

    static QString truncatedMessage();
    static QString garbledMessage();

private:
    class Cursor;

    bool readRecord(std::uint8_t kind, Cursor& payload);
    bool readNodes(Cursor& payload);
    bool readCompleted(Cursor& payload);
    bool fail(const QString& message);

    const QLocale m_locale;
    Receiver m_receive;
    QByteArray m_buffer;
    bool m_hasHeader = false;
    bool m_isOver = false;
    QString m_failure;

    // The tree being read: nodes not yet in a folder, in order, and the notes on them.
    std::shared_ptr<FileTree> m_tree;
    std::unique_ptr<TreeWriter> m_writer;
    std::vector<FileNode*> m_loose;
    DirectoryNotebook m_notes;
    std::optional<ScanEvent> m_completed;
    // What folded links may still take of the last "other files" node.
    std::optional<quint64> m_foldedRoom;
};

} // namespace orvane
