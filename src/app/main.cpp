#include "app/CommandLine.h"
#include "app/FileDialogFolderChooser.h"
#include "app/OrvaneApp.h"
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
    return QApplication::exec();
}
