/*
 * Edits one flag of the row the dialog was opened on. The constructor builds the controls and
 * reads `noreprint` into its check box; the OK button writes the box back and closes, while
 * "Mégse" closes without writing.
 */
#include "query/printwhen.h"

#include "foundation/base_controls.h"

namespace tav {

printwhen::printwhen(const FormArguments &, QWidget *parent, std::shared_ptr<DataScope> callerScope)
    : layout_dialog(parent, std::move(callerScope))
{
    setObjectName(QStringLiteral("printwhen"));
    setWindowTitle(QStringLiteral("Nyomtatási tulajdonságok"));
    resize(380, 170);
    auto *label = new v_label(QStringLiteral("Csak az alábbi feltétel esetén  nyomtasd :"), this);
    label->setGeometry(10, 10, 360, 22);
    feltetel = new a_textbox(this);
    feltetel->setGeometry(10, 36, 320, 22);
    auto *dots = new a_btn_dot(this);
    dots->setGeometry(334, 36, 26, 22);
    ures = new a_check(QStringLiteral("Sor eltávolítása ha üres"), this);
    ures->move(10, 66);
    ures->adjustSize();
    elnyomas = new a_check(QStringLiteral("Ismétlődő tételek elnyomása"), this);
    elnyomas->move(10, 92);
    elnyomas->adjustSize();
    // Read once, when the dialog opens. Later clicks change only the box, which is what lets
    // "Mégse" drop them.
    elnyomas->setChecked(row().flag(QStringLiteral("noreprint")));
    rendben = new a_btn_ok(this);
    rendben->setGeometry(180, 130, 90, 28);
    megse = new a_btn(QStringLiteral("Mégse"), this);
    megse->setGeometry(276, 130, 90, 28);
    // The flag is written before release(), while the dialog and its row are still there to use.
    connect(rendben, &QAbstractButton::clicked, this, [this] {
        row().setFlag(QStringLiteral("noreprint"), elnyomas->isChecked());
        release();
    });
    connect(megse, &QAbstractButton::clicked, this, &a_form::release);
}

}  // namespace tav
