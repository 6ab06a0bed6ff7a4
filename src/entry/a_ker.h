#pragma once
// The master-data lookup: a field that holds the id of a row of another
// table (a partner, a user, a street) shown with that row's name beside it.
// A typed id or code is looked up in the master's list when it is open in the
// form's data scope, else by a one-row query; an empty or unknown value, F12
// or the button opens the search-and-pick list. The look-ups run after the
// box has been left (a deferred step), never inside Qt's focus change.

#include "entry/a_ktextbox.h"
#include "foundation/base_controls.h"

#include <QToolButton>
#include <optional>

namespace tav {

class a_form;
class a_ker;
class ResultSet;

// The id box and the code box: dictionary text boxes whose leaving step looks
// the value up in the master.
class ker_box : public a_ktextbox {
    Q_OBJECT
public:
    enum class Kind { Id, Code };
    ker_box(a_ker *owner, Kind kind);
    using a_ktextbox::paintFailure;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void leaving(int key) override;

private:
    a_ker *owner_;
    Kind kind_;
};

// The search button: its picture shows whether it is enabled and has the focus.
class ker_button : public QToolButton {
    Q_OBJECT
public:
    explicit ker_button(a_ker *owner);
    // The pictures, from Images/ of the working folder (any letter case), else built in.
    void updatePicture();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    a_ker *owner_;
};

class a_ker : public a_container {
    Q_OBJECT
    Q_PROPERTY(QString torzs MEMBER torzs)
    Q_PROPERTY(QString torzsid MEMBER torzsid)
    Q_PROPERTY(QString torzskod MEMBER torzskod)
    Q_PROPERTY(QString torzsnev MEMBER torzsnev)
    Q_PROPERTY(QString torzsfilter MEMBER torzsfilter)
    Q_PROPERTY(int ker_type MEMBER ker_type)
    Q_PROPERTY(bool torzs_karb MEMBER torzs_karb)
    Q_PROPERTY(QString torzsselcommand MEMBER torzsselcommand)
    Q_PROPERTY(bool need_full MEMBER need_full)
    Q_PROPERTY(QString last_search MEMBER last_search)
public:
    explicit a_ker(QWidget *parent = nullptr);

    QString torzs;     //!< the master table
    QString torzsid;   //!< its id field
    QString torzskod;  //!< its code field; '' none
    QString torzsnev;  //!< its name field; set-up takes the name box's bound field
    QString torzsfilter = QStringLiteral("1=1");
    int ker_type = 3;
    bool torzs_karb = true;
    QString torzsselcommand;
    bool need_full = false;    //!< a typed code is never looked up by a one-row query
    QString last_search;       //!< the pick list's order chosen last

    ker_box *A_ktextbox1;  //!< id
    ker_box *A_ktextbox2;  //!< code
    a_textbox *A_textbox1; //!< name
    ker_button *a_kerbtn;

    // Set-up: the name field from the name box's binding, the layout of ker_type.
    // Runs once by itself before the lookup is first shown.
    void setUp();
    // The pick list's result set: the master's name, or '<torzs>_ker' when
    // the master is the form's own table (its list stays as it was).
    QString listName() const;
    // Opens the pick list over the master; true when a row was taken.
    bool keres();
    // The leaving steps of the two boxes.
    void idLeft();
    void codeLeft();
    // Empties the id, code and name.
    void clear();
    // Whether the id or code in the boxes was typed in this edit and the
    // master does not hold it (the pick list was cancelled after a miss).
    bool holdsUnknownValue() const;
    // The save's check: false, after telling the user, when holdsUnknownValue().
    bool check_before_save(const QString &caption);

    a_form *hostForm() const;

protected:
    bool event(QEvent *event) override;

private:
    struct master_row {
        Value id;
        Value code;
        Value name;
    };
    std::optional<master_row> rowOf(const ResultSet &set) const;
    std::optional<master_row> findInList(bool byCode, const Value &value, bool currentFirst) const;
    std::optional<master_row> queryOne(bool byCode, const Value &value) const;
    void take(const master_row &row, bool code);
    void missCancelled(ker_box *box);
    void layOut();

    bool setUp_ = false;
    bool picking_ = false;
    // The box and the value the master did not hold when the pick list was cancelled.
    std::optional<std::pair<ker_box *, Value>> unknown_;
};

// The address block: a street lookup over `utcak` with the house number, its
// second part, building, staircase, floor and door of the form's address set `k`.
class a_cim : public a_container {
    Q_OBJECT
public:
    explicit a_cim(QWidget *parent = nullptr);

    a_ker *A_ker7;
    a_ktextbox *hsz;
    a_ktextbox *hszf;
    a_ktextbox *epulet;
    a_ktextbox *lepcsohaz;
    a_ktextbox *emelet;
    a_ktextbox *ajto;
};

}  // namespace tav
