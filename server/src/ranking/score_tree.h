#pragma once
// An order-statistics multiset of scores: insert, erase and "how many are higher" in O(log n).
//
// A treap keyed by distinct score; each node counts the players holding its score and the players in
// its subtree. Nodes live in one vector and link by index; erased nodes are reused.
#include <cstdint>
#include <vector>

#include "storage/player.h"

namespace rankd {

class ScoreTree {
public:
    void insert(Score score);
    // Removes one occurrence of `score`; false when there is none.
    bool erase(Score score);
    // How many entries are strictly greater than `score`.
    std::uint64_t countAbove(Score score) const;
    std::uint64_t size() const;
    void reserve(std::size_t distinctScores) { nodes_.reserve(distinctScores); }

private:
    using Index = std::int32_t;
    static constexpr Index kNone = -1;

    struct Node {
        Score key = 0;
        std::uint64_t subtreeCount = 0;  // entries in this subtree, this node's included
        std::uint32_t count = 0;         // entries holding `key`
        std::uint32_t priority = 0;      // heap order: a parent's priority is not below its children's
        Index left = kNone;
        Index right = kNone;
    };

    std::uint64_t subtreeCount(Index i) const { return i == kNone ? 0 : nodes_[i].subtreeCount; }
    void refresh(Index i);
    Index makeNode(Score key);
    Index insertAt(Index at, Score key);
    Index eraseAt(Index at, Score key, bool& erased);
    Index merge(Index low, Index high);
    Index rotateRight(Index at);
    Index rotateLeft(Index at);
    std::uint32_t nextPriority();

    std::vector<Node> nodes_;
    std::vector<Index> freeNodes_;
    Index root_ = kNone;
    std::uint64_t randomState_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace rankd
