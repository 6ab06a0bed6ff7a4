/*
 * Adds the output menu to a main window and supplies what its items need: the registered dialogs,
 * the chart form and the data folder. registerOutputForms has to run before the chart item is
 * chosen, since that item opens the form by its registered name through openDemoForm.
 */
#include "demo_output.h"

#include "demo_forms.h"
#include "foundation/call_sql.h"
#include "foundation/class_registry.h"
#include "foundation/form_windows.h"
#include "foundation/output_entry.h"
#include "foundation/utility.h"
#include "platform/rows/data_scope.h"
#include "platform/state/public_variables.h"
#include "query/query_forms.h"

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenuBar>

namespace tav::demo_module {

grafikonok::grafikonok(const FormArguments &arguments, QWidget *parent) : graf_form(arguments, parent)
{
    setObjectName(QStringLiteral("grafikonok"));
}

// The base class loads first, and its failure ends the loading. The towns then go into the set
// `szuro` of the form's own scope; if that query fails, Load() fails too.
bool grafikonok::Load()
{
    if (!graf_form::Load())
        return false;
    // The choice list of "Forgalom városonként": the towns, by name.
    return call_sql(SqlCaller{&dataScope(), nullptr},
                    QStringLiteral("select varosnev as nev, varosid as idx from varosok order by varosnev"), QStringLiteral("szuro"));
}

void registerOutputForms()
{
    registerQueryForms();
    registerFormClass<grafikonok>(QStringLiteral("grafikonok"));
}

void setDataPath()
{
    // Taken once, at the call: a later change of the current folder does not alter it.
    publicVariables().datapath = QDir::currentPath();
}

void addOutputMenu(QMainWindow &window)
{
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("&Kimutatások"));
    menu->addAction(QStringLiteral("Kimenet"), &window, [] {
        // The scope is shared with Output, so `q1` can outlive this handler if the dialog keeps
        // it. A failed query opens no dialog.
        auto scope = std::make_shared<DataScope>();
        if (call_sql(SqlCaller{scope.get(), nullptr}, QStringLiteral("select * from partner order by kod"), QStringLiteral("q1")))
            Output({QStringLiteral("PARTNER")}, scope);
    });
    menu->addAction(QStringLiteral("Lista nyomtatása"), &window, [] {
        // The marks the list view shows for the condensed-print codes.
        printvezbe(QDir::currentPath(), QCoreApplication::applicationDirPath());
        runModalForm(QStringLiteral("lista_out"), {QStringLiteral("demo.lst")});
    });
    menu->addAction(QStringLiteral("Több állomány"), &window, [] {
        // Shown with showForm here, whereas the query menu in demo_forms.cpp runs the same form
        // modally.
        if (a_form *builder = createForm(QStringLiteral("leker"), {QStringLiteral("FORG"), QStringLiteral("forg*.dbf")}))
            showForm(builder);
    });
    menu->addAction(QStringLiteral("Grafikonok"), &window, [] { openDemoForm(QStringLiteral("grafikonok")); });
}

}  // namespace tav::demo_module
