#include "app/CommandLine.h"
#include "app/FileDialogFolderChooser.h"
#include "app/OrvaneApp.h"
#include "exchange/FolderExporter.h"
#include "scan/ScanCoordinator.h"
#include "style/Icons.h"
#include "style/Theme.h"
#include "system/linux/LinuxSystemServices.h"

#include <QApplication>

#include <cstdio>

using namespace orvane;

namespace {

void write(std::FILE* stream, const QByteArray& text) {
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
}

// `orvane --export FILE FOLDER`: a walk and a file, no display connection at all (it runs over SSH).
int exportFolder(const CommandLine::Request& request) {
    const CommandLine::Folder resolved = CommandLine::resolveFolder(*request.folder);
    if (!resolved.path) {
        write(stderr, resolved.error);
        return 1;
    }
    FolderExporter::Observer observer;
    observer.onError = [](const QByteArray& path, const QString& message) {
        write(stderr, "orvane: " + path + ": " + message.toLocal8Bit() + "\n");
    };
    const FolderExporter::Result result =
        FolderExporter::writeFile(*resolved.path, request.exportFile, observer);
    if (!result.isComplete) {
        write(stderr,
              "orvane: cannot export '" + *request.folder + "': " + result.error.toLocal8Bit() + "\n");
        return 1;
    }
    return 0;
}

// Until the export file given on the command line is read, its problems go to standard error too.
void reportOpenErrors(ScanCoordinator& coordinator) {
    auto* connections = new QObject(&coordinator);
    QObject::connect(&coordinator, &ScanCoordinator::errorsChanged, connections, [&coordinator] {
        if (!coordinator.errors().isEmpty()) {
            const ScanCoordinator::ScanError& error = coordinator.errors().last();
            write(stderr, "orvane: " + error.path + ": " + error.message.toLocal8Bit() + "\n");
        }
    });
    QObject::connect(&coordinator, &ScanCoordinator::isScanningChanged, connections,
                     [connections](bool isScanning) {
                         if (!isScanning)
                             connections->deleteLater();
                     });
}

} // namespace

int main(int argc, char* argv[]) {
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    const CommandLine::Request request = CommandLine::parse(arguments);
    switch (request.action) {
    case CommandLine::Action::ShowHelp:
        write(stdout, CommandLine::helpText());
        return 0;
    case CommandLine::Action::ShowVersion:
        write(stdout, CommandLine::versionText());
        return 0;
    case CommandLine::Action::UsageError:
        write(stderr, request.error);
        return 2;
    case CommandLine::Action::Export:
        return exportFolder(request);
    case CommandLine::Action::Run:
        break;
    }
    std::optional<QByteArray> folder;
    if (request.folder) {
        const CommandLine::Folder resolved = CommandLine::resolveFolder(*request.folder);
        if (!resolved.path)
            write(stderr, resolved.error);
        folder = resolved.path;
    }

    // Every argument is Orvane's own: Qt sees only the program name, so no folder is ever taken for
    // one of its options.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    // Lets desktops match the window to its installed launcher and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.orvane.Orvane"));
    Theme::applyDarkAppearance(application);
    Icons::installTheme();

    LinuxSystemServices platform;
    FileDialogFolderChooser chooser;
    OrvaneApp app(platform.services(), chooser);
    app.show();
    if (folder)
        app.appState().scan(*folder);
    if (request.scanFile) {
        reportOpenErrors(app.appState().coordinator());
        app.appState().openScanFile(*request.scanFile);
    }
    return QApplication::exec();
}
