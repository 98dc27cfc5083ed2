#include "platform/db/mdxcache.h"

#include <gtest/gtest.h>

using namespace db;

namespace {

constexpr int kBlock = 1024;
constexpr int kPagesPerBlock = kBlock / 512;
constexpr int kCapacity = 64;

// A storage of `blocks` blocks, each filled with a byte of its own, counting its writes.
struct Almacen : MemoryMdxStorage {
    explicit Almacen(int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            bytes.append(QByteArray(kBlock, char(i % 251)));
    }
    void write(qint64 offset, const char *data, qint64 len) override
    {
        ++writes;
        MemoryMdxStorage::write(offset, data, len);
    }
    int writes = 0;
};

quint32 Pagina(int block) { return quint32(block * kPagesPerBlock); }

// Changes `count` blocks from `from` on, each to the byte 0xEE.
void Cambiar(MdxBlockCache &cache, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        MdxBlockPtr b = cache.get(Pagina(i));
        b->data.fill(char(0xEE));
        cache.markDirty(b);
    }
}

} // namespace

// A group of writes holds every index block it changed; each later read must not pay for them.
TEST(MdxBlockCache, ReadsWhileManyChangedBlocksAreHeldLookAtFewBlocks)
{
    Almacen almacen(6000);
    MdxBlockCache cache(almacen, kBlock, kCapacity);
    cache.setHoldDirty(true);
    Cambiar(cache, 0, 3000);
    const quint64 antes = cache.evictionSteps();
    for (int i = 3000; i < 6000; ++i)
        cache.get(Pagina(i));
    // A constant handful per read, not one per held block (3000 x 3000 before).
    EXPECT_LT(cache.evictionSteps() - antes, 4u * 3000u);
    EXPECT_EQ(cache.heldBlocks(), 3000);
    EXPECT_EQ(almacen.writes, 0);
}

TEST(MdxBlockCache, KeepsTheBlocksLastReadBesideMoreHeldBlocksThanItsCapacity)
{
    Almacen almacen(400);
    MdxBlockCache cache(almacen, kBlock, kCapacity);
    cache.setHoldDirty(true);
    Cambiar(cache, 0, 4 * kCapacity);
    // The path of a search: a few blocks read again and again.
    for (int i = 300; i < 300 + kCapacity / 8; ++i)
        cache.get(Pagina(i));
    const quint64 leidos = cache.reads();
    for (int vuelta = 0; vuelta < 3; ++vuelta)
        for (int i = 300; i < 300 + kCapacity / 8; ++i)
            EXPECT_EQ(cache.get(Pagina(i))->bytes()[0], (i % 251));
    EXPECT_EQ(cache.reads(), leidos);
}

TEST(MdxBlockCache, HeldBlocksReachTheFileOnlyWhenTheHoldEndsAndThenAllOfThem)
{
    Almacen almacen(1000);
    MdxBlockCache cache(almacen, kBlock, kCapacity);
    cache.setHoldDirty(true);
    Cambiar(cache, 100, 500);
    for (int i = 0; i < 100; ++i)
        cache.get(Pagina(i));
    cache.invalidate(); // another process wrote: clean blocks go, this process's changes stay
    EXPECT_EQ(cache.heldBlocks(), 500);
    EXPECT_EQ(cache.dirtyBlocks().size(), 500u);
    EXPECT_EQ(almacen.writes, 0);
    // A block changed again while held is still one change.
    Cambiar(cache, 100, 1);
    EXPECT_EQ(cache.dirtyBlocks().size(), 500u);

    cache.setHoldDirty(false);
    cache.flush();
    EXPECT_EQ(cache.heldBlocks(), 0);
    EXPECT_LE(cache.cachedBlocks(), kCapacity);
    EXPECT_TRUE(cache.dirtyBlocks().empty());
    for (int i = 0; i < 1000; ++i) {
        const char esperado = i >= 100 && i < 600 ? char(0xEE) : char(i % 251);
        ASSERT_EQ(almacen.bytes.at(i * kBlock), esperado) << "block " << i;
        ASSERT_EQ(almacen.bytes.at(i * kBlock + kBlock - 1), esperado) << "block " << i;
    }
}

TEST(MdxBlockCache, DiscardDropsHeldChangesAndALaterHoldStartsClean)
{
    Almacen almacen(300);
    MdxBlockCache cache(almacen, kBlock, kCapacity);
    cache.setHoldDirty(true);
    Cambiar(cache, 0, 200);
    cache.discard();
    EXPECT_EQ(cache.heldBlocks(), 0);
    EXPECT_EQ(cache.cachedBlocks(), 0);
    cache.setHoldDirty(false);
    cache.flush();
    EXPECT_EQ(almacen.writes, 0);
    EXPECT_EQ(cache.get(Pagina(5))->bytes()[0], 5);

    // Blocks changed before a hold begins are held with the rest, once each: among them one
    // written back by eviction and changed again (listed twice as changed since the last flush).
    Cambiar(cache, 250, 1);
    for (int i = 100; i < 100 + 2 * kCapacity; ++i)
        cache.get(Pagina(i));
    EXPECT_EQ(almacen.writes, 1);
    Cambiar(cache, 250, 1);
    Cambiar(cache, 10, 3);
    cache.setHoldDirty(true);
    Cambiar(cache, 20, 100);
    EXPECT_EQ(cache.heldBlocks(), 104);
    EXPECT_EQ(almacen.writes, 1);
    cache.setHoldDirty(false);
    cache.flush();
    EXPECT_EQ(cache.heldBlocks(), 0);
    for (const int i : {10, 12, 20, 119, 250})
        EXPECT_EQ(almacen.bytes.at(i * kBlock), char(0xEE)) << "block " << i;
}

// A group of 100,000 records holds tens of thousands of blocks: each costs its own bytes only.
TEST(MdxBlockCache, ABlockTakesTheRoomOfItsBytesOnly)
{
    Almacen almacen(10);
    MdxBlockCache cache(almacen, kBlock, kCapacity);
    EXPECT_EQ(cache.get(Pagina(3))->data.capacity(), kBlock);
    EXPECT_EQ(cache.fresh(Pagina(12))->data.capacity(), kBlock);
    MdxBlockPtr otra = cache.fresh(Pagina(3));
    EXPECT_EQ(otra->data.capacity(), kBlock);
    EXPECT_EQ(otra->bytes()[0], 0);
}
