#pragma once

#include <QByteArrayView>
#include <QString>

namespace orvane {

// The one form in which a file's name or path is shown, drawn or read out: what its bytes say and
// nothing else. A control character is shown as its Unicode control picture (a newline as "␊"), and a
// character that would reorder or hide the text around it (a direction override, embedding, isolate
// or mark, a line or paragraph separator, a C1 control) as its code point in brackets ("<U+202E>"),
// so a name cannot break a line or pose as another kind of file. Bytes that are not valid UTF-8 are
// decoded as the file system's names always are. Never turned back into a path.
class DisplayName final {
public:
    static QString of(QByteArrayView bytes);
    // The same for text already decoded (a name joined with other text, an error message).
    static QString ofText(const QString& text);
};

} // namespace orvane
