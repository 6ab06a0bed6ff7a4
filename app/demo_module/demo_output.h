#pragma once
// The demo module's output side, above the data-entry forms: the menu
// "Kimutatások" with "Kimenet" (PARTNER's rows to the output dialog on the
// template `partner`), "Lista nyomtatása" (the demo folder's `demo.lst` to
// the list dialog), "Több állomány" (the query builder on the yearly tables
// `forg*.dbf`) and "Grafikonok" (the chart form).

#include "query/graf_form.h"

class QMainWindow;

namespace tav::demo_module {

// The module's chart form: the charts of program 7, the towns as its choice list.
class grafikonok : public graf_form {
    Q_OBJECT
public:
    grafikonok(const FormArguments &arguments, QWidget *parent);

protected:
    bool Load() override;
};

// Registers the query layer's dialogs and the chart form ("grafikonok").
void registerOutputForms();
// The data folder of the module (`datapath`): the demo folder it runs in.
void setDataPath();
void addOutputMenu(QMainWindow &window);

}  // namespace tav::demo_module
