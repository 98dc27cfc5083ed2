// One tag of a production index: a B-tree of (key, record number) entries in key order.
//
// Blocks follow the dBASE IV layout: a 32-bit entry count, four reserved bytes, then entries of
// a 32-bit pointer and the key, each padded to a multiple of four bytes. A leaf's pointers are
// record numbers and the pointer after its last entry is 0; an interior block holds n keys and
// n + 1 child pointers (page numbers), each key being the last key of the child on its left.
// Entries with equal keys are kept in record-number order; a descending tag reverses the key
// order only.
//
// Every block is checked when it is read (entry count, a pointer in every entry, keys of the tag's
// type), every child page must lie inside the file, depth is bounded, leaves below the root hold
// entries, and each step of a walk must move strictly on in key order, so a damaged file raises
// EngineError (IndexCorrupt) and never loops. A walk therefore ends within the tag's entries.
#pragma once

#include "platform/db/keyexpr.h"
#include "platform/db/mdxcache.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <unordered_map>
#include <vector>

namespace db {

class MdxFile;

// The entries of a tag about to be built, in the tag's order: keys (keyLength bytes each) and
// record numbers as the table's records gave them, and the order to lay them out in.
struct MdxSortedEntries {
    int keyLength = 0;
    std::vector<unsigned char> keys;
    std::vector<quint32> recnos;
    std::vector<quint32> order;

    size_t size() const { return order.size(); }
    const unsigned char *key(size_t i) const
    {
        return keys.data() + size_t(order[i]) * size_t(keyLength);
    }
    quint32 recno(size_t i) const { return recnos[order[i]]; }
};

class MdxTag {
public:
    // A place in the tag: on an entry, or off either end. It stays usable across changes to the
    // tag: a position whose tag changed since it was taken finds its entry again by key.
    class Position {
    public:
        bool onEntry() const { return onEntry_; }
        const QByteArray &key() const { return key_; } // valid when onEntry()
        quint32 recordNumber() const { return recno_; } // valid when onEntry()

    private:
        friend class MdxTag;
        struct Step {
            quint32 page;
            int index;
        };
        std::vector<Step> path_;
        QByteArray key_;
        quint32 recno_ = 0;
        quint64 version_ = 0;
        bool onEntry_ = false;
    };

    const QString &name() const { return name_; }
    const KeyExpression &expression() const { return expr_; }
    KeyType keyType() const { return expr_.type(); }
    int keyLength() const { return keyLength_; }
    bool unique() const { return unique_; }
    bool descending() const { return descending_; }
    quint64 version() const { return version_; }

    // Compares two stored keys in this tag's order (descending tags reversed).
    int compare(const unsigned char *a, const unsigned char *b) const;

    // Adds an entry. Returns false without change when the entry is there already, or when the
    // tag is unique and holds the key (dBASE IV: the later record simply has no entry).
    bool insert(const unsigned char *key, quint32 recno);
    // Removes an entry; false when it is not there.
    bool remove(const unsigned char *key, quint32 recno);
    // True when some entry has this key.
    bool contains(const unsigned char *key);

    // Navigation. Each returns pos.onEntry().
    bool first(Position &pos);
    bool last(Position &pos);
    // To the first entry not below (key, recno); recno 0 means before every entry of that key.
    bool seek(Position &pos, const unsigned char *key, quint32 recno = 0);
    bool next(Position &pos);
    bool prev(Position &pos);

    // Calls visit(key, recno) for the entry at pos and those after it, leaf by leaf, until visit
    // returns false or the tag ends. Requires pos.onEntry(); pos is left unspecified.
    void scan(Position &pos,
              const std::function<bool(const unsigned char *key, quint32 recno)> &visit);

    // As scan(), backwards: the entry at pos and those before it, until visit returns false or
    // the tag begins.
    void scanBackward(Position &pos,
                      const std::function<bool(const unsigned char *key, quint32 recno)> &visit);

    // Number of entries (walks the leaves).
    quint64 count();
    // True when the tag holds no entry (its root is an empty leaf).
    bool isEmpty();
    // The entries of the root when it is a leaf (the whole tag); -1 when it is an interior block.
    int rootLeafEntries();
    // Throws IndexCorrupt for this tag's index, naming what was found.
    [[noreturn]] void reportDamage(const QString &what) const;
    // Number of entries from pos (on an entry) on whose keys are not past bound (below it when
    // boundExcluded; nullptr: to the end of the tag) and, when prefix is not empty, begin with its
    // bytes. Goes leaf by leaf adding their counts, looking inside a leaf only where the bound
    // falls (or at every key when a prefix is given); each leaf must begin past the one before.
    // pos is left unspecified.
    quint64 countFrom(Position &pos, const unsigned char *bound, bool boundExcluded,
                      QByteArrayView prefix);

    // Ordinal positions (mdxrank.cpp), from the entry counts of the blocks. The count under each
    // block is kept while the tag does not change, so once counted, a position costs one walk from
    // the root; the first call after a change reads every block left of the position (or every
    // block, for the total).
    // How many entries come before (key, recno); recno 0: before every entry of that key.
    quint64 countBefore(const unsigned char *key, quint32 recno = 0);
    // To the entry with n entries before it; off the end (false) when the tag holds n or fewer.
    bool seekOrdinal(Position &pos, quint64 n);
    // Entries under the root: count(), from the kept block counts.
    quint64 entryCount();
    // Checks the tree: block layout, equal leaf depth, entries in strictly increasing order,
    // separators equal to the last key of their child, no block reached twice. Returns the
    // problems found (empty: sound) and the entries in order through *entries when given.
    QStringList checkStructure(std::vector<std::pair<QByteArray, quint32>> *entries = nullptr);

private:
    friend class MdxFile;
    MdxTag(MdxFile &file, quint32 headerPage);

    struct Node;
    using Path = std::vector<Position::Step>;

    MdxBlockPtr block(quint32 page);
    void checkBlock(MdxBlock &b);
    bool plausibleKey(const unsigned char *key) const;
    quint32 child(const MdxBlockPtr &b, int index, quint32 from);
    int compareEntry(const unsigned char *k1, quint32 r1, const unsigned char *k2,
                     quint32 r2) const;
    quint32 lastRecnoOf(quint32 page);
    void descend(Path &path, const unsigned char *key, quint32 recno);
    bool settleForward(Path &path);
    bool settleBackward(Path &path);
    // Keys out of order in a leaf: the index is damaged (a walk over it could go round for ever).
    [[noreturn]] void outOfOrder(quint32 page) const;
    bool load(Position &pos, bool found);
    void resync(Position &pos);
    void insertInto(Path &path, size_t level, quint32 leftPage, const unsigned char *sepKey,
                    quint32 rightPage);
    void removeChild(Path &path, size_t level);
    void updateSeparator(Path &path, size_t level, const unsigned char *newMax);
    void setRoot(quint32 page);
    void build(const MdxSortedEntries &sorted);
    void freeTree();
    void changed();
    // Entries under the block at page (depth levels below the root), from the kept counts.
    quint64 subtreeCount(quint32 page, size_t depth);

    MdxFile &file_;
    quint32 headerPage_;
    QString name_;
    KeyExpression expr_;
    int keyLength_ = 0;
    int itemLength_ = 0;
    int maxKeys_ = 0;
    bool unique_ = false;
    bool descending_ = false;
    quint32 root_ = 0;
    quint32 sizePages_ = 0;
    quint64 version_ = 1;
    bool dropped_ = false;
    std::unordered_map<quint32, quint64> subtreeCounts_; // by page, valid for countsVersion_
    quint64 countsVersion_ = 0;
};

} // namespace db
