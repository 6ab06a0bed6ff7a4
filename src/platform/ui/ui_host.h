#pragma once
// The UI host: every message, passing notice, wait window and file dialog of
// the system goes through the current host, so that a test can put a scripted
// host in its place, answer the boxes and read their exact text, icon and title.
// The printer and folder choosers and the text viewer go through it too.

#include <QList>
#include <QString>

namespace tav {

// Message-box styles and answers are the Windows message-box numbers:
// style = buttons + icon + default button.
namespace msgbox {
// Buttons (style & 0x0F).
inline constexpr int Ok = 0;
inline constexpr int OkCancel = 1;
inline constexpr int AbortRetryIgnore = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int RetryCancel = 5;
// Icons (style & 0xF0).
inline constexpr int IconStop = 16;
inline constexpr int IconQuestion = 32;
inline constexpr int IconExclamation = 48;
inline constexpr int IconInformation = 64;
// Default button (style & 0xF00): the first unless one of these is added.
inline constexpr int DefaultButton2 = 256;
inline constexpr int DefaultButton3 = 512;
// The question of the system: question icon with Yes and No.
inline constexpr int Question = IconQuestion + YesNo;  // 36

// Answers: the code of the button pressed.
inline constexpr int AnswerOk = 1;
inline constexpr int AnswerCancel = 2;
inline constexpr int AnswerAbort = 3;
inline constexpr int AnswerRetry = 4;
inline constexpr int AnswerIgnore = 5;
inline constexpr int AnswerYes = 6;
inline constexpr int AnswerNo = 7;

// The answer codes of the buttons of `style`, left to right (an unknown
// button code gives the OK box).
QList<int> buttonAnswers(int style);
// The answer of the button that Enter presses: the first, second or third
// button as the style's default-button part says (the first when the box has
// fewer buttons).
int defaultAnswer(int style);
}  // namespace msgbox

// How a passing notice returns to its caller. Either way it closes by itself
// after its timeout (when above zero) or at the first key press or mouse click.
enum class NoticeMode {
    Wait,    // returns when the notice has closed
    NoWait,  // returns at once; clearNotice() or the next notice removes it
};

// What a file dialog offers and proposes.
struct FileDialogRequest {
    QString extension;     // without the dot ("alk"); empty offers every file
    QString prompt;        // caption of the dialog ("Szűrő állomány")
    QString proposedName;  // file name proposed by a save dialog
    QString folder;        // starting folder; empty: the current folder
};

class UiHost {
public:
    virtual ~UiHost() = default;

    // A modal message box of `style` with `title`; returns the answer code of
    // the button pressed (a box closed without a button gives Cancel when the
    // box has one, else its last button: OK, No or Ignore).
    virtual int messageBox(const QString &text, int style, const QString &title) = 0;

    // A passing notice showing `text`; closes after `timeoutSeconds` (0 or
    // less: only at a key press or click). A new notice replaces an open one.
    virtual void notice(const QString &text, double timeoutSeconds, NoticeMode mode) = 0;
    // Removes a notice left open by NoticeMode::NoWait; nothing when none is open.
    virtual void clearNotice() = 0;

    // A wait window that stays until clearWait(); keys and clicks do not
    // close it. A second showWait replaces the text.
    virtual void showWait(const QString &text) = 0;
    virtual void clearWait() = 0;

    // The text of the program's status line ('' clears it).
    virtual void setStatusText(const QString &text) = 0;

    // File dialogs of one extension; each returns the chosen full path, or an
    // empty text when the user cancelled. A save dialog adds the extension to
    // a name typed without one.
    virtual QString openFileName(const FileDialogRequest &request) = 0;
    virtual QString saveFileName(const FileDialogRequest &request) = 0;
    // The folder chooser, starting in `request.folder` under the caption
    // `request.prompt`; the chosen folder, or '' when cancelled.
    virtual QString chooseFolder(const FileDialogRequest &request) = 0;
    // The printer chooser with `current` proposed; the chosen printer's name,
    // or '' when cancelled.
    virtual QString choosePrinter(const QString &current) = 0;

    // A read-only window showing `text` under `title`, maximised. Wait
    // returns when the user has closed it, NoWait at once.
    virtual void showText(const QString &title, const QString &text, NoticeMode mode) = 0;

    // A line of text printed into the main window's line output (long steps
    // report what they passed over this way); it does not wait.
    virtual void screenLine(const QString &text) = 0;
};

// The process-wide current host. Until setUiHost() is called it is a QtUiHost
// living for the whole process. Only the user-interface thread uses it.
UiHost &uiHost();
// Makes `host` current (the caller keeps ownership and keeps it alive while it
// is current); nullptr restores the built-in Qt host. Returns the previous one.
UiHost *setUiHost(UiHost *host);

// Makes a host current for a scope and restores the previous one when it ends.
class ScopedUiHost {
public:
    explicit ScopedUiHost(UiHost &host) : previous_(setUiHost(&host)) {}
    ~ScopedUiHost() { setUiHost(previous_); }
    ScopedUiHost(const ScopedUiHost &) = delete;
    ScopedUiHost &operator=(const ScopedUiHost &) = delete;

private:
    UiHost *previous_;
};

// Shows a wait window for a scope and clears it on every way out.
class WaitWindow {
public:
    explicit WaitWindow(const QString &text) { uiHost().showWait(text); }
    ~WaitWindow() { uiHost().clearWait(); }
    WaitWindow(const WaitWindow &) = delete;
    WaitWindow &operator=(const WaitWindow &) = delete;
};

}  // namespace tav
