#!/usr/bin/python3
"""Reads a running application's accessible tree over AT-SPI, as a screen reader does.

Usage: atspi-client.py APP-NAME tree        prints every object, one JSON object a line
       atspi-client.py APP-NAME focused     prints the object that has the keyboard focus
       atspi-client.py APP-NAME press NAME  presses the push button NAME as a screen reader would;
                                            exits with 3 when there is none
Prints nothing (and exits with 2) while no application of that name is on the registry.
"""
import json
import sys

import pyatspi

MAX_DEPTH = 40
MAX_CHILDREN = 500


def find_application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == name:
            return application
    return None


def describe(accessible, path):
    states = accessible.getState()
    return {
        "path": path,
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "description": accessible.description or "",
        "focused": states.contains(pyatspi.STATE_FOCUSED),
        "showing": states.contains(pyatspi.STATE_SHOWING),
        "children": accessible.childCount,
    }


def walk(accessible, path, depth):
    yield accessible, path
    if depth >= MAX_DEPTH:
        return
    for index in range(min(accessible.childCount, MAX_CHILDREN)):
        child = accessible.getChildAtIndex(index)
        if child is not None:
            yield from walk(child, path + [index], depth + 1)


def main():
    if not ((len(sys.argv) == 3 and sys.argv[2] in ("tree", "focused")) or
            (len(sys.argv) == 4 and sys.argv[2] == "press")):
        print(__doc__, file=sys.stderr)
        return 1
    application = find_application(sys.argv[1])
    if application is None:
        return 2
    if sys.argv[2] == "press":
        for accessible, _ in walk(application, [], 0):
            if accessible.getRoleName() == "push button" and accessible.name == sys.argv[3]:
                accessible.queryAction().doAction(0)
                return 0
        return 3
    for accessible, path in walk(application, [], 0):
        entry = describe(accessible, path)
        if sys.argv[2] == "tree" or (entry["focused"] and entry["children"] == 0):
            print(json.dumps(entry), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
