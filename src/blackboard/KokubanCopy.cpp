/*
 * Copies a tree of nodes recursively, turning the blackboards found on it into value-only
 * TKokubanCopy objects, and lists those copies flat with their nodes. CopyKokubanTree needs the
 * source alive only while it runs. ListupKokubanCopies is then called on the copied tree and
 * returns pointers into it, so that tree has to outlive the list.
 */
#include "blackboard/KokubanCopy.h"

#include "blackboard/KokubanNodeData.h"

TKokubanCopy::TKokubanCopy(const TKokubanDataItem& item)
    : KokubanType(item.KokubanType()),
      TmplVersion(item.TmplVersion()),
      TmplRevision(item.TmplRevision()),
      KokubanColor(item.KokubanColor()),
      FontSizeType(item.KokubanFontSizeType()),
      KoujiName(item.KoujiName()),
      ImagePath(item.ExternalImageData().FilePath())
{
    Fields.reserve(size_t(item.DataCount()));
    for (int i = 0; i < item.DataCount(); ++i) {
        const TDataItem2* f = item.GetDataItem(i);
        Fields.push_back({f->FieldIndex(), f->Key(), f->FieldType(), f->Title(), f->Value(), f->ValueHAlign(),
                          f->ValueVAlign()});
    }
}

std::unique_ptr<TKoujiMasterItem> CopyKokubanTree(const TKoujiMasterItem& source)
{
    auto node = std::make_unique<TKoujiMasterItem>(source.Id(), source.Name(), source.KoujiMasterKind());
    node->SetSelected(source.Selected());
    node->SetExpanded(source.Expanded());
    for (const TKokubanNodeData* holder : source.ListupDatasOf<TKokubanNodeData>()) {
        // A holder may have no blackboard. It is skipped, since the TKokubanCopy constructor takes
        // a reference and reads it at once.
        if (!holder->KokubanDataItem())
            continue;
        std::unique_ptr<TKoujiMasterData> copy = std::make_unique<TKokubanCopy>(*holder->KokubanDataItem());
        node->AddData(copy);
    }
    // Children are added in source order, which keeps the tree order that the list of copies
    // follows.
    for (const TKoujiMasterItem* child : source.ListupChilds()) {
        std::unique_ptr<TKoujiMasterItem> copy = CopyKokubanTree(*child);
        node->AddChild(copy);
    }
    return node;
}

std::vector<TKokubanCopyTarget> ListupKokubanCopies(TKoujiMasterItem& root)
{
    TKoujiMasterItemArray nodes;
    root.ListupItemsWithData(nodes, true);
    std::vector<TKokubanCopyTarget> targets;
    for (TKoujiMasterItem* node : nodes)
        for (const TKokubanCopy* item : node->ListupDatasOf<TKokubanCopy>())
            targets.push_back({node, item});
    return targets;
}
