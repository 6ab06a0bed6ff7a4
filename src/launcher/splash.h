#pragma once
// The splash `splash`: plays the given video (looping) in a window without a
// title bar in the middle of the screen while the launcher starts, and closes
// itself 10.9 seconds after it opened, or at once on Alt+S. A video that is
// missing or cannot be played leaves the system's name on a dark ground in
// its place; the splash closes on time all the same.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

class QLabel;
class QMediaPlayer;
class QShortcut;
class QTimer;
class QVideoWidget;

namespace tav {

class splash : public a_form {
    Q_OBJECT
public:
    // Arguments: the video file (a working-folder path).
    splash(const FormArguments &arguments, QWidget *parent = nullptr);

    static constexpr int kLifetimeMs = 10900;

    QMediaPlayer *MediaPlayer = nullptr;
    QVideoWidget *Video = nullptr;
    QLabel *Placeholder = nullptr;  //!< shown while no picture of the video plays
    QShortcut *StopVideo;           //!< "Stop Video": Alt+S
    QTimer *Timer1;

    // Stops the video and closes the splash.
    void stop();

protected:
    bool Load() override;
    void Init() override;

private:
    void showPlaceholder();

    QString video_;
};

}  // namespace tav
