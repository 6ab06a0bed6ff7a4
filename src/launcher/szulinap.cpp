/*
 * Builds the whole greeting in the constructor, where the first argument picks the wish and the
 * layout; Init then centres the window. Both pictures are created in either case: for a name day
 * the second is hidden and the first moves down into the room this leaves.
 */
#include "launcher/szulinap.h"

#include "foundation/base_controls.h"
#include "foundation/utility.h"

#include <QGuiApplication>
#include <QMovie>
#include <QScreen>

namespace tav {

namespace {

constexpr int kBirthday = 1;

// A picture of the Images folder; an animated one moves.
QLabel *picture(const QString &file, QWidget *parent, const QRect &at)
{
    auto *label = new QLabel(parent);
    label->setGeometry(at);
    label->setAlignment(Qt::AlignCenter);
    // The movie is a child of the label and is destroyed with it. A file that is missing or
    // unreadable makes the movie invalid, and the label then stays empty.
    auto *movie = new QMovie(workingPath(QStringLiteral("Images\\") + file), {}, label);
    if (movie->isValid()) {
        movie->setScaledSize(at.size());
        label->setMovie(movie);
        movie->start();
    }
    return label;
}

}  // namespace

szulinap::szulinap(const FormArguments &arguments, QWidget *parent) : a_form(parent)
{
    const bool birthday = arguments.value(0).toInt() == kBirthday;
    setObjectName(QStringLiteral("szulinap"));
    setWindowTitle(QStringLiteral("Köszöntés"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(400, 330);

    Label1 = new v_label(birthday ? QStringLiteral("Boldog születés napot kívánok!")
                                  : QStringLiteral("Boldog Névnapot kívánok!"),
                         this);
    Label1->setGeometry(10, 10, 380, 30);
    Label1->setAlignment(Qt::AlignCenter);
    QFont big = Label1->font();
    big.setPointSize(16);
    big.setBold(true);
    Label1->setFont(big);
    Image1 = picture(QStringLiteral("vir_gcsokor_009.gif"), this, QRect(130, 44, 140, 120));
    Image2 = picture(QStringLiteral("happybirthday.gif"), this, QRect(20, 170, 360, 110));
    if (!birthday) {
        Image2->hide();
        // The top goes from 44 to 108, so the bouquet spans 108 to 228, nearer the middle of the
        // 330 high window.
        Image1->move(Image1->x(), Image1->y() + 64);
    }
    Label2 = new v_label(QStringLiteral("Tavirka program"), this);
    Label2->setGeometry(10, 296, 380, 24);
    Label2->setAlignment(Qt::AlignRight);
}

void szulinap::Init()
{
    a_form::Init();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

}  // namespace tav
