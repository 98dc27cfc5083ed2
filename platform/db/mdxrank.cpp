// MdxTag: ordinal positions in a tag, counted from the entry counts of its blocks.
//
// dBASE IV blocks carry no count of the entries below them, so the count under each block is
// worked out once (a leaf's own count; an interior block's, the sum of its children's) and kept
// by page until the tag changes (its version moves on every write of this process and whenever
// another process's change is read). A position is then the sum of the counts left of the path
// from the root, and the n-th entry a walk down choosing the child whose counts reach n.

#include "platform/db/mdxtag.h"

#include "platform/db/mdxbytes.h"
#include "platform/db/mdxfile.h"

namespace db {

using namespace mdx;

namespace {

constexpr size_t kMaxLevels = 32;
constexpr quint64 kCounting = ~quint64(0); // marks a block whose count is being worked out

// The parts of a block these walks read: entry count, pointers, leaf or not.
struct Counts {
    const unsigned char *b;
    int item;

    int count() const { return static_cast<int>(rd32(b)); }
    quint32 ptr(int i) const { return rd32(b + 8 + i * item); }
    bool leaf() const { return ptr(count()) == 0; }
};

} // namespace

quint64 MdxTag::subtreeCount(quint32 page, size_t depth)
{
    if (countsVersion_ != version_) {
        subtreeCounts_.clear();
        countsVersion_ = version_;
    }
    if (depth > kMaxLevels)
        file_.damaged(QStringLiteral("la etiqueta %1 tiene demasiados niveles").arg(name_));
    const auto known = subtreeCounts_.find(page);
    if (known != subtreeCounts_.end()) {
        if (known->second == kCounting)
            file_.damaged(
                QStringLiteral("la etiqueta %1 tiene un ciclo entre sus bloques").arg(name_));
        return known->second;
    }
    subtreeCounts_[page] = kCounting;
    quint64 total = 0;
    {
        MdxBlockPtr b = block(page);
        const Counts n{b->bytes(), itemLength_};
        if (n.leaf()) {
            total = quint64(n.count());
        } else {
            const int children = n.count() + 1;
            std::vector<quint32> pages(size_t(children), 0);
            for (int i = 0; i < children; ++i)
                pages[size_t(i)] = child(b, i, page);
            b.reset(); // the walk below may read many blocks; this one need not stay cached
            for (quint32 c : pages)
                total += subtreeCount(c, depth + 1);
        }
    }
    // A write in the middle (none is made here) would have cleared the map; the count stands.
    subtreeCounts_[page] = total;
    return total;
}

quint64 MdxTag::entryCount() { return subtreeCount(root_, 0); }

quint64 MdxTag::countBefore(const unsigned char *key, quint32 recno)
{
    Path path;
    descend(path, key, recno);
    quint64 before = quint64(path.back().index);
    for (size_t level = 0; level + 1 < path.size(); ++level) {
        const quint32 page = path[level].page;
        std::vector<quint32> left;
        {
            MdxBlockPtr b = block(page);
            for (int i = 0; i < path[level].index; ++i)
                left.push_back(child(b, i, page));
        }
        for (quint32 c : left)
            before += subtreeCount(c, level + 1);
    }
    return before;
}

bool MdxTag::seekOrdinal(Position &pos, quint64 n)
{
    pos.path_.clear();
    quint32 page = root_;
    for (size_t depth = 0;; ++depth) {
        if (depth > kMaxLevels)
            file_.damaged(QStringLiteral("la etiqueta %1 tiene demasiados niveles").arg(name_));
        MdxBlockPtr b = block(page);
        const Counts node{b->bytes(), itemLength_};
        if (node.leaf()) {
            if (n >= quint64(node.count()))
                return load(pos, false);
            pos.path_.push_back({page, int(n)});
            return load(pos, true);
        }
        const int children = node.count() + 1;
        std::vector<quint32> pages(size_t(children), 0);
        for (int i = 0; i < children; ++i)
            pages[size_t(i)] = child(b, i, page);
        b.reset();
        int chosen = -1;
        for (int i = 0; i < children; ++i) {
            const quint64 under = subtreeCount(pages[size_t(i)], depth + 1);
            if (n < under) {
                chosen = i;
                break;
            }
            n -= under;
        }
        if (chosen < 0)
            return load(pos, false);
        pos.path_.push_back({page, chosen});
        page = pages[size_t(chosen)];
    }
}

} // namespace db
