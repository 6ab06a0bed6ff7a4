#pragma once
// The demo module's data-entry forms and main window: "Partnerek" over the
// PARTNER table and "Pénztár" over the petty cash of the booking year, opened
// from the window's menu.

#include "entry/a_forms.h"
#include "foundation/main_window.h"

#include <QString>

class QAction;

namespace tav::demo_module {

// Registers the forms under their class names ("partnerek", "penztar",
// "szamlak", "szamlatetelek").
void registerDemoForms();

class partnerek : public a_forms {
    Q_OBJECT
public:
    partnerek(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope = {});

private:
    void searchByName();
};

class penztar : public a_forms {
    Q_OBJECT
public:
    penztar(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope = {});
};

// ---- invoices: "Számlák" (the heads) and "Számlatételek" (the lines of the
// head shown, opened from the head's "Tételek" and following it).
class szamlak : public a_forms {
    Q_OBJECT
public:
    szamlak(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope = {});
};

class szamlatetelek : public a_forms {
    Q_OBJECT
public:
    szamlatetelek(const FormArguments &arguments, QWidget *parent, std::shared_ptr<DataScope> callerScope = {});
};

// The module's main window: its menu opens the forms by class name; the
// status bar keeps the command line the module was started with.
class DemoWindow : public MainWindow {
    Q_OBJECT
public:
    explicit DemoWindow(const QString &commandLine, QWidget *parent = nullptr);
    QAction *partnerekAction() const { return partnerek_; }
    QAction *penztarAction() const { return penztar_; }
    QAction *evekAction() const { return evek_; }
    QAction *ftpTesztAction() const { return ftpTeszt_; }
    QAction *szamlakAction() const { return szamlak_; }

    // The query builder's menu: a new query on the invoices, the stored ones.
    QAction *lekerdezoAction() const { return lekerdezo_; }
    QAction *mentettAction() const { return mentett_; }
    QAction *haviAction() const { return havi_; }

private:
    QAction *partnerek_;
    QAction *penztar_;
    QAction *evek_;  //!< the booking years, a form of the maintenance layer
    QAction *ftpTeszt_;
    // The query builder's menu.
    void addQueryMenu();
    QAction *lekerdezo_ = nullptr;
    QAction *mentett_ = nullptr;
    QAction *havi_ = nullptr;
    QAction *szamlak_;
};

// Opens the form of class `className`, or brings it to the front when it is open.
void openDemoForm(const QString &className);

}  // namespace tav::demo_module
