#pragma once

#include <functional>

namespace orvane {

class FileNode;

// Gives every node of a tree its colour so that each branch owns a band of the colour wheel. It
// writes the nodes' colour fields, which the tree's notifier announces: run it on the thread that
// builds the tree before the tree is published, or on the thread of the tree's notifier (the main one).
namespace ColorAssigner {

// Returns a uniform random number in [low, high].
using RandomSource = std::function<double(double low, double high)>;

// Colours `node` for the band [hueStart, hueStart + hueRange) in degrees, and its subtree below it;
// `depth` is 0 for the scan root. A folder's subfolders share 80 % of its band in proportion to their
// sizes, folders grow more saturated and darker with depth, and files get muted, slightly random
// shades of their folder's hue, from the system's random source. Walks without recursion, so a chain
// of folders thousands deep is fine.
void assignHueRange(FileNode& node, double hueStart, double hueRange, int depth);
// The same with the file shades drawn from `random`.
void assignHueRange(FileNode& node, double hueStart, double hueRange, int depth, const RandomSource& random);

} // namespace ColorAssigner

} // namespace orvane
