/*
 * Turns journal entries into checksummed frames and back, working on byte buffers and not on the
 * file itself. On the way out an entry's encode puts its fields through PayloadWriter, and
 * beginFrame and endFrame wrap a payload with its length and checksum. On the way in FrameReader
 * takes the nonce from the header and hands out one payload view at a time, kindOf tells which
 * struct it belongs to, and that struct's decode reads it through PayloadReader. Bad input shows
 * as an empty optional. Fields carry no tags, so each decode must read them in the order its
 * encode wrote them.
 */
#include "platform/db/journalcodec.h"

#include <QtEndian>

#include <cstring>

namespace db::jnl {
namespace {

// Journals are written in the second version; a dead process's journal of the first is still
// read. They differ only in the checksum of a frame.
constexpr char kMagic[8] = {'Q', 'J', 'N', 'L', '0', '0', '0', '2'};
constexpr char kMagicFirst[8] = {'Q', 'J', 'N', 'L', '0', '0', '0', '1'};
constexpr qsizetype kFrameHead = 12; // length (4), checksum (8)

// The first version's checksum: FNV-1a over the bytes, from the nonce (a byte at a time).
quint64 checksumFirst(quint64 nonce, QByteArrayView payload)
{
    quint64 h = 1469598103934665603ull ^ nonce;
    for (char c : payload) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Eight bytes at a time: each step (xor the word, multiply by an odd constant, fold the high half
// down) is one-to-one in the word and in the state, so a frame that differs from the one written
// in a single word, or was written under another nonce, always gets another sum.
quint64 checksum(quint64 nonce, QByteArrayView payload)
{
    constexpr quint64 kOdd = 0x9E3779B97F4A7C15ull;
    // The size goes into the start value because the tail below is padded with zeros: without it,
    // payloads that differ only in zero bytes at their end, such as 3 and 4 bytes, could get the
    // same sum.
    quint64 h = (nonce ^ 0x243F6A8885A308D3ull) + quint64(payload.size()) * kOdd;
    const char *p = payload.data();
    qsizetype n = payload.size();
    for (; n >= 8; p += 8, n -= 8) {
        h = (h ^ qFromLittleEndian<quint64>(p)) * kOdd;
        h ^= h >> 32;
    }
    // The 0 to 7 bytes left fill the low end of one last word. A 13-byte payload takes one full
    // word and then 5 bytes in the low 40 bits; a multiple of 8 mixes in a zero word.
    quint64 tail = 0;
    for (qsizetype i = 0; i < n; ++i)
        tail |= quint64(quint8(p[i])) << (8 * i);
    h = (h ^ tail) * kOdd;
    h ^= h >> 29;
    h *= kOdd;
    h ^= h >> 32;
    return h;
}

// Bytes added at the end of out: a commit adds a few hundred small fields, and a resize within
// the capacity costs less than QByteArray::append's general insert.
void appendRaw(QByteArray &out, const char *data, qsizetype len)
{
    if (len <= 0)
        return;
    const qsizetype at = out.size();
    out.resize(at + len);
    std::memcpy(out.data() + at, data, size_t(len));
}

template <class T>
void putLe(QByteArray &out, T v)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(v, bytes);
    appendRaw(out, bytes, sizeof bytes);
}

template <class T>
T getLe(const char *p)
{
    return qFromLittleEndian<T>(p);
}

} // namespace

QByteArray encodeHeader(quint64 nonce)
{
    QByteArray out(kMagic, sizeof kMagic);
    putLe<quint64>(out, nonce);
    return out;
}

// A file shorter than 16 bytes is refused before any compare. Both versions hold the nonce at
// offset 8, so the caller learns it but not which version it was; FrameReader checks the magic
// again for that.
std::optional<quint64> decodeHeader(QByteArrayView bytes)
{
    if (bytes.size() < kHeaderSize || (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 &&
                                       std::memcmp(bytes.data(), kMagicFirst, sizeof kMagic) != 0))
        return std::nullopt;
    return getLe<quint64>(bytes.data() + sizeof kMagic);
}

QByteArray frame(quint64 nonce, QByteArrayView payload)
{
    QByteArray out;
    out.reserve(kFrameHead + payload.size());
    appendFrame(out, nonce, [&](PayloadWriter &w) { w.bytes(payload); });
    return out;
}

// Leaves 12 bytes unset for endFrame to fill, since length and checksum are known only after the
// payload. It returns an offset and not a pointer because writing the payload can move the buffer.
qsizetype beginFrame(QByteArray &out)
{
    const qsizetype at = out.size();
    out.resize(at + kFrameHead);
    return at;
}

// Takes everything from at + 12 to the end of out as the payload, so nothing else may be appended
// between the two calls and frames cannot be nested. With at = 16 and out 40 bytes long, the
// payload is the 12 bytes from 28 on.
void endFrame(QByteArray &out, qsizetype at, quint64 nonce)
{
    const QByteArrayView payload = QByteArrayView(out).sliced(at + kFrameHead);
    const quint64 sum = checksum(nonce, payload);
    qToLittleEndian<quint32>(quint32(payload.size()), out.data() + at);
    qToLittleEndian<quint64>(sum, out.data() + at + 4);
}

// Keeps only a view of file, as do the payloads next() returns, so the bytes must outlive both.
// Without a valid header valid_ stays false and the first next() returns nothing.
FrameReader::FrameReader(QByteArrayView file) : file_(file)
{
    if (const auto nonce = decodeHeader(file)) {
        nonce_ = *nonce;
        pos_ = kHeaderSize;
        valid_ = true;
        first_ = std::memcmp(file.data(), kMagicFirst, sizeof kMagicFirst) == 0;
    }
}

// pos_ moves only past a frame that passed both checks. After a bad length or sum valid_ is
// cleared for good: frames carry no marker to find the next one by, so where it would start is not
// known.
std::optional<QByteArrayView> FrameReader::next()
{
    if (!valid_ || file_.size() - pos_ < kFrameHead)
        return std::nullopt;
    const qsizetype len = getLe<quint32>(file_.data() + pos_);
    // A length of 0 ends the scan, which also covers a zero-filled end of file. The upper bound is
    // checked before sliced(), which requires the range to lie inside the file.
    if (len < 1 || len > file_.size() - pos_ - kFrameHead) {
        valid_ = false;
        return std::nullopt;
    }
    const QByteArrayView payload = file_.sliced(pos_ + kFrameHead, len);
    const quint64 sum = first_ ? checksumFirst(nonce_, payload) : checksum(nonce_, payload);
    if (getLe<quint64>(file_.data() + pos_ + 4) != sum) {
        valid_ = false;
        return std::nullopt;
    }
    pos_ += kFrameHead + len;
    return payload;
}

void PayloadWriter::u8(quint8 v)
{
    const char c = char(v);
    appendRaw(*out_, &c, 1);
}
void PayloadWriter::u16(quint16 v) { putLe<quint16>(*out_, v); }
void PayloadWriter::u32(quint32 v) { putLe<quint32>(*out_, v); }
void PayloadWriter::u64(quint64 v) { putLe<quint64>(*out_, v); }
void PayloadWriter::bytes(QByteArrayView v) { appendRaw(*out_, v.data(), v.size()); }

namespace {

// A text's bytes as a payload holds them: UTF-8, at most 0xFFFF bytes. The same few names (a
// group's tables) go into each of its entries: the last one's UTF-8 is kept rather than made
// again for every record.
QByteArrayView textBytes(const QString &v)
{
    // The returned view points into lastUtf8, so it holds only until the next call on this thread
    // with another text; callers copy it out before that. The cut at 0xFFFF keeps the size within
    // the 2-byte length written before a text.
    thread_local QString lastText;
    thread_local QByteArray lastUtf8;
    if (v != lastText) {
        lastUtf8 = v.toUtf8();
        lastText = v;
    }
    return QByteArrayView(lastUtf8).first(qMin<qsizetype>(lastUtf8.size(), 0xFFFF));
}

// The fields of an entry put one after another into room made for all of them at once: a commit
// writes a few dozen entries, and one resize for each costs less than one for each field.
class FieldPutter {
public:
    // No write here is checked against the end of the room: the size passed to grow() must be the
    // exact sum of the fields put, and the buffer must not be resized while p_ points into it.
    explicit FieldPutter(char *at) : p_(at) {}
    static constexpr qsizetype textSize(QByteArrayView utf8) { return 2 + utf8.size(); }
    void u8(quint8 v) { *p_++ = char(v); }
    void u16(quint16 v) { put(v); }
    void u32(quint32 v) { put(v); }
    void u64(quint64 v) { put(v); }
    void bytes(QByteArrayView v)
    {
        if (!v.isEmpty())
            std::memcpy(p_, v.data(), size_t(v.size()));
        p_ += v.size();
    }
    void text(QByteArrayView utf8)
    {
        u16(quint16(utf8.size()));
        bytes(utf8);
    }

private:
    template <class T>
    void put(T v)
    {
        qToLittleEndian<T>(v, p_);
        p_ += sizeof(T);
    }
    char *p_;
};

} // namespace

void PayloadWriter::text(const QString &v)
{
    const QByteArrayView utf8 = textBytes(v);
    FieldPutter(grow(FieldPutter::textSize(utf8))).text(utf8);
}

char *PayloadWriter::grow(qsizetype n)
{
    const qsizetype at = out_->size();
    out_->resize(at + n);
    return out_->data() + at;
}

// The one bounds check of the reader. Once it fails, ok_ stays false and even take(0) returns
// null, so the fields after a short one come out as zero or empty and a decode needs to test ok()
// just once, after its last field.
const char *PayloadReader::take(qsizetype n)
{
    if (!ok_ || in_.size() - pos_ < n) {
        ok_ = false;
        return nullptr;
    }
    const char *p = in_.data() + pos_;
    pos_ += n;
    return p;
}

quint8 PayloadReader::u8()
{
    const char *p = take(1);
    return p ? quint8(*p) : 0;
}

quint16 PayloadReader::u16()
{
    const char *p = take(2);
    return p ? getLe<quint16>(p) : 0;
}

quint32 PayloadReader::u32()
{
    const char *p = take(4);
    return p ? getLe<quint32>(p) : 0;
}

quint64 PayloadReader::u64()
{
    const char *p = take(8);
    return p ? getLe<quint64>(p) : 0;
}

QByteArrayView PayloadReader::rest()
{
    const qsizetype n = ok_ ? in_.size() - pos_ : 0;
    const char *p = take(n);
    return p ? QByteArrayView(p, n) : QByteArrayView();
}

QString PayloadReader::text()
{
    const quint16 n = u16();
    const char *p = take(n);
    return p ? QString::fromUtf8(p, n) : QString();
}

std::optional<Kind> kindOf(QByteArrayView payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    return Kind(quint8(payload[0]));
}

QByteArray RecordEntry::encode() const
{
    PayloadWriter w;
    w.u8(quint8(kind));
    w.text(table);
    w.u32(recNo);
    w.bytes(bytes);
    return w.data();
}

// The record's bytes have no length of their own: they run to the end of the payload. A Record
// payload is refused here, as its layout starts with a group number.
std::optional<RecordEntry> RecordEntry::decode(QByteArrayView payload)
{
    PayloadReader r(payload);
    RecordEntry e;
    e.kind = Kind(r.u8());
    e.table = r.text();
    e.recNo = r.u32();
    e.bytes = r.rest().toByteArray();
    if (!r.ok() || (e.kind != Kind::BeforeImage && e.kind != Kind::Appended))
        return std::nullopt;
    return e;
}

// One "name TAB expression TAB unique TAB descending" line per tag.
QByteArray TagsEntry::encode() const
{
    QByteArray lines;
    for (const IndexDef &t : tags)
        lines += (t.name + QLatin1Char('\t') + t.expression + QLatin1Char('\t') +
                  QLatin1Char(t.unique ? '1' : '0') + QLatin1Char('\t') +
                  QLatin1Char(t.descending ? '1' : '0') + QLatin1Char('\n'))
                     .toUtf8();
    PayloadWriter w;
    w.u8(quint8(Kind::Tags));
    w.text(table);
    w.u32(0); // where a record entry has its number: the layouts share their prefix
    w.bytes(lines);
    return w.data();
}

std::optional<TagsEntry> TagsEntry::decode(QByteArrayView payload)
{
    PayloadReader r(payload);
    TagsEntry e;
    const Kind kind = Kind(r.u8());
    e.table = r.text();
    r.u32();
    const QByteArrayView lines = r.rest();
    if (!r.ok() || kind != Kind::Tags)
        return std::nullopt;
    for (const QString &line :
         QString::fromUtf8(lines).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() == 4)
            e.tags.append(IndexDef{parts[0], parts[1], parts[2] == QLatin1String("1"),
                                   parts[3] == QLatin1String("1")});
    }
    return e;
}

QByteArray AfterImage::encode() const
{
    PayloadWriter w;
    encodeTo(w, bytes);
    return w.data();
}

// Writes record and ignores the bytes member, so a caller can frame a record held elsewhere
// without copying it into the struct. record must not lie in w's own buffer, which grow() may
// move. For a 5-byte name the fields before the record take 1 + 8 + 7 + 4 + 4 = 24 bytes.
void AfterImage::encodeTo(PayloadWriter &w, QByteArrayView record) const
{
    const QByteArrayView name = textBytes(table);
    FieldPutter put(w.grow(1 + 8 + FieldPutter::textSize(name) + 4 + 4 + record.size()));
    put.u8(quint8(Kind::Record));
    put.u64(group);
    put.text(name);
    put.u32(incarnation);
    put.u32(recNo);
    put.bytes(record);
}

std::optional<AfterImage> AfterImage::decode(QByteArrayView payload)
{
    PayloadReader r(payload);
    AfterImage e;
    const Kind kind = Kind(r.u8());
    e.group = r.u64();
    e.table = r.text();
    e.incarnation = r.u32();
    e.recNo = r.u32();
    e.bytes = r.rest().toByteArray();
    if (!r.ok() || kind != Kind::Record)
        return std::nullopt;
    return e;
}

QByteArray HeaderState::encode() const
{
    PayloadWriter w;
    encodeTo(w);
    return w.data();
}

void HeaderState::encodeTo(PayloadWriter &w) const
{
    const QByteArrayView name = textBytes(table);
    FieldPutter put(w.grow(1 + 8 + FieldPutter::textSize(name) + 4 + 4 + prefix.size()));
    put.u8(quint8(Kind::Header));
    put.u64(group);
    put.text(name);
    put.u32(incarnation);
    put.u32(seq);
    put.bytes(prefix);
}

std::optional<HeaderState> HeaderState::decode(QByteArrayView payload)
{
    PayloadReader r(payload);
    HeaderState e;
    const Kind kind = Kind(r.u8());
    e.group = r.u64();
    e.table = r.text();
    e.incarnation = r.u32();
    e.seq = r.u32();
    e.prefix = r.rest().toByteArray();
    // rest() takes whatever is left, so the size test is what refuses a prefix cut short or too
    // long.
    if (!r.ok() || kind != Kind::Header || e.prefix.size() != 32)
        return std::nullopt;
    return e;
}

QByteArray CommitEntry::encode() const
{
    PayloadWriter w;
    encodeTo(w);
    return w.data();
}

void CommitEntry::encodeTo(PayloadWriter &w) const
{
    FieldPutter put(w.grow(1 + 8));
    put.u8(quint8(Kind::Commit));
    put.u64(group);
}

std::optional<CommitEntry> CommitEntry::decode(QByteArrayView payload)
{
    PayloadReader r(payload);
    CommitEntry e;
    const Kind kind = Kind(r.u8());
    e.group = r.u64();
    // A commit payload is exactly 9 bytes; a longer one is refused by the rest() test and a
    // shorter one by ok().
    if (!r.ok() || kind != Kind::Commit || !r.rest().isEmpty())
        return std::nullopt;
    return e;
}

QByteArray IndexImage::encode() const
{
    PayloadWriter w;
    encodeTo(w);
    return w.data();
}

void IndexImage::encodeTo(PayloadWriter &w) const
{
    const QByteArrayView name = textBytes(table);
    FieldPutter put(w.grow(1 + 8 + FieldPutter::textSize(name) + 4 + 8 + bytes.size()));
    put.u8(quint8(Kind::IndexBytes));
    put.u64(group);
    put.text(name);
    put.u32(incarnation);
    put.u64(offset);
    put.bytes(bytes);
}

std::optional<IndexImage> IndexImage::decode(QByteArrayView payload)
{
    PayloadReader r(payload);
    IndexImage e;
    const Kind kind = Kind(r.u8());
    e.group = r.u64();
    e.table = r.text();
    e.incarnation = r.u32();
    e.offset = r.u64();
    e.bytes = r.rest().toByteArray();
    if (!r.ok() || kind != Kind::IndexBytes || e.bytes.isEmpty())
        return std::nullopt;
    return e;
}

QByteArray IndexWhole::encode() const
{
    PayloadWriter w;
    encodeTo(w);
    return w.data();
}

void IndexWhole::encodeTo(PayloadWriter &w) const
{
    const QByteArrayView name = textBytes(table);
    FieldPutter put(w.grow(1 + 8 + FieldPutter::textSize(name)));
    put.u8(quint8(Kind::IndexWhole));
    put.u64(group);
    put.text(name);
}

std::optional<IndexWhole> IndexWhole::decode(QByteArrayView payload)
{
    PayloadReader r(payload);
    IndexWhole e;
    const Kind kind = Kind(r.u8());
    e.group = r.u64();
    e.table = r.text();
    if (!r.ok() || kind != Kind::IndexWhole || !r.rest().isEmpty())
        return std::nullopt;
    return e;
}

// Carries no group number: the entry stands for the table whatever becomes of the group, so decode
// expects only the kind and the name.
QByteArray ReserveEntry::encode() const
{
    PayloadWriter w;
    w.u8(quint8(Kind::Reserve));
    w.text(table);
    return w.data();
}

std::optional<ReserveEntry> ReserveEntry::decode(QByteArrayView payload)
{
    PayloadReader r(payload);
    ReserveEntry e;
    const Kind kind = Kind(r.u8());
    e.table = r.text();
    if (!r.ok() || kind != Kind::Reserve || !r.rest().isEmpty())
        return std::nullopt;
    return e;
}

} // namespace db::jnl
