#include "platform/db/table.h"

#include "platform/db/keyorder.h"

#include "platform/db/catalog.h"
#include "platform/db/dbfformat.h"
#include "platform/db/error.h"
#include "platform/db/fileswap.h"
#include "platform/db/journal.h"
#include "platform/db/mdxindex.h"
#include "platform/db/order.h"
#include "platform/db/recordranks.h"
#include "platform/db/tablefile.h"
#include "platform/db/writegroup.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <limits>

namespace db {
namespace {

// Identities of currentIdentity() that are no record number.
constexpr quint32 kNewRecord = std::numeric_limits<quint32>::max();
constexpr quint32 kNoneYet = kNewRecord - 1; // before open(): every record is another

} // namespace

// Makes the moves of a longer move its steps: nobody hears them, the longer move reports once.
class Table::QuietMoves {
public:
    explicit QuietMoves(Table &table) : table_(table) { ++table_.quietMoves_; }
    ~QuietMoves() { --table_.quietMoves_; }
    QuietMoves(const QuietMoves &) = delete;
    QuietMoves &operator=(const QuietMoves &) = delete;

private:
    Table &table_;
};

Table::Table() = default;

Table::~Table()
{
    try {
        close();
    } catch (...) {
        // A destructor cannot report; closing only cancels and releases.
    }
    const std::vector<TableListener *> listeners = std::move(listeners_);
    listeners_.clear();
    for (TableListener *l : listeners)
        l->tableDestroyed(*this);
}

void Table::setDatabaseName(const QString &folder)
{
    if (isOpen())
        throw EngineError(ErrorCode::TableOpen,
                          QStringLiteral("No se puede cambiar la carpeta de una tabla abierta."));
    databaseName_ = folder;
}

void Table::setTableName(const QString &name)
{
    if (isOpen())
        throw EngineError(ErrorCode::TableOpen,
                          QStringLiteral("No se puede cambiar el nombre de una tabla abierta."));
    tableName_ = name;
}

void Table::setCodePage(text::CodePage page)
{
    if (isOpen())
        throw EngineError(
            ErrorCode::TableOpen,
            QStringLiteral("No se puede cambiar la página de códigos de una tabla abierta."));
    forcedPage_ = page;
}

void Table::setReadOnly(bool readOnly)
{
    if (isOpen())
        throw EngineError(ErrorCode::TableOpen,
                          QStringLiteral("No se puede cambiar el modo de una tabla abierta."));
    readOnly_ = readOnly;
}

void Table::setExclusive(bool exclusive)
{
    if (isOpen())
        throw EngineError(
            ErrorCode::TableOpen,
            QStringLiteral("No se puede cambiar el uso exclusivo de una tabla abierta."));
    exclusive_ = exclusive;
}

void Table::addCalculatedField(const QString &name, FieldType type, int size, int decimals)
{
    if (isOpen())
        throw EngineError(
            ErrorCode::TableOpen,
            QStringLiteral("Los campos calculados se declaran con la tabla cerrada."));
    if (name.isEmpty() || type == FieldType::Memo)
        throw EngineError(ErrorCode::InvalidParameter,
                          QStringLiteral("Campo calculado \"%1\" no válido.").arg(name));
    calcDefs_.append(CalcDef{name, type, size, decimals});
}

void Table::open()
{
    if (isOpen())
        return;
    QString path = findTableFile(databaseName_, tableName_);
    if (path.isEmpty()) {
        // A rename interrupted by a crash gives the table its new name only at its end
        // (fileswap.h): what is pending is finished before the table is called missing.
        const QFileInfo named(tableName_);
        completePendingSwaps(named.isAbsolute() ? named.path() : databaseName_);
        path = findTableFile(databaseName_, tableName_);
    }
    if (path.isEmpty())
        throw EngineError(
            ErrorCode::TableNotFound,
            QStringLiteral("No existe la tabla \"%1\" en \"%2\".").arg(tableName_, databaseName_));
    std::shared_ptr<TableFile> file = TableFile::open(
        path, exclusive_ ? TableFile::OpenMode::Exclusive : TableFile::OpenMode::Shared);
    const DbfHeader &h = file->header();
    if (h.readOnlyNameField != 0 && !readOnly_)
        throw EngineError(ErrorCode::TableCorrupt,
                          QStringLiteral("La tabla \"%1\" está dañada: el campo %2 no tiene un "
                                         "nombre válido.")
                              .arg(path)
                              .arg(h.readOnlyNameField));

    std::vector<std::unique_ptr<Field>> fields;
    QHash<QString, int> index;
    for (const FieldDescriptor &d : h.fields) {
        const QString name = QString::fromLatin1(d.name).toUpper();
        index.insert(name, int(fields.size()));
        fields.push_back(
            std::unique_ptr<Field>(new Field(this, &buffer_, int(fields.size()), name, d.type,
                                             d.width, d.decimals, d.offset, false)));
    }
    for (const CalcDef &c : calcDefs_) {
        const QString name = c.name.toUpper();
        if (index.contains(name))
            throw EngineError(
                ErrorCode::InvalidParameter,
                QStringLiteral("El campo calculado %1 repite un campo de la tabla \"%2\".")
                    .arg(name, path));
        index.insert(name, int(fields.size()));
        fields.push_back(std::unique_ptr<Field>(new Field(this, &buffer_, int(fields.size()), name,
                                                          c.type, c.size, c.decimals, 0, true)));
    }

    file_ = std::move(file);
    fields_ = std::move(fields);
    for (auto &f : fields_) {
        auto it = fieldSettings_.find(f->name());
        f->settings_ = it == fieldSettings_.end() ? nullptr : &it->second;
    }
    fieldIndex_ = std::move(index);
    calcValues_.assign(calcDefs_.size(), QVariant());
    page_ = forcedPage_ ? *forcedPage_
                        : (dbf::isCp850Driver(h.languageDriver) ? text::CodePage::Cp850
                                                                : text::CodePage::Windows1252);
    order_ = std::make_unique<NaturalOrder>(*file_);
    filter_ = nullptr;
    tagOrder_ = nullptr;
    buffer_ = blankRecord();
    scratch_.clear();
    state_ = State::Browse;
    modified_ = false;
    try {
        QuietMoves quiet(*this);
        index_ = ProductionIndex::of(file_);
        applyIndex();
        applyFilters();
        first();
    } catch (...) {
        close();
        throw;
    }
    scrolled(kNoneYet);
}

void Table::close()
{
    if (!isOpen())
        return;
    if (state_ == State::Edit || state_ == State::Insert)
        leaveEditState();
    state_ = State::Inactive;
    order_.reset();
    tagOrder_ = nullptr;
    index_.reset();
    ranks_.reset();
    filter_ = nullptr;
    recordFilter_ = nullptr;
    fields_.clear();
    fieldIndex_.clear();
    calcValues_.clear();
    file_.reset();
    buffer_.clear();
    cur_ = savedCur_ = 0;
    bof_ = eof_ = true;
    modified_ = false;
    notifyRecordChanged();
}

void Table::open(const QString &folder, const QString &name, const QString &tag, Access access)
{
    if (isOpen())
        throw EngineError(ErrorCode::TableOpen,
                          QStringLiteral("La tabla \"%1\" ya está abierta.").arg(tableName_));
    setDatabaseName(folder);
    setTableName(name);
    setIndexName(tag);
    setReadOnly(access == Access::ReadOnly);
    open();
}

QString Table::filePath() const { return file_ ? file_->path() : QString(); }

Table::ChangeStamp Table::changeStamp() const
{
    checkOpen();
    return ChangeStamp{file_->changeCounter(), file_->recordCount()};
}

void Table::revalidate()
{
    checkOpen();
    file_->revalidate();
}

struct Table::WriteLock::Held {
    explicit Held(TableFile &file) : lock(file) {}
    TableFile::WriteLock lock;
};

Table::WriteLock::WriteLock(Table &table) : held_(std::make_unique<Held>(table.tableFile())) {}

Table::WriteLock::~WriteLock() = default;

class Table::WriteWatch::Observer : public RecordObserver {
public:
    explicit Observer(std::function<void()> written) : written_(std::move(written)) {}
    void afterWrite(TableFile &, quint32, QByteArrayView, QByteArrayView) override
    {
        if (written_)
            written_();
    }

private:
    std::function<void()> written_;
};

Table::WriteWatch::WriteWatch(const Table &table, std::function<void()> written)
        : file_(table.tableFile().shared_from_this()),
          observer_(std::make_unique<Observer>(std::move(written)))
{
    file_->addObserver(observer_.get());
}

Table::WriteWatch::~WriteWatch() { file_->removeObserver(observer_.get()); }

WriteGroup joinOrBeginGroup(const Table &table)
{
    return WriteGroup::joinOrBegin(table.tableFile());
}

TableFile &Table::tableFile() const
{
    checkOpen();
    return *file_;
}

void Table::checkOpen() const
{
    if (!isOpen())
        throw EngineError(ErrorCode::TableClosed,
                          QStringLiteral("La tabla \"%1\" no está abierta.").arg(tableName_));
}

void Table::checkWritable() const
{
    checkOpen();
    if (readOnly_ || !file_->isWritable())
        throw EngineError(
            ErrorCode::TableReadOnly,
            QStringLiteral("La tabla \"%1\" está abierta solo para lectura.").arg(tableName_));
}

QByteArray Table::blankRecord() const { return QByteArray(file_->recordLength(), ' '); }

// --- Moving -------------------------------------------------------------------------------------

bool Table::visible(quint32 recNo)
{
    const char *rec = file_->record(recNo);
    if (rec[0] == dbf::kDeletedFlag)
        return false;
    if (!filter_)
        return true;
    // A copy: the filter may read other records, which can move the cache under a pointer.
    const QByteArray copy(rec, file_->recordLength());
    return filter_(copy);
}

// An order passes each record once, so a walk of more steps than the table has records goes round
// in circles: only a damaged index does that.
void Table::checkWalkLength(quint32 steps) const
{
    if (steps <= file_->recordCount() + 1)
        return;
    throw EngineError(
        ErrorCode::IndexCorrupt,
        QStringLiteral("El índice %1 de la tabla \"%2\" está dañado: su recorrido no termina.")
            .arg(indexName_, tableName_));
}

quint32 Table::forwardFrom(quint32 r)
{
    for (quint32 steps = 0; r != 0 && !visible(r); ++steps) {
        checkWalkLength(steps);
        scratch_ = QByteArray(file_->record(r), file_->recordLength());
        r = order_->next(r, scratch_);
    }
    return r;
}

quint32 Table::backwardFrom(quint32 r)
{
    for (quint32 steps = 0; r != 0 && !visible(r); ++steps) {
        checkWalkLength(steps);
        scratch_ = QByteArray(file_->record(r), file_->recordLength());
        r = order_->prior(r, scratch_);
    }
    return r;
}

void Table::load(quint32 recNo)
{
    std::memcpy(buffer_.data(), file_->record(recNo), size_t(file_->recordLength()));
    cur_ = recNo;
    rereads_ = 0;
    calculate();
}

bool Table::rereadAfterBadValue()
{
    if (state_ != State::Browse || cur_ == 0 || !file_ || rereads_ >= 3)
        return false;
    ++rereads_;
    const char *fresh = file_->rereadRecord(cur_);
    if (std::memcmp(fresh, buffer_.constData(), size_t(file_->recordLength())) == 0)
        return false;
    std::memcpy(buffer_.data(), fresh, size_t(file_->recordLength()));
    calculate();
    return true;
}

void Table::loadNone()
{
    std::memset(buffer_.data(), ' ', size_t(buffer_.size()));
    cur_ = 0;
    calculate();
}

void Table::calculate()
{
    if (calcValues_.empty())
        return;
    std::fill(calcValues_.begin(), calcValues_.end(), QVariant());
    if (!onCalcFields_ || cur_ == 0)
        return;
    inCalc_ = true;
    try {
        onCalcFields_(*this);
    } catch (...) {
        inCalc_ = false;
        throw;
    }
    inCalc_ = false;
}

void Table::checkBrowseMode(Freshness freshness)
{
    checkOpen();
    if (state_ == State::Edit || state_ == State::Insert) {
        if (modified_)
            post();
        else
            cancel();
    }
    // Every move starts from what the file holds now; a step of a walk may trust a check made a
    // moment ago.
    if (freshness == Freshness::Now)
        file_->revalidate();
    else if (freshness == Freshness::Walking)
        file_->revalidateWhileWalking();
}

void Table::first()
{
    const quint32 before = currentIdentity();
    checkBrowseMode();
    const quint32 r = forwardFrom(order_->first());
    if (r)
        load(r);
    else
        loadNone();
    bof_ = true;
    eof_ = r == 0;
    scrolled(before);
}

void Table::last()
{
    const quint32 before = currentIdentity();
    checkBrowseMode();
    const quint32 r = backwardFrom(order_->last());
    if (r)
        load(r);
    else
        loadNone();
    eof_ = true;
    bof_ = r == 0;
    scrolled(before);
}

void Table::next()
{
    const quint32 before = currentIdentity();
    checkBrowseMode(Freshness::Walking);
    if (cur_ == 0) {
        bof_ = eof_ = true;
        scrolled(before);
        return;
    }
    const quint32 r = forwardFrom(order_->next(cur_, buffer_));
    if (r) {
        load(r);
        bof_ = false;
        eof_ = false;
    } else {
        eof_ = true;
    }
    scrolled(before);
}

void Table::prior()
{
    const quint32 before = currentIdentity();
    checkBrowseMode(Freshness::Walking);
    if (cur_ == 0) {
        bof_ = eof_ = true;
        scrolled(before);
        return;
    }
    const quint32 r = backwardFrom(order_->prior(cur_, buffer_));
    if (r) {
        load(r);
        bof_ = false;
        eof_ = false;
    } else {
        bof_ = true;
    }
    scrolled(before);
}

int Table::moveBy(int n)
{
    const quint32 before = currentIdentity();
    int moved = 0;
    {
        QuietMoves quiet(*this);
        for (; n > 0; --n) {
            next();
            if (eof_)
                break;
            ++moved;
        }
        for (; n < 0; ++n) {
            prior();
            if (bof_)
                break;
            --moved;
        }
    }
    scrolled(before);
    return moved;
}

bool Table::isEmpty()
{
    checkOpen();
    if (state_ == State::Insert)
        return false;
    file_->revalidate();
    return forwardFrom(order_->first()) == 0;
}

void Table::setRecNo(quint32 recNo)
{
    const quint32 before = currentIdentity();
    checkBrowseMode();
    if (recNo < 1 || recNo > file_->recordCount() || !visible(recNo) ||
        !order_->contains(recNo, QByteArrayView(file_->record(recNo), file_->recordLength())))
        throw EngineError(ErrorCode::RecordNotFound,
                          QStringLiteral("El registro %1 no está en la tabla \"%2\".")
                              .arg(recNo)
                              .arg(tableName_));
    load(recNo);
    bof_ = eof_ = false;
    scrolled(before);
}

void Table::gotoBookmark(const Bookmark &bookmark) { setRecNo(bookmark.recNo); }

quint32 Table::recordCount()
{
    checkOpen();
    if (state_ == State::Browse)
        file_->revalidate();
    if (order_->isWholeTable() && !filter_)
        return file_->liveRecordCount();
    if (tagOrder_ && !recordFilter_ && (!filter_ || keyPrefix_ || tagOrder_->hasMembers()))
        // The tag alone answers; keys are looked at only where the bounds hold other keys.
        return tagOrder_->count(keyPrefix_ && !onlyPrefixKeysWithin(*keyPrefix_) ? *keyPrefix_
                                                                                 : QByteArray());
    quint32 n = 0;
    QByteArray rec;
    quint32 steps = 0;
    for (quint32 r = order_->first(); r != 0; checkWalkLength(++steps)) {
        if (visible(r))
            ++n;
        rec = QByteArray(file_->record(r), file_->recordLength());
        r = order_->next(r, rec);
    }
    return n;
}

void Table::refresh()
{
    const quint32 before = currentIdentity();
    {
        QuietMoves quiet(*this);
        checkBrowseMode();
        if (cur_ != 0 && cur_ <= file_->recordCount() && visible(cur_))
            load(cur_);
        else
            first();
    }
    scrolled(before);
}

bool Table::isCurrentLocked()
{
    checkOpen();
    if (cur_ == 0 || state_ == State::Insert || lockedRecNo_ == cur_)
        return false;
    return file_->isRecordLocked(cur_);
}

void Table::setOrder(std::unique_ptr<RecordOrder> order)
{
    checkBrowseMode();
    order_ = order ? std::move(order) : std::make_unique<NaturalOrder>(*file_);
    tagOrder_ = nullptr;
    first();
}

void Table::setRecordFilter(std::function<bool(QByteArrayView)> accepts)
{
    checkBrowseMode();
    recordFilter_ = std::move(accepts);
    applyFilters();
    first();
}

// --- Fields -------------------------------------------------------------------------------------

QList<FieldDef> Table::fieldDefs() const
{
    QList<FieldDef> defs;
    for (const auto &f : fields_)
        if (!f->isCalculated())
            defs.append(FieldDef{f->name(), f->type(), f->size(), f->decimals()});
    return defs;
}

Field &Table::field(int index) const
{
    if (index < 0 || index >= int(fields_.size()))
        throw EngineError(ErrorCode::FieldNotFound,
                          QStringLiteral("La tabla \"%1\" no tiene el campo número %2.")
                              .arg(tableName_)
                              .arg(index + 1));
    return *fields_[size_t(index)];
}

Field *Table::findField(const QString &name) const
{
    // Names are kept in capitals, as code mostly spells them: that lookup makes no copy.
    auto found = fieldIndex_.constFind(name);
    if (found == fieldIndex_.cend())
        found = fieldIndex_.constFind(name.toUpper());
    return found == fieldIndex_.cend() ? nullptr : fields_[size_t(*found)].get();
}

Field &Table::fieldByName(const QString &name) const
{
    if (Field *f = findField(name))
        return *f;
    throw EngineError(
        ErrorCode::FieldNotFound,
        QStringLiteral("Campo \"%1\" no encontrado en la tabla \"%2\".").arg(name, tableName_));
}

char *Table::fieldBytesForWrite(int offset)
{
    if (state_ != State::Edit && state_ != State::Insert)
        throw EngineError(ErrorCode::NotInEditMode,
                          QStringLiteral("La tabla \"%1\" no está en modo de edición o inserción.")
                              .arg(tableName_));
    modified_ = true;
    return buffer_.data() + offset;
}

// --- Changing records ---------------------------------------------------------------------------

// The one place where record locks are taken and released.
void Table::lockCurrent()
{
    file_->lockRecord(cur_, this);
    lockedRecNo_ = cur_;
}

void Table::unlockCurrent()
{
    if (lockedRecNo_ != 0 && file_)
        file_->unlockRecord(lockedRecNo_, this);
    lockedRecNo_ = 0;
}

void Table::edit()
{
    checkWritable();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (cur_ == 0) {
        append();
        return;
    }
    lockCurrent(); // and the table read again: the record as the last writer left it
    try {
        const char *rec = file_->record(cur_);
        if (rec[0] == dbf::kDeletedFlag)
            throw EngineError(
                ErrorCode::RecordDeleted,
                QStringLiteral("Otro usuario ha borrado el registro %1 de la tabla \"%2\".")
                    .arg(cur_)
                    .arg(tableName_));
        load(cur_);
    } catch (...) {
        unlockCurrent();
        throw;
    }
    state_ = State::Edit;
    modified_ = false;
    watchUnposted();
    notifyRecordChanged();
}

void Table::watchUnposted()
{
    journal::watchUnposted(file_->folder(), this, [this] { dropAfterRollback(); });
}

void Table::dropAfterRollback()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    leaveEditState();
    try {
        file_->revalidate();
        if (cur_ != 0 && cur_ <= file_->recordCount() && !file_->isDeleted(cur_))
            load(cur_);
        else
            loadNone();
    } catch (...) {
        // Shown as no record; the next move reads the table again.
        std::memset(buffer_.data(), ' ', size_t(buffer_.size()));
        cur_ = 0;
    }
}

void Table::append()
{
    checkWritable();
    const quint32 before = currentIdentity();
    // A new record reads nothing of the table; its post looks at the file under the write lock.
    // Inside a group of writes that look (the reservation of slots, or the commit's) is all it
    // needs: another process's change read here would only be read again there.
    checkBrowseMode(journal::hasGroup(file_->folder()) ? Freshness::Later : Freshness::Walking);
    savedCur_ = cur_;
    std::memset(buffer_.data(), ' ', size_t(buffer_.size()));
    state_ = State::Insert;
    modified_ = false;
    std::fill(calcValues_.begin(), calcValues_.end(), QVariant());
    watchUnposted();
    scrolled(before);
}

void Table::insert() { append(); }

void Table::post()
{
    checkOpen();
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    if (beforePost_)
        beforePost_(*this);
    buffer_[0] = dbf::kLiveFlag;
    quint32 stored = cur_;
    const quint64 appendsBefore = file_->appendSerial();
    const bool inCallersGroup = journal::hasGroup(file_->folder());
    bool appended = false;
    try {
        // A post outside a group of writes is a group of its own, so it is whole after a crash.
        // The write stays in the group until its commit, which takes the table's write lock;
        // the post itself takes it only to reserve slots for appends.
        WriteGroup group = WriteGroup::joinOrBegin(*file_);
        if (state_ == State::Edit) {
            file_->writeRecord(cur_, buffer_);
        } else {
            stored = file_->appendRecord(buffer_);
            appended = true;
        }
        group.commit();
    } catch (...) {
        // Inside an open group the record stays stored when only its index upkeep failed; in a
        // group of its own, when the group failed after its commit point (its journal finishes
        // it). Posting again would store it twice.
        const bool storedAnyway = inCallersGroup ? file_->appendSerial() != appendsBefore
                                                 : appended && journal::failedAfterCommitPoint();
        if (state_ == State::Insert && storedAnyway) {
            cur_ = inCallersGroup ? file_->lastAppended() : stored;
            state_ = State::Browse;
            modified_ = false;
            bof_ = eof_ = false;
            journal::forgetUnposted(this);
        } else if (inCallersGroup) {
            watchUnposted(); // tried inside the group: it goes with the group if that rolls back
        }
        throw;
    }
    journal::forgetUnposted(this);
    if (state_ == State::Edit)
        unlockCurrent();
    cur_ = stored;
    state_ = State::Browse;
    modified_ = false;
    bof_ = eof_ = false;
    calculate();
    notifyRecordChanged();
    if (afterPost_)
        afterPost_(*this);
}

void Table::flushBuffers()
{
    checkOpen();
    if (file_->isWritable())
        file_->flush();
}

void Table::leaveEditState()
{
    journal::forgetUnposted(this);
    if (state_ == State::Edit)
        unlockCurrent();
    else
        cur_ = savedCur_;
    state_ = State::Browse;
    modified_ = false;
}

void Table::cancel()
{
    checkOpen();
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    const quint32 before = currentIdentity();
    leaveEditState();
    file_->revalidate();
    if (cur_ != 0 && cur_ <= file_->recordCount())
        load(cur_);
    else
        loadNone();
    scrolled(before);
}

void Table::deleteRecord()
{
    checkWritable();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (cur_ == 0)
        throw EngineError(ErrorCode::NoCurrentRecord,
                          QStringLiteral("No hay ningún registro que borrar en la tabla \"%1\".")
                              .arg(tableName_));
    if (state_ != State::Edit)
        lockCurrent();
    try {
        WriteGroup group = WriteGroup::joinOrBegin(*file_);
        {
            TableFile::WriteLock writing(*file_);
            QByteArray rec(file_->record(cur_), file_->recordLength());
            if (rec[0] != dbf::kDeletedFlag) {
                rec[0] = dbf::kDeletedFlag;
                file_->writeRecord(cur_, rec);
            }
        }
        group.commit();
    } catch (...) {
        if (state_ != State::Edit)
            unlockCurrent();
        throw;
    }
    unlockCurrent();
    state_ = State::Browse;
    modified_ = false;

    const quint32 before = cur_;
    const QByteArray gone = buffer_;
    quint32 r = forwardFrom(order_->next(cur_, gone));
    if (r) {
        load(r);
        bof_ = eof_ = false;
        scrolled(before);
        return;
    }
    r = backwardFrom(order_->prior(cur_, gone));
    if (r) {
        load(r);
        bof_ = false;
        eof_ = true;
    } else {
        loadNone();
        bof_ = eof_ = true;
    }
    scrolled(before);
}

// --- Notifications ------------------------------------------------------------------------------

quint32 Table::currentIdentity() const { return state_ == State::Insert ? kNewRecord : cur_; }

void Table::scrolled(quint32 before)
{
    if (quietMoves_ > 0)
        return;
    notifyRecordChanged();
    if (afterScroll_ && isOpen() && currentIdentity() != before) {
        const Hook hook = afterScroll_; // a copy: the handler may replace itself
        hook(*this);
    }
}

void Table::notifyRecordChanged()
{
    if (quietMoves_ > 0 || listeners_.empty())
        return;
    const std::vector<TableListener *> listeners = listeners_;
    for (TableListener *l : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            l->recordChanged(*this);
}

void Table::notifyFieldChanged(Field &field)
{
    if (listeners_.empty())
        return;
    const std::vector<TableListener *> listeners = listeners_;
    for (TableListener *l : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end())
            l->fieldChanged(field);
}

void Table::addListener(TableListener *listener)
{
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void Table::removeListener(TableListener *listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

FieldSettings &Table::settingsFor(const QString &field)
{
    const QString name = field.toUpper();
    auto it = fieldSettings_.find(name);
    if (it == fieldSettings_.end()) {
        it = fieldSettings_.emplace(name, FieldSettings{}).first;
        if (Field *f = findField(name))
            f->settings_ = &it->second;
    }
    return it->second;
}

void Table::setFieldOnChange(const QString &field, Field::ChangeHook hook)
{
    settingsFor(field).onChange = std::move(hook);
}

void Table::setFieldOnSetText(const QString &field, Field::SetTextHook hook)
{
    settingsFor(field).onSetText = std::move(hook);
}

void Table::setFieldDisplayFormat(const QString &field, const QString &mask)
{
    settingsFor(field).displayFormat = mask;
}

void Table::setFieldEditFormat(const QString &field, const QString &mask)
{
    settingsFor(field).editFormat = mask;
}

} // namespace db
