/*
 * Shows a looping video in a fixed-size window, with a text label as the fallback. The constructor
 * makes the label, the shortcut and the timer; Load makes the player and starts the video; Init
 * centres the window and starts the countdown. The video widget stays hidden until the player
 * reports usable media, so the label fills the window before that and after an error.
 */
#include "launcher/splash.h"

#include "foundation/utility.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QShortcut>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

namespace tav {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 360;

}  // namespace

splash::splash(const FormArguments &arguments, QWidget *parent)
    : a_form(parent), video_(arguments.isEmpty() ? QString() : arguments.first().toString())
{
    setObjectName(QStringLiteral("splash"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    setStyleSheet(QStringLiteral("background-color: #101820;"));

    Placeholder = new QLabel(QStringLiteral("Tavirka SQL ügyviteli program"), this);
    Placeholder->setAlignment(Qt::AlignCenter);
    Placeholder->setStyleSheet(QStringLiteral("color: #e8eef4; font-size: 20pt;"));
    Placeholder->setGeometry(0, 0, kWidth, kHeight);
    // "Stop Video" has no button to show: its access key is all there is of it.
    StopVideo = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), this);
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(kLifetimeMs);
    connect(Timer1, &QTimer::timeout, this, &QWidget::close);
    connect(StopVideo, &QShortcut::activated, this, &splash::stop);
}

bool splash::Load()
{
    if (!a_form::Load())
        return false;
    MediaPlayer = new QMediaPlayer(this);
    // No media back end: no splash, and the caller goes on at once.
    if (!MediaPlayer->isAvailable())
        return false;
    // Created after Placeholder, so it lies above it and covers it once shown; while hidden it
    // lets the text through.
    Video = new QVideoWidget(this);
    Video->setGeometry(0, 0, kWidth, kHeight);
    Video->hide();
    MediaPlayer->setVideoOutput(Video);
    MediaPlayer->setLoops(QMediaPlayer::Infinite);
    // Connected before setSource, so that a status or error reported while the source is being set
    // is not missed.
    connect(MediaPlayer, &QMediaPlayer::errorOccurred, this, &splash::showPlaceholder);
    connect(MediaPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            showPlaceholder();
        else if (status == QMediaPlayer::BufferedMedia || status == QMediaPlayer::LoadedMedia)
            Video->show();
    });
    const QString file = workingPath(video_);
    // Without a file the player gets no source and the label stays; Load still succeeds and the
    // timer closes the window.
    if (!video_.isEmpty() && QFileInfo(file).isFile()) {
        MediaPlayer->setSource(QUrl::fromLocalFile(file));
        MediaPlayer->play();
    }
    return true;
}

void splash::Init()
{
    a_form::Init();
    // Half the window is taken off the screen's centre: an area of 1920x1040 at 0,0 has its centre
    // at 959,519, the window's is 239,179, so it moves to 720,340.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Timer1->start();
}

void splash::showPlaceholder()
{
    if (Video)
        Video->hide();
    Placeholder->show();
}

void splash::stop()
{
    if (MediaPlayer)
        MediaPlayer->stop();
    close();
}

}  // namespace tav
