#include "jkkb/kb_index_trees.h"

#include <cstdint>

#include "jkstore/described_class.h"

template <>
void BTreeNode<OID2, OID, 1>::loaded() {
  flags(kSwappable);
}

template class BTree<OID2, OID, 1>;
template class BTreeCursor<OID2, OID, 1>;
template class StreamableOrderedVector<OID3>;
template class StreamableVector<JtOIDRef<BTreeNode<OID3, OID, 0>>>;
template class BTreeNode<OID3, OID, 0>;
template class BTree<OID3, OID, 0>;
template class BTreeCursor<OID3, OID, 0>;

// The trees are described as the parents of the concept and of the object map, which are stored through
// their descriptions: the top node's reference, then the order. The tree keeps both members to itself, so
// their offsets are read from a blank tree.
namespace {

template <class Tree>
uint32_t topOffset() {
  JtBlankImage<Tree> blank;
  const char* object = reinterpret_cast<const char*>(blank.object);
  return static_cast<uint32_t>(reinterpret_cast<const char*>(&blank.object->top()) - object);
}

template <class Tree>
struct TreeDescription {
  TreeDescription(const char* parents, const char* topDescriptor)
      : fields{{"top", topDescriptor, 0, topOffset<Tree>()},
               {"order", "i", 0, static_cast<uint32_t>(topOffset<Tree>() + sizeof(JtOIDRefBase))}},
        description{&Tree::thisClassName, parents, JtClassDescription::kVirtualDestructor, fields, 2,
                    static_cast<uint32_t>(sizeof(Tree))} {
    jtRegisterDescription(&description);
  }

  JtFieldDescription fields[2];
  JtClassDescription description;
};

const TreeDescription<BTree<OID2, OID, 1>> connectionTree("LJtStorable<BTree<OID2,OID,1>>;",
                                                          "@LBTreeNode<OID2,OID,1>;");
const TreeDescription<BTree<OID3, OID, 0>> objectMapTree("LJtStorable<BTree<OID3,OID,0>>;",
                                                         "@LBTreeNode<OID3,OID,0>;");

}  // namespace
