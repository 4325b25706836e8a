/*
 * Builds export text in memory, where a folder is an array whose first element is its own info
 * object and whose later elements are its files and subfolders. Each entry passes through one
 * comma step before its object is appended. That comma state outlives taking the text, so pieces
 * taken from one writer join up without a gap or a doubled comma.
 */
#include "ExportWriter.h"

#include <charconv>
#include <cmath>

namespace orvane {

QByteArray ExportWriter::header(QByteArrayView program, QByteArrayView version, qint64 timestamp) {
    // Opens the outer array, which stays open after the root folder until footer() closes it.
    QByteArray text = "[1,2,{\"progname\":\"";
    appendEscaped(text, program);
    text.append("\",\"progver\":\"");
    appendEscaped(text, version);
    text.append("\",\"timestamp\":");
    text.append(QByteArray::number(timestamp));
    text.append("},\n");
    return text;
}

void ExportWriter::separate() {
    // False only before a writer's first entry: a subtree given its own writer starts bare, since
    // the parent's skipEntry() already wrote the comma.
    if (m_needsComma)
        m_text.append(",\n");
    m_needsComma = true;
}

void ExportWriter::openFolder(const Info& info) {
    separate();
    m_text.append('[');
    appendInfo(info);
}

void ExportWriter::closeFolder() {
    m_text.append(']');
    m_needsComma = true;
}

void ExportWriter::addEntry(const Info& info) {
    separate();
    appendInfo(info);
}

void ExportWriter::appendNumber(QByteArrayView key, quint64 value) {
    // The largest quint64 has 20 digits, so the conversion cannot run out of room.
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    m_text.append(",\"");
    m_text.append(key);
    m_text.append("\":");
    m_text.append(digits, written.ptr - digits);
}

void ExportWriter::appendInfo(const Info& info) {
    m_text.append("{\"name\":\"");
    appendEscaped(m_text, info.name);
    m_text.append('"');
    if (info.isOtherFileSystem) {
        m_text.append(",\"excluded\":\"otherfs\"}");
        return;
    }
    if (info.apparentSize != 0)
        appendNumber("asize", info.apparentSize);
    // Unlike a zero apparent size, a known disk size of 0 is written.
    if (info.diskSize)
        appendNumber("dsize", *info.diskSize);
    if (info.device)
        appendNumber("dev", *info.device);
    if (info.inode) {
        appendNumber("ino", *info.inode);
        m_text.append(",\"hlnkc\":true");
        appendNumber("nlink", info.links);
    }
    if (info.hasReadError)
        m_text.append(",\"read_error\":true");
    if (info.isNotRegular)
        m_text.append(",\"notreg\":true");
    // Whole seconds, as ncdu writes and reads them; times before 1970 are left out.
    if (info.modified && *info.modified >= 0)
        appendNumber("mtime", quint64(std::floor(*info.modified)));
    m_text.append('}');
}

void ExportWriter::appendEscaped(QByteArray& out, QByteArrayView name) {
    static constexpr char Hex[] = "0123456789abcdef";
    for (const char c : name) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            out.append('\\');
            out.append(c);
        } else if (byte == '\n') {
            out.append("\\n");
        } else if (byte == '\t') {
            out.append("\\t");
        } else if (byte < 0x20 || byte == 0x7f) {
            const char escape[] = {'\\', 'u', '0', '0', Hex[byte >> 4], Hex[byte & 15]};
            out.append(escape, sizeof escape);
        } else {
            out.append(c);
        }
    }
}

} // namespace orvane
