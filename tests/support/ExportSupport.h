#pragma once

#include "exchange/ExportReader.h"
#include "model/FileNode.h"
#include "model/FileTree.h"
#include "scan/FileScanner.h"
#include "scan/ScanContinuation.h"
#include "scan/ScanCoordinator.h"
#include "scan/ScanEvent.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QLocale>

#include <algorithm>
#include <optional>
#include <vector>

namespace orvane::test {

// What a walk or a reader of an export sent, with the completed tree built as the coordinator
// builds it.
class TreeOutcome final : public ScanContinuation {
public:
    explicit TreeOutcome(qint64 cancelAfter = -1) : m_cancelAfter(cancelAfter) {}

    bool isCancelled() const override { return m_cancelAfter >= 0 && ++m_checks > m_cancelAfter; }
    void send(ScanEvent&& event) override {
        if (finishes > 0)
            ++sentAfterFinish;
        ++eventCount;
        if (auto* completed = std::get_if<ScanEvent::Completed>(&event.value)) {
            itemCount = completed->itemCount;
            rootPath = completed->rootPath;
            tree = ScanCoordinator::buildTree(std::move(completed->root), std::move(completed->notes));
            last = "completed";
        } else if (const auto* error = std::get_if<ScanEvent::Error>(&event.value)) {
            errors << error->path + ": " + error->message.toUtf8();
            last = "error";
        } else if (const auto* step = std::get_if<ScanEvent::Progress>(&event.value)) {
            progress << QByteArray::number(step->scannedCount) + ' ' + step->currentPath;
            last = "progress";
        } else {
            last = "cancelled";
        }
    }
    void finish() override { ++finishes; }

    FileNodePtr tree;
    QByteArray rootPath;
    qint64 itemCount = 0;
    QByteArrayList errors;
    QByteArrayList progress;
    QByteArray last; // the kind of the last event
    int eventCount = 0;
    int finishes = 0;
    int sentAfterFinish = 0;

private:
    qint64 m_cancelAfter;
    mutable qint64 m_checks = 0;
};

inline void scanFolder(const QByteArray& path, TreeOutcome& outcome) {
    FileScanner().scan(path, QLocale::system(), outcome);
}

inline void readExport(const QByteArray& path, TreeOutcome& outcome) {
    ExportReader().read(path, QLocale::system(), outcome);
}

// How describeTree lists a folder's children: by name, or as the tree orders them.
enum class ChildOrder { ByName, AsInTree };

// A tree as text, one line per node with what a scan decides about it: its size, kind and flags, why
// a file counts less than its length, the files a consolidated node stands for. Children in name
// order unless asked otherwise (equal sizes may come in another order from another walk); times are
// left out, since an export keeps whole seconds.
inline void describeTree(const FileNode& node, int depth, QByteArray& out, ChildOrder order) {
    out += QByteArray(depth * 2, ' ') + node.name() + (node.isDirectory() ? "/" : "") +
           " size=" + QByteArray::number(node.size());
    if (node.isRestricted())
        out += " restricted";
    if (node.isConsolidated())
        out += " stands-for=" + QByteArray::number(node.filesStoodFor());
    if (const std::optional<FileTree::SizeReason> reason = node.tree().sizeReason(node)) {
        if (reason->length)
            out += " length=" + QByteArray::number(*reason->length);
        else
            out += " counted-at=" + reason->countedAt;
    }
    out += '\n';
    std::vector<const FileNode*> children(node.children().begin(), node.children().end());
    if (order == ChildOrder::ByName)
        std::sort(children.begin(), children.end(),
                  [](const FileNode* a, const FileNode* b) { return a->nameView() < b->nameView(); });
    for (const FileNode* child : children)
        describeTree(*child, depth + 1, out, order);
}

inline QByteArray describeTree(const FileNodePtr& root, ChildOrder order = ChildOrder::ByName) {
    if (!root)
        return "no tree";
    QByteArray out = "root " + root->tree().rootPath() + '\n';
    describeTree(*root, 0, out, order);
    return out;
}

} // namespace orvane::test
