#include "app/FileDialogFolderChooser.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace orvane;

namespace {

// Every file and folder below `path`.
QStringList everythingBelow(const QString& path) {
    QStringList found;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Once the chooser's dialog is up, does `answer` to it.
void whenTheDialogIsUp(std::function<void(QFileDialog&)> answer) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            answer(*dialog);
        }
    });
    poll->start(20);
}

} // namespace

// The home folder is an empty one of the test's own, set before Qt starts (see main).
class tst_FileDialogFolderChooser : public QObject {
    Q_OBJECT

public:
    explicit tst_FileDialogFolderChooser(QString home) : m_home(std::move(home)) {}

private Q_SLOTS:
    // Cancelled or answered, the chooser leaves nothing in the home folder: Qt's dialog would keep its
    // history and last folder in ~/.config/QtProject.conf.
    void leavesNothingInTheHomeFolder() {
        QVERIFY(everythingBelow(m_home).isEmpty());
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        {
            FileDialogFolderChooser chooser;
            whenTheDialogIsUp([](QFileDialog& dialog) { dialog.reject(); });
            QCOMPARE(chooser.chooseFolder(nullptr), std::nullopt);

            whenTheDialogIsUp([&](QFileDialog& dialog) {
                dialog.setDirectory(elsewhere.path());
                static_cast<QDialog&>(dialog).accept(); // as "Choose" does
            });
            QCOMPARE(chooser.chooseFolder(nullptr).value_or("nothing"), QFile::encodeName(elsewhere.path()));
            QVERIFY2(everythingBelow(m_home).isEmpty(), qPrintable(everythingBelow(m_home).join(u' ')));
        }
        QVERIFY2(everythingBelow(m_home).isEmpty(), qPrintable(everythingBelow(m_home).join(u' ')));
    }

private:
    QString m_home;
};

int main(int argc, char* argv[]) {
    // Before anything asks where the user's settings are.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(variable);
    QApplication application(argc, argv);
    tst_FileDialogFolderChooser test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FileDialogFolderChooser.moc"
