// A bounded cache of index blocks with least-recently-used eviction and write-back on flush.
//
// Blocks are handed out as shared pointers; a block still held by a caller is never evicted, so a
// B-tree operation may keep the blocks of its path while it works. Changed blocks are written when
// the owner flushes (at the end of every post) or when they leave the cache. invalidate() forgets
// every clean block, so the next read sees what another process wrote.
//
// While changes are held (a group of writes), the changed blocks are kept apart from the blocks
// eviction walks: a group that changes tens of thousands of blocks costs each later read the same
// as a group that changed none, and the blocks last read are still kept beside them.
#pragma once

#include "platform/db/mdxstorage.h"

#include <QByteArray>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace db {

struct MdxBlock {
    quint32 page = 0;
    QByteArray data;
    bool dirty = false;
    const void *checkedFor = nullptr; // the tag that found its entries sound (MdxTag)

    unsigned char *bytes() { return reinterpret_cast<unsigned char *>(data.data()); }
    const unsigned char *bytes() const
    {
        return reinterpret_cast<const unsigned char *>(data.constData());
    }
};

using MdxBlockPtr = std::shared_ptr<MdxBlock>;

class MdxBlockCache {
public:
    MdxBlockCache(MdxStorage &storage, int blockSize, int capacity);

    // The block at the given page (512-byte units), read from storage when not cached.
    MdxBlockPtr get(quint32 page);
    // A block whose old content does not matter (a new or reused block): zero-filled and dirty.
    MdxBlockPtr fresh(quint32 page);
    void markDirty(const MdxBlockPtr &block);

    // Writes every dirty block in page order. On failure the blocks stay dirty. Costs by the
    // blocks changed since the last flush, not by the blocks cached.
    void flush();
    // The dirty blocks (offset in the file, bytes), in page order.
    std::vector<std::pair<qint64, QByteArray>> dirtyBlocks() const;
    // Drops every clean block; dirty ones stay (they are this process's unwritten changes).
    void invalidate();
    // Drops the clean blocks whose page the predicate names; the rest stay cached.
    void invalidateIf(const std::function<bool(quint32 page)> &changed);
    // True when some block is changed and not written yet.
    bool hasDirty() const { return !dirtyPageList().empty(); }
    // The pages of the dirty blocks, once each, in page order.
    std::vector<quint32> dirtyPages() const { return dirtyPageList(); }
    // Drops everything, dirty blocks included (after a failed operation is abandoned).
    void discard();
    // Drops the dirty blocks (changes given up); the clean ones stay cached.
    void discardDirty();
    // While held, a dirty block is never evicted (so never written): a group of writes keeps its
    // index changes out of the file until it commits. The cache then grows past its capacity by
    // the held blocks, and keeps at least an eighth of its capacity in other blocks beside them.
    void setHoldDirty(bool on);

    int capacity() const { return capacity_; }
    void setCapacity(int blocks);
    int cachedBlocks() const { return static_cast<int>(map_.size()); }
    bool isCached(quint32 page) const { return map_.count(page) != 0; }
    // The dirty blocks kept out of eviction by setHoldDirty.
    int heldBlocks() const { return static_cast<int>(held_.size()); }
    quint64 reads() const { return reads_; }
    // True (once) when eviction wrote a changed block since the last call.
    bool takeEvictionWrites()
    {
        const bool wrote = evictionWrote_;
        evictionWrote_ = false;
        return wrote;
    }
    // True when eviction wrote a changed block since the last takeEvictionWrites().
    bool evictionWrites() const { return evictionWrote_; }
    // The blocks eviction has looked at so far (its cost, for tests).
    quint64 evictionSteps() const { return evictionSteps_; }

private:
    using Node = std::list<MdxBlockPtr>::iterator;
    bool isHeld(const MdxBlock &block) const { return holdDirty_ && block.dirty; }
    void touch(Node it);
    void insert(const MdxBlockPtr &block);
    void evict();
    void writeBlock(MdxBlock &block);
    // The pages of the cached blocks that are dirty, once each, in page order.
    std::vector<quint32> dirtyPageList() const;

    MdxStorage &storage_;
    int blockSize_;
    int capacity_;
    // Every cached block is in exactly one of the two lists: held_ while it is dirty and changes
    // are held (in no order: never evicted), lru_ otherwise (front: most recently used).
    std::list<MdxBlockPtr> lru_;
    std::list<MdxBlockPtr> held_;
    std::unordered_map<quint32, Node> map_;
    // Pages marked dirty since the last flush (a page written back by eviction meanwhile is
    // clean again and skipped); pages rather than pointers, so eviction is not held up.
    std::vector<quint32> dirtyPages_;
    quint64 reads_ = 0;
    quint64 evictionSteps_ = 0;
    bool holdDirty_ = false;
    bool evictionWrote_ = false;
};

} // namespace db
