/*
 * Keeps unique keys in a balanced binary search tree whose nodes are slots of one array, linked by
 * index. Insertion hangs a red node at the bottom and then repairs red-under-red pairs upwards;
 * removal unlinks a node with at most one child and then repairs any missing black node. Both
 * repairs rely on the two rotations, which change links but not colours or key order. An index of
 * -1 means no node and counts as black, so the repairs need no sentinel.
 */
#include "foundation/containers/RBTree.h"

template <class K, class V> CRBTree<K, V>::~CRBTree() = default;

template <class K, class V> int32_t CRBTree<K, V>::FindIndex(const K& aKey) const {
    int32_t n = iRoot;
    while (n >= 0) {
        const TNode& node = iNodes[n];
        if (aKey == node.iKey) return n;
        n = aKey < node.iKey ? node.iLeft : node.iRight;
    }
    return -1;
}

template <class K, class V> int32_t CRBTree<K, V>::Find(const K& aKey, TNode& aNode) const {
    int32_t n = FindIndex(aKey);
    if (n < 0) return 0;
    aNode = iNodes[n];
    return 1;
}

// Scans for the lowest free slot, so the cost grows with the slot count, and appends a slot only
// when none is free. The result is red and unlinked; the caller still has to fill in key, value
// and parent.
template <class K, class V> int32_t CRBTree<K, V>::AllocNode() {
    int32_t n = 0;
    while (n < iNodes.Count() && !(iNodes[n].iFlags & TNode::KFree)) ++n;
    if (n == iNodes.Count()) {
        TNode fresh{};
        if (iNodes.Append(fresh) != KErrNone) return -1;
    }
    TNode& node = iNodes[n];
    node.iLeft = node.iRight = node.iParent = -1;
    node.iFlags = TNode::KRed;
    return n;
}

// Lifts the right child into the place of aNode, which becomes its left child. The right child
// must exist. The subtree between the two changes sides, since its keys lie between theirs.
template <class K, class V> void CRBTree<K, V>::RotateLeft(int32_t aNode) {
    int32_t y = iNodes[aNode].iRight;
    int32_t inner = iNodes[y].iLeft;
    iNodes[aNode].iRight = inner;
    if (inner >= 0) iNodes[inner].iParent = aNode;
    // Read the old parent before the last line overwrites it; a negative one means aNode was the
    // root.
    int32_t parent = iNodes[aNode].iParent;
    iNodes[y].iParent = parent;
    if (parent < 0)
        iRoot = y;
    else if (iNodes[parent].iLeft == aNode)
        iNodes[parent].iLeft = y;
    else
        iNodes[parent].iRight = y;
    iNodes[y].iLeft = aNode;
    iNodes[aNode].iParent = y;
}

template <class K, class V> void CRBTree<K, V>::RotateRight(int32_t aNode) {
    int32_t y = iNodes[aNode].iLeft;
    int32_t inner = iNodes[y].iRight;
    iNodes[aNode].iLeft = inner;
    if (inner >= 0) iNodes[inner].iParent = aNode;
    int32_t parent = iNodes[aNode].iParent;
    iNodes[y].iParent = parent;
    if (parent < 0)
        iRoot = y;
    else if (iNodes[parent].iRight == aNode)
        iNodes[parent].iRight = y;
    else
        iNodes[parent].iLeft = y;
    iNodes[y].iRight = aNode;
    iNodes[aNode].iParent = y;
}

template <class K, class V> int32_t CRBTree<K, V>::Insert(const K& aKey, const V& aValue) {
    int32_t parent = -1;
    for (int32_t n = iRoot; n >= 0;) {
        const TNode& node = iNodes[n];
        if (aKey == node.iKey) return 0;
        parent = n;
        n = aKey < node.iKey ? node.iLeft : node.iRight;
    }
    // The search above keeps the parent as an index, which survives such a move where a reference
    // would not. Nothing is linked yet, so a failure here leaves the tree unchanged.
    int32_t n = AllocNode();  // may move the node block
    if (n < 0) return 0;
    iNodes[n].iKey = aKey;
    iNodes[n].iValue = aValue;
    iNodes[n].iParent = parent;
    if (parent < 0)
        iRoot = n;
    else if (aKey < iNodes[parent].iKey)
        iNodes[parent].iLeft = n;
    else
        iNodes[parent].iRight = n;
    // A red leaf adds no black node to any path, so the only rule it can break is that a red node
    // has no red parent.
    InsertFixUp(n);
    return 1;
}

template <class K, class V> void CRBTree<K, V>::InsertFixUp(int32_t aNode) {
    int32_t n = aNode;
    while (n != iRoot && IsRed(iNodes[n].iParent)) {
        int32_t p = iNodes[n].iParent;
        int32_t g = iNodes[p].iParent;  // a red parent is never the root
        if (p == iNodes[g].iLeft) {
            int32_t uncle = iNodes[g].iRight;
            // A red uncle allows recolouring alone: black heights stay equal, but the now red
            // grandparent may clash with its own parent, so the loop goes on from there.
            if (IsRed(uncle)) {
                SetBlack(p);
                SetBlack(uncle);
                SetRed(g);
                n = g;
                continue;
            }
            // An inner child is first rotated to the outside, which swaps the roles of child and
            // parent, so p is read again. Inserting 3, 1, 2 takes this path: 2 rises above 1, then
            // above 3.
            if (n == iNodes[p].iRight) {
                n = p;
                RotateLeft(n);
                p = iNodes[n].iParent;
            }
            SetBlack(p);
            SetRed(g);
            RotateRight(g);
        } else {
            int32_t uncle = iNodes[g].iLeft;
            if (IsRed(uncle)) {
                SetBlack(p);
                SetBlack(uncle);
                SetRed(g);
                n = g;
                continue;
            }
            if (n == iNodes[p].iLeft) {
                n = p;
                RotateRight(n);
                p = iNodes[n].iParent;
            }
            SetBlack(p);
            SetRed(g);
            RotateLeft(g);
        }
    }
    // Recolouring can leave the root red; blackening it adds one black node to every path alike.
    SetBlack(iRoot);
}

template <class K, class V> int32_t CRBTree<K, V>::Remove(const K& aKey, TNode& aNode) {
    int32_t z = FindIndex(aKey);
    if (z < 0) return 0;
    aNode = iNodes[z];

    // The node to unlink: z itself, or its in-order successor.
    int32_t y = z;
    // With two children, z keeps its slot, links and colour and takes over the successor's key and
    // value; the successor's slot is the one freed. An index remembered for the successor's key
    // therefore no longer leads to that key.
    if (iNodes[z].iLeft >= 0 && iNodes[z].iRight >= 0) {
        y = iNodes[z].iRight;
        while (iNodes[y].iLeft >= 0) y = iNodes[y].iLeft;
    }
    // y has at most one child here, because a successor has no left child. x is -1 when there is
    // none.
    int32_t x = iNodes[y].iLeft >= 0 ? iNodes[y].iLeft : iNodes[y].iRight;
    int32_t parent = iNodes[y].iParent;
    if (x >= 0) iNodes[x].iParent = parent;
    if (parent < 0)
        iRoot = x;
    else if (iNodes[parent].iLeft == y)
        iNodes[parent].iLeft = x;
    else
        iNodes[parent].iRight = x;
    if (y != z) {
        iNodes[z].iKey = iNodes[y].iKey;
        iNodes[z].iValue = iNodes[y].iValue;
    }
    // The colour must be read before the flags are overwritten with the free mark.
    bool wasBlack = !IsRed(y);
    TNode& freed = iNodes[y];
    freed.iLeft = freed.iRight = freed.iParent = -1;
    freed.iFlags = TNode::KFree;
    // Unlinking a black node shortens every path through it by one black
    // node, whether or not a child took its place: restore the balance.
    if (wasBlack) RemoveFixUp(x, parent);
    return 1;
}

// Paths through aNode are one black node short on entry. The parent is passed separately because
// aNode may be -1, which has no parent link to follow.
template <class K, class V> void CRBTree<K, V>::RemoveFixUp(int32_t aNode, int32_t aParent) {
    int32_t x = aNode;
    int32_t parent = aParent;
    while (x != iRoot && !IsRed(x)) {
        if (x == iNodes[parent].iLeft) {
            int32_t w = iNodes[parent].iRight;  // exists: its side is one black node taller
            // A red sibling is rotated above the parent, which gives x a black sibling and lets
            // the cases below apply.
            if (IsRed(w)) {
                SetBlack(w);
                SetRed(parent);
                RotateLeft(parent);
                w = iNodes[parent].iRight;
            }
            // Reddening the sibling makes both sides equally short, so the shortage moves up to
            // the parent. Removing 1 from an all-black 1, 2, 3 reddens 3 and stops at the root 2.
            if (!IsRed(iNodes[w].iLeft) && !IsRed(iNodes[w].iRight)) {
                SetRed(w);
                x = parent;
                parent = iNodes[x].iParent;
            } else {
                // Only the near child is red: rotating it above the sibling puts a red node on the
                // far side, as the final rotation needs.
                if (!IsRed(iNodes[w].iRight)) {
                    SetBlack(iNodes[w].iLeft);
                    SetRed(w);
                    RotateRight(w);
                    w = iNodes[parent].iRight;
                }
                // The sibling takes the parent's colour, so this must run before the parent turns
                // black.
                if (IsRed(parent)) SetRed(w); else SetBlack(w);
                SetBlack(parent);
                SetBlack(iNodes[w].iRight);
                RotateLeft(parent);
                // The shortage is repaired; setting x to the root ends the loop.
                x = iRoot;
                parent = -1;
            }
        } else {
            int32_t w = iNodes[parent].iLeft;
            if (IsRed(w)) {
                SetBlack(w);
                SetRed(parent);
                RotateRight(parent);
                w = iNodes[parent].iLeft;
            }
            if (!IsRed(iNodes[w].iLeft) && !IsRed(iNodes[w].iRight)) {
                SetRed(w);
                x = parent;
                parent = iNodes[x].iParent;
            } else {
                if (!IsRed(iNodes[w].iLeft)) {
                    SetBlack(iNodes[w].iRight);
                    SetRed(w);
                    RotateLeft(w);
                    w = iNodes[parent].iLeft;
                }
                if (IsRed(parent)) SetRed(w); else SetBlack(w);
                SetBlack(parent);
                SetBlack(iNodes[w].iLeft);
                RotateRight(parent);
                x = iRoot;
                parent = -1;
            }
        }
    }
    // A red x makes up for the missing black node by turning black.
    SetBlack(x);
}

// Returns the black height of the subtree, or -1 when it is broken.
template <class K, class V>
int32_t CRBTree<K, V>::CheckSubtree(int32_t aNode, int32_t aParent, int32_t& aCount) const {
    // An empty subtree counts as height 1, so a red leaf gives 1 and a black leaf 2.
    if (aNode < 0) return 1;
    if (aNode >= iNodes.Count()) return -1;
    const TNode& node = iNodes[aNode];
    if ((node.iFlags & TNode::KFree) || node.iParent != aParent) return -1;
    if (++aCount > iNodes.Count()) return -1;  // a cycle
    if (IsRed(aNode) && (IsRed(node.iLeft) || IsRed(node.iRight))) return -1;
    if (node.iLeft >= 0 && !(iNodes[node.iLeft].iKey < node.iKey)) return -1;
    if (node.iRight >= 0 && !(node.iKey < iNodes[node.iRight].iKey)) return -1;
    int32_t left = CheckSubtree(node.iLeft, aNode, aCount);
    int32_t right = CheckSubtree(node.iRight, aNode, aCount);
    if (left < 0 || left != right) return -1;
    return left + (IsRed(aNode) ? 0 : 1);
}

template <class K, class V> int32_t CRBTree<K, V>::Validate() const {
    if (IsRed(iRoot)) return -1;
    int32_t count = 0;
    if (CheckSubtree(iRoot, -1, count) < 0) return -1;
    // Only the order of direct children is checked above; a walk in order
    // checks the whole sequence.
    int32_t used = 0;
    // Slots in use must match the nodes reached from the root, which exposes one that is no longer
    // linked.
    for (const TNode& node : iNodes) used += (node.iFlags & TNode::KFree) ? 0 : 1;
    if (used != count) return -1;
    const TNode* previous = nullptr;
    int32_t n = iRoot;
    if (n >= 0)
        while (iNodes[n].iLeft >= 0) n = iNodes[n].iLeft;
    while (n >= 0) {
        // With 5 as left child of 10 and 12 as right child of 5, each parent and child pair
        // passes, but the walk meets 12 before 10 and fails here.
        if (previous && !(previous->iKey < iNodes[n].iKey)) return -1;
        previous = &iNodes[n];
        if (iNodes[n].iRight >= 0) {
            n = iNodes[n].iRight;
            while (iNodes[n].iLeft >= 0) n = iNodes[n].iLeft;
        } else {
            int32_t child = n;
            n = iNodes[n].iParent;
            // Climbs past each ancestor whose right side is finished; the first one reached from
            // its left is next in order, and -1 ends the walk.
            while (n >= 0 && iNodes[n].iRight == child) {
                child = n;
                n = iNodes[n].iParent;
            }
        }
    }
    return count;
}

template class CRBTree<uint64_t, uint32_t>;
