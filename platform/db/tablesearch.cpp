// db::Table: the active index tag, key searches, ranges, the text filter and index upkeep.

#include "platform/db/table.h"

#include "platform/db/catalog.h"
#include "platform/db/dbfformat.h"
#include "platform/db/dbfvalue.h"
#include "platform/db/error.h"
#include "platform/db/keyorder.h"
#include "platform/db/mdxindex.h"
#include "platform/db/tablefile.h"

#include <QRegularExpression>
#include <cstring>

namespace db {

namespace {

struct ParsedFilter {
    int offset = 0;
    int width = 0;
    QByteArray text;
    bool prefix = false;
};

// On another tag whose key begins with the filtered field, the filter's records are those of its
// entries beginning with the text: the active tag's walk skips the others reading no record.
std::shared_ptr<FilterMembers> membersFromTag(ProductionIndex *index, const QString &field,
                                              int width, const QByteArray &text)
{
    if (!index)
        return nullptr;
    MdxFile &mdx = index->mdx();
    for (int i = 0; i < mdx.tagCount(); ++i) {
        MdxTag &tag = mdx.tag(i);
        // A unique tag leaves records out; a descending one puts the text's keys elsewhere.
        if (!tag.unique() && !tag.descending() && tag.expression().leadingRawWidth(field) == width)
            return index->filterMembers(tag, text);
    }
    return nullptr;
}

} // namespace

void Table::setIndexName(const QString &tag)
{
    indexName_ = tag.trimmed();
    if (!isOpen())
        return;
    checkBrowseMode();
    applyIndex();
    applyFilters();
    first();
}

QString Table::indexFieldNames() const
{
    if (!tagOrder_)
        return QString();
    return tagOrder_->tag().expression().fieldNames().join(u';');
}

void Table::setIndexFieldNames(const QString &fields)
{
    checkOpen();
    QStringList wanted;
    for (const QString &f : fields.split(u';', Qt::SkipEmptyParts))
        wanted << f.trimmed().toUpper();
    if (wanted.isEmpty()) {
        setIndexName(QString());
        return;
    }
    if (index_) {
        MdxFile &mdx = index_->mdx();
        for (int i = 0; i < mdx.tagCount(); ++i) {
            const QStringList used = mdx.tag(i).expression().fieldNames();
            QStringList upper;
            for (const QString &u : used)
                upper << u.toUpper();
            if (upper == wanted) {
                setIndexName(mdx.tag(i).name());
                return;
            }
        }
    }
    throw EngineError(
        ErrorCode::NoSuchIndex,
        QStringLiteral("La tabla \"%1\" no tiene un índice por %2.").arg(tableName_, fields));
}

QStringList Table::indexNames() const
{
    checkOpen();
    QStringList names;
    if (index_) {
        for (int i = 0; i < index_->mdx().tagCount(); ++i)
            names << index_->mdx().tag(i).name();
    }
    return names;
}

void Table::applyIndex()
{
    if (indexName_.isEmpty()) {
        order_ = std::make_unique<NaturalOrder>(*file_);
        tagOrder_ = nullptr;
        return;
    }
    MdxTag *tag = index_ ? index_->mdx().findTag(indexName_) : nullptr;
    if (!tag)
        throw EngineError(
            ErrorCode::NoSuchIndex,
            QStringLiteral("La tabla \"%1\" no tiene el índice %2.").arg(tableName_, indexName_));
    auto order = std::make_unique<TagOrder>(index_, *tag);
    tagOrder_ = order.get();
    order_ = std::move(order);
}

TagOrder &Table::activeTag(const char *operation)
{
    checkBrowseMode();
    file_->revalidate(); // searches start from what the files hold now
    if (!tagOrder_)
        throw EngineError(ErrorCode::NoSuchIndex,
                          QStringLiteral("%1 necesita un índice activo en la tabla \"%2\".")
                              .arg(QString::fromLatin1(operation), tableName_));
    return *tagOrder_;
}

// The key of a record whose key fields hold the values. With fewer values than key fields, the
// bytes past them sort first (lastOfGroup: last) among the keys that begin with the values, in the
// tag's order: the lowest byte, or for a descending tag the highest.
QByteArray Table::keyFromValues(const TagOrder &order, const QVariantList &values,
                                bool lastOfGroup) const
{
    QByteArray rec(file_->recordLength(), ' ');
    const QStringList names = order.tag().expression().fieldNames();
    const DbfHeader &h = file_->header();
    for (int i = 0; i < values.size() && i < names.size(); ++i) {
        const QVariant &v = values[i];
        for (const FieldDescriptor &d : h.fields) {
            if (QString::fromLatin1(d.name).compare(names[i], Qt::CaseInsensitive) != 0)
                continue;
            char *out = rec.data() + d.offset;
            bool ok = true;
            switch (d.type) {
            case FieldType::Character:
                dbf::encodeText(v.toString(), page_, out, d.width);
                break;
            case FieldType::Numeric:
            case FieldType::Float: {
                double n = 0;
                if (v.typeId() == QMetaType::QString)
                    ok = dbf::parseNumberText(v.toString(), &n);
                else
                    n = v.toDouble(&ok);
                ok = ok && dbf::encodeNumber(n, d.width, d.decimals, out);
                break;
            }
            case FieldType::Date: {
                QDate date;
                if (v.typeId() == QMetaType::QString)
                    ok = dbf::parseDateText(v.toString(), &date);
                else
                    date = v.toDate();
                ok = ok && dbf::encodeDate(date, out);
                break;
            }
            default:
                ok = false;
            }
            if (!ok)
                throw EngineError(ErrorCode::ValueOutOfRange,
                                  QStringLiteral("\"%1\" no es un valor válido para %2.")
                                      .arg(v.toString(), names[i]));
            break;
        }
    }
    QByteArray key = order.tag().expression().evaluate(rec);
    const int given = order.tag().expression().prefixLength(int(values.size()));
    if (order.tag().keyType() == KeyType::Character && given < key.size()) {
        const bool highest = lastOfGroup != order.tag().descending();
        std::memset(key.data() + given, highest ? 0xFF : 0x00, size_t(key.size() - given));
    }
    return key;
}

void Table::goToFound(quint32 r)
{
    const quint32 before = currentIdentity();
    if (r) {
        load(r);
        bof_ = eof_ = false;
    } else {
        loadNone();
        bof_ = false;
        eof_ = true;
    }
    scrolled(before);
}

bool Table::findKey(const QVariantList &values)
{
    TagOrder &order = activeTag("FindKey");
    const QByteArray key = keyFromValues(order, values, false);
    const MdxTag &tag = order.tag();
    // Fewer values than key fields: those fields must match, the rest may hold anything.
    const int significant = tag.expression().prefixLength(int(values.size()));
    const auto *want = reinterpret_cast<const unsigned char *>(key.constData());
    quint32 steps = 0;
    for (quint32 r = forwardFrom(order.seek(key)); r != 0; checkWalkLength(++steps)) {
        const QByteArrayView rec(file_->record(r), file_->recordLength());
        const QByteArray found = order.keyOf(rec);
        if (std::memcmp(found.constData(), key.constData(), size_t(significant)) == 0) {
            goToFound(r);
            return true;
        }
        // Keys equal but for case and accents lie together; past them there is no match.
        if (tag.keyType() != KeyType::Character || significant == tag.keyLength() ||
            comparePrimary(reinterpret_cast<const unsigned char *>(found.constData()), want,
                           significant) != 0)
            return false;
        const QByteArray copy = rec.toByteArray();
        r = forwardFrom(order.next(r, copy));
    }
    return false;
}

void Table::findNearest(const QVariantList &values)
{
    TagOrder &order = activeTag("FindNearest");
    const QByteArray key = keyFromValues(order, values, false);
    const quint32 r = forwardFrom(order.seek(key));
    if (r) {
        goToFound(r);
        return;
    }
    last();
    eof_ = true;
}

void Table::setRange(const QVariantList &start, const QVariantList &end, bool startExcluded,
                     bool endExcluded)
{
    TagOrder &order = activeTag("SetRange");
    std::optional<QByteArray> lo;
    std::optional<QByteArray> hi;
    if (!start.isEmpty())
        lo = keyFromValues(order, start, startExcluded);
    if (!end.isEmpty())
        hi = keyFromValues(order, end, !endExcluded);
    order.setRange(lo, startExcluded, hi, endExcluded);
    first();
}

void Table::cancelRange()
{
    if (!tagOrder_)
        return;
    checkBrowseMode();
    tagOrder_->setRange(std::nullopt, false, std::nullopt, false);
    first();
}

void Table::setFilter(const QString &filter)
{
    if (filter == filterText_)
        return;
    filterText_ = filter;
    if (!isOpen())
        return;
    checkBrowseMode();
    applyFilters();
    first();
}

void Table::setFiltered(bool on)
{
    if (on == filtered_)
        return;
    filtered_ = on;
    if (!isOpen())
        return;
    checkBrowseMode();
    applyFilters();
    first();
}

void Table::applyFilters()
{
    std::function<bool(QByteArrayView)> text;
    keyPrefix_.reset();
    std::optional<QByteArray> low;
    std::optional<QByteArray> high;
    std::shared_ptr<FilterMembers> members;
    if (filtered_ && !filterText_.trimmed().isEmpty()) {
        static const QRegularExpression form(QStringLiteral("^\\s*(\\w+)\\s*=\\s*'(.*)'\\s*$"));
        const QRegularExpressionMatch m = form.match(filterText_);
        const FieldDescriptor *field = nullptr;
        if (m.hasMatch()) {
            for (const FieldDescriptor &d : file_->header().fields) {
                if (QString::fromLatin1(d.name).compare(m.captured(1), Qt::CaseInsensitive) == 0)
                    field = &d;
            }
        }
        if (!field)
            throw EngineError(ErrorCode::InvalidParameter,
                              QStringLiteral("Filtro no válido en la tabla \"%1\": %2")
                                  .arg(tableName_, filterText_));
        ParsedFilter f;
        f.offset = field->offset;
        f.width = field->width;
        QString value = m.captured(2);
        if (value.endsWith(u'*')) {
            f.prefix = true;
            value.chop(1);
        }
        f.text = text::fromUnicode(value, page_);
        if (!f.prefix)
            f.text = f.text.leftJustified(f.width, ' ', true);
        // On a tag whose key begins with the filtered field, the accepted keys lie between the
        // text followed by the lowest bytes and the text followed by the highest: the walk
        // starts and ends there instead of passing every other record.
        if (tagOrder_ && !tagOrder_->tag().descending() && f.text.size() <= f.width &&
            tagOrder_->tag().expression().leadingRawWidth(QString::fromLatin1(field->name)) ==
                f.width) {
            const int rest = tagOrder_->tag().keyLength() - int(f.text.size());
            low = f.text + QByteArray(rest, '\0');
            high = f.text + QByteArray(rest, '\xFF');
            keyPrefix_ = f.text;
        } else if (tagOrder_ && f.text.size() <= f.width) {
            members =
                membersFromTag(index_.get(), QString::fromLatin1(field->name), f.width, f.text);
        }
        text = [f](QByteArrayView rec) {
            const qsizetype n = std::min<qsizetype>(f.text.size(), f.width);
            if (f.text.size() > f.width)
                return false;
            return std::memcmp(rec.data() + f.offset, f.text.constData(), size_t(n)) == 0;
        };
    }
    if (tagOrder_) {
        tagOrder_->setBounds(low, high);
        tagOrder_->setMembers(std::move(members));
    }
    if (text && recordFilter_) {
        auto user = recordFilter_;
        filter_ = [text, user](QByteArrayView rec) { return text(rec) && user(rec); };
    } else {
        filter_ = text ? text : recordFilter_;
    }
}

// On another tag whose key begins with the filtered field, the filter's records are those of its
// entries beginning with the text: the active tag's walk skips the others reading no record.
// --- Index upkeep --------------------------------------------------------------------------------

void Table::addIndex(const IndexDef &tag)
{
    checkBrowseMode();
    if (!index_) {
        const QString path = file_->path();
        const QString keepIndex = indexName_;
        const QString keepFilter = filterText_;
        close();
        try {
            ProductionIndex::create(path, {tag});
        } catch (...) {
            open();
            throw;
        }
        indexName_ = keepIndex;
        filterText_ = keepFilter;
        open();
        return;
    }
    // Under the write lock, with the change counter raised: every other process that has the
    // index open reads its new layout before its next read or write.
    TableFile::WriteLock lock(*file_);
    index_->mdx().addTag(tag, index_->scan());
    index_->mdx().flush();
    file_->markChanged();
}

void Table::deleteIndex(const QString &tag)
{
    checkBrowseMode();
    if (!index_ || !index_->mdx().findTag(tag))
        throw EngineError(
            ErrorCode::NoSuchIndex,
            QStringLiteral("La tabla \"%1\" no tiene el índice %2.").arg(tableName_, tag));
    if (tagOrder_ && tagOrder_->tag().name().compare(tag.trimmed(), Qt::CaseInsensitive) == 0) {
        indexName_.clear();
        applyIndex();
    }
    if (tagOrder_)
        tagOrder_->setMembers(nullptr); // they may come from the tag that goes
    {
        TableFile::WriteLock lock(*file_); // as in addIndex()
        index_->mdx().dropTag(tag);
        index_->mdx().flush();
        file_->markChanged();
    }
    applyFilters();
    first();
}

void Table::regenerateIndexes()
{
    checkBrowseMode();
    if (!index_)
        return;
    // Built beside the old index and put in its place: the table may be shared, and every other
    // process that has it open reads the new index from its next move.
    ProductionIndex::rebuildBeside(*file_, index_->mdx().tagDefs(), index_->mdx().tableName());
    applyIndex();
    applyFilters();
    first();
}

QStringList Table::checkIndexes()
{
    checkOpen();
    if (!index_)
        return {};
    // The index and the table compared as one state: no other process commits meanwhile (the
    // slots at the table's end given back during the pass would end it with an error).
    TableFile::ReadLock lock(*file_);
    file_->revalidate();
    return index_->mdx().check(index_->scan());
}

} // namespace db
