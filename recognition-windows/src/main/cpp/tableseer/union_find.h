// Union-find over a list of nodes that each carry `parent` (an index into the list) and `first` (where the node's
// first element comes in scan order), for the searches that find groups run by run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tableseer {

// The root of node n, halving the path on the way.
template <class Node>
int32_t findUnionRoot(std::vector<Node>& nodes, int32_t n) {
    while (nodes[static_cast<size_t>(n)].parent != n) {
        const int32_t up = nodes[static_cast<size_t>(n)].parent;
        nodes[static_cast<size_t>(n)].parent = nodes[static_cast<size_t>(up)].parent;
        n = up;
    }
    return n;
}

// Joins the sets of nodes a and b. The root keeps the earlier `first`, so that a root stands for its set's first
// element; absorb(keep, gone) folds the other root's data into it.
template <class Node, class Absorb>
void uniteKeepingFirst(std::vector<Node>& nodes, int32_t a, int32_t b, Absorb&& absorb) {
    a = findUnionRoot(nodes, a);
    b = findUnionRoot(nodes, b);
    if (a == b) return;
    if (nodes[static_cast<size_t>(b)].first < nodes[static_cast<size_t>(a)].first) std::swap(a, b);
    absorb(nodes[static_cast<size_t>(a)], nodes[static_cast<size_t>(b)]);
    nodes[static_cast<size_t>(b)].parent = a;
}

}  // namespace tableseer
