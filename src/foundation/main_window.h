#pragma once
// The main window of a program of the system: forms open as sub-windows of
// its document area, modal ones as dialogs over it.

#include <QMainWindow>
#include <QString>

class QMdiArea;

namespace tav {

class a_form;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    QMdiArea *mdiArea() const { return mdi_; }
    // Lays the picture file on the background of the document area; a file
    // that is missing or no picture leaves the background as it was.
    void setBackgroundPicture(const QString &path);
    // Shows `form` as a sub-window of the document area, without waiting.
    void openForm(a_form *form);
    // Shows `form` as a modal dialog over the window and returns once it has
    // closed (hidden or deleted).
    void runModal(a_form *form);

private:
    QMdiArea *mdi_;
};

}  // namespace tav
