#pragma once
// A test that runs in a working folder of its own (the current folder while
// it runs), with a data scope and a scripted UI host.

#include "platform/rows/data_scope.h"
#include "platform/ui/scripted_ui_host.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tav::test {

class WorkingFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work_.isValid());
        previous_ = QDir::currentPath();
        QDir::setCurrent(work_.path());
    }
    void TearDown() override
    {
        scope_.closeAll();
        QDir::setCurrent(previous_);
    }

    QTemporaryDir work_;
    QString previous_;
    DataScope scope_;
    ScriptedUiHost host_;
    ScopedUiHost scopedHost_{host_};
};

}  // namespace tav::test
