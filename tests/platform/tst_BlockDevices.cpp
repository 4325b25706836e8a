/*
 * Checks how block devices are named and classified, using fake /dev and /sys trees built in a
 * scratch folder, so neither real disks nor root are needed. Each test lays out its files and
 * links first, then passes the fake root to the function under test in place of the system folder.
 * The results depend on where the links lead, so the relative targets must match the depth of the
 * folder that holds the link.
 */
#include "ScratchDir.h"
#include "system/linux/BlockDevices.h"

#include <QTest>

#include <unistd.h>

namespace BlockDevices = orvane::BlockDevices;
using orvane::test::ScratchDir;

namespace {

// The target is stored as written and need not exist. A relative one is resolved from the folder
// that holds the link, not from the scratch root.
bool makeLink(const ScratchDir& scratch, const QByteArray& relative, const QByteArray& target) {
    return symlink(target.constData(), scratch.filePath(relative).constData()) == 0;
}

// makeFile comes first because opening a file for writing creates no missing folders. The open
// then truncates, so the file holds exactly `content`.
bool writeFile(const ScratchDir& scratch, const QByteArray& relative, const QByteArray& content) {
    if (!scratch.makeFile(relative))
        return false;
    QFile file(QFile::decodeName(scratch.filePath(relative)));
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class tst_BlockDevices final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsLabelsByDevice() {
        ScratchDir scratch;
        QVERIFY(scratch.makeFile("dev/sdz1") && scratch.makeFile("dev/sdz2") && scratch.makeFile("dev/sdz3"));
        QVERIFY(scratch.makeDir("dev/disk/by-label"));
        QVERIFY(makeLink(scratch, "dev/disk/by-label/My\\x20Disk", "../../sdz1"));
        // The doubled backslashes put the literal text \x2f and \xff into the link's name, while
        // \xc3\xa9 are two raw bytes. Decoding must turn the escapes into a slash and the byte
        // 0xFF and leave the raw bytes alone.
        QVERIFY(makeLink(scratch, "dev/disk/by-label/caf\xc3\xa9\\x2f\\xff", "../../sdz2"));
        // An escape with one hex digit is incomplete, so the name has to come through unchanged.
        QVERIFY(makeLink(scratch, "dev/disk/by-label/half\\x2", "../../sdz3"));
        // No sdz9 was made, so this link dangles and must add no entry to the result.
        QVERIFY(makeLink(scratch, "dev/disk/by-label/gone", "../../sdz9"));

        const QHash<QByteArray, QByteArray> labels =
            BlockDevices::labelsByDevice(scratch.filePath("dev/disk/by-label"));

        // The keys are canonical device paths. The expected ones are built from the canonical
        // folder too, since the scratch path may itself lead through a link.
        const QByteArray dev = BlockDevices::canonicalPath(scratch.filePath("dev"));
        QVERIFY(!dev.isEmpty());
        const QHash<QByteArray, QByteArray> expected{
            {dev + "/sdz1", "My Disk"}, {dev + "/sdz2", "caf\xc3\xa9/\xff"}, {dev + "/sdz3", "half\\x2"}};
        QCOMPARE(labels, expected);
    }

    void missingLabelFolderGivesNoLabels() {
        ScratchDir scratch;
        QVERIFY(BlockDevices::labelsByDevice(scratch.filePath("no-such-folder")).isEmpty());
    }

    void canonicalPathNeedsAnAbsolutePath() {
        ScratchDir scratch;
        QVERIFY(scratch.makeFile("tmpfs"));
        // The relative name exists in the current folder during the call, so the empty answer
        // comes from its being relative and not from a missing file. The old folder is restored
        // before the comparison, because a failed check leaves the function at once.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QFile::decodeName(scratch.path())));
        const QByteArray relative = BlockDevices::canonicalPath("tmpfs");
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(relative, QByteArray());
        QCOMPARE(BlockDevices::canonicalPath(scratch.filePath("tmpfs")).endsWith("/tmpfs"), true);
        QCOMPARE(BlockDevices::canonicalPath(scratch.filePath("missing")), QByteArray());
    }

    void readsTheRemovableFlag_data() {
        QTest::addColumn<quint32>("major");
        QTest::addColumn<quint32>("minor");
        QTest::addColumn<int>("expected"); // -1: absent

        QTest::newRow("whole removable disk") << 8u << 0u << 1;
        QTest::newRow("partition of a removable disk") << 8u << 1u << 1;
        // The partition's own folder has no removable file, so the answer must come from the
        // disk's folder above it: 259:1 leads to nvme0n1p1, whose parent nvme0n1 says 0.
        QTest::newRow("partition of a fixed disk") << 259u << 1u << 0;
        // The link 253:0 resolves, but dm-0 has no removable file there, which must give no value
        // instead of false.
        QTest::newRow("device without the flag") << 253u << 0u << -1;
        // There is no link 0:42 at all, and this too must give no value.
        QTest::newRow("unknown device") << 0u << 42u << -1;
    }
    void readsTheRemovableFlag() {
        QFETCH(quint32, major);
        QFETCH(quint32, minor);
        QFETCH(int, expected);

        ScratchDir sys;
        QVERIFY(writeFile(sys, "devices/usb/block/sdz/removable", "1\n"));
        QVERIFY(writeFile(sys, "devices/usb/block/sdz/sdz1/partition", "1\n"));
        QVERIFY(writeFile(sys, "devices/pci/block/nvme0n1/removable", "0\n"));
        QVERIFY(writeFile(sys, "devices/pci/block/nvme0n1/nvme0n1p1/partition", "1\n"));
        QVERIFY(sys.makeDir("devices/virtual/block/dm-0"));
        QVERIFY(sys.makeDir("dev/block"));
        QVERIFY(makeLink(sys, "dev/block/8:0", "../../devices/usb/block/sdz"));
        QVERIFY(makeLink(sys, "dev/block/8:1", "../../devices/usb/block/sdz/sdz1"));
        QVERIFY(makeLink(sys, "dev/block/259:1", "../../devices/pci/block/nvme0n1/nvme0n1p1"));
        QVERIFY(makeLink(sys, "dev/block/253:0", "../../devices/virtual/block/dm-0"));

        const std::optional<bool> removable = BlockDevices::isRemovable(major, minor, sys.path());
        // Folds the three possible answers into one number so that a single column can hold them:
        // 1, 0, or -1 for no value.
        QCOMPARE(removable.has_value() ? int(*removable) : -1, expected);
    }
};

QTEST_GUILESS_MAIN(tst_BlockDevices)
#include "tst_BlockDevices.moc"
