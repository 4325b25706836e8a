#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace orvane {

// Writes the text of an ncdu JSON export (format 1.2, as ncdu 1.16 and later write it) entry by entry
// as a walk meets them: a folder's info when the walk enters it, its files, then its end. Names are
// written as their bytes, with only what JSON requires escaped, as ncdu does. The text gathers until
// it is taken; several writers may write parts of one export (see skipEntry()).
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

    // The text before the root folder: the format, the program that writes and when it does, in
    // seconds since 1970.
    static QByteArray header(QByteArrayView program, QByteArrayView version, qint64 timestamp);
    // The text after it.
    static QByteArray footer() { return "]\n"; }

    void openFolder(const Info& info);
    void closeFolder();
    void addEntry(const Info& info);
    // An entry that another writer writes comes here: only what separates it is written.
    void skipEntry() { separate(); }

    qsizetype size() const { return m_text.size(); }
    QByteArray takeText() { return std::exchange(m_text, {}); }

    // `name` as a JSON string's content: the escapes JSON needs, every other byte as it is.
    static void appendEscaped(QByteArray& out, QByteArrayView name);

private:
    void appendInfo(const Info& info);
    void appendNumber(QByteArrayView key, quint64 value);
    void separate();

    QByteArray m_text;
    bool m_needsComma = false;
};

} // namespace orvane
