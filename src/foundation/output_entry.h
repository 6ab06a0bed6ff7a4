#pragma once
// The one-line entries through which programs open the output dialogs: the
// output dialog of the class library (class `output`) and the text-mode
// output dialog `outputdos` that module programs supply. Both are created by
// class name (class_registry.h).

#include <QString>
#include <QVariantList>
#include <memory>

namespace tav {

class DataScope;

// Output kinds and destinations the output dialog takes.
namespace output_kind {
inline constexpr int Report = 1;
inline constexpr int TextList = 2;
inline constexpr int GridView = 3;  //!< the result table in a grid
}  // namespace output_kind
namespace output_destination {
inline constexpr int Screen = 1;
inline constexpr int Printer = 2;
inline constexpr int File = 3;
}  // namespace output_destination

// The output dialog's arguments (report file, kind, destination, start at
// once) with the missing trailing ones filled in: no argument at all is ''
// and a grid view; otherwise kind 1, destination 1, start at once false.
QVariantList outputArguments(const QVariantList &given);

// Output(p1, p2, p3, p4): creates the output dialog with the arguments as
// outputArguments() completes them and shows it modally. Nothing is shown
// when the dialog refuses to be created (its report file is missing) or when
// it ran at once and closed during its creation. While no output dialog is
// registered the user is told that it is not available. True when a dialog
// was shown. The dialog works on the result sets of `scope`, the opener's
// data scope (the program's global scope when none is given).
bool Output(const QVariantList &given = {}, std::shared_ptr<DataScope> scope = {});

// dosnyom(p1 = '', p2 = 2): creates the text-mode output dialog with the file
// and the kind, trying up to three times, and shows it modally. Returns true
// whether or not a dialog came.
bool dosnyom(const QString &p1 = {}, int p2 = output_kind::TextList);

}  // namespace tav
