#pragma once
// The launcher's start-up program: finds the working folder (the folder of
// tav3.ini), gives the global state its first values, refuses a second
// launcher on the same folder, prepares the main window, runs the splash and
// the login, registers the workstation, settles the booking year, builds the
// to-do list and opens the main menu; then the event loop runs until the user
// leaves.

#include "foundation/folder_guard.h"

#include <QString>
#include <QTranslator>
#include <QVariantList>
#include <memory>

namespace tav {

class MainWindow;
class a_form;

class run_start {
public:
    run_start();
    ~run_start();
    run_start(const run_start &) = delete;
    run_start &operator=(const run_start &) = delete;

    // Every step up to the opening of the main menu. False when the program
    // must end (exitCode() says how).
    bool start();
    // The event loop, until it is ended; returns the exit code.
    int exec();
    int exitCode() const { return exitCode_; }
    // Made by start(); lives as long as this object.
    MainWindow *mainWindow() const { return window_.get(); }

    // The name of the guard's lock file in the working folder.
    static QString lockFileName();

private:
    bool settleWorkingFolder();
    bool takeGuard();
    void readStartupFile();
    void loadColours();
    void prepareMainWindow();
    bool login();
    void registerWorkstation();
    void settleBookingYear();
    void buildToDoList();
    void openMainMenu();
    bool end(int code);

    // Creates a form by class name; nullptr, after telling the user when no
    // such class exists, when it could not be made.
    a_form *createNamed(const QString &className, const QVariantList &arguments);
    // The same, shown modal or beside the others; false when it could not be.
    bool openForm(const QString &className, const QVariantList &arguments, bool modal);

    std::unique_ptr<QTranslator> qtTexts_;
    std::unique_ptr<MainWindow> window_;
    FolderGuard guard_;
    int exitCode_ = 0;
};

}  // namespace tav
