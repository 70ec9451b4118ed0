#pragma once

// Shared pieces of the shell tests: a temporary site that is the current directory, the main
// window built without splash and timer, a watched end of the program, and a driver for
// modal windows.
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "kit/TextBox.h"
#include "core/Base_agence.h"
#include "shell/NC.h"
#include "shell/ProgramEnd.h"
#include "shell/password.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

class ShellFixture {
public:
    std::unique_ptr<TestSite> site;
    std::unique_ptr<TMenu_principale> main;
    ScriptedDialogs* dialogs = nullptr;
    int programEnds = 0;

    void setUpSite() {
        site = std::make_unique<TestSite>();
        QDir::setCurrent(site->path());
        dialogs = ScriptedDialogs::install();
        programEnds = 0;
        shell::setProgramEndHook([this] { ++programEnds; });
    }
    void tearDownSite() {
        main.reset();
        shell::setProgramEndHook({});
        QDir::setCurrent(QDir::tempPath());
        site.reset();
    }

    TMenu_principale&
    startMainWindow(const QString& role = QStringLiteral("SERVEUR"),
                    const QString& organisation = QStringLiteral("Direction des Travaux Publics")) {
        MainWindowOptions options;
        options.role = role;
        options.organisation = organisation;
        options.showSplash = false;
        options.armLoginTimer = false;
        main = std::make_unique<TMenu_principale>(options);
        return *main;
    }
    // The main window with ATELIER.TRV open, as a server after choosing it.
    TMenu_principale& startWithFolder(const QString& role = QStringLiteral("SERVEUR")) {
        site->addWorkingFolder(QStringLiteral("ATELIER.TRV"));
        startMainWindow(role);
        main->dataModule()->openWorkingFolder(QStringLiteral("ATELIER.TRV"));
        main->setPanelText(TMenu_principale::FolderPanel, QStringLiteral("ATELIER.TRV"));
        return *main;
    }

    template <typename T> static T* child(QObject* parent, const QString& name) {
        auto* found = parent->findChild<T*>(name);
        if (!found)
            qFatal("no child %s", qPrintable(name));
        return found;
    }

    // Picks the user in the login's list and types the password.
    static void fillLogin(TPassw* login, const QString& user, const QString& password) {
        auto* users = child<QComboBox>(login, QStringLiteral("cxTextEdit1"));
        const int index = users->findText(user, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            users->setCurrentIndex(index);
        else
            users->setEditText(user);
        auto* box = child<QLineEdit>(login, QStringLiteral("cxTextEdit2"));
        box->clear();
        QTest::keyClicks(box, password);
    }
    static void pressEnter(TPassw* login) {
        QTest::mouseClick(child<QPushButton>(login, QStringLiteral("cButton1")), Qt::LeftButton);
    }
};

// Acts on the first modal window of type T that is up and satisfies the condition; the
// action runs inside that window's event loop. Failures are recorded by the caller.
template <typename T>
void whenModal(
    std::function<void(T*)> action, std::function<bool(T*)> ready = [](T*) { return true; }) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action, ready] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible() || !ready(window))
            return;
        timer->stop();
        timer->deleteLater();
        action(window);
    });
    timer->start();
}
