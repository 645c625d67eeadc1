// "Tree": the folders under the Atari folder's fixed start folder, shown in
// the tree view of the page "Advanced". The tree is for looking only.

#include <QTreeWidget>
#include <vector>

#include "maintenance/FolderTree.h"
#include "maintenance/frmUtility.h"

using AtariModules::FolderTree;

void frmUtility::Command2_Click() {
    FolderTree.assign(1, {});
    // Cleared before the walk, so that a start folder that cannot be listed
    // leaves no tree of an earlier click behind.
    aTree->clear();
    AtariModules::ListFolderTree(QStringLiteral("D:\\Atari\\"));

    // Each folder under the one that holds it; the folders directly under the
    // start folder are the top-level nodes, the first of them the root.
    // Every node is keyed "A" and its column; all but the root carry their
    // column as tag.
    std::vector<QTreeWidgetItem*> nodes(FolderTree.size(), nullptr);
    for (std::size_t j = 1; j < FolderTree.size(); ++j) {
        const AtariModules::FolderTreeColumn& column = FolderTree[j];
        QTreeWidgetItem* relative = column.parent > 0 ? nodes[std::size_t(column.parent)] : nullptr;
        auto* node = relative ? new QTreeWidgetItem(relative) : new QTreeWidgetItem(aTree);
        node->setText(0, column.name);
        node->setData(0, NodeKeyRole, QStringLiteral("A%1").arg(column.index));
        if (j > 1) node->setData(0, NodeTagRole, column.index);
        nodes[j] = node;
    }
}
