#pragma once
// The foundation's part of the program-wide state a test must leave as it
// found it (platform/program_state.h): the classes registered by name and the
// program's database connection.

#include "foundation/class_registry.h"
#include "foundation/sql_connection.h"
#include "platform/state/public_variables.h"

namespace tav::test {

class FoundationState {
public:
    FoundationState()
        : registrations_(ClassRegistry::instance().registrations()), handle_(publicVariables().handle) {}

    void restore() const
    {
        if (publicVariables().handle != handle_ && publicVariables().handle >= 0)
            sql_disconnect();
        ClassRegistry::instance().restore(registrations_);
    }

private:
    QHash<QString, FormFactory> registrations_;
    int handle_;
};

}  // namespace tav::test
