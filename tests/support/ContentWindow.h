#pragma once

#include "FakeFolderChooser.h"
#include "FakeSystemServices.h"
#include "app/ContentView.h"
#include "state/AppState.h"

#include <QString>

namespace orvane::test {

// The window's content as the view tests drive it: the state and the view over the fakes, shown at
// the window's first size. Header-only: only tests that link the views include it.
struct ContentWindow {
    FakeSystemServices services;
    FakeFolderChooser chooser;
    AppState state{services.trash};
    ContentView view{state, services.services(), chooser};

    ContentWindow() {
        view.resize(900, 650);
        view.show();
    }

    // The shown screen's `Widget` of this object name, or null.
    template <typename Widget> Widget* shown(const char* name) const {
        return view.screenWidget()->findChild<Widget*>(QString::fromLatin1(name));
    }
};

} // namespace orvane::test
