#pragma once

#include "Fixtures.h"
#include "LoopMount.h"
#include "RawEntries.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace orvane::test {

// trash-cli, an independent client of the freedesktop.org trash specification, on the trash of the
// current HOME and of the mounted volumes. It shows paths as text, so only names in UTF-8 can be
// named through it; the home trash's records are also read here directly, byte for byte.
namespace TrashCli {

// The name of the .trashinfo record in the home trash below `dataHome` whose Path is `original`;
// empty when there is none.
inline QByteArray homeTrashRecord(const QByteArray& dataHome, const QByteArray& original) {
    const QByteArray infoFolder = dataHome + "/Trash/info/";
    for (const QByteArray& name : listing(infoFolder)) {
        const QByteArray info = Fixtures::readFile(infoFolder + name).value_or(QByteArray());
        for (const QByteArray& line : info.split('\n')) {
            if (line.startsWith("Path=") && QByteArray::fromPercentEncoding(line.mid(5)) == original)
                return name;
        }
    }
    return {};
}

// trash-list's lines end with the original path of each trashed item.
inline bool isListed(const QByteArray& original) {
    const ProcessResult list = runProcess(QStringLiteral("trash-list"), {});
    const QList<QByteArray> lines = list.output.split('\n');
    return list.finished && std::any_of(lines.cbegin(), lines.cend(), [&](const QByteArray& line) {
               return line.endsWith(' ' + original);
           });
}

// Restores the item trashed from exactly `original`. trash-restore offers every item trashed from
// below the path it is given, numbered, and reads the number to restore; without an answer it only
// lists them.
inline bool restore(const QByteArray& original) {
    const QString path = QFile::decodeName(original);
    const ProcessResult offer = runProcess(QStringLiteral("trash-restore"), {path});
    static const QRegularExpression item(QStringLiteral("^\\s*(\\d+) \\S+ \\S+ (.*)$"));
    for (const QByteArray& line : offer.output.split('\n')) {
        const QRegularExpressionMatch match = item.match(QString::fromUtf8(line));
        if (match.hasMatch() && match.captured(2) == path) {
            const ProcessResult restored = runProcess(QStringLiteral("trash-restore"), {path},
                                                      {.input = match.captured(1).toUtf8() + '\n'});
            return restored.succeeded();
        }
    }
    return false;
}

} // namespace TrashCli

} // namespace orvane::test
