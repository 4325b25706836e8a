#pragma once

#include "style/Icons.h"
#include "style/Theme.h"

#include <QApplication>

namespace orvane::bench {

// The application of a benchmark that draws: offscreen unless QT_QPA_PLATFORM chooses otherwise, in
// Orvane's own look.
class BenchApplication : public QApplication {
public:
    BenchApplication(int& argc, char** argv) : QApplication(offscreenUnlessChosen(argc), argv) {
        Theme::applyDarkAppearance(*this);
        Icons::installTheme();
    }

private:
    // Runs before QApplication picks its platform.
    static int& offscreenUnlessChosen(int& argc) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
};

} // namespace orvane::bench
