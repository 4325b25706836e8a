#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace orvane {

// The bytes of an export file as its writer meant them: plain, or gzip or zstd compressed, told apart
// by the first bytes, not by the file's name. Reads in one pass from any descriptor (a pipe too).
// A file that expands far beyond what any real export does is stopped as a compression bomb.
class ExportInput final {
public:
    // Takes `fd` (closed with the input; -1 for a file that could not be opened, with `openError`).
    explicit ExportInput(int fd, const QString& openError = {});
    ~ExportInput();
    ExportInput(const ExportInput&) = delete;
    ExportInput& operator=(const ExportInput&) = delete;

    // Opens the file at `path` (raw bytes) for reading. Only a regular file is read: anything else
    // (a named pipe, a device, a folder) gives an input that fails at once and says what it is.
    static std::unique_ptr<ExportInput> open(const QByteArray& path);

    // Fills `buffer` with up to `capacity` bytes; 0 at the end, -1 on a failure (see error()).
    qsizetype read(char* buffer, qsizetype capacity);
    // Why the last read failed.
    const QString& error() const { return m_error; }
    // Bytes read from the file so far, compressed.
    qint64 compressedBytes() const { return m_compressedBytes; }

    // Decompressed bytes may reach this many times the compressed ones, and this many bytes whatever
    // the ratio: ncdu's exports shrink about tenfold.
    static constexpr qint64 MaxExpansion = 1000;
    static constexpr qint64 FreeExpansion = qint64(16) << 20;

private:
    enum class Format { Unknown, Plain, Gzip, Zstd };
    struct Decoder;

    // Reads raw bytes into m_raw when it is used up; false at the end or on a failure.
    bool fillRaw();
    qsizetype readPlain(char* buffer, qsizetype capacity);
    qsizetype fail(const QString& error);
    void detectFormat();

    int m_fd;
    Format m_format = Format::Unknown;
    std::unique_ptr<Decoder> m_decoder;
    QByteArray m_raw;
    qsizetype m_rawBegin = 0;
    qsizetype m_rawEnd = 0;
    bool m_rawEnded = false;
    bool m_ended = false;
    // The compressed data read so far ends with a whole frame: the file may end here.
    bool m_isAtFrameEnd = false;
    qint64 m_compressedBytes = 0;
    qint64 m_producedBytes = 0;
    QString m_error;
};

} // namespace orvane
