#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace orvane {

// Writes an ncdu JSON export (format 1.2, as ncdu 1.16 and later write it) to a descriptor, entry by
// entry as a walk meets them: a folder's info when the walk enters it, its files, then its end. Names
// are written as their bytes, with only what JSON requires escaped, as ncdu does.
class ExportWriter final {
public:
    // What one entry's info object holds; absent fields are not written.
    struct Info {
        QByteArrayView name;
        quint64 apparentSize = 0;
        std::optional<quint64> diskSize;
        std::optional<quint64> device;
        // A file with more than one link.
        std::optional<quint64> inode;
        quint64 links = 1;
        std::optional<double> modified;
        bool hasReadError = false;
        bool isNotRegular = false;
        // Another file system's mount point, which the walk did not enter.
        bool isOtherFileSystem = false;
    };

    // Writes to `fd`, which stays open.
    explicit ExportWriter(int fd);
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;

    // The header: the program that writes and when it does, in seconds since 1970.
    void begin(QByteArrayView program, QByteArrayView version, qint64 timestamp);
    void openFolder(const Info& info);
    void closeFolder();
    void addEntry(const Info& info);
    // Ends the document and writes what is buffered. False when any write failed (see error()).
    bool end();
    const QString& error() const { return m_error; }

    // `name` as a JSON string's content: the escapes JSON needs, every other byte as it is.
    static void appendEscaped(QByteArray& out, QByteArrayView name);

private:
    void appendInfo(const Info& info);
    void appendNumber(QByteArrayView key, quint64 value);
    void separate();
    void flushIfFull();
    bool flush();

    const int m_fd;
    QByteArray m_buffer;
    bool m_needsComma = false;
    QString m_error;
};

} // namespace orvane
