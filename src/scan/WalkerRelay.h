#pragma once

#include "ScanContinuation.h"
#include "ScanCoordinator.h"
#include "model/FileNodePtr.h"
#include "model/HardLinkShards.h"

#include <QByteArray>
#include <QString>

class QLocale;

namespace orvane {

struct WalkerThread;

// The walker's end of its WalkerThread's stream. Sending only appends under a short lock, so the
// walker never waits for the main thread; the coordinator is woken when the stream turns non-empty.
// The walk's tree stays here to be built on the walker's thread.
class WalkerRelay final : public ScanContinuation {
public:
    explicit WalkerRelay(WalkerThread& walker) : m_walker(walker) {}

    bool isCancelled() const override;
    void setCancelHandler(std::function<void()> wake) override;
    // The walker's tree stays here; its event goes on without it.
    void send(ScanEvent&& event) override;
    // The stream ends once the tree is built (see run()).
    void finish() override {}

    // Walks `path` with `walk`, builds and finishes the tree it sent (unless the scan was given up
    // meanwhile: then the tree goes here, off the main thread), hands it over after the events and
    // finishes the stream. Running out of memory or of threads on the way fails the scan with an
    // error instead of ending the process.
    void run(const ScanCoordinator::Walk& walk, const QByteArray& path, const QLocale& locale,
             const ScanCoordinator::Finisher& finisher);
    // Sends an error about `path` with `message` and finishes the stream: a walk that never started.
    void fail(const QByteArray& path, QString message);

private:
    // Runs `step`; an error event about `path` tells of a lack of memory or threads it ran into.
    template <typename Step> void guard(const QByteArray& path, Step step);
    void build(const ScanCoordinator::Finisher& finisher);
    void close();
    template <typename Change> void append(Change change);

    WalkerThread& m_walker;
    FileNodePtr m_tree;
    HardLinkShards m_notes;
};

} // namespace orvane
