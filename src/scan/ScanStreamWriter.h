#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <functional>

namespace orvane {

class FileNode;
class HardLinkShards;
struct ScanEvent;

// Writes a scan's events as the scan helper's stream (ScanStreamFormat) into a sink: a finished walk
// as its tree, node by node without recursion, with the notes that completing it needs.
class ScanStreamWriter final {
public:
    // Takes the next bytes of the stream; false once they can go nowhere (the reader is gone).
    using Sink = std::function<bool(QByteArrayView bytes)>;

    explicit ScanStreamWriter(Sink sink);

    bool writeHeader();
    // False once the sink has refused anything.
    bool write(const ScanEvent& event);

private:
    bool writeTree(const FileNode& root, const HardLinkShards& notes);
    // Sends what is gathered in m_payload as one record of `kind`.
    bool sendRecord(std::uint8_t kind);
    bool sendRecord(std::uint8_t kind, QByteArrayView payload);

    Sink m_sink;
    QByteArray m_payload;
    // The record last sent; its memory serves the next.
    QByteArray m_record;
    bool m_isOpen = true;
};

} // namespace orvane
