#pragma once
// The lookup of a condition's value in its field's master table: the
// search-and-pick list over the master table (loaded into a set named like
// it unless one is open already, and closed again when the lookup loaded
// it), and the value the picked key makes.

#include <QString>
#include <memory>
#include <optional>

namespace tav {

class DataScope;

// The key field `keyField` of the row the user picks in `master`'s list;
// nullopt when nothing was picked.
std::optional<QString> pickMasterKey(const std::shared_ptr<DataScope> &scope, const QString &master,
                                     const QString &keyField);

// The condition's value after a pick: the list relations ':' and '^' get
// ",key" after the trimmed value, the others the key.
QString valueWithKey(const QString &relation, const QString &value, const QString &key);

}  // namespace tav
