/*
 * Turns the bytes it is fed back into scan events. feed() gathers them in a buffer, checks the
 * header and passes each whole record to readRecord(). Progress, errors and cancellation go to the
 * receiver at once. A tree record opens a tree, and node records build it from the leaves up
 * through m_loose, the nodes no folder has taken yet, until the completed record takes the one
 * node left as the root. That last event waits in m_completed until end() finds nothing after it.
 * Every failure goes through fail(), which drops the tree and bars later calls.
 */
#include "ScanStreamReader.h"

#include "ScanEvent.h"
#include "ScanStreamFormat.h"
#include "model/FileTree.h"
#include "model/HardLinkShards.h"
#include "model/SizeSum.h"
#include "model/TreeWriter.h"

#include <QFile>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace orvane {

namespace {

// Four bytes of length and one of kind. The length counts the kind byte as well, so a whole record
// takes 4 + length bytes.
constexpr qsizetype RecordHeaderBytes = 5;
constexpr qsizetype StreamHeaderBytes = ScanStreamFormat::Magic.size() + 1;

} // namespace

// Reads a record's payload; any read past its end marks it broken and yields zeros.
class ScanStreamReader::Cursor final {
public:
    explicit Cursor(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_at == m_bytes.size(); }
    bool isBroken() const { return m_isBroken; }

    // Seven bits a byte, lowest first, the top bit set on all but the last: AC 02 gives 0x2c + (2
    // << 7) = 300. The broken mark is never taken back, so a caller may read several fields and
    // check once after them.
    quint64 number() {
        quint64 value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (atEnd())
                break;
            const auto byte = std::uint8_t(m_bytes[m_at++]);
            // A tenth byte may carry the top bit only.
            if (shift == 63 && byte > 1)
                break;
            value |= quint64(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0)
                return value;
        }
        m_isBroken = true;
        return 0;
    }
    // take() has moved m_at past the byte already, hence the step back.
    std::uint8_t byte() { return take(1).isEmpty() ? 0 : std::uint8_t(m_bytes[m_at - 1]); }
    double seconds() {
        const QByteArrayView bytes = take(8);
        return bytes.isEmpty() ? 0 : qFromLittleEndian<double>(bytes.data());
    }
    QByteArrayView bytes() { return take(number()); }
    QByteArrayView rest() { return take(quint64(m_bytes.size() - m_at)); }

private:
    // Compares with what is left instead of adding to m_at, so that a length near 2^64 cannot wrap
    // round. A count of 0 also gives an empty view without breaking anything; only isBroken()
    // tells the two apart.
    QByteArrayView take(quint64 count) {
        if (m_isBroken || count > quint64(m_bytes.size() - m_at)) {
            m_isBroken = true;
            return {};
        }
        const QByteArrayView taken = m_bytes.sliced(m_at, qsizetype(count));
        m_at += qsizetype(count);
        return taken;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_isBroken = false;
};

ScanStreamReader::ScanStreamReader(const QLocale& locale, Receiver receive)
    : m_locale(locale), m_receive(std::move(receive)) {}

// Defined here because the header only declares TreeWriter, and deleting m_writer needs the whole
// type.
ScanStreamReader::~ScanStreamReader() = default;

QString ScanStreamReader::truncatedMessage() {
    return QStringLiteral("The administrator's scan broke off before it was finished");
}

QString ScanStreamReader::garbledMessage() {
    return QStringLiteral("The administrator's scan sent data that Orvane cannot read");
}

// True also when the bytes stop inside the header or a record: what is left waits in m_buffer for
// the next call.
bool ScanStreamReader::feed(QByteArrayView bytes) {
    if (!m_failure.isEmpty())
        return false;
    m_buffer.append(bytes);
    qsizetype at = 0;
    if (!m_hasHeader) {
        // Only the bytes that have come are compared, so a foreign stream fails at its first wrong
        // byte instead of waiting for a full header.
        const qsizetype known = std::min(m_buffer.size(), StreamHeaderBytes);
        QByteArray expected = ScanStreamFormat::Magic.toByteArray();
        expected.append(char(ScanStreamFormat::Version));
        if (QByteArrayView(m_buffer).first(known) != QByteArrayView(expected).first(known))
            return fail(garbledMessage());
        if (known < StreamHeaderBytes)
            return true;
        m_hasHeader = true;
        at = StreamHeaderBytes;
    }
    while (m_buffer.size() - at >= RecordHeaderBytes) {
        const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData() + at);
        // A length includes the kind byte and so is never 0. The upper bound is checked before
        // waiting for the payload, which keeps a bad length from making the buffer grow without
        // end. No record may follow the last event.
        if (length == 0 || length > ScanStreamFormat::MaxRecordBytes || m_isOver)
            return fail(garbledMessage());
        if (m_buffer.size() - at < qsizetype(4 + length))
            break;
        const auto kind = std::uint8_t(m_buffer[at + 4]);
        // The cursor looks into m_buffer itself, so the buffer must stay as it is until the record
        // is read. The records read are therefore removed together, after the loop.
        Cursor payload(QByteArrayView(m_buffer).sliced(at + RecordHeaderBytes, qsizetype(length) - 1));
        if (!readRecord(kind, payload))
            return false;
        at += 4 + qsizetype(length);
    }
    m_buffer.remove(0, at);
    return true;
}

bool ScanStreamReader::end() {
    if (!m_failure.isEmpty())
        return false;
    // A few bytes after the last event, too short for feed() to judge as a record, are caught here
    // by the buffer not being empty.
    if (!m_isOver || !m_buffer.isEmpty())
        return fail(truncatedMessage());
    if (m_completed) {
        m_receive(std::move(*m_completed));
        m_completed.reset();
    }
    return true;
}

// Handles one record whose bytes are all there. A kind outside the enum matches no case and ends
// at the failure below the switch.
bool ScanStreamReader::readRecord(std::uint8_t kind, Cursor& payload) {
    using ScanStreamFormat::Record;
    switch (Record(kind)) {
    case Record::Progress: {
        const quint64 count = payload.number();
        const QByteArray path = payload.rest().toByteArray();
        if (payload.isBroken() || count > quint64(std::numeric_limits<qint64>::max()))
            return fail(garbledMessage());
        m_receive(ScanEvent{ScanEvent::Progress{qint64(count), path}});
        return true;
    }
    case Record::Error: {
        const QByteArray path = payload.bytes().toByteArray();
        const QString message = QString::fromUtf8(payload.rest());
        if (payload.isBroken())
            return fail(garbledMessage());
        m_receive(ScanEvent{ScanEvent::Error{path, message}});
        return true;
    }
    case Record::Cancelled:
        // Progress and error records take the rest of their payload as text; this one has no such
        // field, so leftover bytes must be looked for.
        if (!payload.atEnd())
            return fail(garbledMessage());
        m_isOver = true;
        m_receive(ScanEvent{ScanEvent::Cancelled{}});
        return true;
    case Record::Tree: {
        const quint64 device = payload.number();
        const QByteArray rootPath = payload.rest().toByteArray();
        // A stream carries one tree, so a second tree record fails, as does a root path that is
        // not absolute.
        if (payload.isBroken() || m_tree || !rootPath.startsWith('/'))
            return fail(garbledMessage());
        m_tree = FileTree::create(rootPath);
        m_tree->setDevice(device);
        m_writer = std::make_unique<TreeWriter>(*m_tree);
        return true;
    }
    case Record::Nodes:
        return readNodes(payload);
    case Record::Completed:
        return readCompleted(payload);
    }
    return fail(garbledMessage());
}

// m_loose works as a stack: two files leave [a, b], and a folder of two then replaces them,
// leaving [folder]. It lives on between records, as does m_foldedRoom, so a folder may come in a
// later record than its children, but a single node must end in the record it began in.
bool ScanStreamReader::readNodes(Cursor& payload) {
    using namespace ScanStreamFormat;
    if (!m_writer)
        return fail(garbledMessage());
    while (!payload.atEnd()) {
        const std::uint8_t flags = payload.byte();
        const std::uint8_t kind = flags & KindMask;
        // Compared as the whole byte, as this kind takes no flags; the same kind with a flag set
        // falls through to the check below and fails.
        if (flags == FoldedLinkKind) {
            const quint64 inode = payload.number();
            const quint64 counted = payload.number();
            const QByteArrayView name = payload.bytes();
            // There is room only right after an "other files" node, which is then the last one in
            // m_loose. Its links together may not count for more than its size: with size 100,
            // links of 60 and 30 leave 10, and a third of 20 fails.
            if (payload.isBroken() || !m_foldedRoom || counted > *m_foldedRoom || name.isEmpty())
                return fail(garbledMessage());
            *m_foldedRoom -= counted;
            m_notes.add(HardLinkNote{inode, FileTree::placeOf(*m_loose.back()), 0}, name, counted);
            continue;
        }
        // Each kind takes only its own flags.
        const std::uint8_t allowed = kind == FileKind        ? HasTime | HasLength | IsLinked
                                     : kind == DirectoryKind ? HasTime | IsRestricted | HasWalkRanks
                                                             : 0;
        if (kind == FoldedLinkKind || (flags & ~KindMask & ~allowed) != 0)
            return fail(garbledMessage());
        const QByteArrayView name = kind == ConsolidatedKind ? QByteArrayView() : payload.bytes();
        const quint64 size = payload.number();
        const OptionalSeconds modified =
            (flags & HasTime) ? OptionalSeconds(payload.seconds()) : std::nullopt;
        if (modified && std::isnan(*modified))
            return fail(garbledMessage());
        const quint64 inode = kind == ConsolidatedKind ? 0 : payload.number();
        FileNode* node = nullptr;
        // Closes the last "other files" node to folded links; only another node of that kind opens
        // room again.
        m_foldedRoom.reset();
        if (kind == FileKind) {
            const quint64 length = (flags & HasLength) ? payload.number() : 0;
            // A length is sent only when it is more than the size: size 4096 with length 10000
            // passes, with length 4096 it fails. A linked file needs an inode, since 0 means that
            // none was seen.
            if (payload.isBroken() || ((flags & HasLength) && length <= size) ||
                ((flags & IsLinked) && inode == 0))
                return fail(garbledMessage());
            node = m_writer->addFile(name, size, modified, length, inode);
            if (flags & IsLinked)
                m_notes.add(HardLinkNote{inode, FileTree::placeOf(*node), 0});
        } else if (kind == ConsolidatedKind) {
            const quint64 folded = payload.number();
            // The count must fit the quint32 it is stored as, and a node that stands for no files
            // is refused.
            if (payload.isBroken() || folded == 0 || folded > std::numeric_limits<quint32>::max())
                return fail(garbledMessage());
            const QString consolidatedName = m_locale.toString(folded) + QStringLiteral(" other files");
            node = m_writer->addConsolidated(QFile::encodeName(consolidatedName), size, quint32(folded));
            m_foldedRoom = size;
        } else {
            const quint64 count = payload.number();
            // Must come before count is used: it bounds both the step back in m_loose and the
            // memory set aside for the vectors below.
            if (payload.isBroken() || count > m_loose.size())
                return fail(garbledMessage());
            const auto written = m_loose.end() - qsizetype(count);
            // Its children largest first, each given by its place among those written; a folder's size
            // is theirs together, as the walk sums it.
            std::vector<FileNode*> children(std::size_t(count), nullptr);
            quint64 sum = 0;
            // If a (10) and b (30) were written in that order, the places 1, 0 give [b, a] and a
            // sum of 40. Each child taken leaves a null behind, so a place named twice fails; with
            // count places, all below count and none repeated, every child is taken exactly once.
            for (FileNode*& child : children) {
                const quint64 at = payload.number();
                if (payload.isBroken() || at >= count || written[qsizetype(at)] == nullptr)
                    return fail(garbledMessage());
                child = std::exchange(written[qsizetype(at)], nullptr);
                sum = SizeSum::add(sum, child->size());
            }
            const quint64 nodeless = payload.number();
            if (payload.isBroken() || sum != size || nodeless > quint64(std::numeric_limits<qint64>::max()))
                return fail(garbledMessage());
            std::vector<quint32> walkRanks((flags & HasWalkRanks) ? std::size_t(count) : 0);
            for (quint32& rank : walkRanks) {
                const quint64 read = payload.number();
                if (payload.isBroken() || read >= count)
                    return fail(garbledMessage());
                rank = quint32(read);
            }
            // The folder keeps the ranks as the walk's did: it had links at or below it.
            node = m_writer->addDirectory(name, size, modified, flags & IsRestricted, children, inode,
                                          walkRanks, flags & HasWalkRanks);
            // The encoder writes 0 for a folder without such files, so there is nothing to record
            // then.
            if (nodeless != 0)
                m_writer->addNodelessFiles(*node, qint64(nodeless));
            // These slots are all null by now; the folder is pushed in their place below.
            m_loose.erase(written, m_loose.end());
        }
        if (payload.isBroken())
            return fail(garbledMessage());
        m_loose.push_back(node);
    }
    return true;
}

// A finished tree has left exactly one loose node, a folder; more of them would mean nodes that
// never got a parent.
bool ScanStreamReader::readCompleted(Cursor& payload) {
    const double duration = payload.seconds();
    const quint64 itemCount = payload.number();
    if (payload.isBroken() || !payload.atEnd() || !m_tree || m_loose.size() != 1 ||
        !m_loose.front()->isDirectory() || !std::isfinite(duration) ||
        itemCount > quint64(std::numeric_limits<qint64>::max()))
        return fail(garbledMessage());
    m_isOver = true;
    // The order matters: the root is made while m_tree is still held, the writer goes before the
    // tree it was made on, and the root path is read before the reader lets go of the tree.
    FileNodePtr root(m_tree, m_loose.front());
    m_loose.clear();
    m_writer.reset();
    const QByteArray rootPath = m_tree->rootPath();
    m_tree.reset();
    // Handed on at the end of the stream, when nothing has come after it.
    HardLinkShards notes;
    notes.add(m_notes);
    m_completed = ScanEvent{
        ScanEvent::Completed{std::move(root), rootPath, duration, qint64(itemCount), std::move(notes)}};
    return true;
}

// Returns false so that callers can pass its result straight on. A failed stream is known by
// m_failure not being empty, so the message must have text.
bool ScanStreamReader::fail(const QString& message) {
    m_failure = message;
    m_buffer.clear();
    m_completed.reset();
    m_loose.clear();
    m_writer.reset();
    m_tree.reset();
    return false;
}

} // namespace orvane
