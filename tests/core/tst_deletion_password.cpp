// The deletion password prompt shared by every deletion of the program.
#include "ScriptedDialogs.h"
#include "core/DeletionPassword.h"

#include <QtTest>

class TestDeletionPassword : public QObject {
    Q_OBJECT

private slots:
    // Only the exact password is granted. A null typed value scripts a cancelled input, and the
    // password followed by one more character is refused like any other text.
    void deletionPasswordIsAskedMasked_data() {
        QTest::addColumn<QVariant>("typed"); // null: cancelled
        QTest::addColumn<bool>("granted");
        QTest::newRow("right") << QVariant(deletionPassword) << true;
        QTest::newRow("wrong") << QVariant("1") << false;
        QTest::newRow("empty") << QVariant("") << false;
        QTest::newRow("right and more") << QVariant(deletionPassword + "0") << false;
        QTest::newRow("cancelled") << QVariant() << false;
    }
    void deletionPasswordIsAskedMasked() {
        QFETCH(QVariant, typed);
        QFETCH(bool, granted);
        // The answer is queued on the scripted dialogs before the prompt is opened.
        auto* dialogs = ScriptedDialogs::install();
        if (typed.isNull())
            dialogs->cancelInput();
        else
            dialogs->answerInput(typed.toString());
        QCOMPARE(askDeletionPassword(nullptr, "SUPPRIMER UNE FAMILLE"), granted);
        // Exactly one prompt is shown, titled with the caller's text, asking "Mot de Passe", with
        // its input masked.
        QCOMPARE(dialogs->shown().size(), 1);
        QCOMPARE(dialogs->shown().first().title, QString("SUPPRIMER UNE FAMILLE"));
        QCOMPARE(dialogs->shown().first().text, QString("Mot de Passe"));
        QVERIFY(dialogs->shown().first().options.masked);
        // The password is one character long, so the "right and more" row types two.
        QCOMPARE(deletionPassword.size(), 1);
    }
};

QTEST_MAIN(TestDeletionPassword)
#include "tst_deletion_password.moc"
