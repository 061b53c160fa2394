/*
 * Keeps scores in a treap, a search tree by key that random priorities keep shallow. Insert and
 * erase recurse from root_, and each call returns the index now at the top of its subtree, which
 * the caller must store back because a rotation or merge may have changed it. Each step keeps
 * subtreeCount exact, since countAbove adds whole right subtrees by that number instead of
 * visiting them.
 */
#include "ranking/score_tree.h"

#include <limits>
#include <stdexcept>

namespace rankd {

void ScoreTree::insert(Score score) { root_ = insertAt(root_, score); }

bool ScoreTree::erase(Score score) {
    bool erased = false;
    root_ = eraseAt(root_, score, erased);
    return erased;
}

std::uint64_t ScoreTree::countAbove(Score score) const {
    std::uint64_t above = 0;
    Index at = root_;
    while (at != kNone) {
        const Node& node = nodes_[at];
        if (node.key > score) {
            // With 20 at the root, 10 on its left and 30 on its right, countAbove(10) adds 1 + 1
            // here, goes left to 10, which is not greater, then right to nothing: 2.
            above += node.count + subtreeCount(node.right);
            at = node.left;
        } else {
            at = node.right;
        }
    }
    return above;
}

std::uint64_t ScoreTree::size() const { return subtreeCount(root_); }

void ScoreTree::refresh(Index i) {
    Node& node = nodes_[i];
    node.subtreeCount = node.count + subtreeCount(node.left) + subtreeCount(node.right);
}

ScoreTree::Index ScoreTree::makeNode(Score key) {
    const Node node{key, 1, 1, nextPriority(), kNone, kNone};
    if (!freeNodes_.empty()) {
        const Index i = freeNodes_.back();
        freeNodes_.pop_back();
        nodes_[i] = node;
        return i;
    }
    if (nodes_.size() >= static_cast<std::size_t>(std::numeric_limits<Index>::max())) {
        throw std::length_error("score tree is full");
    }
    nodes_.push_back(node);
    return static_cast<Index>(nodes_.size() - 1);
}

// Indices stay valid while makeNode grows the vector; references would not, so none are held
// across the recursive calls below.
ScoreTree::Index ScoreTree::insertAt(Index at, Score key) {
    if (at == kNone) return makeNode(key);
    if (key == nodes_[at].key) {
        ++nodes_[at].count;
        ++nodes_[at].subtreeCount;
        return at;
    }
    if (key < nodes_[at].key) {
        const Index child = insertAt(nodes_[at].left, key);
        nodes_[at].left = child;
        // Raised only after the recursion returned, so when makeNode throws, no count on the path
        // has changed.
        ++nodes_[at].subtreeCount;
        if (nodes_[child].priority > nodes_[at].priority) at = rotateRight(at);
    } else {
        const Index child = insertAt(nodes_[at].right, key);
        nodes_[at].right = child;
        ++nodes_[at].subtreeCount;
        if (nodes_[child].priority > nodes_[at].priority) at = rotateLeft(at);
    }
    return at;
}

ScoreTree::Index ScoreTree::eraseAt(Index at, Score key, bool& erased) {
    if (at == kNone) return kNone;
    // This reference outlives the recursion because erasing never grows nodes_; only freeNodes_
    // gets longer.
    Node& node = nodes_[at];
    if (key < node.key) {
        node.left = eraseAt(node.left, key, erased);
    } else if (key > node.key) {
        node.right = eraseAt(node.right, key, erased);
    } else {
        erased = true;
        if (node.count > 1) {
            --node.count;
        } else {
            const Index replacement = merge(node.left, node.right);
            freeNodes_.push_back(at);
            return replacement;
        }
    }
    // Reached by each ancestor on the way back up and by a node that kept some of its count; a
    // removed node has returned above.
    if (erased) --node.subtreeCount;
    return at;
}

// Needs every key in low to be smaller than every key in high, as holds for the two children of an
// erased node. The higher priority becomes the top, which keeps the heap order.
ScoreTree::Index ScoreTree::merge(Index low, Index high) {
    if (low == kNone) return high;
    if (high == kNone) return low;
    if (nodes_[low].priority > nodes_[high].priority) {
        nodes_[low].right = merge(nodes_[low].right, high);
        refresh(low);
        return low;
    }
    nodes_[high].left = merge(low, nodes_[high].left);
    refresh(high);
    return high;
}

ScoreTree::Index ScoreTree::rotateRight(Index at) {
    const Index pivot = nodes_[at].left;
    nodes_[at].left = nodes_[pivot].right;
    nodes_[pivot].right = at;
    // The old top is now a child of pivot, so its count must be right before pivot's is summed
    // from it.
    refresh(at);
    refresh(pivot);
    return pivot;
}

ScoreTree::Index ScoreTree::rotateLeft(Index at) {
    const Index pivot = nodes_[at].right;
    nodes_[at].right = nodes_[pivot].left;
    nodes_[pivot].left = at;
    refresh(at);
    refresh(pivot);
    return pivot;
}

// splitmix64: the tree's shape needs only well-spread priorities, not secrecy.
std::uint32_t ScoreTree::nextPriority() {
    std::uint64_t z = (randomState_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

}  // namespace rankd
