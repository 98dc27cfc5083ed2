/*
 * Keeps one tag of an index file as a balanced tree of blocks and offers search, stepping,
 * scanning, counting, insertion, removal, checking and bulk loading over it. Leaves hold pairs of
 * record number and key; interior blocks hold child pages, each with the last key of that child's
 * subtree, plus a tail child without a key. A walk is a path of page and index pairs from the
 * root: descend() builds it, settleForward() or settleBackward() moves it onto a real entry, and
 * load() copies that entry into the caller's Position. Changes to the tree raise version_, which
 * tells a Position to find its place again by key and record number. Blocks come from the file's
 * cache, mostly through block(), which checks them and reports damage by an exception.
 */
#include "platform/db/mdxtag.h"

#include "platform/db/mdxbytes.h"
#include "platform/db/error.h"
#include "platform/db/mdxfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace db {

using namespace mdx;

namespace {
// Bounds the walks down the tree, so child pointers that form a loop end in a damage report
// instead of an endless descent.
constexpr size_t kMaxDepth = 32;
// As a record number in a search it means "past the last entry with this key". insert() refuses
// it, so it cannot be mistaken for a stored record.
constexpr quint32 kAfterAll = std::numeric_limits<quint32>::max();
} // namespace

// Accessors over the bytes of one block.
struct MdxTag::Node {
    // Borrowed from a cached block: the MdxBlockPtr it came from must be kept for as long as the
    // Node is used.
    unsigned char *b;
    int item;

    // The count is the first 4 bytes of the block and the entries start at byte 8. In an interior
    // block it counts keys, so there is one child more than the count.
    int count() const { return static_cast<int>(rd32(b)); }
    void setCount(int n) { wr32(b, static_cast<quint32>(n)); }
    // Also valid for i equal to count(), where only the 4 pointer bytes are meaningful. With an
    // item of 16 bytes, entry 3 starts at 8 + 3 * 16 = 56 and its key at 60.
    unsigned char *entry(int i) const { return b + 8 + i * item; }
    quint32 ptr(int i) const { return rd32(entry(i)); }
    const unsigned char *key(int i) const { return entry(i) + 4; }
    // The pointer after the last entry tells the two kinds of block apart: 0 in a leaf, the tail
    // child in an interior block. Code that changes a leaf must therefore leave a 0 there, and a
    // block of zeros reads as an empty leaf.
    bool leaf() const { return ptr(count()) == 0; }
};

MdxTag::MdxTag(MdxFile &file, quint32 headerPage) : file_(file), headerPage_(headerPage) {}

// Gives the order of the tag, not of the raw keys: a descending tag turns the sign here, so the
// searches and scans below need no case of their own for it.
int MdxTag::compare(const unsigned char *a, const unsigned char *b) const
{
    const int c = compareKeys(expr_.type(), a, b, keyLength_);
    return descending_ ? -c : c;
}

// Equal keys are ordered by rising record number, in descending tags too, because the turn of sign
// is in compare(). This makes each pair of key and record number a distinct place in the tree.
int MdxTag::compareEntry(const unsigned char *k1, quint32 r1, const unsigned char *k2,
                         quint32 r2) const
{
    const int c = compare(k1, k2);
    if (c != 0)
        return c;
    return r1 < r2 ? -1 : (r1 > r2 ? 1 : 0);
}

// To be called after a change to the tree: a Position stamped with an older version stops trusting
// its path, whose pages may have been split or freed.
void MdxTag::changed() { ++version_; }

// The way to read a block of the tree: it refuses a dropped tag or a stale file first, then checks
// that the block fits this tag before handing it out.
MdxBlockPtr MdxTag::block(quint32 page)
{
    if (dropped_)
        throw EngineError(ErrorCode::NoSuchIndex,
                          QStringLiteral("El índice %1 ya no existe.").arg(name_));
    if (file_.stale_)
        file_.staleDamaged(); // never a block through a layout that may be gone
    MdxBlockPtr b = file_.cache_->get(page);
    // On every read: the entries must fit the block as this tag lays them out (a damaged tree
    // may lead a tag into another tag's blocks).
    const quint32 n = rd32(b->bytes());
    // Compared as unsigned, so a count with its top bit set is refused too and the later
    // conversion to int cannot turn negative. Without this bound, entry() could point outside the
    // block.
    if (n > static_cast<quint32>(maxKeys_))
        file_.damaged(QStringLiteral("el bloque %1 de la etiqueta %2 dice tener %3 claves")
                          .arg(page)
                          .arg(name_)
                          .arg(n));
    // The costlier look at the entries is done once per tag and cached block. The mark holds the
    // tag, since another tag may lay out the same bytes with another key length or type.
    if (b->checkedFor != this)
        checkBlock(*b);
    return b;
}

// Once per block read from the file and tag reading it: what can be told of a block without its
// neighbours.
void MdxTag::checkBlock(MdxBlock &b)
{
    const quint32 n = rd32(b.bytes());
    Node node{b.bytes(), itemLength_};
    for (int i = 0; i < static_cast<int>(n); ++i) {
        // Zero is no record number and no child page, so an entry below the count may not have it;
        // scan() and countFrom() rely on this when they use 0 for "no entry yet".
        if (node.ptr(i) == 0)
            file_.damaged(
                QStringLiteral("el bloque %1 de la etiqueta %2 tiene una entrada sin registro")
                    .arg(b.page)
                    .arg(name_));
        // Separators in interior blocks are keys as well and pass the same test as leaf keys.
        if (!plausibleKey(node.key(i)))
            file_.damaged(QStringLiteral(
                              "el bloque %1 de la etiqueta %2 tiene una clave que no es de su tipo")
                              .arg(b.page)
                              .arg(name_));
    }
    // A root without keys over one child is never written: the tree grows shorter instead
    // (removeChild). One found is a damaged count that would hide every child but the first.
    if (n == 0 && b.page == root_ && node.ptr(0) != 0)
        file_.damaged(QStringLiteral("la raíz de la etiqueta %1 (bloque %2) no tiene claves")
                          .arg(name_)
                          .arg(b.page));
    // Reached only when no check has thrown, so a damaged block stays unmarked and is refused
    // again at the next read.
    b.checkedFor = this;
}

// Numeric keys are BCD digits, date keys a whole Julian day number (0 for a blank date).
bool MdxTag::plausibleKey(const unsigned char *key) const
{
    switch (expr_.type()) {
    case KeyType::Numeric:
        // The five-bit field of byte 1 may be 20 at most, as many as the half-bytes in bytes 2 to
        // 11. Each of those must be a decimal digit: 0x59 passes, 0x5A fails because its low half
        // is 10.
        if (((key[1] >> 2) & 0x1F) > 20)
            return false;
        for (int i = 2; i < 12; ++i) {
            if ((key[i] >> 4) > 9 || (key[i] & 0x0F) > 9)
                return false;
        }
        return true;
    case KeyType::Date: {
        double day = 0;
        // Copied out because a key starts 4 bytes into its entry and need not be aligned for a
        // double.
        std::memcpy(&day, key, sizeof day);
        // Infinities and NaN fail first; the comparison with floor() then refuses a part of a day,
        // such as 2451545.5.
        return std::isfinite(day) && day >= 0 && day < 1e8 && day == std::floor(day);
    }
    // Any bytes can make up a character key, so there is nothing to refuse.
    case KeyType::Character:
        break;
    }
    return true;
}

void MdxTag::reportDamage(const QString &what) const { file_.damaged(what); }

// One look at the root is enough: removal frees emptied blocks up to the root and leaves a zeroed
// root when the last entry goes.
bool MdxTag::isEmpty()
{
    MdxBlockPtr b = block(root_);
    Node n{b->bytes(), itemLength_};
    return n.count() == 0 && n.leaf();
}

// Returns the number of entries when the whole tree is a single leaf, and -1 when there are levels
// below the root, so an empty tag (0) can be told from a taller tree.
int MdxTag::rootLeafEntries()
{
    MdxBlockPtr b = block(root_);
    Node n{b->bytes(), itemLength_};
    return n.leaf() ? n.count() : -1;
}

// Index may equal the block's count, which gives the tail child. The page is tested before
// anything reads it; a block pointing to itself is caught here, while longer loops are left to the
// depth limits and the sets of seen pages in the callers.
quint32 MdxTag::child(const MdxBlockPtr &b, int index, quint32 from)
{
    const quint32 page = Node{b->bytes(), itemLength_}.ptr(index);
    if (!file_.validBlockPage(page) || page == from)
        file_.damaged(
            QStringLiteral("el bloque %1 de la etiqueta %2 apunta a un bloque inexistente (%3)")
                .arg(from)
                .arg(name_)
                .arg(page));
    return page;
}

// Follows the tail children down to the last leaf of the subtree. An empty leaf gives 0, which is
// below every record number that insert() accepts.
quint32 MdxTag::lastRecnoOf(quint32 page)
{
    for (size_t depth = 0; depth <= kMaxDepth; ++depth) {
        MdxBlockPtr b = block(page);
        Node n{b->bytes(), itemLength_};
        if (n.leaf())
            return n.count() > 0 ? n.ptr(n.count() - 1) : 0;
        page = child(b, n.count(), page);
    }
    file_.damaged(QStringLiteral("la etiqueta %1 tiene demasiados niveles").arg(name_));
}

// Builds the path to the first entry not below (key, recno). Record number 0 aims at the first
// entry with the key and kAfterAll just past the last one. The index left in the leaf may equal
// its count, when the entry wanted is in a later leaf or there is none, so callers go through a
// settle function before reading it.
void MdxTag::descend(Path &path, const unsigned char *key, quint32 recno)
{
    path.clear();
    quint32 page = root_;
    for (;;) {
        if (path.size() > kMaxDepth)
            file_.damaged(QStringLiteral("la etiqueta %1 tiene demasiados niveles").arg(name_));
        MdxBlockPtr b = block(page);
        Node n{b->bytes(), itemLength_};
        const int count = n.count();
        if (n.leaf()) {
            // Finds the first entry not below the target. With entries (A,3), (B,2), (B,7) and
            // target (B,5), mid 1 is below and lo becomes 2, mid 2 is not below and hi becomes 2,
            // so the index is 2.
            int lo = 0;
            int hi = count;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (compareEntry(n.key(mid), n.ptr(mid), key, recno) < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            path.push_back({page, lo});
            return;
        }
        // First separator not below the key.
        int lo = 0;
        // A separator is the last key of its child's subtree, so the first one not below the key
        // marks the first child that can hold it. When all are below, lo ends at count, the tail
        // child.
        int hi = count;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (compare(n.key(mid), key) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        int chosen = lo;
        // For record number 0 the first candidate is already right, as the earliest entry with the
        // key is wanted.
        if (recno != 0) {
            // Separators equal to the key: their children share it; pick by record number.
            int end = lo;
            // Finds the first separator above the key. Children lo to end - 1 all end with the
            // key, and child end may still begin with it.
            int top = count;
            while (end < top) {
                const int mid = (end + top) / 2;
                if (compare(n.key(mid), key) <= 0)
                    end = mid + 1;
                else
                    top = mid;
            }
            // With no separator equal to the key only one child can hold it, and a search past all
            // records belongs in the last child that may have the key.
            if (recno == kAfterAll || end == lo) {
                chosen = end;
            } else {
                // Separators carry no record number, so each probe walks down to the child's last
                // entry. With three such children ending in records 10, 20 and 30 and recno 25,
                // mid 1 gives 20 and a becomes 2, then mid 2 gives 30 and child 2 is chosen. A
                // record above them all goes to child end.
                int a = lo;
                int z = end;
                while (a < z) {
                    const int mid = (a + z) / 2;
                    if (lastRecnoOf(child(b, mid, page)) < recno)
                        a = mid + 1;
                    else
                        z = mid;
                }
                chosen = a;
            }
        }
        path.push_back({page, chosen});
        page = child(b, chosen, page);
    }
}

// Moves the path to the entry it points at or, when its index is past the end of a block, to the
// next one in tag order. Returns false when there is none, with the path left at the root alone.
bool MdxTag::settleForward(Path &path)
{
    const quint64 bound = quint64(file_.pageCount_) + 64;
    for (quint64 guard = 0; guard < bound; ++guard) {
        // Up while the level is exhausted.
        for (;;) {
            MdxBlockPtr b = block(path.back().page);
            Node n{b->bytes(), itemLength_};
            // An interior block has one child more than it has keys, so its tail child still
            // counts as a place to go.
            const int limit = n.leaf() ? n.count() : n.count() + 1;
            if (path.back().index < limit)
                break;
            // Past the end of the root means past the end of the tag; an empty root leaf ends here
            // too.
            if (path.size() == 1)
                return false;
            // The child just left is used up, so the parent's index moves on to its next sibling,
            // which may in turn be past the parent's end.
            path.pop_back();
            ++path.back().index;
        }
        // Down the leftmost edge.
        for (;;) {
            MdxBlockPtr b = block(path.back().page);
            Node n{b->bytes(), itemLength_};
            if (n.leaf())
                break;
            if (path.size() > kMaxDepth)
                file_.damaged(QStringLiteral("la etiqueta %1 tiene demasiados niveles").arg(name_));
            path.push_back({child(b, path.back().index, path.back().page), 0});
        }
        MdxBlockPtr leaf = block(path.back().page);
        if (path.back().index < Node{leaf->bytes(), itemLength_}.count())
            return true;
        // Only the root of an empty tag is an empty leaf.
        file_.damaged(QStringLiteral("la etiqueta %1 tiene una hoja vacía en el bloque %2")
                          .arg(name_)
                          .arg(path.back().page));
    }
    file_.damaged(QStringLiteral("la etiqueta %1 no termina").arg(name_));
}

// The mirror of settleForward(): an index of -1 stands for "before this block's first", and one
// past the end is drawn back to the last entry or the tail child. Returns false when no entry lies
// before.
bool MdxTag::settleBackward(Path &path)
{
    const quint64 bound = quint64(file_.pageCount_) + 64;
    for (quint64 guard = 0; guard < bound; ++guard) {
        while (path.back().index < 0) {
            if (path.size() == 1)
                return false;
            path.pop_back();
            --path.back().index;
        }
        MdxBlockPtr b = block(path.back().page);
        Node n{b->bytes(), itemLength_};
        if (n.leaf()) {
            if (n.count() == 0 && path.size() > 1)
                file_.damaged(QStringLiteral("la etiqueta %1 tiene una hoja vacía en el bloque %2")
                                  .arg(name_)
                                  .arg(path.back().page));
            // descend() may leave the index at the count, meaning after the leaf's last entry,
            // which in this direction is that last entry.
            if (path.back().index >= n.count())
                path.back().index = n.count() - 1;
            if (path.back().index >= 0)
                return true;
            // Only an empty root leaf gets here: its index is now -1, so the next turn returns
            // false.
            continue;
        }
        if (path.size() > kMaxDepth)
            file_.damaged(QStringLiteral("la etiqueta %1 tiene demasiados niveles").arg(name_));
        if (path.back().index > n.count())
            path.back().index = n.count();
        const quint32 page = child(b, path.back().index, path.back().page);
        MdxBlockPtr c = block(page);
        Node cn{c->bytes(), itemLength_};
        // Enters the child at its right end: the last entry of a leaf, or the tail child of an
        // interior block.
        path.push_back({page, cn.leaf() ? cn.count() - 1 : cn.count()});
    }
    file_.damaged(QStringLiteral("la etiqueta %1 no termina").arg(name_));
}

// Turns the result of a settle function into the Position's state. When found is true the path
// must stand on a real leaf entry; otherwise the path is cleared and the Position is off the tag,
// where next() and prev() return false.
bool MdxTag::load(Position &pos, bool found)
{
    pos.onEntry_ = found;
    pos.version_ = version_;
    if (!found) {
        pos.path_.clear();
        return false;
    }
    MdxBlockPtr b = block(pos.path_.back().page);
    Node n{b->bytes(), itemLength_};
    const int i = pos.path_.back().index;
    // A copy of the bytes, so the Position can find its place again after the block has changed or
    // left the cache.
    pos.key_ = QByteArray(reinterpret_cast<const char *>(n.key(i)), keyLength_);
    pos.recno_ = n.ptr(i);
    return true;
}

bool MdxTag::first(Position &pos)
{
    pos.path_.assign(1, {root_, 0});
    return load(pos, settleForward(pos.path_));
}

// Starts at the root's last entry or tail child and lets settleBackward() go down the right edge.
// For an empty tag the index is -1 and the result is false.
bool MdxTag::last(Position &pos)
{
    MdxBlockPtr b = block(root_);
    Node n{b->bytes(), itemLength_};
    pos.path_.assign(1, {root_, n.leaf() ? n.count() - 1 : n.count()});
    return load(pos, settleBackward(pos.path_));
}

// True means only that an entry at or after (key, recno) exists; its key may be a later one, so a
// caller wanting an exact match compares it, as contains() does.
bool MdxTag::seek(Position &pos, const unsigned char *key, quint32 recno)
{
    descend(pos.path_, key, recno);
    return load(pos, settleForward(pos.path_));
}

bool MdxTag::next(Position &pos)
{
    if (!pos.onEntry_)
        return false;
    // Kept because load() overwrites the Position, and the step is checked against the entry it
    // left.
    const QByteArray from = pos.key_;
    const quint32 fromRecno = pos.recno_;
    if (pos.version_ != version_) {
        // Adding 1 to the highest record number would wrap to 0, which descend() reads as the
        // first entry with the key and would send the walk back.
        if (pos.recno_ == kAfterAll)
            return load(pos, false);
        // Searching for the pair just after the old one works whether or not the old entry is
        // still there: from (K,7), with 9 the next record of K, it looks for (K,8) and lands on
        // (K,9).
        descend(pos.path_, reinterpret_cast<const unsigned char *>(from.constData()),
                fromRecno + 1);
    } else {
        // With no change since the last load the path is still exact, and a step costs no search.
        ++pos.path_.back().index;
    }
    if (!load(pos, settleForward(pos.path_)))
        return false;
    // A step that does not move on means blocks reached twice or keys out of order: without this
    // a walk over such a tree could go round for ever.
    if (compareEntry(reinterpret_cast<const unsigned char *>(pos.key_.constData()), pos.recno_,
                     reinterpret_cast<const unsigned char *>(from.constData()), fromRecno) <= 0)
        outOfOrder(pos.path_.back().page);
    return true;
}

bool MdxTag::prev(Position &pos)
{
    if (!pos.onEntry_)
        return false;
    const QByteArray from = pos.key_;
    const quint32 fromRecno = pos.recno_;
    // Lands on the old entry or, if it was removed, on the one that followed it; in both cases the
    // entry before that place is the one wanted.
    if (pos.version_ != version_)
        descend(pos.path_, reinterpret_cast<const unsigned char *>(from.constData()), fromRecno);
    --pos.path_.back().index;
    if (!load(pos, settleBackward(pos.path_)))
        return false;
    if (compareEntry(reinterpret_cast<const unsigned char *>(pos.key_.constData()), pos.recno_,
                     reinterpret_cast<const unsigned char *>(from.constData()), fromRecno) >= 0)
        outOfOrder(pos.path_.back().page);
    return true;
}

void MdxTag::outOfOrder(quint32 page) const
{
    file_.damaged(QStringLiteral("la etiqueta %1 no sigue el orden de sus claves (bloque %2)")
                      .arg(name_)
                      .arg(page));
}

// Visits entries from the Position's to the end of the tag, or until visit returns false. The key
// pointer given to visit lies in the block and holds only for that call, and visit must not change
// this tag, since the version is looked at just once, before the loop. Only the path moves along:
// the Position's key and record number stay at the start, so place it afresh before stepping from
// it.
void MdxTag::scan(Position &pos, const std::function<bool(const unsigned char *, quint32)> &visit)
{
    if (!pos.onEntry_)
        return;
    if (pos.version_ != version_)
        descend(pos.path_, reinterpret_cast<const unsigned char *>(pos.key_.constData()),
                pos.recno_);
    bool on = settleForward(pos.path_);
    // Every entry must come past the one before (the last of the leaf before, for a leaf's first),
    // or the scan could pass the same blocks again and again and counts would be wrong.
    QByteArray lastKey(keyLength_, '\0');
    // Zero means nothing has been visited yet, so the first entry is not compared; block() lets no
    // stored entry have record number 0.
    quint32 lastRecno = 0;
    while (on) {
        MdxBlockPtr b = block(pos.path_.back().page);
        Node n{b->bytes(), itemLength_};
        const int from = pos.path_.back().index;
        for (int i = from; i < n.count(); ++i) {
            const unsigned char *before =
                i > from ? n.key(i - 1)
                         : reinterpret_cast<const unsigned char *>(lastKey.constData());
            const quint32 beforeRecno = i > from ? n.ptr(i - 1) : lastRecno;
            if (beforeRecno != 0 && compareEntry(n.key(i), n.ptr(i), before, beforeRecno) <= 0)
                outOfOrder(pos.path_.back().page);
            if (!visit(n.key(i), n.ptr(i)))
                return;
        }
        // Copied since the block is let go before the next leaf is read.
        std::memcpy(lastKey.data(), n.key(n.count() - 1), static_cast<size_t>(keyLength_));
        lastRecno = n.ptr(n.count() - 1);
        // Puts the index past the leaf's end, which makes settleForward() climb and enter the next
        // leaf.
        pos.path_.back().index = n.count();
        on = settleForward(pos.path_);
    }
}

void MdxTag::scanBackward(Position &pos,
                          const std::function<bool(const unsigned char *, quint32)> &visit)
{
    if (!pos.onEntry_)
        return;
    const QByteArray startKey = pos.key_;
    const quint32 startRecno = pos.recno_;
    if (pos.version_ != version_) {
        // The first entry not below the position's; one back when that is past it.
        descend(pos.path_, reinterpret_cast<const unsigned char *>(startKey.constData()),
                startRecno);
        // The search can stop on the entry after the wanted start if the Position's own entry was
        // removed. Stepping back may give -1, which settleBackward() resolves to the leaf before.
        if (settleForward(pos.path_)) {
            MdxBlockPtr b = block(pos.path_.back().page);
            Node n{b->bytes(), itemLength_};
            const int i = pos.path_.back().index;
            if (compareEntry(n.key(i), n.ptr(i),
                             reinterpret_cast<const unsigned char *>(startKey.constData()),
                             startRecno) > 0)
                --pos.path_.back().index;
        } else {
            // Nothing is left at or after the Position, so the scan begins at the last entry of
            // the tag.
            MdxBlockPtr b = block(root_);
            Node n{b->bytes(), itemLength_};
            pos.path_.assign(1, {root_, n.leaf() ? n.count() - 1 : n.count()});
        }
    }
    bool on = settleBackward(pos.path_);
    // Every entry must come before the one visited before it, as in scan().
    QByteArray lastKey(keyLength_, '\0');
    quint32 lastRecno = 0;
    while (on) {
        MdxBlockPtr b = block(pos.path_.back().page);
        Node n{b->bytes(), itemLength_};
        const int from = std::min(pos.path_.back().index, n.count() - 1);
        for (int i = from; i >= 0; --i) {
            const unsigned char *after =
                i < from ? n.key(i + 1)
                         : reinterpret_cast<const unsigned char *>(lastKey.constData());
            const quint32 afterRecno = i < from ? n.ptr(i + 1) : lastRecno;
            if (afterRecno != 0 && compareEntry(n.key(i), n.ptr(i), after, afterRecno) >= 0)
                outOfOrder(pos.path_.back().page);
            if (!visit(n.key(i), n.ptr(i)))
                return;
        }
        if (n.count() > 0) {
            // The first entry of this leaf is the one visited last, and everything in the next
            // leaf visited must come before it.
            std::memcpy(lastKey.data(), n.key(0), static_cast<size_t>(keyLength_));
            lastRecno = n.ptr(0);
        }
        pos.path_.back().index = -1;
        on = settleBackward(pos.path_);
    }
}

// Record number 0 brings the search to the first entry with the key, if any, so one comparison
// answers for all of its records.
bool MdxTag::contains(const unsigned char *key)
{
    Position pos;
    return seek(pos, key, 0) &&
           compare(reinterpret_cast<const unsigned char *>(pos.key_.constData()), key) == 0;
}

// Returns false, with the tree untouched, for a reserved record number, for a key already present
// in a unique tag, and for a pair of key and record number already there.
bool MdxTag::insert(const unsigned char *key, quint32 recno)
{
    if (recno == 0 || recno == kAfterAll)
        return false;
    if (unique_ && contains(key))
        return false;
    Path path;
    path.reserve(kMaxDepth + 2); // one allocation for the walk down
    descend(path, key, recno);
    MdxBlockPtr leaf = block(path.back().page);
    Node n{leaf->bytes(), itemLength_};
    const int i = path.back().index;
    const int count = n.count();
    if (i < count && compareEntry(n.key(i), n.ptr(i), key, recno) == 0)
        return false;

    // With room in the leaf no separator changes: descend() picks a child whose separator is not
    // below the key, or a tail child, so the new entry cannot pass the separator above its leaf.
    if (count < maxKeys_) {
        std::memmove(n.entry(i + 1), n.entry(i), static_cast<size_t>((count - i) * itemLength_));
        std::memset(n.entry(i), 0, static_cast<size_t>(itemLength_));
        wr32(n.entry(i), recno);
        std::memcpy(n.entry(i) + 4, key, static_cast<size_t>(keyLength_));
        n.setCount(count + 1);
        // The 0 after the last entry is what marks the block as a leaf, and the shift has moved an
        // entry over the old one.
        wr32(n.entry(count + 1), 0);
        file_.cache_->markDirty(leaf);
        changed();
        return true;
    }

    // Split: the entries with the new one, then a left part kept here and a right part in a new block.
    const int total = count + 1;
    // The full leaf has no room for one more, so the ordered whole is put together aside. With
    // maxKeys_ 10 there are 11 entries: a split in the middle leaves 5 and moves 6, an append at
    // the tag's end leaves 10 and moves 1.
    QByteArray temp(total * itemLength_, '\0');
    auto *t = reinterpret_cast<unsigned char *>(temp.data());
    std::memcpy(t, n.entry(0), static_cast<size_t>(i * itemLength_));
    wr32(t + i * itemLength_, recno);
    std::memcpy(t + i * itemLength_ + 4, key, static_cast<size_t>(keyLength_));
    std::memcpy(t + (i + 1) * itemLength_, n.entry(i),
                static_cast<size_t>((count - i) * itemLength_));

    // True only when the entry goes after the leaf's last and each block above was left through
    // its tail child, which makes it the last of the whole tag.
    bool rightmost = i == count;
    for (size_t l = 0; rightmost && l + 1 < path.size(); ++l) {
        MdxBlockPtr p = block(path[l].page);
        rightmost = path[l].index == Node{p->bytes(), itemLength_}.count();
    }
    // Appends at the right end leave the left block full, so ascending loads pack tightly.
    const int split = rightmost ? count : total / 2;

    const quint32 rightPage = file_.allocBlock(this);
    MdxBlockPtr right = file_.cache_->get(rightPage);
    Node r{right->bytes(), itemLength_};
    // Only the entries are written: the pointer after them must already be 0 in the new block for
    // it to read as a leaf.
    std::memcpy(r.entry(0), t + split * itemLength_,
                static_cast<size_t>((total - split) * itemLength_));
    r.setCount(total - split);
    file_.cache_->markDirty(right);

    // Clears the whole entry area, not just the moved part, so that the pointer after the
    // shortened list is 0 and the block is still a leaf.
    std::memset(n.entry(0), 0, static_cast<size_t>(leaf->data.size() - 8));
    std::memcpy(n.entry(0), t, static_cast<size_t>(split * itemLength_));
    n.setCount(split);
    file_.cache_->markDirty(leaf);

    // The last key staying on the left becomes the separator between the two blocks. The right
    // block ends with the old leaf's last key, or is at the tag's end, so the separator already
    // above it still holds.
    const QByteArray sep(reinterpret_cast<const char *>(t + (split - 1) * itemLength_ + 4),
                         keyLength_);
    // Drops the leaf, so the path ends at its parent, the block that must take the new separator.
    path.pop_back();
    insertInto(path, path.size(), path.empty() ? leaf->page : leaf->page,
               reinterpret_cast<const unsigned char *>(sep.constData()), rightPage);
    changed();
    return true;
}

// The child at path[level - 1] (or the root, when level is 0) was split into leftPage and
// rightPage; sepKey is the last key of leftPage's subtree.
void MdxTag::insertInto(Path &path, size_t level, quint32 leftPage, const unsigned char *sepKey,
                        quint32 rightPage)
{
    // The root itself was split, so the tree grows by one level at the top. All leaves get one
    // deeper together and stay at equal depth.
    if (level == 0) {
        const quint32 page = file_.allocBlock(this);
        MdxBlockPtr b = file_.cache_->get(page);
        Node n{b->bytes(), itemLength_};
        wr32(n.entry(0), leftPage);
        std::memcpy(n.entry(0) + 4, sepKey, static_cast<size_t>(keyLength_));
        wr32(n.entry(1), rightPage);
        n.setCount(1);
        file_.cache_->markDirty(b);
        setRoot(page);
        return;
    }
    const size_t at = level - 1;
    MdxBlockPtr b = block(path[at].page);
    Node n{b->bytes(), itemLength_};
    const int c = path[at].index;
    const int count = n.count();
    if (count < maxKeys_) {
        // The extra 4 bytes carry the tail child along. If P1 in P0 k0 P1 k1 P2 was split into P1
        // and P9 with separator s, the result is P0 k0 P1 s P9 k1 P2: the old key k1 now closes
        // the right part.
        std::memmove(n.entry(c + 1), n.entry(c),
                     static_cast<size_t>((count - c) * itemLength_ + 4));
        std::memset(n.entry(c), 0, static_cast<size_t>(itemLength_));
        wr32(n.entry(c), leftPage);
        std::memcpy(n.entry(c) + 4, sepKey, static_cast<size_t>(keyLength_));
        wr32(n.entry(c + 1), rightPage);
        n.setCount(count + 1);
        file_.cache_->markDirty(b);
        return;
    }

    // Split an interior block: total entries plus a tail pointer.
    const int total = count + 1;
    // One item more than the keys, to hold the tail pointer.
    QByteArray temp((total + 1) * itemLength_, '\0');
    auto *t = reinterpret_cast<unsigned char *>(temp.data());
    std::memcpy(t, n.entry(0), static_cast<size_t>(c * itemLength_));
    wr32(t + c * itemLength_, leftPage);
    std::memcpy(t + c * itemLength_ + 4, sepKey, static_cast<size_t>(keyLength_));
    std::memcpy(t + (c + 1) * itemLength_, n.entry(c),
                static_cast<size_t>((count - c) * itemLength_ + 4));
    wr32(t + (c + 1) * itemLength_, rightPage);

    bool rightmost = c == count;
    for (size_t l = 0; rightmost && l < at; ++l) {
        MdxBlockPtr p = block(path[l].page);
        rightmost = path[l].index == Node{p->bytes(), itemLength_}.count();
    }
    // The key that goes up stays in neither half. With maxKeys_ 10, total is 11: in the middle m
    // is 5 and both sides keep 5 keys; at the right end m is 9, leaving 9 keys on the left and 1
    // key with two children on the right. Taking total - 1 would leave the right block without
    // keys.
    const int m = rightmost ? total - 2 : total / 2; // entry m's key goes up
    const QByteArray up(reinterpret_cast<const char *>(t + m * itemLength_ + 4), keyLength_);

    const quint32 newPage = file_.allocBlock(this);
    MdxBlockPtr right = file_.cache_->get(newPage);
    Node r{right->bytes(), itemLength_};
    std::memcpy(r.entry(0), t + (m + 1) * itemLength_,
                static_cast<size_t>((total - m - 1) * itemLength_ + 4));
    r.setCount(total - m - 1);
    file_.cache_->markDirty(right);

    std::memset(n.entry(0), 0, static_cast<size_t>(b->data.size() - 8));
    // The 4 bytes beyond m entries are child m, which becomes the tail child of the left block now
    // that its key has gone up.
    std::memcpy(n.entry(0), t, static_cast<size_t>(m * itemLength_ + 4));
    n.setCount(m);
    file_.cache_->markDirty(b);

    // This level now stands as a split child itself, so the same step repeats one level up, as far
    // as the first block with room or a new root.
    path.pop_back();
    insertInto(path, at, b->page, reinterpret_cast<const unsigned char *>(up.constData()), newPage);
}

// Removes exactly the pair given and returns false if it is not there. Blocks that are merely thin
// are not merged; a block is given back only when it has nothing left, or when it is a root with a
// single child.
bool MdxTag::remove(const unsigned char *key, quint32 recno)
{
    Path path;
    path.reserve(kMaxDepth + 2); // one allocation for the walk down
    descend(path, key, recno);
    MdxBlockPtr leaf = block(path.back().page);
    Node n{leaf->bytes(), itemLength_};
    const int i = path.back().index;
    const int count = n.count();
    if (i >= count || compareEntry(n.key(i), n.ptr(i), key, recno) != 0)
        return false;
    std::memmove(n.entry(i), n.entry(i + 1), static_cast<size_t>((count - i - 1) * itemLength_));
    // Clears the freed last entry and the pointer after it, which leaves a 0 after the entries
    // that remain, as a leaf needs.
    std::memset(n.entry(count - 1), 0, static_cast<size_t>(itemLength_ + 4));
    n.setCount(count - 1);
    file_.cache_->markDirty(leaf);
    // A root leaf has no parent to correct and may stand empty.
    if (path.size() > 1) {
        if (count - 1 == 0) {
            file_.freeBlock(leaf->page, this);
            path.pop_back();
            removeChild(path, path.size() - 1);
        } else if (i == count - 1) {
            // The leaf's last entry went, so the separator above it would be too high; the entry
            // before it gives the new last key.
            const QByteArray newMax(reinterpret_cast<const char *>(n.key(count - 2)), keyLength_);
            updateSeparator(path, path.size() - 1,
                            reinterpret_cast<const unsigned char *>(newMax.constData()));
        }
    }
    changed();
    return true;
}

// The block at path[level] lost the child at path[level].index (freed already).
void MdxTag::removeChild(Path &path, size_t level)
{
    MdxBlockPtr b = block(path[level].page);
    Node n{b->bytes(), itemLength_};
    const int c = path[level].index;
    const int count = n.count();
    // The block had only its tail child, and that is gone. A block below the root is freed and its
    // own parent loses a child in turn; the root is kept and cleared.
    if (count == 0) {
        if (level == 0) {
            std::memset(b->bytes(), 0, static_cast<size_t>(b->data.size())); // an empty leaf again
            file_.cache_->markDirty(b);
            return;
        }
        file_.freeBlock(b->page, this);
        path.pop_back();
        removeChild(path, level - 1);
        return;
    }
    if (c < count) {
        // Takes out the child's pointer together with its key and moves the later entries and the
        // tail pointer down. The subtree's last key is unchanged, so nothing above needs an
        // update.
        std::memmove(n.entry(c), n.entry(c + 1),
                     static_cast<size_t>((count - c - 1) * itemLength_ + 4));
        // Starts after the pointer of entry count - 1, which is the tail child now, and clears the
        // key beside it and the old tail pointer.
        std::memset(n.entry(count - 1) + 4, 0, static_cast<size_t>(itemLength_));
        n.setCount(count - 1);
        file_.cache_->markDirty(b);
    } else {
        // The last child went: the one before it becomes the tail and its key the new maximum.
        const QByteArray newMax(reinterpret_cast<const char *>(n.key(count - 1)), keyLength_);
        std::memset(n.entry(count - 1) + 4, 0, static_cast<size_t>(itemLength_));
        n.setCount(count - 1);
        file_.cache_->markDirty(b);
        updateSeparator(path, level, reinterpret_cast<const unsigned char *>(newMax.constData()));
    }
    // A root with one child is a needless level, so it is freed and the tree gets shorter. Lower
    // blocks may also have one child and no key, which is why the descent can pass several of them
    // before it finds the new root.
    if (level == 0 && n.count() == 0) {
        quint32 only = child(b, 0, b->page);
        file_.freeBlock(b->page, this);
        // Down to the first block with keys (or a leaf): a root never stands without keys.
        for (size_t depth = 0; depth < kMaxDepth; ++depth) {
            MdxBlockPtr c = file_.cache_->get(only);
            const Node cn{c->bytes(), itemLength_};
            if (cn.count() != 0 || cn.leaf())
                break;
            const quint32 next = child(c, 0, only);
            file_.freeBlock(only, this);
            only = next;
        }
        setRoot(only);
    }
}

// The subtree at path[level] now ends with newMax: the nearest ancestor separator above it follows.
void MdxTag::updateSeparator(Path &path, size_t level, const unsigned char *newMax)
{
    // In a block left through its tail child the subtree has no separator, and its end is also the
    // end of that block, so the search goes one level up. If every level is at its tail, the
    // subtree ends the tag and there is nothing to correct.
    for (size_t k = level; k-- > 0;) {
        MdxBlockPtr b = block(path[k].page);
        Node n{b->bytes(), itemLength_};
        if (path[k].index < n.count()) {
            std::memcpy(n.entry(path[k].index) + 4, newMax, static_cast<size_t>(keyLength_));
            file_.cache_->markDirty(b);
            return;
        }
    }
}

// The root in memory and the first 4 bytes of the tag's header page must change together, or the
// tag would open on an old root next time.
void MdxTag::setRoot(quint32 page)
{
    root_ = page;
    MdxBlockPtr h = file_.cache_->get(headerPage_);
    wr32(h->bytes(), root_);
    file_.cache_->markDirty(h);
}

// Adds up the counts in the leaves by visiting every block once, without comparing keys. A page
// met twice is damage, since its entries would be counted twice or the walk would not end.
quint64 MdxTag::count()
{
    quint64 total = 0;
    std::vector<std::pair<quint32, size_t>> stack{{root_, 0}};
    std::unordered_set<quint32> seen;
    while (!stack.empty()) {
        const auto [page, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxDepth || !seen.insert(page).second)
            file_.damaged(
                QStringLiteral("la etiqueta %1 tiene un ciclo entre sus bloques").arg(name_));
        MdxBlockPtr b = block(page);
        Node n{b->bytes(), itemLength_};
        if (n.leaf()) {
            total += static_cast<quint64>(n.count());
            continue;
        }
        // Pushed from the last child to the first, so the leaves are taken from left to right.
        for (int i = n.count(); i >= 0; --i)
            stack.push_back({child(b, i, page), depth + 1});
    }
    return total;
}

// Counts entries from the Position up to bound in tag order; a null bound means to the end, and
// boundExcluded leaves out keys equal to it. A prefix restricts the count to keys that begin with
// those bytes and must be no longer than the key. As in scan(), only the path moves.
quint64 MdxTag::countFrom(Position &pos, const unsigned char *bound, bool boundExcluded,
                          QByteArrayView prefix)
{
    if (!pos.onEntry_)
        return 0;
    if (pos.version_ != version_)
        descend(pos.path_, reinterpret_cast<const unsigned char *>(pos.key_.constData()),
                pos.recno_);
    const auto inBound = [&](const unsigned char *key) {
        if (!bound)
            return true;
        const int c = compare(key, bound);
        return c < 0 || (c == 0 && !boundExcluded);
    };
    quint64 total = 0;
    QByteArray lastKey(keyLength_, '\0');
    quint32 lastRecno = 0;
    const quint64 leaves = quint64(file_.pageCount_) + 64;
    for (quint64 leaf = 0; settleForward(pos.path_); ++leaf) {
        if (leaf > leaves)
            file_.damaged(QStringLiteral("la etiqueta %1 no termina").arg(name_));
        MdxBlockPtr b = block(pos.path_.back().page);
        Node n{b->bytes(), itemLength_};
        const int from = pos.path_.back().index;
        const int count = n.count();
        // Each leaf begins past the last entry of the one before, so none is counted twice.
        if (lastRecno != 0 &&
            compareEntry(n.key(from), n.ptr(from),
                         reinterpret_cast<const unsigned char *>(lastKey.constData()),
                         lastRecno) <= 0)
            outOfOrder(pos.path_.back().page);
        int end = count;
        // If even the leaf's last key is within the bound, so are all the others, and the rest of
        // the leaf is taken without searching it.
        const bool last = !inBound(n.key(count - 1));
        if (last) { // the bound falls in this leaf: up to its first key past the bound
            // The last key is known to be out, so the search needs no "none found" case. For keys
            // 3, 5, 5, 8 from index 0 and bound 5, end is 3 and three entries count; with the
            // bound excluded end is 1 and only the 3 counts.
            int lo = from;
            int hi = count - 1;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                if (inBound(n.key(mid)))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            end = lo;
        }
        // Without a prefix the count is a subtraction, with no look at the single keys.
        if (prefix.isEmpty()) {
            total += quint64(end - from);
        } else {
            for (int i = from; i < end; ++i)
                total += std::memcmp(n.key(i), prefix.data(), size_t(prefix.size())) == 0;
        }
        if (last)
            return total;
        std::memcpy(lastKey.data(), n.key(count - 1), static_cast<size_t>(keyLength_));
        lastRecno = n.ptr(count - 1);
        pos.path_.back().index = count;
    }
    return total;
}

// Walks the whole tree and lists what is wrong instead of stopping at the first fault; an empty
// list means none was found. When entries is given, it is cleared and filled with the keys and
// record numbers in the order met.
QStringList MdxTag::checkStructure(std::vector<std::pair<QByteArray, quint32>> *entries)
{
    QStringList problems;
    std::vector<std::pair<QByteArray, quint32>> local;
    auto &out = entries ? *entries : local;
    out.clear();
    std::unordered_set<quint32> seen;
    int leafDepth = -1;

    // Returns the last key of the subtree (empty when it has none).
    std::function<QByteArray(quint32, int)> walk = [&](quint32 page, int depth) -> QByteArray {
        if (depth > static_cast<int>(kMaxDepth) || !seen.insert(page).second) {
            problems << QStringLiteral(
                            "%1: el bloque %2 se alcanza dos veces o hay demasiados niveles")
                            .arg(name_)
                            .arg(page);
            return {};
        }
        MdxBlockPtr b = block(page);
        Node n{b->bytes(), itemLength_};
        if (n.leaf()) {
            // The first leaf sets the depth that the others must share.
            if (leafDepth < 0)
                leafDepth = depth;
            else if (leafDepth != depth)
                problems << QStringLiteral("%1: hojas a distinta profundidad (bloque %2)")
                                .arg(name_)
                                .arg(page);
            if (n.count() == 0 && depth > 0)
                problems << QStringLiteral("%1: hoja vacía en el bloque %2").arg(name_).arg(page);
            for (int i = 0; i < n.count(); ++i) {
                QByteArray key(reinterpret_cast<const char *>(n.key(i)), keyLength_);
                const quint32 recno = n.ptr(i);
                if (!out.empty()) {
                    // The last entry collected so far may come from the leaf before, so the order
                    // is also checked across the borders between leaves.
                    const auto &prev = out.back();
                    if (compareEntry(
                            reinterpret_cast<const unsigned char *>(prev.first.constData()),
                            prev.second, n.key(i), recno) >= 0)
                        problems << QStringLiteral("%1: claves fuera de orden en el bloque %2")
                                        .arg(name_)
                                        .arg(page);
                }
                out.emplace_back(std::move(key), recno);
            }
            return n.count() > 0 ? out.back().first : QByteArray();
        }
        QByteArray last;
        for (int i = 0; i <= n.count(); ++i) {
            last = walk(child(b, i, page), depth + 1);
            // A badly damaged tree could give a problem for nearly every block, so the walk winds
            // up once there are more than 50.
            if (!problems.isEmpty() && problems.size() > 50)
                return last;
            // The separator must equal the last key of its child's subtree, not merely lie between
            // two children. The tail child has none to compare.
            if (i < n.count() &&
                last != QByteArray(reinterpret_cast<const char *>(n.key(i)), keyLength_))
                problems << QStringLiteral("%1: separador desajustado en el bloque %2")
                                .arg(name_)
                                .arg(page);
        }
        return last;
    };
    try {
        // block() and child() throw on damage they find; that ends the walk, and the message joins
        // the problems gathered before it.
        walk(root_, 0);
    } catch (const EngineError &e) {
        problems << e.message();
    }
    return problems;
}

// Collects every page first and frees afterwards, because a block's child pointers must be read
// before the block is given up.
void MdxTag::freeTree()
{
    std::vector<std::pair<quint32, size_t>> stack{{root_, 0}};
    std::vector<quint32> pages;
    std::unordered_set<quint32> seen;
    while (!stack.empty()) {
        const auto [page, depth] = stack.back();
        stack.pop_back();
        // A page reached twice is skipped rather than reported, so it cannot be freed twice.
        if (depth > kMaxDepth || !seen.insert(page).second)
            continue;
        pages.push_back(page);
        MdxBlockPtr b = block(page);
        Node n{b->bytes(), itemLength_};
        if (n.leaf())
            continue;
        for (int i = 0; i <= n.count(); ++i)
            stack.push_back({child(b, i, page), depth + 1});
    }
    for (quint32 page : pages)
        file_.freeBlock(page, this);
    // The tag has no tree from here on; the header page is not touched, and build() gives it a new
    // root.
    root_ = 0;
}

// Loads a tag from entries already in tag order: full leaves, then interior levels. Blocks freed
// earlier are used first (through the cache); the rest are laid out at the end of the file and
// written there in large writes, past the cache (an index of a quarter of a million records is a
// few thousand blocks, written once).
void MdxTag::build(const MdxSortedEntries &sorted)
{
    constexpr size_t kChunkBlocks = 1024; // 1 MB per write
    const size_t blockSize = MdxFile::kBlockSize;
    const quint32 blockPages = MdxFile::kBlockSize / MdxFile::kPageSize;
    QByteArray chunk;
    quint32 chunkFirst = 0; // page of the chunk's first block
    quint32 newPages = 0; // pages added at the end of the file
    MdxBlockPtr reused; // a freed block being filled, held in the cache until the next one
    const auto writeChunk = [&] {
        if (!chunk.isEmpty()) {
            file_.unlogged_ = true; // past the cache: no change log can list these blocks
            file_.storage_->write(qint64(chunkFirst) * MdxFile::kPageSize, chunk.constData(),
                                  chunk.size());
        }
        chunk.clear();
    };
    // The pointer returned is good only until the next call, which may write out the chunk or let
    // go of the reused block. Each block must therefore be filled completely before another is
    // asked for.
    const auto newBlock = [&](quint32 &page) -> unsigned char * {
        // Freed blocks are used up before the file grows. Nothing is freed during the load, so the
        // blocks added after that follow one another and a chunk can go out in one write.
        if (file_.freeHead_ != 0) {
            page = file_.allocBlock(this);
            reused = file_.cache_->get(page);
            file_.cache_->markDirty(reused);
            return reused->bytes();
        }
        reused.reset();
        if (size_t(chunk.size()) >= kChunkBlocks * blockSize)
            writeChunk();
        page = file_.pageCount_;
        file_.pageCount_ += blockPages;
        newPages += blockPages;
        if (chunk.isEmpty()) {
            // Room for the full chunk is taken at once, so the appends do not move blocks already
            // in it.
            chunk.reserve(qsizetype(kChunkBlocks * blockSize));
            chunkFirst = page;
        }
        chunk.append(qsizetype(blockSize), '\0');
        return reinterpret_cast<unsigned char *>(chunk.data()) + chunk.size() -
               qsizetype(blockSize);
    };
    struct Built {
        quint32 page;
        size_t last; // the entry whose key ends the block's subtree
    };
    std::vector<Built> level;
    size_t at = 0;
    // Runs once even without entries, so an empty tag still gets its root, an empty leaf. The
    // entries are taken as they come: their order is not checked here.
    do {
        quint32 page = 0;
        Node n{newBlock(page), itemLength_};
        int k = 0;
        for (; k < maxKeys_ && at < sorted.size(); ++k, ++at) {
            wr32(n.entry(k), sorted.recno(at));
            std::memcpy(n.entry(k) + 4, sorted.key(at), static_cast<size_t>(keyLength_));
        }
        n.setCount(k);
        // With no entries the index 0 is only a filler: that single leaf is the root, so no upper
        // level reads its key.
        level.push_back({page, at > 0 ? at - 1 : 0});
    } while (at < sorted.size());

    while (level.size() > 1) {
        const size_t fan = static_cast<size_t>(maxKeys_) + 1;
        // Rounded up to the fewest blocks that can hold the level. With maxKeys_ 10 a block takes
        // 11 children, so 23 blocks need 3 parents, which get 7, 8 and 8 children.
        const size_t nodes = (level.size() + fan - 1) / fan;
        std::vector<Built> upper;
        size_t next = 0;
        for (size_t j = 0; j < nodes; ++j) {
            // Children spread evenly, so no block is left with a single child.
            const size_t take = (level.size() - next) / (nodes - j);
            quint32 page = 0;
            Node n{newBlock(page), itemLength_};
            for (size_t c = 0; c < take; ++c) {
                const Built &kid = level[next + c];
                wr32(n.entry(static_cast<int>(c)), kid.page);
                // The last child is the tail and gets no key here; its last key is passed up
                // through the block's own last index and becomes a separator further up, if one is
                // needed.
                if (c + 1 < take)
                    std::memcpy(n.entry(static_cast<int>(c)) + 4, sorted.key(kid.last),
                                static_cast<size_t>(keyLength_));
            }
            n.setCount(static_cast<int>(take) - 1);
            upper.push_back({page, level[next + take - 1].last});
            next += take;
        }
        level = std::move(upper);
    }
    reused.reset();
    // Writes the final chunk, which is usually not full; nothing is written if freed blocks were
    // enough.
    writeChunk();
    // The page count was raised here directly, so the file's header has to be written again.
    file_.headerDirty_ = true;
    // Only pages added at the end of the file are counted here; blocks from allocBlock() are not
    // included in newPages.
    sizePages_ += newPages;
    MdxBlockPtr h = file_.cache_->get(headerPage_);
    wr32(h->bytes() + 4, sizePages_);
    file_.cache_->markDirty(h);
    // The loop ends with one block, the top of the tree. It becomes the root only after every
    // block below it has been filled.
    setRoot(level.front().page);
    changed();
}

} // namespace db
