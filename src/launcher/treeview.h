#pragma once
// The to-do tree `treeview`: the rows of the to-do table as a tree under
// "Feladataim". Clicking a reminder that carries a document shows the
// document; the tree rebuilds itself from the database every five minutes
// (for the to-do list, `listakod` 1) and on its refresh button.
//
// The tree works on a copy of the to-do table, tmplista.dbf, so that the
// builder can make the table anew while the tree is open.

#include "foundation/a_form.h"
#include "foundation/class_registry.h"

#include <QHash>

class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace tav {

class treeview : public a_form {
    Q_OBJECT
public:
    // Arguments: the kind of list, `listakod` (1, the to-do list, when missing).
    treeview(const FormArguments &arguments, QWidget *parent = nullptr);

    int listakod = 1;

    QTreeWidget *TreeView1;  //!< the tree; each node's key in its Qt::UserRole data
    QPushButton *Command1;   //!< refresh
    QTimer *Timer1;          //!< refresh every five minutes (to-do list only)

    // Builds the tree again from the to-do table.
    void filltree();
    // Reads the to-do list from the database again and rebuilds the tree.
    void refresh();
    // A click on the node with key `nodeKey`: shows the reminder's document.
    void nodeClick(const QString &nodeKey);
    // F1 on the tree.
    void help();

    // The node of `nodeKey`; nullptr when the tree has none.
    QTreeWidgetItem *node(const QString &nodeKey) const;
    // The key a row's `key` (or `parent`) gives its node: trimmed, with "_"
    // appended unless it already ends with one.
    static QString nodeKeyOf(const QString &rowKey);

signals:
    // A reminder with document `docid` was clicked, on an open connection;
    // the tree shows the document (show_doc).
    void documentChosen(qint64 docid);

protected:
    bool Load() override;
    void Init() override;
    void Destroy() override;

private:
    void setCaption();
    void chooseFont();

    QHash<QString, QTreeWidgetItem *> nodes_;
    bool refreshing_ = false;
};

}  // namespace tav
