#include "demo_forms.h"

#include "foundation/a_date.h"
#include "foundation/base_controls.h"
#include "foundation/class_registry.h"
#include "foundation/form_windows.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>

namespace tav::demo_module {

namespace {

// One caption and input pair, a row below the previous one.
struct FormRows {
    QWidget *form;
    int top = 20;

    template <class Input>
    Input *add(const QString &caption, const char *source, int width, Input *input)
    {
        auto *label = new a_label(caption, form);
        label->setGeometry(16, top + 3, 110, 20);
        input->setGeometry(130, top, width, 24);
        input->setControlSource(QString::fromLatin1(source));
        top += 32;
        return input;
    }
};

}  // namespace

void registerDemoForms()
{
    registerFormClass<partnerek>(QStringLiteral("partnerek"));
    registerFormClass<penztar>(QStringLiteral("penztar"));
}

partnerek::partnerek(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_forms(arguments, parent, std::move(callerScope))
{
    setObjectName(QStringLiteral("partnerek"));
    setWindowTitle(QStringLiteral("Partnerek"));
    s_alias = QStringLiteral("PARTNER");
    rights_code = 1;
    FormRows rows{this};
    rows.add(QStringLiteral("Kód"), "t.kod", 100, new a_textbox(this));
    rows.add(QStringLiteral("Név"), "t.nev", 300, new a_textbox(this));
    rows.add(QStringLiteral("Város"), "t.varosnev", 200, new a_textboxd(this));
    rows.add(QStringLiteral("Hitelkeret"), "t.hitelkeret", 120, new a_textbox(this));
    rows.add(QStringLiteral("Aktív"), "t.aktiv", 120, new a_check(this));
    resize(470, rows.top + 20);
}

penztar::penztar(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : a_forms(arguments, parent, std::move(callerScope))
{
    setObjectName(QStringLiteral("penztar"));
    setWindowTitle(QStringLiteral("Pénztár"));
    s_alias = QStringLiteral("PENZTAR");
    rights_code = 2;
    FormRows rows{this};
    rows.add(QStringLiteral("Bizonylatszám"), "t.bizszam", 100, new a_textbox(this));
    rows.add(QStringLiteral("Dátum"), "t.datum", 101, new a_date(this));
    rows.add(QStringLiteral("Partner"), "t.nev", 300, new a_textboxd(this));
    rows.add(QStringLiteral("Összeg"), "t.osszeg", 120, new a_textbox(this));
    rows.add(QStringLiteral("Megjegyzés"), "t.megjegyz", 300, new a_textbox(this));
    resize(470, rows.top + 20);
}

void openDemoForm(const QString &className)
{
    for (a_form *form : a_form::openForms()) {
        if (form->objectName().compare(className, Qt::CaseInsensitive) == 0) {
            QWidget *window = qobject_cast<QMdiSubWindow *>(form->parentWidget()) ? form->parentWidget() : form;
            window->raise();
            form->setFocus();
            return;
        }
    }
    if (!formClassAvailable(className))
        return;
    if (a_form *form = createForm(className))
        showForm(form);
}

DemoWindow::DemoWindow(const QString &commandLine, QWidget *parent) : MainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tavirka bemutató modul"));
    QMenu *data = menuBar()->addMenu(QStringLiteral("&Törzsadatok"));
    partnerek_ = data->addAction(QStringLiteral("Partnerek"), this, [] { openDemoForm(QStringLiteral("partnerek")); });
    penztar_ = data->addAction(QStringLiteral("Pénztár"), this, [] { openDemoForm(QStringLiteral("penztar")); });
    // The booking years: registered by the maintenance layer at the module's start.
    QMenu *maintenance = menuBar()->addMenu(QStringLiteral("&Karbantartás"));
    evek_ = maintenance->addAction(QStringLiteral("Könyvelési évek"), this, [] { openDemoForm(QStringLiteral("evek")); });
    ftpTeszt_ = maintenance->addAction(QStringLiteral("FTP teszt"), this, [] { openDemoForm(QStringLiteral("ftp_teszt")); });
    statusBar()->addPermanentWidget(new QLabel(QStringLiteral("Kapott parancssor: ") + commandLine));
    resize(900, 640);
}

}  // namespace tav::demo_module
