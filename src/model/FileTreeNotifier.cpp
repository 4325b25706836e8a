#include "FileTreeNotifier.h"

#include "FileNode.h"

namespace orvane {

FileTreeNotifier::FileTreeNotifier() {
    // Queued connections and QSignalSpy need the argument type at run time.
    qRegisterMetaType<const FileNode*>();
}

} // namespace orvane
