#pragma once
// The global state of a program of the system (its public variables) in one
// object: typed members for the code, and a view by name, without regard to
// letter case, for the expression evaluator and the SQL parameter binder.
// Further public variables (PUBLIC declarations of a program) are added by
// name. Used from the user-interface thread only.

#include "platform/value/value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace tav {

class PublicVariables {
public:
    // A std::optional member has no value until something sets it: its name
    // is then unknown to has(), as an undeclared variable is.

    // Connection and login.
    int handle = -1;                 //!< connection handle; -1: not connected
    QString connection_name;         //!< ODBC data-source name of the connection
    QString servertrusted;           //!< key ServerTrusted: "NO..." connects with the SQL login
    QString serverconuser;           //!< key ServerConUser: SQL login name
    QString serverconpass;           //!< key ServerConPass: SQL login password (secret)
    QString serverm;                 //!< key Server: data-source name proposed by the login
    QString passwordm;               //!< key Password: password proposed by the login (secret)
    int useridm = 0;                 //!< id of the logged-in user; 0: nobody
    QString fkodnev;                 //!< the user's name (key UserId before the login)
    QString fkodjog;                 //!< rights string of the running program, one character per right; character codes 0-255 are the bytes of the stream
    QString user_password;           //!< the password typed at login (secret)
    int prgid = 0;                   //!< id of the running program in `programs`; 0: the launcher

    // Start-up.
    QString tpath = QStringLiteral("Common\\");  //!< cache folder
    bool _debug = false;             //!< the SQL gateway shows and records every statement
    QString helpfile;                //!< help file name every form copies
    QString verz;                    //!< version text of the main window's title
    QString bmpkep;                  //!< key BackGround: main window's background picture
    QString spkep;                   //!< key Splash: "NO..." suppresses the splash video
    int inifh = -1;                  //!< handle of the start-up file; -1: none
    int cegevm = 0;                  //!< id (`evekid`) of the current booking year; 0: none
    QString cegevmc;                 //!< text (`ev`) of the current booking year
    Value rec_ker = Value::number(0);  //!< result channel of modal dialogs (number or text)
    QString _tabla;                  //!< table of the data-entry form that ran last

    // Colour scheme from szinek.mem; unset when the file is missing.
    std::optional<qint64> color_read_b, color_read_f;    //!< read-only controls: back, fore
    std::optional<qint64> color_write_b, color_write_f;  //!< editable controls
    std::optional<qint64> color_aktiv_b, color_aktiv_f;  //!< the control with the focus
    std::optional<QString> color_fontname;
    std::optional<int> color_fontsize;
    std::optional<QString> color_background;  //!< background picture of the forms

    // Set by the module programs (the launcher leaves them unset).
    std::optional<QString> datapath, torzspath, riportpath;
    std::optional<Value> fkodm;                          //!< user code of the activity log
    std::optional<QString> _tools_type;                  //!< look of the toolbar
    std::optional<QString> tc_condensed, tc_noncondensed;  //!< printer control strings (printers.mem)

    // The value of the public variable `name`; null when there is none.
    Value get(const QString &name) const;
    // Whether `name` is a public variable that has a value.
    bool has(const QString &name) const;
    // Assigns `value` to the public variable `name`. False, with nothing
    // changed, when there is no such variable or the value does not fit a
    // typed member (a text into a number, a fraction into an id, null into
    // anything but a value member).
    bool set(const QString &name, const Value &value);
    // PUBLIC: adds the variable `name` with `initial` (.F. as the runtime
    // gives it) when no public variable of that name exists; an existing one
    // keeps its value. False when `name` is not a valid variable name.
    bool declare(const QString &name, const Value &initial = Value::logical(false));
    // Names of the variables that have a value: members first, then the
    // declared ones in the spelling of their declaration.
    QStringList names() const;
    // Whether the variable's value must never be shown or logged (passwords).
    static bool isSecret(const QString &name);
    // One 'name = value' line per variable for debugging; secrets show as ***.
    QString dump() const;

private:
    struct Declared {
        QString name;
        Value value;
    };
    QHash<QString, Declared> declared_;  // by case-folded name
    QStringList declaredOrder_;          // case-folded names in declaration order
};

// The public variables of the running program.
PublicVariables &publicVariables();

}  // namespace tav
