#pragma once
// The main window of a program of the system: its document area is where
// the program's forms open (form_windows.h).

#include <QMainWindow>
#include <QString>

class QMdiArea;

namespace tav {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Becomes the place where forms open.
    explicit MainWindow(QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return mdi_; }
    // Lays the picture file on the background of the document area; a file
    // that is missing or no picture leaves the background as it was.
    void setBackgroundPicture(const QString &path);

private:
    QMdiArea *mdi_;
};

}  // namespace tav
