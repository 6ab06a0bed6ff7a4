#pragma once
// The FTP transfer test: log in to the maker's FTP server with the settings,
// send testfile.txt, list the remote folder, fetch the file back into
// testfile.new and list again. Failures go into the calling form's report
// box; the listings go to the main window's screen lines.
//
// Settings (setup): 83 the host (may carry ":port"), 84 the password,
// 85 the user (empty: "bodrix"). The port is 21 unless the host names one.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

class QPlainTextEdit;
class QPushButton;

namespace tav {

class DataScope;
class FtpClient;

// The current remote folder and its entries as screen lines: the folder's
// name, then per entry three blanks, the name padded to 25, the size
// right-aligned in 12, a blank, the date ('yyyy.mm.dd') padded to 14 and the
// attributes, framed by empty lines. A folder without files is no error.
void ListDir(FtpClient &client);

// Runs the test with the settings of `scope`'s `setup`, the local files in
// the working folder; the report goes to `box1`.
void ftp_le(QPlainTextEdit *box1, DataScope &scope);

// A small dialog "FTP teszt" that runs ftp_le and shows its report.
class ftp_teszt : public a_form {
    Q_OBJECT
public:
    ftp_teszt(const FormArguments &arguments, QWidget *parent = nullptr);

    QPlainTextEdit *box1;
    QPushButton *inditas;  //!< "Indítás"
    QPushButton *megse;

protected:
    bool Load() override;
};

}  // namespace tav
