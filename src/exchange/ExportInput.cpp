/*
 * Opens an export file and hands out its bytes decompressed. Opening gives back an input even when
 * the file is refused: it holds the reason and fails from its first read on. The first read
 * settles the format, and later ones either copy from the raw buffer or run the decompressor until
 * some output appears. Both ways draw on m_raw, where m_rawBegin up to m_rawEnd marks the bytes
 * not used yet and a refill waits until that range is empty. A failure sticks: m_ended and m_error
 * make later reads fail too.
 */
#include "ExportInput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <cerrno>
#include <cstring>

namespace orvane {

namespace {

// Has to hold the longest magic number, which detectFormat() gathers in one buffer, and to fit the
// uInt counts of zlib.
constexpr qsizetype RawChunk = 256 * 1024;
constexpr unsigned char GzipMagic[] = {0x1f, 0x8b};
constexpr unsigned char ZstdMagic[] = {0x28, 0xb5, 0x2f, 0xfd};

QString systemError(int error) {
    char text[256];
    // The returned pointer is used, not `text`: GNU's strerror_r may answer with a fixed string
    // and leave the array unwritten.
    return QString::fromLocal8Bit(strerror_r(error, text, sizeof text));
}

// Why a file of this kind is not read; empty for a regular file.
QString refusedKind(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    const char* kind = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a named pipe"
                       : S_ISSOCK(mode)                 ? "a socket"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                                                        : "no file of data";
    return QStringLiteral("it is %1, not a regular file").arg(QLatin1String(kind));
}

} // namespace

// The decompressor of a gzip or zstd input: one of the two streams is in use.
struct ExportInput::Decoder {
    // Zeroed because inflateInit2 reads the allocator fields; null there selects zlib's own
    // allocator.
    z_stream gzip{};
    bool isGzipOpen = false;
    ZSTD_DStream* zstd = nullptr;

    ~Decoder() {
        if (isGzipOpen)
            inflateEnd(&gzip);
        ZSTD_freeDStream(zstd);
    }
};

ExportInput::ExportInput(int fd, const QString& openError) : m_fd(fd), m_raw(RawChunk, Qt::Uninitialized) {
    // read() tells the two ends apart by m_error: with a reason it gives -1, with an empty one 0,
    // as for an empty file.
    if (fd < 0) {
        m_ended = true;
        m_error = openError;
    }
}

ExportInput::~ExportInput() {
    if (m_fd >= 0)
        close(m_fd);
}

std::unique_ptr<ExportInput> ExportInput::open(const QByteArray& path) {
    // Opened without waiting: a named pipe without a writer, or a device, would otherwise hold the
    // reading thread before fstat could tell that it is no export at all.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat status {};
    if (fd < 0) {
        // A socket cannot be opened at all; it still says what it is.
        const int error = errno;
        // ENXIO can also come from a device, so stat() has to confirm the socket. It may overwrite
        // errno, which is why the code was saved first.
        const bool isSocket =
            error == ENXIO && stat(path.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
        return std::make_unique<ExportInput>(-1, isSocket ? refusedKind(status.st_mode) : systemError(error));
    }
    // Asks the descriptor, not the path, so the file checked is the one that will be read even if
    // the path is replaced meanwhile.
    const QString refusal = fstat(fd, &status) != 0 ? systemError(errno) : refusedKind(status.st_mode);
    if (!refusal.isEmpty()) {
        close(fd);
        return std::make_unique<ExportInput>(-1, refusal);
    }
    // From here on reads may wait; an EAGAIN would otherwise count as a read failure in fillRaw().
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<ExportInput>(fd);
}

qsizetype ExportInput::fail(const QString& error) {
    m_error = error;
    m_ended = true;
    return -1;
}

bool ExportInput::fillRaw() {
    if (m_rawBegin < m_rawEnd)
        return true;
    if (m_rawEnded)
        return false;
    while (true) {
        const ssize_t got = ::read(m_fd, m_raw.data(), std::size_t(m_raw.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            m_error = systemError(errno);
            m_rawEnded = true;
            return false;
        }
        m_rawBegin = 0;
        m_rawEnd = got;
        m_compressedBytes += got;
        // Remembers the end, so that later calls answer without reading the descriptor again.
        m_rawEnded = got == 0;
        return got > 0;
    }
}

void ExportInput::detectFormat() {
    // The magic numbers may arrive in more than one read from a pipe.
    while (m_rawEnd - m_rawBegin < qsizetype(sizeof ZstdMagic) && !m_rawEnded) {
        if (m_rawBegin > 0) {
            std::memmove(m_raw.data(), m_raw.constData() + m_rawBegin, std::size_t(m_rawEnd - m_rawBegin));
            m_rawEnd -= m_rawBegin;
            m_rawBegin = 0;
        }
        // Appends behind the bytes already held: if 1 byte arrives and then 5, all 6 are there to
        // compare. Bytes gathered before a read error are still used, and the error surfaces once
        // they run out.
        const ssize_t got = ::read(m_fd, m_raw.data() + m_rawEnd, std::size_t(m_raw.size() - m_rawEnd));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got < 0)
                m_error = systemError(errno);
            m_rawEnded = true;
            break;
        }
        m_rawEnd += got;
        m_compressedBytes += got;
    }
    const auto startsWith = [&](const unsigned char* magic, std::size_t size) {
        // The length comes first, as a file of 2 bytes leaves the rest of m_raw uninitialized.
        return std::size_t(m_rawEnd - m_rawBegin) >= size &&
               std::memcmp(m_raw.constData() + m_rawBegin, magic, size) == 0;
    };
    m_format = Format::Plain;
    if (startsWith(GzipMagic, sizeof GzipMagic)) {
        m_format = Format::Gzip;
        m_decoder = std::make_unique<Decoder>();
        // 15 + 32: a gzip or zlib header, found by inflate itself.
        m_decoder->isGzipOpen = inflateInit2(&m_decoder->gzip, 15 + 32) == Z_OK;
    } else if (startsWith(ZstdMagic, sizeof ZstdMagic)) {
        m_format = Format::Zstd;
        m_decoder = std::make_unique<Decoder>();
        m_decoder->zstd = ZSTD_createDStream();
        if (m_decoder->zstd)
            ZSTD_initDStream(m_decoder->zstd);
    }
}

// May give fewer bytes than asked for though more follow; with room in the buffer, 0 means the
// end.
qsizetype ExportInput::readPlain(char* buffer, qsizetype capacity) {
    if (!fillRaw())
        return m_error.isEmpty() ? 0 : fail(m_error);
    const qsizetype count = std::min(capacity, m_rawEnd - m_rawBegin);
    std::memcpy(buffer, m_raw.constData() + m_rawBegin, std::size_t(count));
    m_rawBegin += count;
    return count;
}

qsizetype ExportInput::read(char* buffer, qsizetype capacity) {
    if (m_ended)
        return m_error.isEmpty() ? 0 : -1;
    if (m_format == Format::Unknown)
        detectFormat();
    if (m_format == Format::Plain)
        return readPlain(buffer, capacity);
    if ((m_format == Format::Gzip && !m_decoder->isGzipOpen) ||
        (m_format == Format::Zstd && !m_decoder->zstd))
        return fail(QStringLiteral("The decompressor could not be set up"));

    // One pass may take in a header and produce nothing. Returning 0 then would look like the end,
    // so the loop feeds more input first.
    while (true) {
        if (!fillRaw()) {
            if (!m_error.isEmpty())
                return fail(m_error);
            if (!m_isAtFrameEnd)
                return fail(QStringLiteral("The compressed data ends too early"));
            m_ended = true;
            return 0;
        }
        const auto* in = reinterpret_cast<const unsigned char*>(m_raw.constData() + m_rawBegin);
        const std::size_t available = std::size_t(m_rawEnd - m_rawBegin);
        qsizetype produced = 0;
        if (m_format == Format::Gzip) {
            z_stream& stream = m_decoder->gzip;
            stream.next_in = const_cast<unsigned char*>(in);
            stream.avail_in = uInt(available);
            stream.next_out = reinterpret_cast<unsigned char*>(buffer);
            stream.avail_out = uInt(capacity);
            const int result = inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END)
                return fail(QStringLiteral("The gzip data is damaged"));
            // inflate leaves the count of unused bytes in avail_in: with 1000 available and 400
            // left, m_rawBegin moves on by 600.
            m_rawBegin += qsizetype(available - stream.avail_in);
            produced = capacity - qsizetype(stream.avail_out);
            m_isAtFrameEnd = result == Z_STREAM_END;
            // A file of several gzip members (as `cat a.gz b.gz` makes) goes on with the next.
            if (m_isAtFrameEnd)
                inflateReset(&stream);
        } else {
            ZSTD_inBuffer input{in, available, 0};
            ZSTD_outBuffer output{buffer, std::size_t(capacity), 0};
            const std::size_t result = ZSTD_decompressStream(m_decoder->zstd, &output, &input);
            if (ZSTD_isError(result))
                return fail(QStringLiteral("The zstd data is damaged: ") +
                            QString::fromUtf8(ZSTD_getErrorName(result)));
            m_rawBegin += qsizetype(input.pos);
            produced = qsizetype(output.pos);
            // Zero means that a frame is decoded and fully flushed; other values only hint at how
            // much input to give next. The following call starts a new frame, so joined frames are
            // read on.
            m_isAtFrameEnd = result == 0;
        }
        m_producedBytes += produced;
        // Dividing keeps the test clear of overflow. With 20,000 bytes read, output passes up to
        // 20,000,999 bytes, and 20,001,000 fails; with 1,000 bytes read, the free 16 MiB decide.
        // The check stands before the return, so the piece that crosses the limit is not handed
        // out.
        if (m_producedBytes > FreeExpansion && m_producedBytes / MaxExpansion > m_compressedBytes)
            return fail(
                QStringLiteral("The file expands more than %1 times: not an export").arg(MaxExpansion));
        if (produced > 0)
            return produced;
    }
}

} // namespace orvane
