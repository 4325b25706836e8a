#include "app/OrvaneApp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    orvane::OrvaneApp app;
    app.show();
    return QApplication::exec();
}
