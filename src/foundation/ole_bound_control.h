#pragma once
// A document shown inside a form (the form's `oleboundcontrol1`): a picture
// as a picture, anything else as its text. Empty and hidden until a document
// is loaded.

#include <QScrollArea>

class QLabel;

namespace tav {

class ole_bound_control : public QScrollArea {
    Q_OBJECT
public:
    explicit ole_bound_control(QWidget *parent = nullptr);

    // Shows `document`, attached under the name `fnev`.
    void load(const QByteArray &document, const QString &fnev);
    QString fnev() const { return fnev_; }
    // The shown picture; null for a document shown as text.
    QPixmap picture() const;
    QString text() const;

private:
    QLabel *view_;
    QString fnev_;
};

}  // namespace tav
