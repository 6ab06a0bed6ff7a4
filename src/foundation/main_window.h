#pragma once
// The main window of a program of the system: its document area is where
// the program's forms open (form_windows.h).

#include <QBrush>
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
    // that is missing or no picture leaves the background as it was (false).
    bool setBackgroundPicture(const QString &path);
    // The document area's own background, as before any picture.
    void setPlainBackground();

private:
    QMdiArea *mdi_;
    QBrush plain_;
};

}  // namespace tav
