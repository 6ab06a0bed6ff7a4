// The road of a new user: the demo working folder, the start-up, the login
// as the demo administrator and the main menu, grabbed as a screenshot.

#include "demo/demo_folder.h"
#include "foundation/a_form.h"
#include "foundation/main_window.h"
#include "launcher/fomenu.h"
#include "launcher/launcher_forms.h"
#include "launcher/login.h"
#include "launcher/run_start.h"
#include "platform/files/ini_file.h"
#include "platform/state/public_variables.h"
#include "platform/qt_app.h"
#include "platform/ui/scripted_ui_host.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tav;

namespace {

TEST(MainMenuRun, TheDemoAdministratorLogsInAndReachesTheMainMenu)
{
    test::qtApp();
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("demo-run"));
    const IoStatus made = demo::makeDemoFolder(folder, QStringLiteral(TAV_DEMO_MODULE));
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    // The start without the splash.
    const QString startup = QDir(folder).filePath(QStringLiteral("tav3.ini"));
    IoResult<IniFile> ini = IniFile::load(startup);
    ASSERT_TRUE(ini.ok());
    IniFile options = ini.value();
    options.setValue(QStringLiteral("Defaults"), QStringLiteral("Splash"), QStringLiteral("NO"));
    ASSERT_TRUE(options.save(startup).ok());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    registerLauncherForms();
    ScriptedUiHost host;
    ScopedUiHost scoped(host);

    // The login opens modal; the user types the password and presses OK.
    bool typed = false;
    test::whenModalShown([&typed](QWidget *window) {
        auto *form = qobject_cast<login *>(window);
        if (!form)
            return;
        typed = form->felhasznalo->currentText() == QStringLiteral("Gazda Béla");
        form->jelszo->setText(QStringLiteral("gazda"));
        form->rendben->click();
    });
    {
        run_start program;
        ASSERT_TRUE(program.start());
        EXPECT_TRUE(typed);
        EXPECT_EQ(publicVariables().useridm, 1);
        ASSERT_GT(a_form::is_form(QStringLiteral("fomenu")), 0);
        auto *menu = qobject_cast<fomenu *>(a_form::openForms().at(a_form::is_form(QStringLiteral("fomenu")) - 1));
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->programButtons().size(), 1);
        EXPECT_EQ(menu->programButtons()[0].button->text(), QStringLiteral("Bemutató modul"));
        EXPECT_TRUE(menu->programButtons()[0].button->isEnabled());
        EXPECT_EQ(publicVariables().handle, -1);
        // The demo administrator has something to do: the to-do tree stands beside the menu.
        EXPECT_GT(a_form::is_form(QStringLiteral("treeview")), 0);

        test::processEventsUntil([] { return false; }, 200);
        const QString shots = QStringLiteral(TAV_BINARY_DIR "/screenshots");
        ASSERT_TRUE(QDir().mkpath(shots));
        EXPECT_TRUE(program.mainWindow()->grab().save(shots + QStringLiteral("/main_menu.png")));
        menu->exitButton()->click();
    }
    QDir::setCurrent(previous);
}

}  // namespace
