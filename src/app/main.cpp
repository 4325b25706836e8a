#include "app/Icons.h"
#include "app/OrvaneApp.h"
#include "app/Theme.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    orvane::Theme::applyDarkAppearance(application);
    orvane::Icons::installTheme();
    orvane::OrvaneApp app;
    app.show();
    return QApplication::exec();
}
