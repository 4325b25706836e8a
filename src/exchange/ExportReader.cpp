#include "ExportReader.h"

#include "ExportInput.h"
#include "model/FilePath.h"
#include "model/FileTree.h"
#include "model/HardLinkShards.h"
#include "model/TreeWriter.h"
#include "scan/DirectoryContents.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanEvent.h"
#include "scan/ScanReporter.h"

#include <QLocale>

#define RAPIDJSON_HAS_STDSTRING 0
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace orvane {

namespace {

constexpr qsizetype ReadChunk = 256 * 1024;
// No disk holds more: a larger size, or sizes adding up to more, are not a real tree's.
constexpr quint64 MaxBytes = quint64(1) << 62;
constexpr quint64 MaxFormatVersion = 10'000;

// Reads and decompresses the input on a thread of its own, a few chunks ahead of the parser, so that
// the parser never waits for the file or the decompressor.
class PrefetchedInput final {
public:
    static constexpr std::size_t ChunksAhead = 4;

    explicit PrefetchedInput(ExportInput& input) : m_input(input), m_thread([this] { produce(); }) {}
    ~PrefetchedInput() {
        {
            const std::lock_guard lock(m_mutex);
            m_isStopped = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    PrefetchedInput(const PrefetchedInput&) = delete;
    PrefetchedInput& operator=(const PrefetchedInput&) = delete;

    // The next chunk, valid until the next call; empty at the end or on a failure (hasFailed()).
    QByteArrayView next() {
        std::unique_lock lock(m_mutex);
        if (!m_current.isEmpty())
            m_spare.push_back(std::move(m_current));
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_hasEnded; });
        if (m_ready.empty())
            return {};
        m_current = std::move(m_ready.front());
        m_ready.pop_front();
        return m_current;
    }
    // Once next() gave the end.
    bool hasFailed() const {
        const std::lock_guard lock(m_mutex);
        return m_hasFailed;
    }

private:
    void produce() {
        while (true) {
            QByteArray chunk;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_isStopped || m_ready.size() < ChunksAhead; });
                if (m_isStopped)
                    return;
                if (!m_spare.empty()) {
                    chunk = std::move(m_spare.back());
                    m_spare.pop_back();
                }
            }
            chunk.resize(ReadChunk);
            const qsizetype got = m_input.read(chunk.data(), chunk.size());
            const std::lock_guard lock(m_mutex);
            if (got <= 0) {
                m_hasFailed = got < 0;
                m_hasEnded = true;
                m_changed.notify_all();
                return;
            }
            chunk.resize(got);
            m_ready.push_back(std::move(chunk));
            m_changed.notify_all();
        }
    }

    ExportInput& m_input;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex, as are the flags.
    std::deque<QByteArray> m_ready;
    std::vector<QByteArray> m_spare;
    bool m_hasEnded = false;
    bool m_hasFailed = false;
    bool m_isStopped = false;
    QByteArray m_current; // the parser's own
    std::thread m_thread;
};

// The export's decompressed bytes as RapidJSON reads them. It also bounds what one token may take:
// past MaxTokenBytes since the parser last reported a value, the input seems to end.
class InputStream final {
public:
    using Ch = char;

    explicit InputStream(PrefetchedInput& input) : m_input(input) {}

    Ch Peek() { return m_next == m_end && !refill() ? '\0' : *m_next; }
    Ch Take() { return m_next == m_end && !refill() ? '\0' : *m_next++; }
    std::size_t Tell() const { return std::size_t(m_before + (m_next - m_begin)); }
    // Only for parsing in place, which is not used.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

    // A value was reported: the next token starts here.
    void markToken() { m_tokenStart = Tell(); }
    bool hasEnded() const { return m_hasEnded; }
    bool isTokenTooLong() const { return m_isTokenTooLong; }
    bool hasFailed() const { return m_hasFailed; }

private:
    bool refill() {
        if (m_hasEnded)
            return false;
        if (qint64(Tell()) - qint64(m_tokenStart) > ExportReader::MaxTokenBytes) {
            m_isTokenTooLong = m_hasEnded = true;
            return false;
        }
        m_before += m_end - m_begin;
        const QByteArrayView chunk = m_input.next();
        m_begin = m_next = chunk.data();
        m_end = m_begin + chunk.size();
        if (chunk.isEmpty()) {
            m_hasFailed = m_input.hasFailed();
            m_hasEnded = true;
            return false;
        }
        return true;
    }

    PrefetchedInput& m_input;
    const char* m_begin = nullptr;
    const char* m_next = nullptr;
    const char* m_end = nullptr;
    qint64 m_before = 0; // bytes before the chunk's
    std::size_t m_tokenStart = 0;
    bool m_hasEnded = false;
    bool m_isTokenTooLong = false;
    bool m_hasFailed = false;
};

// One JSON value that is not an array or an object.
struct Scalar {
    enum class Type { Null, Boolean, Unsigned, Negative, Fraction, String };
    Type type = Type::Null;
    bool boolean = false;
    quint64 number = 0;  // Unsigned
    double fraction = 0; // Negative and Fraction
    QByteArrayView text; // String

    static Scalar of(Type type) {
        Scalar value;
        value.type = type;
        return value;
    }
};

// The first `count` bytes of `text` at most.
QByteArrayView prefix(QByteArrayView text, qsizetype count) {
    return text.first(std::min(count, text.size()));
}

// An entry's info object, as far as the tree needs it.
struct Info {
    QByteArray name;
    bool hasName = false;
    quint64 apparentSize = 0;        // asize
    std::optional<quint64> diskSize; // dsize
    std::optional<quint64> device;
    std::optional<quint64> inode;
    bool isHardLinked = false; // hlnkc, or nlink above 1
    bool hasReadError = false;
    QByteArray excluded;
    bool isNotRegular = false;
    std::optional<quint64> mode;
    OptionalSeconds modified;

    // Ready for the next entry; the name keeps its buffer, so reading a name allocates nothing.
    void reset() {
        QByteArray buffer = std::move(name);
        buffer.truncate(0);
        *this = Info{};
        name = std::move(buffer);
    }
};

// A folder the reader is in.
struct OpenFolder {
    DirectoryContents contents;
    QByteArray name;
    OptionalSeconds modified;
    quint64 device = 0;
    qsizetype parentPathLength = 0;
    bool isRestricted = false;
};

// The fields of an info object that the tree uses; the others are read over.
enum class Field {
    Other,
    Name,
    ApparentSize,
    DiskSize,
    Device,
    Inode,
    HardLinked,
    Links,
    ReadError,
    Excluded,
    NotRegular,
    Mode,
    Modified
};

// Compares with a literal of a length known here, which the compiler does without a call.
template <std::size_t Size> bool is(std::string_view key, const char (&literal)[Size]) {
    return std::memcmp(key.data(), literal, Size - 1) == 0;
}

Field fieldNamed(std::string_view key) {
    // By length first: this runs for every field of every entry.
    switch (key.size()) {
    case 3:
        return is(key, "dev") ? Field::Device : is(key, "ino") ? Field::Inode : Field::Other;
    case 4:
        return is(key, "name") ? Field::Name : is(key, "mode") ? Field::Mode : Field::Other;
    case 5:
        return is(key, "asize")   ? Field::ApparentSize
               : is(key, "dsize") ? Field::DiskSize
               : is(key, "mtime") ? Field::Modified
               : is(key, "hlnkc") ? Field::HardLinked
               : is(key, "nlink") ? Field::Links
                                  : Field::Other;
    case 6:
        return is(key, "notreg") ? Field::NotRegular : Field::Other;
    case 8:
        return is(key, "excluded") ? Field::Excluded : Field::Other;
    case 10:
        return is(key, "read_error") ? Field::ReadError : Field::Other;
    default:
        return Field::Other;
    }
}

// Exclusions that stand for another file system: a walk makes an empty folder of its mount point.
bool isOtherFileSystem(QByteArrayView excluded) {
    return excluded == "otherfs" || excluded == "othfs" || excluded == "kernfs";
}

// A name a folder can hold: not empty, no "/" or NUL, not "." or "..".
bool isEntryName(QByteArrayView name) {
    const bool isDots = name.size() <= 2 && name.count('.') == name.size();
    return !isDots && !name.contains('/') && !name.contains('\0');
}

// The SAX handler: follows the format's structure value by value and writes the tree as it goes.
class ExportParser final {
public:
    ExportParser(InputStream& stream, const QByteArray& filePath, const QLocale& locale,
                 ScanContinuation& continuation)
        : m_stream(stream), m_filePath(filePath), m_locale(locale), m_continuation(continuation) {}

    // RapidJSON's handler interface.
    bool Null() { return scalar({}); }
    bool Bool(bool value) {
        Scalar scalarValue = Scalar::of(Scalar::Type::Boolean);
        scalarValue.boolean = value;
        return scalar(scalarValue);
    }
    bool Int(int value) { return Int64(value); }
    bool Uint(unsigned value) { return Uint64(value); }
    bool Int64(int64_t value) {
        if (value >= 0)
            return Uint64(quint64(value));
        return fraction(Scalar::Type::Negative, double(value));
    }
    bool Uint64(uint64_t value) {
        Scalar scalarValue = Scalar::of(Scalar::Type::Unsigned);
        scalarValue.number = value;
        return scalar(scalarValue);
    }
    bool Double(double value) { return fraction(Scalar::Type::Fraction, value); }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return fail("a number cannot be read"); }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        Scalar scalarValue = Scalar::of(Scalar::Type::String);
        scalarValue.text = QByteArrayView(text, qsizetype(length));
        return scalar(scalarValue);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        m_stream.markToken();
        return key(QByteArrayView(text, qsizetype(length)));
    }
    bool StartObject() { return start(false); }
    bool EndObject(rapidjson::SizeType) { return end(); }
    bool StartArray() { return start(true); }
    bool EndArray(rapidjson::SizeType) { return end(); }

    bool isDone() const { return m_state == State::Done; }
    bool isCancelled() const { return m_isCancelled; }
    const QString& failure() const { return m_failure; }
    ScanEvent completedEvent(double duration);
    ExportOrigin origin() const { return {m_filePath, m_program, m_timestamp}; }

private:
    enum class State {
        Top,
        MajorVersion,
        MinorVersion,
        Metadata,
        InMetadata,
        Root,
        FolderInfo,
        InInfo,
        InFolder,
        AfterRoot,
        Done
    };

    bool fraction(Scalar::Type type, double value) {
        Scalar scalarValue = Scalar::of(type);
        scalarValue.fraction = value;
        return scalar(scalarValue);
    }
    bool fail(const QString& reason) {
        m_failure = reason;
        return false;
    }
    bool failAt(const QString& reason) {
        return fail(reason + QStringLiteral(" (byte %1)").arg(m_stream.Tell()));
    }
    bool scalar(const Scalar& value);
    bool key(QByteArrayView key);
    bool start(bool isArray);
    // The end of an array or an object: RapidJSON has checked that it ends what the state began.
    bool end();
    bool metadataValue(const Scalar& value);
    bool infoValue(const Scalar& value);
    std::optional<quint64> size(const Scalar& value);
    bool infoDone();
    bool openFolder(Info&& info);
    bool addEntry(Info&& info);
    bool finishFolder();
    // Counts one more item, as a walk does, reporting progress on a file with its path.
    void countItem(QByteArrayView fileName = {});
    QByteArray pathOf(QByteArrayView name) const { return FilePath::join(m_path, name); }
    void error(QByteArray path, const QString& message) {
        m_continuation.send({ScanEvent::Error{std::move(path), message}});
    }
    // The key of a hard-linked file's data: its inode, told apart by device where there are several.
    quint64 linkKey(quint64 device, quint64 inode);

    InputStream& m_stream;
    const QByteArray& m_filePath;
    const QLocale& m_locale;
    ScanContinuation& m_continuation;

    State m_state = State::Top;
    // Depth inside a value that is read over, and the state to return to after it.
    int m_skipDepth = 0;
    Field m_field = Field::Other;
    QByteArray m_metadataKey;
    Info m_info;
    bool m_infoIsFolder = false;

    QString m_program;
    QString m_programVersion;
    bool m_isFromGdu = false;
    std::optional<qint64> m_timestamp;

    std::shared_ptr<FileTree> m_tree;
    std::optional<TreeWriter> m_writer;
    HardLinkShards m_notes;
    std::vector<OpenFolder> m_open;
    QByteArray m_rootPath;
    // The path of the innermost open folder.
    QByteArray m_path;
    FileNode* m_root = nullptr;
    std::vector<quint64> m_devices;
    quint64 m_totalBytes = 0;
    qint64 m_itemCount = 0;
    bool m_isCancelled = false;
    QString m_failure;
};

bool ExportParser::scalar(const Scalar& value) {
    m_stream.markToken();
    if (m_skipDepth > 0)
        return true;
    switch (m_state) {
    case State::MajorVersion:
        if (value.type != Scalar::Type::Unsigned)
            return failAt(QStringLiteral("Not an ncdu export: the format version is missing"));
        if (value.number != 1)
            return fail(QStringLiteral("The export's format version is %1; only version 1 can be read")
                            .arg(value.number));
        m_state = State::MinorVersion;
        return true;
    case State::MinorVersion:
        if (value.type != Scalar::Type::Unsigned || value.number > MaxFormatVersion)
            return failAt(QStringLiteral("Not an ncdu export: the minor format version is missing"));
        m_state = State::Metadata;
        return true;
    case State::InMetadata:
        return metadataValue(value);
    case State::InInfo:
        return infoValue(value);
    case State::InFolder:
        return failAt(QStringLiteral("Not an ncdu export: a folder holds a value that is no entry"));
    default:
        return failAt(QStringLiteral("Not an ncdu export: a value stands where the format has none"));
    }
}

bool ExportParser::key(QByteArrayView key) {
    if (m_skipDepth > 0)
        return true;
    if (m_state == State::InMetadata)
        m_metadataKey = key.toByteArray();
    else if (m_state == State::InInfo)
        m_field = fieldNamed(std::string_view(key.data(), std::size_t(key.size())));
    return true;
}

bool ExportParser::start(bool isArray) {
    m_stream.markToken();
    if (m_skipDepth > 0) {
        if (++m_skipDepth > ExportReader::MaxSkippedDepth)
            return failAt(QStringLiteral("The export nests values too deeply"));
        return true;
    }
    switch (m_state) {
    case State::Top:
        if (!isArray)
            return failAt(QStringLiteral("Not an ncdu export: it does not start with an array"));
        m_state = State::MajorVersion;
        return true;
    case State::MajorVersion:
    case State::MinorVersion:
        return failAt(QStringLiteral("Not an ncdu export: the format version is missing"));
    case State::Metadata:
        if (isArray)
            return failAt(QStringLiteral("Not an ncdu export: the header is not an object"));
        m_state = State::InMetadata;
        return true;
    case State::InMetadata:
        m_skipDepth = 1;
        return true;
    case State::InInfo:
        if (m_field != Field::Other)
            return failAt(QStringLiteral("The export has a field of the wrong kind"));
        m_skipDepth = 1;
        return true;
    case State::Root:
    case State::InFolder:
        if (isArray) {
            m_state = State::FolderInfo;
            return true;
        }
        if (m_state == State::Root)
            return failAt(QStringLiteral("Not an ncdu export: the tree does not start with a folder"));
        m_info.reset();
        m_infoIsFolder = false;
        m_state = State::InInfo;
        return true;
    case State::FolderInfo:
        if (isArray)
            return failAt(QStringLiteral("Not an ncdu export: a folder does not start with its info"));
        m_info.reset();
        m_infoIsFolder = true;
        m_state = State::InInfo;
        return true;
    default:
        return failAt(QStringLiteral("Not an ncdu export: a value stands where the format has none"));
    }
}

bool ExportParser::end() {
    m_stream.markToken();
    if (m_skipDepth > 0) {
        --m_skipDepth;
        return true;
    }
    switch (m_state) {
    case State::InMetadata:
        m_state = State::Root;
        return true;
    case State::InInfo:
        return infoDone();
    case State::InFolder:
        return finishFolder();
    case State::AfterRoot:
        m_state = State::Done;
        return true;
    default:
        // The top-level array, ending before its tree.
        return failAt(QStringLiteral("Not an ncdu export: it holds no tree"));
    }
}

bool ExportParser::metadataValue(const Scalar& value) {
    if (value.type == Scalar::Type::String && m_metadataKey == "progname") {
        m_program = QString::fromUtf8(prefix(value.text, 200));
        m_isFromGdu = value.text == "gdu";
    } else if (value.type == Scalar::Type::String && m_metadataKey == "progver")
        m_programVersion = QString::fromUtf8(prefix(value.text, 200));
    else if (value.type == Scalar::Type::Unsigned && m_metadataKey == "timestamp" &&
             value.number < quint64(1) << 40)
        m_timestamp = qint64(value.number);
    return true;
}

std::optional<quint64> ExportParser::size(const Scalar& value) {
    if (value.type == Scalar::Type::Unsigned)
        return value.number;
    failAt(value.type == Scalar::Type::Negative
               ? QStringLiteral("The export has a negative size or number")
               : QStringLiteral("The export has a size that is no whole number"));
    return std::nullopt;
}

bool ExportParser::infoValue(const Scalar& value) {
    const auto flag = [&](bool& target) {
        if (value.type != Scalar::Type::Boolean)
            return failAt(QStringLiteral("The export has a field of the wrong kind"));
        target = value.boolean;
        return true;
    };
    const auto number = [&](auto assign) {
        const std::optional<quint64> parsed = size(value);
        if (parsed)
            assign(*parsed);
        return parsed.has_value();
    };
    switch (m_field) {
    case Field::Other:
        return true;
    case Field::Name:
        if (value.type != Scalar::Type::String)
            return failAt(QStringLiteral("The export has a name that is no text"));
        m_info.name.truncate(0);
        m_info.name.append(value.text);
        m_info.hasName = true;
        return true;
    case Field::ApparentSize:
        return number([&](quint64 n) { m_info.apparentSize = n; });
    case Field::DiskSize:
        return number([&](quint64 n) { m_info.diskSize = n; });
    case Field::Device:
        return number([&](quint64 n) { m_info.device = n; });
    case Field::Inode:
        return number([&](quint64 n) { m_info.inode = n; });
    case Field::Links:
        return number([&](quint64 n) { m_info.isHardLinked = m_info.isHardLinked || n > 1; });
    case Field::Mode:
        return number([&](quint64 n) { m_info.mode = n; });
    case Field::HardLinked: {
        bool linked = false;
        if (!flag(linked))
            return false;
        m_info.isHardLinked = m_info.isHardLinked || linked;
        return true;
    }
    case Field::ReadError:
        return flag(m_info.hasReadError);
    case Field::NotRegular:
        return flag(m_info.isNotRegular);
    case Field::Excluded:
        if (value.type != Scalar::Type::String)
            return failAt(QStringLiteral("The export has a field of the wrong kind"));
        m_info.excluded = prefix(value.text, 64).toByteArray();
        return true;
    case Field::Modified:
        // Times before 1970 are negative; ncdu writes whole seconds, others may not.
        if (value.type == Scalar::Type::Unsigned)
            m_info.modified = double(value.number);
        else if (value.type == Scalar::Type::Negative || value.type == Scalar::Type::Fraction)
            m_info.modified = value.fraction;
        else
            return failAt(QStringLiteral("The export has a field of the wrong kind"));
        return true;
    }
    return true;
}

bool ExportParser::infoDone() {
    if (m_continuation.isCancelled()) {
        m_isCancelled = true;
        return false;
    }
    if (!m_info.hasName)
        return failAt(QStringLiteral("The export has an entry without a name"));
    m_state = State::InFolder;
    return m_infoIsFolder ? openFolder(std::move(m_info)) : addEntry(std::move(m_info));
}

bool ExportParser::openFolder(Info&& info) {
    if (m_open.size() >= std::size_t(ExportReader::MaxDepth))
        return failAt(
            QStringLiteral("The export nests folders more than %1 deep").arg(ExportReader::MaxDepth));
    OpenFolder folder;
    folder.modified = info.modified;
    folder.isRestricted = info.hasReadError;
    folder.parentPathLength = m_path.size();
    if (m_open.empty()) {
        // The root's name is its whole path.
        if (info.name.isEmpty() || info.name.contains('\0'))
            return failAt(QStringLiteral("The export's folder has no usable path"));
        m_rootPath = info.name;
        m_path = m_rootPath;
        folder.name = FilePath::lastComponent(m_rootPath);
        folder.device = info.device.value_or(0);
        m_tree = FileTree::create(m_rootPath);
        m_writer.emplace(*m_tree);
    } else {
        if (!isEntryName(info.name))
            return failAt(QStringLiteral("The export has a name that no file can have"));
        // Appended in place: a copy of the branch's path at every level would cost time and memory
        // quadratic in the depth.
        if (!m_path.endsWith('/'))
            m_path.append('/');
        m_path.append(info.name);
        folder.name = std::move(info.name);
        folder.device = info.device.value_or(m_open.back().device);
    }
    if (folder.isRestricted)
        error(m_path, QStringLiteral("Could not be read when the export was made"));
    m_open.push_back(std::move(folder));
    return true;
}

bool ExportParser::addEntry(Info&& info) {
    if (!isEntryName(info.name))
        return failAt(QStringLiteral("The export has a name that no file can have"));
    OpenFolder& folder = m_open.back();
    if (!info.excluded.isEmpty()) {
        // Another file system's mount point is an empty folder, as a walk that stays on one device
        // makes it; an entry left out by a pattern was never measured.
        if (isOtherFileSystem(info.excluded)) {
            folder.contents.addDirectory(m_writer->addDirectory(info.name, 0, info.modified, false, {}));
            countItem();
        }
        return true;
    }
    if (info.hasReadError) {
        error(pathOf(info.name), QStringLiteral("Could not be read when the export was made"));
        return true;
    }
    // The kind: from the mode where the export has it, else a file unless marked as none.
    enum class Kind { File, Link, Folder, Special };
    Kind kind = info.isNotRegular ? Kind::Link : Kind::File;
    if (info.mode) {
        const auto type = mode_t(*info.mode) & S_IFMT;
        kind = type == S_IFREG   ? Kind::File
               : type == S_IFLNK ? Kind::Link
               : type == S_IFDIR ? Kind::Folder
                                 : Kind::Special;
    }
    switch (kind) {
    case Kind::Special:
        return true;
    case Kind::Link:
        folder.contents.addSymlink(info.name);
        countItem();
        return true;
    case Kind::Folder:
        folder.contents.addDirectory(m_writer->addDirectory(info.name, 0, info.modified, false, {}));
        countItem();
        return true;
    case Kind::File:
        break;
    }
    // What a walk counts: the smaller of the length and what the file occupies.
    const quint64 counted = std::min(info.apparentSize, info.diskSize.value_or(info.apparentSize));
    m_totalBytes += std::min(counted, MaxBytes + 1);
    if (m_totalBytes > MaxBytes)
        return failAt(QStringLiteral("The export's sizes add up to more than any disk holds"));
    if (info.isHardLinked && m_isFromGdu) {
        // gdu marks a hard link only from the second link of its data on, and the first link gives no
        // inode: the data is counted where it was first met, so a marked link counts nothing.
        folder.contents.addFile(info.name, 0, 0, info.modified);
        countItem(info.name);
        return true;
    }
    const quint64 linked =
        info.isHardLinked && info.inode ? linkKey(info.device.value_or(folder.device), *info.inode) : 0;
    folder.contents.addFile(info.name, info.apparentSize, counted, info.modified, linked);
    countItem(info.name);
    return true;
}

quint64 ExportParser::linkKey(quint64 device, quint64 inode) {
    auto found = std::find(m_devices.begin(), m_devices.end(), device);
    if (found == m_devices.end())
        found = m_devices.insert(m_devices.end(), device);
    // The first device's inodes stand as they are; another's are spread over the other keys. (The
    // walk stays on one device and keys by inode alone.)
    const auto index = quint64(found - m_devices.begin());
    const quint64 key = index == 0 ? inode : inode ^ (index * 0x9e3779b97f4a7c15ull);
    return key == 0 ? 1 : key;
}

bool ExportParser::finishFolder() {
    OpenFolder folder = std::move(m_open.back());
    m_open.pop_back();
    FileNode* node =
        std::move(folder.contents)
            .finish(*m_writer, folder.name, folder.isRestricted, folder.modified, m_locale, &m_notes);
    m_path.truncate(folder.parentPathLength);
    if (m_open.empty()) {
        m_root = node;
        m_state = State::AfterRoot;
        return true;
    }
    m_open.back().contents.addDirectory(node);
    countItem();
    return true;
}

void ExportParser::countItem(QByteArrayView fileName) {
    if (ScanReporter::isProgressMark(++m_itemCount) && !fileName.isEmpty())
        m_continuation.send({ScanEvent::Progress{m_itemCount, pathOf(fileName)}});
}

ScanEvent ExportParser::completedEvent(double duration) {
    QString program = m_program;
    if (!m_programVersion.isEmpty())
        program += (program.isEmpty() ? QString() : QStringLiteral(" ")) + m_programVersion;
    m_tree->setExportOrigin({m_filePath, program, m_timestamp});
    return {ScanEvent::Completed{FileNodePtr(m_tree, m_root), m_rootPath, duration, m_itemCount,
                                 std::move(m_notes)}};
}

// Why RapidJSON stopped, in words for the user.
QString parseFailure(const rapidjson::ParseResult& result, const InputStream& stream, ExportInput& input) {
    if (stream.hasFailed())
        return QStringLiteral("The export could not be read: ") + input.error();
    if (stream.isTokenTooLong())
        return QStringLiteral("The export holds a value longer than %1 bytes (byte %2)")
            .arg(ExportReader::MaxTokenBytes)
            .arg(stream.Tell());
    if (stream.hasEnded())
        return QStringLiteral("The export ends before its tree does (after %1 bytes)").arg(stream.Tell());
    return QStringLiteral("The export is not valid JSON: %1 (byte %2)")
        .arg(QString::fromUtf8(rapidjson::GetParseError_En(result.Code())))
        .arg(result.Offset());
}

} // namespace

void ExportReader::read(const QByteArray& filePath, const QLocale& locale,
                        ScanContinuation& continuation) const {
    const std::unique_ptr<ExportInput> input = ExportInput::open(filePath);
    read(*input, filePath, locale, continuation);
}

void ExportReader::read(ExportInput& input, const QByteArray& filePath, const QLocale& locale,
                        ScanContinuation& continuation) const {
    const auto start = std::chrono::steady_clock::now();
    ScanEvent last{ScanEvent::Cancelled{}};
    {
        PrefetchedInput prefetched(input);
        InputStream stream(prefetched);
        ExportParser parser(stream, filePath, locale, continuation);
        rapidjson::Reader reader;
        // Iterative: nesting takes heap, not stack. Names are bytes: no check of their encoding.
        const rapidjson::ParseResult result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, parser);
        if (parser.isCancelled()) {
            last = {ScanEvent::Cancelled{}};
        } else if (!result || !parser.isDone()) {
            const QString reason =
                !parser.failure().isEmpty() ? parser.failure() : parseFailure(result, stream, input);
            last = {ScanEvent::Error{filePath, reason}};
        } else {
            const double duration =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            last = parser.completedEvent(duration);
        }
    }
    continuation.send(std::move(last));
    continuation.finish();
}

} // namespace orvane
