#include "ColorAssigner.h"

#include "model/FileNode.h"
#include "model/SizeSum.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvane::ColorAssigner {

namespace {

constexpr double UsableShare = 0.8; // of a folder's band, for its subfolders; the rest becomes gaps
constexpr double MinimumBand = 5.0; // degrees
constexpr double FanShare = 0.6;    // of the band, over which the files of a folder without subfolders spread
constexpr double MaximumFan = 30.0; // degrees
constexpr double ClusterStep = 0.008;   // turns between the files of a folder with subfolders
constexpr double ClusterOffset = 0.004; // turns, times the number of files, below the folder's hue

double folderSaturation(int depth) {
    return std::min(0.5 + 0.07 * depth, 0.85);
}

double folderBrightness(int depth) {
    return std::max(0.9 - 0.04 * depth, 0.6);
}

void paint(FileNode& node, double hue, double saturation, double brightness) {
    node.setAssignedHue(hue);
    node.setAssignedSaturation(saturation);
    node.setAssignedBrightness(brightness);
    node.setHasAssignedColor(true);
}

// Saturation is drawn before brightness.
template <typename Random> void paintFile(FileNode& file, double hue, Random& random) {
    const double saturation = 0.35 + random(-0.05, 0.05);
    const double brightness = 0.58 + random(-0.04, 0.04);
    paint(file, hue, saturation, brightness);
}

// One folder still to colour with its band, or (isFileCluster) a folder whose files are still to
// colour once all its subfolders are done: the order in which a recursive walk would draw the shades.
struct Pending {
    FileNode* node;
    double hueStart;
    double hueRange;
    int depth;
    bool isFileCluster;
};

// The default source of file shades: SplitMix64, seeded from the system's random source for every
// assignment, so shades differ from scan to scan. Asking the system for every shade would cost two
// system calls per file; this costs a few multiplications, inline.
class ShadeRandom {
public:
    ShadeRandom() : m_state(QRandomGenerator::system()->generate64()) {}

    double operator()(double low, double high) {
        m_state += 0x9E3779B97F4A7C15ull;
        quint64 bits = m_state;
        bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
        bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
        bits ^= bits >> 31;
        return low + (high - low) * double(bits >> 11) * 0x1.0p-53;
    }

private:
    quint64 m_state;
};

template <typename Random>
void assignTree(FileNode& node, double hueStart, double hueRange, int depth, Random& random);

} // namespace

void assignHueRange(FileNode& node, double hueStart, double hueRange, int depth) {
    ShadeRandom random;
    assignTree(node, hueStart, hueRange, depth, random);
}

void assignHueRange(FileNode& node, double hueStart, double hueRange, int depth, const RandomSource& random) {
    assignTree(node, hueStart, hueRange, depth, random);
}

namespace {

template <typename Random>
void assignTree(FileNode& node, double hueStart, double hueRange, int depth, Random& random) {
    if (!node.isDirectory()) {
        paintFile(node, node.parent() ? node.parent()->assignedHue() : 0.0, random);
        return;
    }

    std::vector<Pending> pending{{&node, hueStart, hueRange, depth, false}};
    while (!pending.empty()) {
        const Pending task = pending.back();
        pending.pop_back();
        FileNode& folder = *task.node;
        const auto children = folder.children();
        const auto fileCount = std::count_if(children.begin(), children.end(),
                                             [](const FileNode* child) { return !child->isDirectory(); });

        if (task.isFileCluster) {
            // Tight steps centred just below the folder's own hue; a hue that is not above 0 becomes 0.
            qsizetype index = 0;
            for (FileNode* child : children) {
                if (child->isDirectory())
                    continue;
                double hue = std::fmod(folder.assignedHue() + ClusterStep * double(index++) -
                                           ClusterOffset * double(fileCount),
                                       1.0);
                if (!(hue > 0))
                    hue = 0;
                paintFile(*child, hue, random);
            }
            continue;
        }

        const double middle = std::fmod(task.hueStart + task.hueRange * 0.5, 360.0);
        paint(folder, middle / 360.0, folderSaturation(task.depth), folderBrightness(task.depth));

        quint64 subfolderTotal = 0;
        qsizetype subfolderCount = 0;
        for (const FileNode* child : children) {
            if (child->isDirectory()) {
                subfolderTotal = SizeSum::add(subfolderTotal, child->size());
                ++subfolderCount;
            }
        }

        if (subfolderCount == 0) {
            // Only files: they fan out over up to 30 degrees around the folder's middle.
            const double spread = std::min(FanShare * task.hueRange, MaximumFan);
            const double step = fileCount >= 2 ? spread / double(fileCount - 1) : 0.0;
            qsizetype index = 0;
            for (FileNode* child : children)
                paintFile(*child, std::fmod(middle - spread / 2 + step * double(index++), 360.0) / 360.0,
                          random);
            continue;
        }
        pending.push_back({&folder, 0, 0, task.depth, true});
        // Subfolders that hold nothing have no share of the band to divide: they keep the colours they
        // had, while the folder's own files still cluster round its hue.
        if (subfolderTotal == 0)
            continue;

        const double usable = UsableShare * task.hueRange;
        const double gap = (task.hueRange - usable) / double(subfolderCount);
        double cursor = task.hueStart + gap / 2;
        const std::size_t firstSubfolder = pending.size();
        for (FileNode* child : children) {
            if (!child->isDirectory())
                continue;
            const double band =
                std::max(MinimumBand, usable * (double(child->size()) / double(subfolderTotal)));
            pending.push_back({child, cursor, band, task.depth + 1, false});
            cursor += gap + band;
        }
        // The first subfolder is taken first, and its whole subtree before the next one.
        std::reverse(pending.begin() + std::ptrdiff_t(firstSubfolder), pending.end());
    }
}

} // namespace

} // namespace orvane::ColorAssigner
