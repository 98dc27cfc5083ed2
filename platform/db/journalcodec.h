// The bytes of a journal file (journal.h), written and read through one codec.
//
// A journal file is a header (magic, then a random nonce) followed by frames: length (4),
// checksum (8) over the nonce and the payload, payload. The magic's last digit is the version:
// journals are written in the second, and a journal of the first (its checksum a byte at a
// time) is still read. A payload is one entry: its kind (1),
// then the fields of that kind. Every number is little-endian. Each kind is one struct whose
// encode() and decode() are the only places its layout is spelled, used by the writer and the
// reader alike. A torn or stale frame (written under another nonce) fails its checksum and ends
// the scan.
#pragma once

#include "platform/db/layout.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace db::jnl {

constexpr int kHeaderSize = 16; // magic (8), nonce (8)

QByteArray encodeHeader(quint64 nonce);
// The nonce of a journal file's first bytes, or nothing when they are not a journal header.
std::optional<quint64> decodeHeader(QByteArrayView bytes);

// One entry in its frame, ready to be written after the header.
QByteArray frame(quint64 nonce, QByteArrayView payload);

// Walks the frames of a whole journal file (header included), stopping at the first one that is
// torn, short or stale.
class FrameReader {
public:
    explicit FrameReader(QByteArrayView file);
    // The next frame's payload, or nothing at the end of the valid frames.
    std::optional<QByteArrayView> next();

private:
    QByteArrayView file_;
    quint64 nonce_ = 0;
    qsizetype pos_ = 0;
    bool valid_ = false;
    bool first_ = false; // a journal of the first version (its own checksum)
};

// The fields of a payload, appended in order (little-endian) to a buffer of its own, or to the
// end of another one (a frame built in place, appendFrame).
class PayloadWriter {
public:
    PayloadWriter() : out_(&own_) {}
    explicit PayloadWriter(QByteArray &into) : out_(&into) {}
    PayloadWriter(const PayloadWriter &) = delete;
    PayloadWriter &operator=(const PayloadWriter &) = delete;
    void u8(quint8 v);
    void u16(quint16 v);
    void u32(quint32 v);
    void u64(quint64 v);
    void bytes(QByteArrayView v); // raw, to the end of the payload or after a length
    void text(const QString &v); // UTF-8 with a 2-byte length
    // n more bytes at the end of the payload, for the caller to fill.
    char *grow(qsizetype n);
    const QByteArray &data() const { return *out_; }

private:
    QByteArray own_;
    QByteArray *out_;
};

// Appends to out the bytes of frame(nonce, payload), the payload written in place by
// write(PayloadWriter &): no buffer of its own for the payload or the frame.
qsizetype beginFrame(QByteArray &out);
void endFrame(QByteArray &out, qsizetype at, quint64 nonce);
template <class Write>
void appendFrame(QByteArray &out, quint64 nonce, Write &&write)
{
    const qsizetype at = beginFrame(out);
    PayloadWriter w(out);
    write(w);
    endFrame(out, at, nonce);
}

// The fields of a payload, read in order; every read past the end fails the whole payload (ok()
// turns false and the values read are zero or empty).
class PayloadReader {
public:
    explicit PayloadReader(QByteArrayView payload) : in_(payload) {}
    quint8 u8();
    quint16 u16();
    quint32 u32();
    quint64 u64();
    QByteArrayView rest(); // every byte left
    QString text();
    bool ok() const { return ok_; }

private:
    const char *take(qsizetype n);
    QByteArrayView in_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

enum class Kind : quint8 {
    BeforeImage = 1, // an older journal's: a record's bytes before its group first changed it
    Appended = 2, // an older journal's: a record its group appended, as appended
    Tags = 3, // the index tags of a table a group touched
    Record = 4, // a record as a group leaves it (its after-image)
    Header = 5, // a table's header state as a group leaves it, with the group's sequence number
    Commit = 6, // the group named is whole in the journal
    Reserve = 7, // a table where slots may be reserved (appends) since the last checkpoint
    IndexBytes = 8, // bytes of a table's production index as a group leaves them
    IndexWhole = 9, // every change of a group to a table's index is in the entries before
};

// The kind of a payload (its first byte), or nothing for an empty one.
std::optional<Kind> kindOf(QByteArrayView payload);

// A record of a table: its bytes before the group changed it (BeforeImage) or as the group
// appended it (Appended).
struct RecordEntry {
    Kind kind = Kind::BeforeImage;
    QString table; // file name in the data folder
    quint32 recNo = 0;
    QByteArray bytes;

    QByteArray encode() const;
    static std::optional<RecordEntry> decode(QByteArrayView payload);
};

// The index tags of a table, so that an index torn beyond reading can be built anew.
struct TagsEntry {
    QString table;
    QList<IndexDef> tags;

    QByteArray encode() const;
    static std::optional<TagsEntry> decode(QByteArrayView payload);
};

// A record as the group leaves it, in the table file of that incarnation (dbfformat.h).
struct AfterImage {
    quint64 group = 0;
    QString table; // file name in the data folder
    quint32 incarnation = 0;
    quint32 recNo = 0;
    QByteArray bytes;

    QByteArray encode() const;
    // The payload of encode() with record for bytes, appended to w. The record's bytes end the
    // payload, and so its frame: a spilled record is read back from there.
    void encodeTo(PayloadWriter &w, QByteArrayView record) const;
    static std::optional<AfterImage> decode(QByteArrayView payload);
};

// A table's first header bytes (count, date, counter = seq) as the group leaves them. seq is the
// table's change counter after the group: per table, groups are applied in seq order.
struct HeaderState {
    quint64 group = 0;
    QString table;
    quint32 incarnation = 0;
    quint32 seq = 0;
    QByteArray prefix; // the header's first 32 bytes

    QByteArray encode() const;
    void encodeTo(PayloadWriter &w) const; // the payload of encode(), appended to w
    static std::optional<HeaderState> decode(QByteArrayView payload);
};

// The group is whole: everything it wrote is in the entries before this one.
struct CommitEntry {
    quint64 group = 0;

    QByteArray encode() const;
    void encodeTo(PayloadWriter &w) const; // the payload of encode(), appended to w
    static std::optional<CommitEntry> decode(QByteArrayView payload);
};

// Bytes of a table's production index (a block, or the file header) as the group leaves them, at
// their offset in the index file of that table incarnation.
struct IndexImage {
    quint64 group = 0;
    QString table; // the table's file name in the data folder
    quint32 incarnation = 0;
    quint64 offset = 0;
    QByteArray bytes;

    QByteArray encode() const;
    void encodeTo(PayloadWriter &w) const; // the payload of encode(), appended to w
    static std::optional<IndexImage> decode(QByteArrayView payload);
};

// The group's IndexImage entries of the table before this one are every change it made to the
// table's index: a recovery may write them instead of building the index anew.
struct IndexWhole {
    quint64 group = 0;
    QString table;

    QByteArray encode() const;
    void encodeTo(PayloadWriter &w) const; // the payload of encode(), appended to w
    static std::optional<IndexWhole> decode(QByteArrayView payload);
};

// A table where this journal's groups reserve slots: synced before the first one, so that after a
// power cut its recovery finds the slots whose bytes the disk lost (and makes them deleted
// records) even when their group never committed.
struct ReserveEntry {
    QString table;

    QByteArray encode() const;
    static std::optional<ReserveEntry> decode(QByteArrayView payload);
};

} // namespace db::jnl
