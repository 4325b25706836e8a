#pragma once

#include <QByteArrayView>
#include <QString>

namespace orvane {

// The one form in which a file's name or path is shown, drawn or read out: what its bytes say and
// nothing else. A character that would break the line, reorder or hide the text around it (a control
// character, a direction override, embedding, isolate or mark, a line or paragraph separator) is
// shown as its code point in brackets, "new<U+000A>line.txt", "evil<U+202E>gpj.exe", so a name cannot
// break a line or pose as another kind of file. (The control pictures, "␊", are in few fonts and in
// no bold one here: a name drawn in bold would show an empty box.) Bytes that are not valid UTF-8 are
// decoded as the file system's names always are. Never turned back into a path.
class DisplayName final {
public:
    static QString of(QByteArrayView bytes);
    // The same for text already decoded (a name joined with other text, an error message).
    static QString ofText(const QString& text);
};

} // namespace orvane
