/*
 * Carries out the program's user interface requests with Qt widgets, and returns a default or
 * empty result, or does nothing, where no QApplication exists. A notice installs Private as an
 * event filter on the whole application; a key, a click or the timer then leads to closeNotice(),
 * which also ends the nested loop of a waiting notice. The wait window is separate: it stays until
 * clearWait(), together with the wait cursor. File dialogs are set up by makeFileDialog(), then
 * run and destroyed by runFileDialog().
 */
#include "platform/ui/qt_ui_host.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>

namespace tav {

namespace {

// A QCoreApplication or QGuiApplication alone does not allow widgets, so the type of the instance
// is tested and not just its presence.
bool haveWidgets()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

QMessageBox::Icon iconOf(int style)
{
    // The mask keeps bits 4 to 7, so other bits of the style do not disturb the choice: 0x124 is
    // compared as 0x20.
    switch (style & 0xF0) {
    case msgbox::IconStop: return QMessageBox::Critical;
    case msgbox::IconQuestion: return QMessageBox::Question;
    case msgbox::IconExclamation: return QMessageBox::Warning;
    case msgbox::IconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

struct ButtonText {
    int answer;
    const char *caption;
    QMessageBox::ButtonRole role;
};

// Captions are UTF-8 and must be read with fromUtf8(), as messageBox() does. The first entry also
// serves buttonText() as the fallback for an answer not listed here.
const ButtonText kButtons[] = {
    {msgbox::AnswerOk, "OK", QMessageBox::AcceptRole},
    {msgbox::AnswerCancel, "Mégse", QMessageBox::RejectRole},
    {msgbox::AnswerAbort, "Megszakítás", QMessageBox::RejectRole},
    {msgbox::AnswerRetry, "Újra", QMessageBox::AcceptRole},
    {msgbox::AnswerIgnore, "Kihagyás", QMessageBox::AcceptRole},
    {msgbox::AnswerYes, "Igen", QMessageBox::YesRole},
    {msgbox::AnswerNo, "Nem", QMessageBox::NoRole},
};

const ButtonText &buttonText(int answer)
{
    for (const ButtonText &b : kButtons)
        if (b.answer == answer)
            return b;
    return kButtons[0];
}

// The answer of a box closed without pressing a button.
int closeAnswer(const QList<int> &answers)
{
    // Without Cancel the last answer counts, so a box with Yes and No answers No. The list must
    // not be empty.
    return answers.contains(msgbox::AnswerCancel) ? msgbox::AnswerCancel : answers.last();
}

const char kTextWindowName[] = "tav_text_window";

// A small framed text window that takes no focus; the notice and the wait window.
QLabel *makeTextWindow(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QLatin1String(kTextWindowName));
    // These flags and WA_ShowWithoutActivating belong together: the window must neither take the
    // focus when shown nor get it later, so that typing goes on in the window the user was in.
    label->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowDoesNotAcceptFocus);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setMargin(8);
    label->setAutoFillBackground(true);
    label->setPalette(QPalette(QColor(255, 255, 225)));
    label->adjustSize();
    return label;
}

// The window that boxes and dialogs belong to; never a notice or wait
// window, which go away on their own.
QWidget *ownerWindow()
{
    QWidget *w = QApplication::activeWindow();
    return w && w->objectName() != QLatin1String(kTextWindowName) ? w : nullptr;
}

// Gives a place to put text windows: the owner window with its frame, else the free area of the
// primary screen, else a fixed rectangle, so callers need no check.
QRect anchorGeometry()
{
    if (QWidget *w = ownerWindow())
        return w->frameGeometry();
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

void closeTextWindow(QPointer<QLabel> &window)
{
    // The pointer is empty when there is no window or Qt has already destroyed it.
    if (window) {
        window->hide();
        window->deleteLater();  // it may be the receiver of the event being filtered
    }
    window = nullptr;
}

QFileDialog *makeFileDialog(const FileDialogRequest &request)
{
    auto *dialog = new QFileDialog(ownerWindow(), request.prompt, request.folder);
    if (!request.extension.isEmpty()) {
        // QFileDialog matches name filters without regard to letter case.
        dialog->setNameFilter(QStringLiteral("%1 fájlok (*.%2)").arg(request.extension.toUpper(), request.extension));
        // Added to a typed name that has no extension.
        dialog->setDefaultSuffix(request.extension);
    }
    return dialog;
}

QString runFileDialog(QFileDialog *dialog)
{
    // Takes over the dialog, so it is destroyed on both the cancelled and the accepted path.
    // Callers must not use the pointer afterwards.
    std::unique_ptr<QFileDialog> owner(dialog);
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return dialog->selectedFiles().value(0);
}

}  // namespace

// The state that outlives a single call, and the event filter that closes a notice. The filter is
// installed by notice() and must come off again when the notice closes, or, after a swallowed
// shortcut check, when the key press that follows has been eaten.
class QtUiHost::Private : public QObject {
public:
    QPointer<QLabel> notice;
    QPointer<QLabel> wait;
    QTimer noticeTimer;
    bool noticeSwallowsInput = false;  // a waiting notice eats the key or click that closes it
    // Points to a QEventLoop on the stack of notice(), so it is valid just while that call is
    // waiting.
    QEventLoop *noticeLoop = nullptr;
    bool waitCursor = false;
    std::function<void(const QString &)> screenLines;

    Private()
    {
        noticeTimer.setSingleShot(true);
        QObject::connect(&noticeTimer, &QTimer::timeout, this, [this] { closeNotice(); });
    }

    // A waiting notice also keeps the key press that follows the shortcut
    // check it closed at, so that no shortcut runs inside its loop.
    bool swallowKeyPress = false;

    void closeNotice()
    {
        if (!notice)
            return;
        noticeTimer.stop();
        // With a key press still to come the filter stays on, and eventFilter() removes it when
        // that press arrives.
        if (!swallowKeyPress)
            qApp->removeEventFilter(this);
        closeTextWindow(notice);
        // quit() lets the loop return once control is back in it, which then lets the waiting
        // notice() call return.
        if (noticeLoop)
            noticeLoop->quit();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (swallowKeyPress && type == QEvent::ShortcutOverride) {
            event->accept();  // the same key checked again (a key press sent by code is)
            return true;
        }
        // This comes before the test for an open notice, because the notice has already been
        // closed by the shortcut check of the same key.
        if (swallowKeyPress && type == QEvent::KeyPress) {
            swallowKeyPress = false;
            qApp->removeEventFilter(this);
            return true;
        }
        if (!notice)
            return QObject::eventFilter(watched, event);
        // Qt sends ShortcutOverride before the key press, so a key usually closes the notice here.
        // The KeyPress case serves keys that arrive without that check. For a notice that does not
        // wait, the event goes on to its receiver.
        switch (type) {
        case QEvent::ShortcutOverride:
            if (noticeSwallowsInput) {
                event->accept();  // the key is ours: no shortcut
                swallowKeyPress = true;
            }
            closeNotice();
            return noticeSwallowsInput;
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress: {
            const bool swallow = noticeSwallowsInput;
            closeNotice();
            return swallow;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

QtUiHost::QtUiHost() : d(std::make_unique<Private>()) {}

QtUiHost::~QtUiHost()
{
    if (!QCoreApplication::instance())
        return;  // the process is ending; the windows went with the application
    d->closeNotice();
    clearWait();
}

int QtUiHost::messageBox(const QString &text, int style, const QString &title)
{
    const QList<int> answers = msgbox::buttonAnswers(style);
    // Nobody can answer without widgets, so the text goes to the log and the caller gets the
    // style's default answer and does not block.
    if (!haveWidgets()) {
        qWarning().noquote() << "messageBox without a window system:" << title << text;
        return msgbox::defaultAnswer(style);
    }
    QMessageBox box(iconOf(style), title, text, QMessageBox::NoButton, ownerWindow());
    QList<QAbstractButton *> buttons;
    // The buttons are added in the order of the answers, so an index in one list is valid in the
    // other. The lookups below rely on this.
    for (int answer : answers) {
        const ButtonText &b = buttonText(answer);
        buttons << box.addButton(QString::fromUtf8(b.caption), b.role);
    }
    const int defaultAnswer = msgbox::defaultAnswer(style);
    // The cast holds because addButton() with a text and a role creates a QPushButton.
    box.setDefaultButton(static_cast<QPushButton *>(buttons[answers.indexOf(defaultAnswer)]));
    box.setEscapeButton(buttons[answers.indexOf(closeAnswer(answers))]);
    box.exec();
    // A box closed without a known button gives index -1, which is turned into the same answer as
    // the escape button.
    const qsizetype pressed = buttons.indexOf(box.clickedButton());
    return pressed >= 0 ? answers[pressed] : closeAnswer(answers);
}

void QtUiHost::notice(const QString &text, double timeoutSeconds, NoticeMode mode)
{
    // There is one notice at a time. Closing the old one also tells its loop to quit if it was
    // waiting.
    d->closeNotice();
    if (!haveWidgets())
        return;
    d->notice = makeTextWindow(text);
    const QRect anchor = anchorGeometry();
    // Top right corner with a gap of 8 pixels. For an 800 wide anchor at 0, right() is 799, so a
    // window 200 wide goes to x = 591.
    d->notice->move(anchor.right() - d->notice->width() - 8, anchor.top() + 8);
    d->notice->show();
    d->noticeSwallowsInput = mode == NoticeMode::Wait;
    d->swallowKeyPress = false;
    qApp->installEventFilter(d.get());
    // 2.5 seconds become 2500 ms. The cap is applied before the conversion, since a larger value
    // would not fit an int. Zero or less starts no timer, and the notice waits for input or
    // another call to close it.
    if (timeoutSeconds > 0)
        d->noticeTimer.start(static_cast<int>(std::lround(std::min(timeoutSeconds * 1000, double(INT_MAX)))));
    if (mode == NoticeMode::NoWait)
        return;
    QEventLoop loop;
    // A notice can be opened from inside the loop of another one. The outer loop is kept and put
    // back afterwards, so that noticeLoop does not point to the ended inner loop.
    QEventLoop *outer = std::exchange(d->noticeLoop, &loop);
    loop.exec();
    d->noticeLoop = outer;
}

void QtUiHost::clearNotice()
{
    d->closeNotice();
}

void QtUiHost::showWait(const QString &text)
{
    if (!haveWidgets())
        return;
    if (d->wait) {
        // A repeated call reuses the open window, which must be resized to the new text before it
        // is centred.
        d->wait->setText(text);
        d->wait->adjustSize();
    } else {
        d->wait = makeTextWindow(text);
    }
    const QRect anchor = anchorGeometry();
    // Puts centre on centre. An 800 by 600 anchor at 0, 0 has its centre at 399, 299 and a 200 by
    // 40 window at 99, 19, so the window goes to 300, 280.
    d->wait->move(anchor.center() - d->wait->rect().center());
    d->wait->show();
    // Paints at once, as the work that follows may not return to the event loop for a while.
    d->wait->repaint();
    // Qt keeps override cursors on a stack. The flag limits repeated calls to one entry, which
    // matches the single restore in clearWait().
    if (!d->waitCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        d->waitCursor = true;
    }
}

void QtUiHost::clearWait()
{
    closeTextWindow(d->wait);
    if (d->waitCursor) {
        QApplication::restoreOverrideCursor();
        d->waitCursor = false;
    }
}

void QtUiHost::setStatusText(const QString &text)
{
    if (!haveWidgets())
        return;
    // The active window may be a dialog or absent, and then the first visible main window is
    // taken.
    auto *main = qobject_cast<QMainWindow *>(QApplication::activeWindow());
    if (!main) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            main = qobject_cast<QMainWindow *>(top);
            if (main && main->isVisible())
                break;
            // Cleared so that a hidden main window or a failed cast is not mistaken for a find
            // when the loop ends.
            main = nullptr;
        }
    }
    if (!main)
        return;
    if (text.isEmpty())
        main->statusBar()->clearMessage();
    else
        main->statusBar()->showMessage(text);
}

QString QtUiHost::openFileName(const FileDialogRequest &request)
{
    if (!haveWidgets())
        return {};
    QFileDialog *dialog = makeFileDialog(request);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog);
}

QString QtUiHost::saveFileName(const FileDialogRequest &request)
{
    if (!haveWidgets())
        return {};
    QFileDialog *dialog = makeFileDialog(request);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Set after the accept and file modes, since a name that does not exist yet can be proposed in
    // AnyFile mode.
    if (!request.proposedName.isEmpty())
        dialog->selectFile(request.proposedName);
    return runFileDialog(dialog);
}

QString QtUiHost::chooseFolder(const FileDialogRequest &request)
{
    if (!haveWidgets())
        return {};
    // Just the prompt and the folder of the request are passed on, as a file name or extension has
    // no use when choosing a folder.
    QFileDialog *dialog = makeFileDialog({QString(), request.prompt, QString(), request.folder});
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return runFileDialog(dialog);
}

QString QtUiHost::choosePrinter(const QString &current)
{
    if (!haveWidgets())
        return {};
    QPrinter printer;
    // Preselects the current printer. The dialog writes the user's choice back into this object,
    // from which the name is read at the end; cancelling gives an empty text.
    if (!current.isEmpty())
        printer.setPrinterName(current);
    QPrintDialog dialog(&printer, ownerWindow());
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return printer.printerName();
}

void QtUiHost::showText(const QString &title, const QString &text, NoticeMode mode)
{
    if (!haveWidgets())
        return;
    auto *viewer = new QDialog(ownerWindow());
    viewer->setObjectName(QStringLiteral("text_view"));
    viewer->setWindowTitle(title);
    viewer->setWindowFlags(Qt::Window);
    auto *page = new QPlainTextEdit(viewer);
    page->setReadOnly(true);
    page->setLineWrapMode(QPlainTextEdit::NoWrap);
    page->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    page->setPlainText(text);
    auto *layout = new QVBoxLayout(viewer);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(page);
    viewer->resize(800, 600);
    viewer->setWindowState(Qt::WindowMaximized);
    // The waiting form blocks in exec() and destroys the viewer on return. The other form returns
    // at once and the viewer deletes itself when closed, so exactly one of the two owns its end.
    if (mode == NoticeMode::Wait) {
        std::unique_ptr<QDialog> owner(viewer);
        viewer->exec();
        return;
    }
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
}

QWidget *QtUiHost::noticeWidget() const
{
    // Null when no notice is open, because closeTextWindow() clears the pointer before the label
    // itself is deleted.
    return d->notice;
}

QWidget *QtUiHost::waitWidget() const
{
    return d->wait;
}

void QtUiHost::screenLine(const QString &text)
{
    // Without a sink the line goes to the log, so output before setScreenLineSink() is not lost.
    // Setting an empty function brings this back.
    if (d->screenLines)
        d->screenLines(text);
    else
        qInfo().noquote() << text;
}

void QtUiHost::setScreenLineSink(std::function<void(const QString &)> sink)
{
    d->screenLines = std::move(sink);
}

}  // namespace tav
