/*
 * Turns scan events into the bytes of the stream. Most events become one record; a completed walk
 * becomes a tree record, the node records that TreeEncoder fills, and a completed record. The
 * reader expects the header first, so writeHeader() has to come before any write(). Once the sink
 * refuses something, m_isOpen stays false and the sink is not called again.
 */
#include "ScanStreamWriter.h"

#include "ScanEvent.h"
#include "ScanStreamFormat.h"
#include "TreeEncoder.h"
#include "model/DirectoryNotebook.h"
#include "model/FileNode.h"
#include "model/FileTree.h"

#include <QtEndian>

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

namespace orvane {

namespace {

// Joins the lambdas into one visitor whose overloads std::visit chooses from by the event's type;
// an alternative without a handler does not compile.
template <typename... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };

} // namespace

ScanStreamWriter::ScanStreamWriter(Sink sink) : m_sink(std::move(sink)) {}

bool ScanStreamWriter::writeHeader() {
    QByteArray header = ScanStreamFormat::Magic.toByteArray();
    header.append(char(ScanStreamFormat::Version));
    m_isOpen = m_isOpen && m_sink(header);
    return m_isOpen;
}

bool ScanStreamWriter::write(const ScanEvent& event) {
    using ScanStreamFormat::Record;
    const auto progress = [&](const ScanEvent::Progress& progress) {
        // A negative count goes out as 0: cast to unsigned, -1 would become 2^64 - 1, which the
        // reader refuses.
        TreeEncoder::putNumber(m_payload, quint64(std::max<qint64>(progress.scannedCount, 0)));
        m_payload.append(progress.currentPath);
        return sendRecord(std::uint8_t(Record::Progress));
    };
    const auto error = [&](const ScanEvent::Error& error) {
        TreeEncoder::putBytes(m_payload, error.path);
        m_payload.append(error.message.toUtf8());
        return sendRecord(std::uint8_t(Record::Error));
    };
    const auto cancelled = [&](const ScanEvent::Cancelled&) {
        return sendRecord(std::uint8_t(Record::Cancelled));
    };
    const auto completed = [&](const ScanEvent::Completed& completed) {
        TreeEncoder::putNumber(m_payload, completed.root->tree().device());
        m_payload.append(completed.rootPath);
        if (!sendRecord(std::uint8_t(Record::Tree)) || !writeTree(*completed.root, completed.notes))
            return false;
        TreeEncoder::putDouble(m_payload, completed.duration);
        TreeEncoder::putNumber(m_payload, quint64(std::max<qint64>(completed.itemCount, 0)));
        return sendRecord(std::uint8_t(Record::Completed));
    };
    return std::visit(Overloaded{progress, error, cancelled, completed}, event.value);
}

bool ScanStreamWriter::writeTree(const FileNode& root, const HardLinkShards& notes) {
    const TreeEncoder encoder(root.tree(), notes);
    // The nodes gather in the encoder's own payload, so m_payload stays empty for the completed
    // record that follows.
    return encoder.encodeSubtree(root, ScanStreamFormat::NodesRecordBytes, [this](QByteArray& payload) {
        const bool isSent = sendRecord(std::uint8_t(ScanStreamFormat::Record::Nodes), payload);
        // Emptied but kept: the next record fills the same memory.
        payload.resize(0);
        return isSent;
    });
}

bool ScanStreamWriter::sendRecord(std::uint8_t kind) {
    const bool isSent = sendRecord(kind, m_payload);
    m_payload.clear();
    return isSent;
}

bool ScanStreamWriter::sendRecord(std::uint8_t kind, QByteArrayView payload) {
    // Cuts the last record down to its header, which is then overwritten. The length counts the
    // kind byte: a payload of 300 bytes is announced as 301 and makes a record of 305.
    m_record.resize(5);
    qToLittleEndian(quint32(payload.size() + 1), m_record.data());
    m_record[4] = char(kind);
    m_record.append(payload);
    m_isOpen = m_isOpen && m_sink(m_record);
    return m_isOpen;
}

} // namespace orvane
