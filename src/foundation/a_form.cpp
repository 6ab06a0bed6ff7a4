#include "foundation/a_form.h"

namespace tav {

a_form::a_form(QWidget *parent) : QWidget(parent) {}

a_form::~a_form() = default;

a_form *a_form::create(a_form *form)
{
    if (!form)
        return nullptr;
    if (!form->Load()) {
        delete form;
        return nullptr;
    }
    form->Init();
    form->created_ = true;
    return form;
}

bool a_form::Load()
{
    return true;
}

void a_form::Init() {}

void a_form::Destroy() {}

}  // namespace tav
