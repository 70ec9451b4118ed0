#pragma once

// Shared pieces of the repair order tests: a fresh sample working folder, the program's data
// module on it, a scripted dialog service and a connection of the test's own to check rows.
#include "KeyInput.h"
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "core/Base_agence.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/StoredProc.h"
#include "kit/Grid.h"
#include "orders/PartSearch.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

struct OrderFixture {
    TestSite site;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<da::Connection> check;
    ScriptedDialogs* dialogs = nullptr;

    OrderFixture() {
        site.addWorkingFolder(QStringLiteral("ATELIER.TRV"));
        check = site.connect();
        dialogs = ScriptedDialogs::install();
        dm = std::make_unique<TDataModule1>();
        dm->openDatabase(site.site().workingFolderPath(QStringLiteral("ATELIER.TRV")));
    }
    da::Connection& connection() const { return dm->connection(); }

    // An order of the test's own, to add lines to.
    int addOrder() const {
        return da::StoredProc(*check, QStringLiteral("REPARATION_INS"))
            .set(QStringLiteral("NUM_REPARATION"), QStringLiteral("T-1"))
            .set(QStringLiteral("INT_EXT"), QStringLiteral("interne"))
            .execute()
            .value(QStringLiteral("NOUVELLE_CLE"))
            .toInt();
    }
    int count(const QString& sql, const QVariantHash& params = {}) const {
        return check->scalar(sql, params).toInt();
    }
};

// Waits until the search has shown the rows of its latest request.
inline bool waitForRows(orders::PartSearch* search, int timeout = 10000) {
    return QTest::qWaitFor([search] { return !search->isPending(); }, timeout);
}

template <typename T> T* child(QObject* parent, const QString& name) {
    auto* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no child %s", qPrintable(name));
    return found;
}

// Acts on the first modal window of type T that is up; the action runs inside that window's
// event loop. Failures are recorded by the caller after the modal has returned.
template <typename T> void whenModal(std::function<void(T*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(window);
    });
    timer->start();
}
