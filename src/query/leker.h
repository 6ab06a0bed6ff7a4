#pragma once
// "Általános lekérdező", the query builder's window: the fields over the main
// table and the tables linked to it, the conditions, the layout, the special
// statement and the report options on five pages; "Legyűjt" collects the
// result, "Kész" hands it to the output dialog; queries are saved, opened and
// entered in the own lists. The builder's steps are QueryBuilder's; the form
// shows its state and runs them. It works in a data scope of its own.
//
// Created with (sfile, tfile, lekfilem, run_r, keszfile, par_list), each
// optional and taken by position: the table; the source (a list of local
// table masks when it holds "*" or ","); a query to read (fetched from the
// stored reports when missing or named "XA_..."); collect at once; a ready
// result table to output; the parameter list of empty conditions.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"
#include "query/query_builder.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace tav {

class ChartView;
class a_check;
class a_editbox;
class a_textbox;
class a_textboxd;
class field_choi;
class option_group;
class query_list;
class save_open;
class szur;

class leker : public a_form {
    Q_OBJECT
public:
    leker(const FormArguments &arguments, QWidget *parent);
    ~leker() override;

    QueryBuilder &builder() { return builder_; }
    //! Pixels the pointer moves with the button down before the chosen list drags.
    int dragthreshold = 8;

    // The pages, in order.
    enum Page { Tartalom, Feltetel, Elrendezes, Specialis, EredmenyHelye };

    // Above the pages.
    a_textbox *cim = nullptr;  //!< "A lekérdezés címe", _lek.fejlec
    QTabWidget *lapok = nullptr;
    // "Tartalom".
    QWidget *fajlValaszto = nullptr;  //!< the file chooser of the multi-file mode
    field_choi *mezok = nullptr;
    QToolButton *athelyez = nullptr;          //!< "A kiválasztottat áthelyezi"
    QToolButton *mindentAthelyez = nullptr;   //!< "Mindent áthelyez"
    QToolButton *visszavon = nullptr;         //!< "A kiválasztottat visszavonja"
    QToolButton *mindentVisszavon = nullptr;  //!< "Mindent visszavon"
    query_list *kivalasztott = nullptr;       //!< "Kiválasztott mezők"
    // "Feltétel": the filter editor over `_sel`.
    szur *feltetel = nullptr;
    // "Elrendezés".
    option_group *listaFajta = nullptr;   //!< 1 "Egyszerű tételes lista", 2 "Összesítő lista"
    query_list *rendezettseg = nullptr;   //!< "Rendezettség"
    option_group *szerkezet = nullptr;    //!< 1 "Lista", 2 "Táblázat"
    a_check *grafikon = nullptr;          //!< "Grafikon", _lek.graf_kell
    QComboBox *grafTipus = nullptr;       //!< the chart types
    ChartView *grafTerulet = nullptr;     //!< the chart area
    // "Speciális".
    a_textbox *specquery = nullptr;  //!< _lek.specquery
    a_editbox *sqlkod = nullptr;     //!< "SQL kód", _lek.sqlcode
    // "Eredmény helye".
    option_group *lapIrany = nullptr;  //!< "Álló" / "Fekvő", _lek.lap_irany
    a_check *datum = nullptr;          //!< "Dátum kell ?", _lek.datum
    a_check *ido = nullptr;            //!< "Óra, perc kell ?", _lek.ido
    QPushButton *datumFormatum = nullptr;   //!< "..." of the date line
    a_textbox *vezerlo = nullptr;            //!< "Speciális vezérlő:", _lek.specialis
    a_textboxd *allomanyNeve = nullptr;     //!< "Állomány neve:"
    QPushButton *fejlecFormatum = nullptr;  //!< "..." of the column headings
    // Below the pages.
    QPushButton *vissza = nullptr;   //!< "< Vissza"
    QPushButton *tovabb = nullptr;   //!< "Tovább >"
    QPushButton *legyujt = nullptr;  //!< "Legyűjt"
    QPushButton *kesz = nullptr;     //!< "Kész"
    QPushButton *megse = nullptr;    //!< "Mégse"
    save_open *mentes = nullptr;     //!< "Mentés", "Megnyitás", "Új"
    QToolButton *sajatLista = nullptr;  //!< "Hozzáadás saját listákhoz "
    QToolButton *sugo = nullptr;        //!< help

    // The buttons' operations.
    void legyujtClick();
    void keszClick();
    void mentesClick();
    void megnyitasClick();
    void ujClick();
    void sajatListaClick();
    void help();

protected:
    bool Load() override;
    void Init() override;

private:
    void buildTartalom(QWidget *page);
    void buildElrendezes(QWidget *page);
    void buildSpecialis(QWidget *page);
    void buildEredmenyHelye(QWidget *page);
    void wireButtons();
    bool openQuery(const QString &lekfilem);
    bool openFileChooser();
    // Shows the builder's state: lists, chooser, bound boxes, enabling.
    void redraw();
    void updateEnabling();
    void takeLayoutOptions();
    void chosenOrderChanged();
    void sortOrderChanged();
    // A layout dialog on the field row `recno`, or properties on the
    // `def_rep` row named `format`.
    void openLayoutDialog(const QString &className, int recno);
    void openFormatDialog(const QString &format, const QString &element);
    void chartTypeChosen(int index);

    FormArguments arguments_;
    QueryBuilder builder_;
};

}  // namespace tav
