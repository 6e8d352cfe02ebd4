#pragma once
// A photo-organisation tree built by hand for the tree editor's tests, gallery and
// benchmark: Add hangs a selected node below a parent.

#include "album/KoujiMasterItem.h"
#include "blackboard/KokubanDataItem.h"
#include "blackboard/KokubanNodeData.h"

#include <memory>

class TCalsTree {
public:
    explicit TCalsTree(const QString& rootName = QStringLiteral("国道１２号線道路改良工事"))
        : Root(std::make_unique<TKoujiMasterItem>(QStringLiteral("1"), rootName, kmkUnknown))
    {
    }

    // A node of that kind and name below parent (the root when null), selected.
    TKoujiMasterItem* Add(TKoujiMasterItem* parent, TKoujiMasterKind kind, const QString& name, bool selected = true)
    {
        if (!parent)
            parent = Root.get();
        auto node = std::make_unique<TKoujiMasterItem>(QString::number(parent->ChildCount() + 1), name, kind);
        node->SetSelected(selected);
        TKoujiMasterItem* raw = node.get();
        parent->AddChild(node);
        return raw;
    }

    // A chain of selected nodes, one per classification level from the top, sharing
    // the nodes that exist already; returns the last.
    TKoujiMasterItem* AddPath(const QStringList& names)
    {
        TKoujiMasterItem* node = nullptr;
        const TKoujiMasterKind first = kmkDaibunrui;
        for (int i = 0; i < names.size(); ++i) {
            TKoujiMasterItem* found = nullptr;
            for (TKoujiMasterItem* child : (node ? node : Root.get())->ListupChilds())
                if (child->Name() == names[i])
                    found = child;
            node = found ? found : Add(node, TKoujiMasterKind(first + i), names[i]);
        }
        return node;
    }

    // A blackboard of that type attached to node as if registered earlier.
    static TKokubanDataItem* Attach(TKoujiMasterItem* node, int kokubanType, TTargetAppType tat = tatNormal)
    {
        auto item = std::make_unique<TKokubanDataItem>(tat);
        item->SetKokubanType(kokubanType);
        TKokubanDataItem* raw = item.get();
        std::unique_ptr<TKoujiMasterData> holder = std::make_unique<TKokubanNodeData>(std::move(item));
        node->AddData(holder);
        return raw;
    }

    std::unique_ptr<TKoujiMasterItem> Root;
};
