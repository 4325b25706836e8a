#pragma once

#include <memory>

namespace orvane {

class FileNode;

// A handle on one node that keeps the node's whole tree alive (it shares the tree's ownership, so a
// handle costs no allocation). Two handles are equal exactly when they refer to the same node.
using FileNodePtr = std::shared_ptr<FileNode>;

} // namespace orvane
