// New database files of a site appear under their name only once complete: an interrupted build
// leaves no half-built folder where the next start looks, and nothing replaces a folder already
// there.
#include "TestSite.h"
#include "core/NewFolderFile.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/DbError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// Every file of the folder, hidden ones included.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void setAge(const QString& path, int seconds) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(
        file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

} // namespace

class TestNewFolderFile : public QObject {
    Q_OBJECT

private slots:
    // A build that stops mid-way (the engine has made the file and some tables) leaves nothing.
    void interruptedBuildLeavesNothing() {
        TestSite site;
        const QString data = site.site().dataDir();
        QDir().mkpath(data);
        const QString target = QDir(data).filePath("EXEMPLE.TRV");
        QString builtAt;
        QVERIFY_THROWS_EXCEPTION(da::DbError, NewFolderFile::build(target, [&](const QString& path) {
                                     builtAt = path;
                                     da::DatabaseCreator::create(path, {"create table VEHICULE (N integer)"});
                                     throw da::DbError("arrêt en cours de construction");
                                 }));
        QVERIFY(QFileInfo(builtAt).fileName().startsWith('.'));
        QCOMPARE(QFileInfo(builtAt).absolutePath(), QFileInfo(target).absolutePath());
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(filesIn(data), QStringList());

        // The next start builds the folder whole.
        site.site().createSampleFolder("EXEMPLE.TRV");
        QVERIFY(site.connect("EXEMPLE.TRV")->scalar("select count(*) from REPARATION").toInt() > 0);
        QCOMPARE(filesIn(data), QStringList{"EXEMPLE.TRV"});
    }

    // Neither a build nor a copy ever replaces a folder of the same name.
    void existingFolderIsNeverReplaced_data() {
        QTest::addColumn<bool>("byCopy");
        QTest::newRow("built by the engine") << false;
        QTest::newRow("copied from the template") << true;
    }
    void existingFolderIsNeverReplaced() {
        QFETCH(bool, byCopy);
        TestSite site;
        const QString existing = site.addWorkingFolder("ATELIER.TRV");
        site.addTemplateDatabase();
        const QByteArray before = digest(existing);
        if (byCopy) {
            QString error;
            QVERIFY(!NewFolderFile::copy(site.site().templateDatabase(), existing, &error));
            QVERIFY(!error.isEmpty());
        } else {
            QVERIFY_THROWS_EXCEPTION(da::DbError, site.site().createSampleFolder("ATELIER.TRV"));
        }
        QCOMPARE(digest(existing), before);
        QCOMPARE(filesIn(site.site().dataDir()), (QStringList{"ATELIER.TRV", "REPARATION.FDB"}));
    }

    // A copy made the new way is the whole source, under its new name only.
    void copyIsWhole() {
        TestSite site;
        const QString source = site.addWorkingFolder("ATELIER.TRV");
        const QString target = QDir(site.site().dataDir()).filePath("COPIE.TRV");
        QString error;
        QVERIFY2(NewFolderFile::copy(source, target, &error), qPrintable(error));
        QCOMPARE(digest(target), digest(source));
        QCOMPARE(filesIn(site.site().dataDir()), (QStringList{"ATELIER.TRV", "COPIE.TRV"}));
    }

    // What interrupted builds left is removed at the next start once surely abandoned; a build
    // that may still be under way elsewhere is left alone, and so is every other file.
    void leftoversAtStart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("removed");
        QTest::newRow("abandoned folder") << ".EXEMPLE-a1B2c3.TRV" << 7200 << true;
        QTest::newRow("abandoned template") << ".REPARATION-Zz09Aa.FDB" << 7200 << true;
        QTest::newRow("build under way") << ".EXEMPLE-a1B2c3.TRV" << 10 << false;
        QTest::newRow("a folder with a dash") << "ATELIER-NORD12.TRV" << 7200 << false;
        QTest::newRow("a hidden file of the user") << ".NOTES-abcdef.txt" << 7200 << false;
    }
    void leftoversAtStart() {
        QFETCH(QString, name);
        QFETCH(int, ageSeconds);
        QFETCH(bool, removed);
        TestSite site;
        const QString data = site.site().dataDir();
        QDir().mkpath(data);
        const QString file = QDir(data).filePath(name);
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("partial");
        }
        setAge(file, ageSeconds);
        site.addTemplateDatabase();
        site.site().prepare();
        QCOMPARE(QFileInfo::exists(file), !removed);
    }
};

QTEST_MAIN(TestNewFolderFile)
#include "tst_new_folder_file.moc"
