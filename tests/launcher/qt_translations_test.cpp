/*
 * Reads the captions of standard buttons before, during and after the life of the translator that
 * loadQtTranslations returns, to show that destroying it brings the first texts back.
 */
#include "launcher/qt_translations.h"

#include "platform/qt_app.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace tav {
namespace {

TEST(QtTranslations, StandardButtonsSpeakHungarianWhileTheTranslatorLives)
{
    test::qtApp();
    // Builds a new box on each call, so the captions reflect the translators installed then.
    const auto caption = [] {
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
        return box.button(QDialogButtonBox::Cancel)->text() + u'|' + box.button(QDialogButtonBox::Yes)->text();
    };
    const QString english = caption();
    {
        const std::unique_ptr<QTranslator> hungarian = loadQtTranslations();
        ASSERT_NE(hungarian, nullptr) << "the Qt translations package is missing";
        EXPECT_EQ(caption(), QStringLiteral("Mégse|&Igen"));
    }
    EXPECT_EQ(caption(), english);
}

}  // namespace
}  // namespace tav
