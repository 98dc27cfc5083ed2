#include "platform/db/mdxcache.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace db {

namespace {
constexpr qint64 kPageSize = 512;
}

MdxBlockCache::MdxBlockCache(MdxStorage &storage, int blockSize, int capacity)
        : storage_(storage), blockSize_(blockSize), capacity_(std::max(capacity, 8))
{
}

void MdxBlockCache::setCapacity(int blocks)
{
    capacity_ = std::max(blocks, 8);
    evict();
}

void MdxBlockCache::setHoldDirty(bool on)
{
    if (on == holdDirty_)
        return;
    holdDirty_ = on;
    if (on) {
        // Every dirty block is listed in dirtyPages_: only those move, not a walk over every
        // cached block at every group (all of them are in lru_ until now).
        for (quint32 page : dirtyPageList())
            held_.splice(held_.end(), lru_, map_.find(page)->second);
    } else {
        lru_.splice(lru_.begin(), held_);
        evict();
    }
}

void MdxBlockCache::touch(Node it)
{
    if (!isHeld(**it) && it != lru_.begin())
        lru_.splice(lru_.begin(), lru_, it);
}

void MdxBlockCache::insert(const MdxBlockPtr &block)
{
    lru_.push_front(block);
    map_[block->page] = lru_.begin();
    evict();
}

MdxBlockPtr MdxBlockCache::get(quint32 page)
{
    auto found = map_.find(page);
    if (found != map_.end()) {
        touch(found->second);
        return *found->second;
    }
    auto block = std::make_shared<MdxBlock>();
    block->page = page;
    // Exactly one block's room: resize() would give it room to grow, twice that.
    block->data = QByteArray(blockSize_, Qt::Uninitialized);
    storage_.read(qint64(page) * kPageSize, block->data.data(), blockSize_);
    ++reads_;
    insert(block);
    return block;
}

MdxBlockPtr MdxBlockCache::fresh(quint32 page)
{
    auto found = map_.find(page);
    MdxBlockPtr block;
    if (found != map_.end()) {
        block = *found->second;
        touch(found->second);
    } else {
        block = std::make_shared<MdxBlock>();
        block->page = page;
        insert(block);
    }
    if (block->data.size() == blockSize_)
        std::memset(block->bytes(), 0, size_t(blockSize_)); // in place: its bytes may be in use
    else
        block->data = QByteArray(blockSize_, '\0');
    markDirty(block);
    return block;
}

void MdxBlockCache::markDirty(const MdxBlockPtr &block)
{
    if (block->dirty)
        return;
    block->dirty = true;
    dirtyPages_.push_back(block->page);
    if (holdDirty_) {
        // Out of eviction's way until the changes are let go (a block dropped from the cache
        // meanwhile is not in it to move).
        const auto found = map_.find(block->page);
        if (found != map_.end() && found->second->get() == block.get())
            held_.splice(held_.end(), lru_, found->second);
    }
}

void MdxBlockCache::writeBlock(MdxBlock &block)
{
    storage_.write(qint64(block.page) * kPageSize, block.data.constData(), blockSize_);
    block.dirty = false;
}

void MdxBlockCache::evict()
{
    // The held blocks take their room from the capacity, but never all of it: the blocks a
    // search passes through stay cached however much a group has changed.
    const size_t held = held_.size();
    const size_t capacity = size_t(capacity_);
    const size_t room = std::max(held < capacity ? capacity - held : 0, capacity / 8);
    // Walk from the least recently used end; blocks held by a caller stay.
    auto it = lru_.end();
    while (lru_.size() > room && it != lru_.begin()) {
        --it;
        ++evictionSteps_;
        if (it->use_count() > 1)
            continue;
        if ((*it)->dirty) {
            writeBlock(**it);
            evictionWrote_ = true;
        }
        map_.erase((*it)->page);
        it = lru_.erase(it);
    }
}

void MdxBlockCache::flush()
{
    std::vector<MdxBlock *> dirty;
    dirty.reserve(dirtyPages_.size());
    for (quint32 page : dirtyPages_) {
        auto found = map_.find(page);
        if (found != map_.end() && (*found->second)->dirty)
            dirty.push_back(found->second->get());
    }
    std::sort(dirty.begin(), dirty.end(),
              [](MdxBlock *a, MdxBlock *b) { return a->page < b->page; });
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    for (MdxBlock *b : dirty) {
        writeBlock(*b); // a failure leaves the rest dirty and listed
        if (holdDirty_) // clean now: back among the blocks eviction may take
            lru_.splice(lru_.begin(), held_, map_.find(b->page)->second);
    }
    dirtyPages_.clear();
    evict();
}

std::vector<quint32> MdxBlockCache::dirtyPageList() const
{
    std::vector<quint32> pages;
    for (quint32 page : dirtyPages_) {
        const auto found = map_.find(page);
        if (found != map_.end() && (*found->second)->dirty)
            pages.push_back(page);
    }
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

std::vector<std::pair<qint64, QByteArray>> MdxBlockCache::dirtyBlocks() const
{
    const std::vector<quint32> pages = dirtyPageList();
    std::vector<std::pair<qint64, QByteArray>> out;
    out.reserve(pages.size());
    for (quint32 page : pages)
        out.emplace_back(qint64(page) * kPageSize, (*map_.find(page)->second)->data);
    return out;
}

void MdxBlockCache::invalidate()
{
    // Held blocks are all dirty: only the other list has clean ones.
    for (auto it = lru_.begin(); it != lru_.end();) {
        if (!(*it)->dirty) {
            map_.erase((*it)->page);
            it = lru_.erase(it);
        } else {
            ++it;
        }
    }
}

void MdxBlockCache::invalidateIf(const std::function<bool(quint32 page)> &changed)
{
    for (auto it = lru_.begin(); it != lru_.end();) {
        if (!(*it)->dirty && changed((*it)->page)) {
            map_.erase((*it)->page);
            it = lru_.erase(it);
        } else {
            ++it;
        }
    }
}

void MdxBlockCache::discardDirty()
{
    for (const MdxBlockPtr &b : held_)
        map_.erase(b->page);
    held_.clear();
    for (auto it = lru_.begin(); it != lru_.end();) {
        if ((*it)->dirty) {
            map_.erase((*it)->page);
            it = lru_.erase(it);
        } else {
            ++it;
        }
    }
    dirtyPages_.clear();
}

void MdxBlockCache::discard()
{
    dirtyPages_.clear();
    lru_.clear();
    held_.clear();
    map_.clear();
}

} // namespace db
