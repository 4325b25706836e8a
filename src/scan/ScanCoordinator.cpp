// Placeholder until the walker lands: the interface compiles and links, no scan runs yet.
#include "ScanCoordinator.h"

namespace orvane {

namespace {
const std::optional<ScanCoordinator::ScanProgress> NoProgress;
const FileNodePtr NoResult;
const QList<ScanCoordinator::ScanError> NoErrors;
} // namespace

ScanCoordinator::ScanCoordinator(QObject* parent) : QObject(parent) {}
ScanCoordinator::~ScanCoordinator() = default;
void ScanCoordinator::scan(const QByteArray&) {}
void ScanCoordinator::cancel() {}
bool ScanCoordinator::isScanning() const {
    return false;
}
const std::optional<ScanCoordinator::ScanProgress>& ScanCoordinator::scanProgress() const {
    return NoProgress;
}
const FileNodePtr& ScanCoordinator::scanResult() const {
    return NoResult;
}
std::optional<double> ScanCoordinator::scanDuration() const {
    return std::nullopt;
}
const QList<ScanCoordinator::ScanError>& ScanCoordinator::errors() const {
    return NoErrors;
}
void ScanCoordinator::clearScanResult() {}

} // namespace orvane
