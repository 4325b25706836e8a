#include "ExportWriter.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace orvane {

namespace {

constexpr qsizetype FlushAt = 1 << 20;

} // namespace

ExportWriter::ExportWriter(int fd) : m_fd(fd) {
    m_buffer.reserve(FlushAt + 64 * 1024);
}

void ExportWriter::begin(QByteArrayView program, QByteArrayView version, qint64 timestamp) {
    m_buffer.append("[1,2,{\"progname\":\"");
    appendEscaped(m_buffer, program);
    m_buffer.append("\",\"progver\":\"");
    appendEscaped(m_buffer, version);
    m_buffer.append("\",\"timestamp\":");
    m_buffer.append(QByteArray::number(timestamp));
    m_buffer.append('}');
    m_needsComma = true;
}

void ExportWriter::separate() {
    if (m_needsComma)
        m_buffer.append(",\n");
    m_needsComma = true;
}

void ExportWriter::openFolder(const Info& info) {
    separate();
    m_buffer.append('[');
    appendInfo(info);
    flushIfFull();
}

void ExportWriter::closeFolder() {
    m_buffer.append(']');
    m_needsComma = true;
}

void ExportWriter::addEntry(const Info& info) {
    separate();
    appendInfo(info);
    flushIfFull();
}

bool ExportWriter::end() {
    m_buffer.append("]\n");
    return flush() && m_error.isEmpty();
}

void ExportWriter::appendNumber(QByteArrayView key, quint64 value) {
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    m_buffer.append(",\"");
    m_buffer.append(key);
    m_buffer.append("\":");
    m_buffer.append(digits, written.ptr - digits);
}

void ExportWriter::appendInfo(const Info& info) {
    m_buffer.append("{\"name\":\"");
    appendEscaped(m_buffer, info.name);
    m_buffer.append('"');
    if (info.isOtherFileSystem) {
        m_buffer.append(",\"excluded\":\"otherfs\"}");
        return;
    }
    if (info.apparentSize != 0)
        appendNumber("asize", info.apparentSize);
    if (info.diskSize)
        appendNumber("dsize", *info.diskSize);
    if (info.device)
        appendNumber("dev", *info.device);
    if (info.inode) {
        appendNumber("ino", *info.inode);
        m_buffer.append(",\"hlnkc\":true");
        appendNumber("nlink", info.links);
    }
    if (info.hasReadError)
        m_buffer.append(",\"read_error\":true");
    if (info.isNotRegular)
        m_buffer.append(",\"notreg\":true");
    // Whole seconds, as ncdu writes and reads them; times before 1970 are left out.
    if (info.modified && *info.modified >= 0)
        appendNumber("mtime", quint64(std::floor(*info.modified)));
    m_buffer.append('}');
}

void ExportWriter::appendEscaped(QByteArray& out, QByteArrayView name) {
    static constexpr char Hex[] = "0123456789abcdef";
    for (const char c : name) {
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

void ExportWriter::flushIfFull() {
    if (m_buffer.size() >= FlushAt)
        flush();
}

bool ExportWriter::flush() {
    const char* data = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0 && m_error.isEmpty()) {
        const ssize_t written = ::write(m_fd, data, std::size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            char text[256];
            m_error = QString::fromLocal8Bit(strerror_r(errno, text, sizeof text));
            break;
        }
        data += written;
        left -= written;
    }
    m_buffer.clear();
    return m_error.isEmpty();
}

} // namespace orvane
