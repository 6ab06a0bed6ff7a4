#pragma once
// Fields of every column type a table file stores, for the table tests.

#include "result_set_fixture.h"

namespace tav::testing {

// C N F I Y D T L M G W, and a nullable character field last.
inline const FieldList &everyTypeFields()
{
    static const FieldList fields = {
        field("NEV", Type::Character, 20),
        field("OSSZEG", Type::Numeric, 12, 2),
        field("ARANY", Type::Float, 8, 2),
        field("DARAB", Type::Integer),
        field("AR", Type::Currency),
        field("NAP", Type::Date),
        field("MIKOR", Type::DateTime),
        field("KESZ", Type::Logical),
        field("LEIRAS", Type::Memo),
        field("FRX", Type::General),
        field("ADAT", Type::Blob),
        field("MEGJ", Type::Character, 8, 0, true),
    };
    return fields;
}

}  // namespace tav::testing
