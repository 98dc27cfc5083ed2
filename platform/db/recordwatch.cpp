#include "platform/db/recordwatch.h"

#include "platform/db/table.h"
#include "platform/db/tablefile.h"

namespace db {

class RecordWatch::Observer : public RecordObserver {
public:
    explicit Observer(Written written) : written_(std::move(written)) {}
    void afterWrite(TableFile &, quint32 recNo, QByteArrayView oldRecord, QByteArrayView) override
    {
        if (written_)
            written_(recNo, oldRecord.isEmpty());
    }
    void tableChanged(TableFile &) override { changedAsAWhole(); }
    void dropChanges(TableFile &) override { changedAsAWhole(); }

private:
    void changedAsAWhole()
    {
        if (written_)
            written_(0, false);
    }
    Written written_;
};

RecordWatch::RecordWatch(const Table &table, Written written)
        : file_(table.tableFile().shared_from_this()),
          observer_(std::make_unique<Observer>(std::move(written)))
{
    file_->addObserver(observer_.get());
}

RecordWatch::~RecordWatch() { file_->removeObserver(observer_.get()); }

} // namespace db
