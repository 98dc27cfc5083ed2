// The journal's bytes: every kind of entry read back as written, and a journal cut, damaged or
// left from an earlier group read only up to its last sound entry.
#include "platform/db/journalcodec.h"

#include <gtest/gtest.h>

using namespace db::jnl;

namespace {

// The nonce goes into the header and into each frame, which ties the entries to this journal.
// Tests that need a mismatch join the pieces by hand.
QByteArray journalOf(quint64 nonce, const QList<QByteArray> &payloads)
{
    QByteArray bytes = encodeHeader(nonce);
    for (const QByteArray &p : payloads)
        bytes += frame(nonce, p);
    return bytes;
}

// Collects payloads until the reader gives none, so the size of the list tells how far the scan
// got. Each payload is copied out, and the list can outlive the journal's bytes.
QList<QByteArray> payloadsOf(const QByteArray &journal)
{
    QList<QByteArray> out;
    FrameReader frames(journal);
    while (const auto p = frames.next())
        out.append(p->toByteArray());
    return out;
}

} // namespace

TEST(JournalCodec, EveryKindReadsBackAsWritten)
{
    // 70000 does not fit in 16 bits, the name has a letter outside ASCII, and the bytes include a
    // zero and 0xff. The explicit length of 6 is needed because a plain string would end at the
    // zero.
    const RecordEntry before{Kind::BeforeImage, QStringLiteral("LÍNEAS.DBF"), 70000,
                             QByteArray(" ABC\0\xff", 6)};
    const RecordEntry appended{Kind::Appended, QStringLiteral("C.DBF"), 1, QByteArray(" X")};
    // The two tags have opposite flags, so a decoder that swapped unique and descending would
    // fail.
    const TagsEntry tags{QStringLiteral("C.DBF"),
                         {{QStringLiteral("CODIGO"), QStringLiteral("CODIGO"), true, false},
                          {QStringLiteral("FECHA"), QStringLiteral("DTOS(FECHA)"), false, true}}};
    const QList<QByteArray> read =
        payloadsOf(journalOf(42, {before.encode(), appended.encode(), tags.encode()}));
    ASSERT_EQ(read.size(), 3);

    for (int i = 0; i < 2; ++i) {
        const RecordEntry &want = i == 0 ? before : appended;
        EXPECT_EQ(kindOf(read[i]), want.kind);
        const auto got = RecordEntry::decode(read[i]);
        // Stops the test when decoding fails, since the lines after it read through the result.
        ASSERT_TRUE(got);
        EXPECT_EQ(got->kind, want.kind);
        EXPECT_EQ(got->table, want.table);
        EXPECT_EQ(got->recNo, want.recNo);
        EXPECT_EQ(got->bytes, want.bytes);
    }
    EXPECT_EQ(kindOf(read[2]), Kind::Tags);
    const auto gotTags = TagsEntry::decode(read[2]);
    ASSERT_TRUE(gotTags);
    EXPECT_EQ(gotTags->table, tags.table);
    ASSERT_EQ(gotTags->tags.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(gotTags->tags[i].name, tags.tags[i].name);
        EXPECT_EQ(gotTags->tags[i].expression, tags.tags[i].expression);
        EXPECT_EQ(gotTags->tags[i].unique, tags.tags[i].unique);
        EXPECT_EQ(gotTags->tags[i].descending, tags.tags[i].descending);
    }
    EXPECT_FALSE(RecordEntry::decode(read[2])) << "a tags entry is no record";
    EXPECT_FALSE(TagsEntry::decode(read[0])) << "a record is no tags entry";
}

TEST(JournalCodec, TheNumbersAreLittleEndianWhereverTheProgramRuns)
{
    // The empty image leaves just the fixed part, 1 + 2 + 1 + 4 = 8 bytes. Each byte of the number
    // differs, so any wrong order shows.
    const QByteArray p =
        RecordEntry{Kind::Appended, QStringLiteral("T"), 0x01020304, QByteArray()}.encode();
    // kind, name length (2), name, record number (4)
    EXPECT_EQ(p, QByteArray("\x02\x01\x00T\x04\x03\x02\x01", 8));
    // The first 8 bytes of the header name the format and its version, and the nonce follows them.
    EXPECT_EQ(encodeHeader(0x0102030405060708ull).mid(8),
              QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
}

// A frame's bytes are pinned: made whole or built in place at the end of a buffer, they are the
// same; a record's after-image built in place is the one its encode gives, its bytes ending the
// frame. A journal of the first version (another checksum) is still read, and its frames are
// not taken for those of the second.
TEST(JournalCodec, AFrameBuiltInPlaceHasThePinnedBytesAndTheFirstVersionStillReads)
{
    // The length 2 takes four bytes, eight bytes of checksum follow, and then comes the payload:
    // 14 in all. The literal is split because "\x94ab" would be read as one long hex escape.
    const QByteArray ab("\x02\x00\x00\x00\x17\xbd\x35\xd2\x64\x20\x14\x94"
                        "ab",
                        14);
    EXPECT_EQ(frame(7, "ab"), ab);
    QByteArray out("xyz");
    // Starting with "xyz" in the buffer shows that the frame's length and checksum cover its own
    // part and not what stood there before.
    appendFrame(out, 7, [](PayloadWriter &w) { w.bytes("ab"); });
    EXPECT_EQ(out, "xyz" + ab);

    const AfterImage image{0x0102030405060708ull, QStringLiteral("LÍNEAS.DBF"), 3, 70000,
                           QByteArray(" registro\0\xff", 11)};
    QByteArray inPlace = frame(9, "ab");
    appendFrame(inPlace, 9, [&](PayloadWriter &w) {
        // The entry is made with empty bytes and the image is passed separately, so the writer can
        // put it straight into the buffer. The result must not differ from encoding the whole
        // entry.
        AfterImage{image.group, image.table, image.incarnation, image.recNo, QByteArray()}.encodeTo(
            w, image.bytes);
    });
    EXPECT_EQ(inPlace, frame(9, "ab") + frame(9, image.encode()));
    EXPECT_TRUE(inPlace.endsWith(image.bytes));
    // The image is the second frame, hence index 1. If the scan stopped early, value() returns an
    // empty array and the assertion after it fails, with no access past the end.
    const auto back = AfterImage::decode(payloadsOf(encodeHeader(9) + inPlace).value(1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->bytes, image.bytes);
    EXPECT_EQ(back->recNo, image.recNo);

    const QByteArray nonce7("\x07\x00\x00\x00\x00\x00\x00\x00", 8);
    const QByteArray firstFrame("\x02\x00\x00\x00\x67\x4e\x64\xc6\x00\x7d\xb6\x9b"
                                "ab",
                                14);
    // The same nonce and payload are tried in three combinations. The version in the header
    // decides which checksum applies, so a frame passes only under the version it was made for.
    EXPECT_EQ(payloadsOf("QJNL0001" + nonce7 + firstFrame), QList<QByteArray>{"ab"});
    EXPECT_EQ(payloadsOf("QJNL0002" + nonce7 + firstFrame), QList<QByteArray>());
    EXPECT_EQ(payloadsOf("QJNL0001" + nonce7 + ab), QList<QByteArray>());
}

// Any one byte of a payload changed, at any place in payloads of every length up to a few words,
// fails the frame's checksum.
TEST(JournalCodec, ChangingAnyOneByteOfAPayloadFailsItsChecksum)
{
    for (int length = 1; length <= 40; ++length) {
        QByteArray payload(length, '\0');
        for (int i = 0; i < length; ++i)
            payload[i] = char(i * 37 + length);
        // 37 is odd, so the bytes of a payload do not repeat within these 40 positions. That also
        // makes each position's content distinct.
        const QByteArray sound = encodeHeader(11) + frame(11, payload);
        for (int at = 0; at < length; ++at) {
            // Flips the lowest bit, the highest bit and then all eight. The length in front stays
            // correct, so the checksum alone has to refuse the frame.
            for (const int bit : {0x01, 0x80, 0xff}) {
                QByteArray changed = sound;
                changed[sound.size() - length + at] =
                    char(changed[sound.size() - length + at] ^ bit);
                EXPECT_EQ(payloadsOf(changed).size(), 0) << length << " " << at << " " << bit;
            }
        }
    }
}

TEST(JournalCodec, AScanStopsAtTheFirstEntryThatIsTornDamagedOrStale)
{
    const QByteArray a =
        RecordEntry{Kind::BeforeImage, QStringLiteral("A.DBF"), 1, QByteArray(20, 'a')}.encode();
    const QByteArray b =
        RecordEntry{Kind::BeforeImage, QStringLiteral("A.DBF"), 2, QByteArray(20, 'b')}.encode();
    const QByteArray whole = journalOf(7, {a, b});
    // Where the second frame starts, found by measuring it from the end. Damage placed from here
    // on must leave the first entry readable.
    const qsizetype secondAt = whole.size() - frame(7, b).size();
    struct Case {
        const char *what;
        QByteArray bytes;
        int sound;
    };
    QByteArray flipped = whole;
    // The frame's head takes 12 bytes, so offset 20 is byte 8 of the payload, right after the
    // kind, the name length and "A.DBF". It is the low byte of the record number, and 2 becomes 3,
    // which would still look valid without the checksum.
    flipped[secondAt + 20] = char(flipped[secondAt + 20] ^ 1);
    QByteArray longLength = whole;
    // This is the third byte of a little-endian length, so 32 becomes 8323104, far more than the
    // journal holds. The reader must compare the length with what is left before using it.
    longLength[secondAt + 2] = '\x7f';
    // The frame is whole and its checksum is right for nonce 8, so it is refused solely because
    // this journal was opened with 7.
    QByteArray stale = whole.first(secondAt) + frame(8, b); // an earlier group's entry
    const Case cases[] = {
        {"whole", whole, 2},
        {"cut inside the second entry", whole.first(whole.size() - 3), 1},
        {"cut inside the second frame's head", whole.first(secondAt + 5), 1},
        {"a byte of the second payload changed", flipped, 1},
        {"a length past the end", longLength, 1},
        {"written under another nonce", stale, 1},
        {"zeros past the entries (the room a journal keeps)", whole + QByteArray(4096, '\0'), 2},
        {"header only", encodeHeader(7), 0},
        {"not a journal", QByteArray("QJNL9999") + whole.mid(8), 0},
        {"empty", QByteArray(), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(payloadsOf(c.bytes).size(), c.sound) << c.what;
}

TEST(JournalCodec, APayloadCutShortIsRefusedNotReadPastItsEnd)
{
    const QByteArray p =
        RecordEntry{Kind::BeforeImage, QStringLiteral("ABCDEF.DBF"), 9, "xy"}.encode();
    // Cut inside the name or the record number: refused; after them: a shorter record.
    for (qsizetype n = 0; n < 1 + 2 + 10 + 4; ++n)
        EXPECT_FALSE(RecordEntry::decode(p.first(n))) << n;
    // The image has no length of its own and runs to the end of the payload, so exactly 17 bytes
    // decode as a record with an empty image. Noticing a cut image is left to the frame's length
    // and checksum.
    EXPECT_TRUE(RecordEntry::decode(p.first(1 + 2 + 10 + 4)));
    EXPECT_FALSE(TagsEntry::decode(QByteArrayView()));
}

TEST(JournalCodec, TheEntriesOfACommittedGroupReadBackAsWrittenAndRefuseEachOther)
{
    // The group needs all 64 bits and the incarnation has its top bit set, so a field that is cut
    // short or widened with its sign comes back changed.
    const AfterImage record{0x1122334455667788ull, QStringLiteral("LÍNEAS.DBF"), 0xCAFEF00D, 70000,
                            QByteArray(" ABC\0\xff", 6)};
    // The array is filled with zeros first, and the two bytes set in it show that its content is
    // kept in place, not just its length.
    QByteArray prefix(32, '\0');
    prefix[0] = 0x03;
    prefix[14] = 1;
    const HeaderState header{7, QStringLiteral("C.DBF"), 5, 0x01020304, prefix};
    const CommitEntry commit{7};
    const QList<QByteArray> read =
        payloadsOf(journalOf(42, {record.encode(), header.encode(), commit.encode()}));
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(kindOf(read[0]), Kind::Record);
    EXPECT_EQ(kindOf(read[1]), Kind::Header);
    EXPECT_EQ(kindOf(read[2]), Kind::Commit);
    const auto r = AfterImage::decode(read[0]);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->group, record.group);
    EXPECT_EQ(r->table, record.table);
    EXPECT_EQ(r->incarnation, record.incarnation);
    EXPECT_EQ(r->recNo, record.recNo);
    EXPECT_EQ(r->bytes, record.bytes);
    const auto h = HeaderState::decode(read[1]);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->group, 7u);
    EXPECT_EQ(h->table, header.table);
    EXPECT_EQ(h->incarnation, 5u);
    EXPECT_EQ(h->seq, 0x01020304u);
    EXPECT_EQ(h->prefix, prefix);
    const auto c = CommitEntry::decode(read[2]);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->group, 7u);
    // Each kind refuses the others' payloads, and a header state that is not a whole prefix.
    EXPECT_FALSE(AfterImage::decode(read[1]));
    // The kind at the start of the payload tells the entries apart, so one kind's bytes are not
    // taken for another's fields.
    EXPECT_FALSE(HeaderState::decode(read[0]));
    EXPECT_FALSE(CommitEntry::decode(read[1]));
    // Dropping one byte leaves 31 of the prefix's 32. A record may end early, but this entry must
    // be complete.
    EXPECT_FALSE(HeaderState::decode(read[1].first(read[1].size() - 1)));
    // A commit entry has 9 bytes, and 5 of them hold the kind and just half of the group number.
    EXPECT_FALSE(CommitEntry::decode(read[2].first(5)));
    // kind, group (8, little-endian)
    EXPECT_EQ(CommitEntry{0x0102030405060708ull}.encode(),
              QByteArray("\x06\x08\x07\x06\x05\x04\x03\x02\x01", 9));
}
