#include "WalkerRelay.h"

#include "ScanEvent.h"
#include "ScanReporter.h"
#include "WalkerThread.h"

#include <new>
#include <optional>
#include <system_error>
#include <variant>

namespace orvane {

bool WalkerRelay::isCancelled() const {
    return m_walker.cancelled.load(std::memory_order_relaxed);
}

void WalkerRelay::setCancelHandler(std::function<void()> wake) {
    const std::lock_guard lock(m_walker.cancelMutex);
    m_walker.onCancel = std::move(wake);
    if (m_walker.onCancel && isCancelled())
        m_walker.onCancel();
}

void WalkerRelay::send(ScanEvent&& event) {
    if (auto* completed = std::get_if<ScanEvent::Completed>(&event.value)) {
        m_tree = std::move(completed->root);
        m_notes = std::move(completed->notes);
    }
    append([&] { m_walker.events.push_back(std::move(event)); });
}

void WalkerRelay::run(const ScanCoordinator::Walk& walk, const QByteArray& path, const QLocale& locale,
                      const ScanCoordinator::Finisher& finisher) {
    guard(path, [&] { walk(path, locale, *this); });
    guard(path, [&] { build(finisher); });
    close();
}

void WalkerRelay::fail(const QByteArray& path, QString message) {
    send({ScanEvent::Error{path, std::move(message)}});
    close();
}

template <typename Step> void WalkerRelay::guard(const QByteArray& path, Step step) {
    std::optional<QString> failure;
    try {
        step();
    } catch (const std::bad_alloc&) {
        failure = ScanReporter::outOfMemoryText();
    } catch (const std::system_error& error) {
        failure = ScanReporter::threadFailureText(error);
    }
    if (!failure)
        return;
    // Unwinding gave back what the step held, and the tree of a failed scan goes too: room enough to
    // tell why it failed.
    m_tree = {};
    m_notes = {};
    send({ScanEvent::Error{path, std::move(*failure)}});
}

void WalkerRelay::build(const ScanCoordinator::Finisher& finisher) {
    if (!m_tree || isCancelled())
        return;
    FileNodePtr tree = ScanCoordinator::buildTree(std::move(m_tree), std::move(m_notes));
    if (finisher)
        finisher(*tree);
    if (!isCancelled())
        append([&] { m_walker.built = std::move(tree); });
}

void WalkerRelay::close() {
    append([&] { m_walker.finished = true; });
    m_walker.ended.notify_all();
}

template <typename Change> void WalkerRelay::append(Change change) {
    bool wasEmpty = false;
    {
        const std::lock_guard lock(m_walker.mutex);
        wasEmpty = m_walker.events.empty() && !m_walker.built;
        change();
    }
    // While the stream is not empty, a drain is queued or running and will see this too. The wake
    // carries nothing: events cross only through the locked queue, a hand-over that thread checkers
    // can follow, unlike Qt's own event queue.
    if (wasEmpty)
        m_walker.wakeCoordinator();
}

} // namespace orvane
