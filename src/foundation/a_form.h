#pragma once
// The base form every form of the system derives from.
//
// Creation protocol (a_form::create): the constructor builds the form's
// controls; Load runs next and may refuse, and a refused form is deleted and
// never shown; then every base control runs its creation step (colours and
// font from the form); then Init. A derived form that extends an operation
// runs its parent's first:
//
//     bool Load() override { if (!a_form::Load()) return false; ...; return true; }

#include <QString>
#include <QWidget>

namespace tav {

class a_form : public QWidget {
    Q_OBJECT
public:
    explicit a_form(QWidget *parent = nullptr);
    ~a_form() override;

    // Runs the creation protocol on a form just constructed. Returns the form,
    // or nullptr when its Load refused (the form is then deleted). Ownership
    // of the returned form passes to the caller.
    static a_form *create(a_form *form);
    template <class Form>
    static Form *create(Form *form)
    {
        return static_cast<Form *>(create(static_cast<a_form *>(form)));
    }

    bool isCreated() const { return created_; }

protected:
    // The form's operations; overriding ones call the parent's first.
    virtual bool Load();
    virtual void Init();
    virtual void Destroy();

private:
    bool created_ = false;
};

}  // namespace tav
