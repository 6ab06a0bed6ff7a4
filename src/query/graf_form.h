#pragma once
// The chart form: business charts defined as rows of `ebgrafik` for the
// running program. It shows the chosen chart from the result of its last
// collection, collects fresh data on request (for a date range and a choice
// from the list `szuro` when the chart asks for them), lets the user switch
// type, title, legend and series direction, and prints through the output
// dialog. A base class for the module programs' chart forms: a derived form
// creates `szuro` (columns `nev`, `idx`) in its Load, after this one's.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

#include <QList>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace tav {

class ChartView;
class a_date;
class ResultSet;

class graf_form : public a_form {
    Q_OBJECT
public:
    struct ChartType {
        const char *caption;
        int number;  //!< the chart type number
        int group;   //!< 1 to 6
        bool def;    //!< the group's default
    };
    // The 24 types in their table order.
    static const QList<ChartType> &chartTypes();

    graf_form(const FormArguments &arguments, QWidget *parent);

    // Collects the current chart's data, stores it with the chart and in
    // `graftmp`; true when there is something to draw.
    bool legyujt();
    // Shows the current chart from its stored result.
    void change_graf();
    // Applies type, axis titles, legend and series direction to the drawn chart.
    void formatgraph();
    // A fresh, hidden chart area; removing the current one.
    void addole();
    void oleremove();

    // "Leválogat".
    void levalogat();
    // The arrows: the next and the previous chart, stopping at the ends.
    void next();
    void previous();
    // The print button: the template `stat1`, kind 1, preview.
    void print();

    // The current chart's row of `grafikon`, the chart list's position.
    int currentChart() const { return current_; }
    int chartCount() const { return int(chartRows_.size()); }
    ChartView *chartArea() const { return area_; }
    const ChartType &currentType() const { return chartTypes()[typeIndex_]; }

    // The controls, named as the user sees them.
    QComboBox *grafLista = nullptr;      //!< the chart list (titles)
    QPlainTextEdit *duma = nullptr;      //!< the description, bound to grafikon.duma
    a_date *kelt1 = nullptr;             //!< "Kelt" from
    a_date *kelt2 = nullptr;             //!< "Kelt" to
    QComboBox *szuroLista = nullptr;     //!< the choice list over szuro.nev
    QButtonGroup *csoportok = nullptr;   //!< the six group buttons (ids 1 to 6)
    QComboBox *tipusLista = nullptr;     //!< the chart types by caption
    QCheckBox *cimKell = nullptr;        //!< "Cím kell?"
    QCheckBox *jelmagyarazat = nullptr;  //!< "Jelmagyarázat"
    QCheckBox *adatsorOszlop = nullptr;  //!< "Adatsor-oszlop"
    QLineEdit *frissitve = nullptr;      //!< "Frissítve:"
    QAbstractButton *levalogatGomb = nullptr;
    QToolButton *nyomtat = nullptr;
    QToolButton *elore = nullptr;
    QToolButton *vissza = nullptr;

protected:
    bool Load() override;
    void Init() override;

private:
    std::shared_ptr<ResultSet> set(const char *alias) const;
    void buildControls();
    void fillChartList();
    void fillChoiceList();
    void showChart(int position);
    void setCurrentType(int typeIndex);
    QString mergedTitle(const QString &text);
    QString dataText(ResultSet &rows, const QString &headings) const;
    // The choice list's row of `szuro`; 0 when nothing is chosen.
    int chosenChoice() const;

    QList<int> chartRows_;   //!< grafikon record numbers in title order
    QList<int> choiceRows_;  //!< szuro record numbers in list order
    int current_ = -1;
    int typeIndex_ = 0;
    ChartView *area_ = nullptr;
};

}  // namespace tav
