// A red-black tree whose nodes live in one CArrayFix and link by index, so
// that it needs one allocation per eight nodes. Node indexes stay valid while
// the tree lives: removed nodes are marked free and reused (lowest index
// first), never moved.
//
// Instantiated for <uint64_t, uint32_t> (RBTree.cpp); other key and value
// types need an explicit instantiation there.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"

template <class K, class V> struct CRBTreeNode {
    static constexpr uint32_t KFree = 0x1;  // the slot is unused
    static constexpr uint32_t KRed = 0x2;   // clear: black

    K iKey;
    V iValue;
    int32_t iLeft;    // node indexes, -1 for none
    int32_t iRight;
    int32_t iParent;
    uint32_t iFlags;
};

template <class K, class V> class CRBTree : public CBase {
public:
    using TNode = CRBTreeNode<K, V>;

    CRBTree() : iRoot(-1), iNodes(8) {}
    ~CRBTree() override;

    // 1 and a copy of the node when aKey is present, else 0.
    int32_t Find(const K& aKey, TNode& aNode) const;
    // 1 when a node was added; 0 when the key is already present (the first
    // value stays) or no node slot could be had.
    int32_t Insert(const K& aKey, const V& aValue);
    // 1 and a copy of the removed node (key and value of aKey) when present.
    int32_t Remove(const K& aKey, TNode& aNode);

    int32_t Root() const { return iRoot; }
    const CArrayFix<TNode>& Nodes() const { return iNodes; }
    // Checks order, links, colours and equal black heights; returns the
    // number of nodes in use, or -1 when the tree is broken (tests).
    int32_t Validate() const;

private:
    int32_t FindIndex(const K& aKey) const;
    int32_t AllocNode();
    void RotateLeft(int32_t aNode);
    void RotateRight(int32_t aNode);
    void InsertFixUp(int32_t aNode);
    void RemoveFixUp(int32_t aNode, int32_t aParent);
    bool IsRed(int32_t aNode) const { return aNode >= 0 && (iNodes[aNode].iFlags & TNode::KRed); }
    void SetRed(int32_t aNode) { iNodes[aNode].iFlags |= TNode::KRed; }
    void SetBlack(int32_t aNode) { if (aNode >= 0) iNodes[aNode].iFlags &= ~TNode::KRed; }
    int32_t CheckSubtree(int32_t aNode, int32_t aParent, int32_t& aCount) const;

    int32_t iRoot;  // -1 while empty
    CArrayFix<TNode> iNodes;
};

extern template class CRBTree<uint64_t, uint32_t>;
