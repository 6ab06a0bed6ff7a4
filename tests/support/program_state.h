#pragma once
// The program-wide state that a test may change and must leave as it found it:
// the public variables, the program-wide settings and data scope, the UI host,
// the current printer, the current folder, the environment variables, the modal-window watchers
// (qt_app.h) and a quit of the application's event loop. Every test
// program installs a ProgramStateGuard (tests/support/*_guard.cpp, added by
// tav_test_folder):
// it takes a snapshot before each test and each test suite and puts it back
// after, so that the tests of a program pass together, in any order.
//
// A layer above adds its own part (a class with a snapshot constructor and
// restore()) as another template argument.

#include "../platform/qt_app.h"
#include "platform/report/report_printer.h"
#include "platform/rows/data_scope.h"
#include "platform/state/environment.h"
#include "platform/state/public_variables.h"
#include "platform/ui/ui_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcessEnvironment>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace tav::test {

class PlatformState {
public:
    PlatformState()
        : publics_(publicVariables()),
          settings_(*Environment::global()),
          currentArea_(DataScope::global()->currentArea()),
          host_(currentUiHost()),
          printer_(chosenPrinter()),
          folder_(QDir::currentPath()),
          environment_(QProcessEnvironment::systemEnvironment())
    {
        const DataScope &scope = *DataScope::global();
        for (const QString &alias : scope.aliases())
            areas_.emplace_back(alias, scope.set(alias));
    }

    void restore() const
    {
        stopModalWatchers();
        clearQuit();
        setUiHost(host_);
        setCurrentPrinter(printer_);
        publicVariables() = publics_;
        *Environment::global() = settings_;
        DataScope &scope = *DataScope::global();
        if (!sameAreas(scope)) {
            scope.closeAll();
            for (const auto &[alias, set] : areas_)
                scope.open(set, alias, false);
        }
        scope.select(currentArea_);
        QDir::setCurrent(folder_);
        restoreEnvironment();
    }

private:
    static UiHost *currentUiHost()
    {
        UiHost *current = setUiHost(nullptr);
        setUiHost(current);
        return current;
    }

    // A watcher whose window never came would act on the next test's windows.
    static void stopModalWatchers()
    {
        if (!QCoreApplication::instance())
            return;
        const auto watchers = QCoreApplication::instance()->findChildren<QTimer *>(QLatin1String(kModalWatcherName),
                                                                                    Qt::FindDirectChildrenOnly);
        for (QTimer *watcher : watchers)
            delete watcher;
    }

    // A quit of the application (the exit button, Kilép) outside its exec()
    // makes every later event loop return at once; the application's own
    // exec() clears that when it ends.
    static void clearQuit()
    {
        if (!QCoreApplication::instance())
            return;
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe] { probe.exit(0); });
        if (probe.exec() != -1)
            return;
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    // Variables a test set (ODBCINI names the data sources of the next connection).
    void restoreEnvironment() const
    {
        const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
        for (const QString &name : now.keys())
            if (!environment_.contains(name))
                qunsetenv(name.toLocal8Bit().constData());
        for (const QString &name : environment_.keys())
            if (now.value(name) != environment_.value(name) || !now.contains(name))
                qputenv(name.toLocal8Bit().constData(), environment_.value(name).toLocal8Bit());
    }

    bool sameAreas(const DataScope &scope) const
    {
        const QStringList aliases = scope.aliases();
        if (aliases.size() != qsizetype(areas_.size()))
            return false;
        for (std::size_t i = 0; i < areas_.size(); ++i)
            if (aliases[qsizetype(i)] != areas_[i].first || scope.set(areas_[i].first) != areas_[i].second)
                return false;
        return true;
    }

    PublicVariables publics_;
    Environment settings_;
    std::vector<std::pair<QString, std::shared_ptr<ResultSet>>> areas_;
    int currentArea_;
    UiHost *host_;
    QString printer_;
    QString folder_;
    QProcessEnvironment environment_;
};

// Takes the snapshot of every part before a test (and a suite) and restores
// them after it, in the order given (the upper layers first).
template <class... Parts>
class ProgramStateGuard : public ::testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const ::testing::TestSuite &) override { suite_ = std::make_unique<Snapshot>(); }
    void OnTestSuiteEnd(const ::testing::TestSuite &) override { restore(suite_); }
    void OnTestStart(const ::testing::TestInfo &) override { test_ = std::make_unique<Snapshot>(); }
    void OnTestEnd(const ::testing::TestInfo &) override { restore(test_); }

private:
    using Snapshot = std::tuple<Parts...>;

    static void restore(std::unique_ptr<Snapshot> &snapshot)
    {
        if (!snapshot)
            return;
        std::apply([](const auto &...parts) { (..., parts.restore()); }, *snapshot);
        snapshot.reset();
    }

    std::unique_ptr<Snapshot> suite_;
    std::unique_ptr<Snapshot> test_;
};

// Installs the guard in the test program; call from a static initialiser.
template <class... Parts>
bool installProgramStateGuard()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProgramStateGuard<Parts...>);
    return true;
}

}  // namespace tav::test
