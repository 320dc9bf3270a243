// Small maps kept as a singly linked list of (key, value) nodes. Lookups walk
// the list comparing keys with ==; the lists are short (peers, handles,
// controls of one screen).
//
// CSimpleMap<K, V>         a new key goes to the front: iteration runs from the
//                          newest key to the oldest
// CSimpleMapOrdered<K, V>  a new key is appended: iteration follows insertion
//
// Nodes are heap blocks of the system allocator; running out of memory gives
// null or -4 and leaves the map as it was. Removing a node destroys its value
// object (a pointer value is only dropped: the map never deletes what its
// values point to).
#pragma once
#include <cstdint>
#include <new>

#include "foundation/active/Base.h"
#include "foundation/active/Memory.h"

template <class K, class V, bool AppendNewKeys> class CSimpleMapBase : public CBase {
public:
    struct TNode {
        TNode* iNext;
        K iKey;
        V iValue;
    };

    ~CSimpleMapBase() override { Reset(); }

    int32_t Count() const { return iCount; }
    TNode* First() { return iFirst; }
    const TNode* First() const { return iFirst; }

    V* Find(const K& aKey) {
        for (TNode* n = iFirst; n; n = n->iNext)
            if (n->iKey == aKey) return &n->iValue;
        return nullptr;
    }
    const V* Find(const K& aKey) const { return const_cast<CSimpleMapBase*>(this)->Find(aKey); }

    // The value of aKey, inserting a default-constructed value when absent;
    // null when the node cannot be had.
    V* FindOrInsert(const K& aKey) {
        if (V* value = Find(aKey)) return value;
        void* block = SysAllocZ(sizeof(TNode));
        if (!block) return nullptr;
        TNode* node = ::new (block) TNode();
        node->iKey = aKey;
        if (AppendNewKeys) {
            TNode** link = &iFirst;
            while (*link) link = &(*link)->iNext;
            *link = node;
        } else {
            node->iNext = iFirst;
            iFirst = node;
        }
        ++iCount;
        return &node->iValue;
    }

    // Sets aKey to aValue (inserting it when absent): 0 or -4.
    int32_t Set(const K& aKey, const V& aValue) {
        V* value = FindOrInsert(aKey);
        if (!value) return KErrNoMemory;
        *value = aValue;
        return KErrNone;
    }

    // 0 when the key was removed, -1 when absent.
    int32_t Remove(const K& aKey) {
        for (TNode** link = &iFirst; *link; link = &(*link)->iNext)
            if ((*link)->iKey == aKey) {
                Unlink(link);
                return KErrNone;
            }
        return KErrNotFound;
    }

    // Removes the node at aIndex (0 = first): 0, or -6 when aIndex is not
    // below the count.
    int32_t RemoveAt(int32_t aIndex) {
        if (aIndex < 0 || aIndex >= iCount) return KErrArgument;  // an index not below the count
        TNode** link = &iFirst;
        while (aIndex-- > 0) link = &(*link)->iNext;
        Unlink(link);
        return KErrNone;
    }

    TNode* NodeAt(int32_t aIndex) {
        if (aIndex < 0 || aIndex >= iCount) return nullptr;
        TNode* n = iFirst;
        while (aIndex-- > 0) n = n->iNext;
        return n;
    }

    void Reset() {
        while (iFirst) Unlink(&iFirst);
    }

protected:
    CSimpleMapBase() = default;

private:
    void Unlink(TNode** aLink) {
        TNode* node = *aLink;
        *aLink = node->iNext;
        node->~TNode();
        SysFree(node);
        --iCount;
    }

    TNode* iFirst = nullptr;
    int32_t iCount = 0;
};

template <class K, class V> class CSimpleMap : public CSimpleMapBase<K, V, false> {};
template <class K, class V> class CSimpleMapOrdered : public CSimpleMapBase<K, V, true> {};
